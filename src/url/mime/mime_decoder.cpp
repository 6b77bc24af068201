/*
 * Chooses the decoder for a part of a mail message and does the work that the decoders share.
 * CreateMimeDecoder picks a class by Content-Type and reads the headers before it returns, because
 * they set up the transfer decoding that LoadData relies on. LoadData and FinishLoading add the
 * decoded bytes to decoded_, from which the derived class takes what it can use in
 * ProcessDecodedData. Display writes a part's fragment to the page, and the root adds attachment
 * links and an error notice once loading is finished. The MimeTree shared by the decoders supplies
 * the context and the counter from which part addresses are made.
 */
#include "url/mime/mime_decoder.h"

#include <array>

#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "network/names/url_escape.h"
#include "url/mime/mime_parts.h"
#include "url/names/url_name.h"
#include "url/url_manager.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

using TypeCodeName = NamedValue<MimeTypeCode>;

// Searched before the prefixes, so that "message/external-body" is not taken for a message, nor
// "text/html" for other text.
constexpr TypeCodeName kExactTypes[] = {
    TypeCodeName{"multipart/alternative", MimeTypeCode::Alternative},
    TypeCodeName{"multipart/related", MimeTypeCode::Related},
    TypeCodeName{"application/mime", MimeTypeCode::ApplicationMime},
    TypeCodeName{"text", MimeTypeCode::TextPlain},
    TypeCodeName{"text/plain", MimeTypeCode::TextPlain},
    TypeCodeName{"text/html", MimeTypeCode::Html},
    TypeCodeName{"text/javascript", MimeTypeCode::Javascript},
    TypeCodeName{"text/css", MimeTypeCode::Css},
    TypeCodeName{"text/xml", MimeTypeCode::Xml},
    TypeCodeName{"application/xhtml+xml", MimeTypeCode::Xml},
    TypeCodeName{"application/xml", MimeTypeCode::Xml},
    TypeCodeName{"message/external-body", MimeTypeCode::ExternalBody},
    TypeCodeName{"application/octet-stream", MimeTypeCode::OctetStream},
    TypeCodeName{"image/gif", MimeTypeCode::Gif},
    TypeCodeName{"image/jpeg", MimeTypeCode::Jpeg},
    TypeCodeName{"image/png", MimeTypeCode::Png},
    TypeCodeName{"image/bmp", MimeTypeCode::Bmp},
    TypeCodeName{"image/x-windows-bmp", MimeTypeCode::Bmp},
    TypeCodeName{"image/svg+xml", MimeTypeCode::Svg},
    TypeCodeName{"application/ms-tnef", MimeTypeCode::Tnef},
};

// Reached by types without an entry of their own: "multipart/mixed" becomes Multipart and
// "image/tiff" becomes OtherImage.
constexpr TypeCodeName kTypePrefixes[] = {
    TypeCodeName{"multipart/", MimeTypeCode::Multipart}, TypeCodeName{"text/", MimeTypeCode::OtherText},
    TypeCodeName{"audio/", MimeTypeCode::Audio},         TypeCodeName{"video/", MimeTypeCode::Video},
    TypeCodeName{"image/", MimeTypeCode::OtherImage},    TypeCodeName{"message/", MimeTypeCode::Message},
};

/// The headers of a message that its display shows, in this order.
constexpr std::array<std::string_view, 6> kShownHeaders = {"From", "To", "Cc", "Date", "Subject", "Newsgroups"};

// The types to which the nesting limit applies, since their decoders make further decoders through
// the factory.
bool IsContainerCode(MimeTypeCode code) {
  return code == MimeTypeCode::Alternative || code == MimeTypeCode::Multipart || code == MimeTypeCode::Related ||
         code == MimeTypeCode::ApplicationMime || code == MimeTypeCode::Message || code == MimeTypeCode::Tnef;
}

// "text/html; charset=utf-8" gives "text/html"; a value without a semicolon is taken whole.
std::string_view FirstToken(std::string_view value) { return TrimAsciiSpace(value.substr(0, value.find(';'))); }

template <class Decoder>
std::unique_ptr<MimeDecoder> Make(ParameterList& headers, MimeTree& tree, MimeDecoder* parent) {
  // The headers are moved out of the caller's list, so whatever is needed from them must be read
  // before this call.
  return std::make_unique<Decoder>(std::move(headers), tree, parent);
}

/// The decoder for a part of the type; text that is not to be shown inline is offered as an attachment.
std::unique_ptr<MimeDecoder> DecoderFor(MimeTypeCode code, bool not_inline, ParameterList& headers, MimeTree& tree,
                                        MimeDecoder* parent) {
  switch (code) {
    case MimeTypeCode::Alternative: return Make<MimeAlternativeDecoder>(headers, tree, parent);
    case MimeTypeCode::Related: return Make<MimeRelatedDecoder>(headers, tree, parent);
    case MimeTypeCode::Multipart: return Make<MimeMultipartDecoder>(headers, tree, parent);
    case MimeTypeCode::ApplicationMime:
    case MimeTypeCode::Message: return Make<MimeMessageDecoder>(headers, tree, parent);
    case MimeTypeCode::Tnef: return Make<MimeTnefDecoder>(headers, tree, parent);
    case MimeTypeCode::ExternalBody: return Make<MimeExternalBodyDecoder>(headers, tree, parent);
    case MimeTypeCode::Html:
    case MimeTypeCode::Xml: return Make<MimeHtmlPartDecoder>(headers, tree, parent);
    case MimeTypeCode::TextPlain:
    case MimeTypeCode::OtherText:
      return not_inline ? Make<MimeInlineObjectDecoder>(headers, tree, parent)
                        : Make<MimeUuTextDecoder>(headers, tree, parent);
    case MimeTypeCode::Css:
    case MimeTypeCode::Javascript:
    case MimeTypeCode::OtherImage:
    case MimeTypeCode::Gif:
    case MimeTypeCode::Jpeg:
    case MimeTypeCode::Png:
    case MimeTypeCode::Bmp:
    case MimeTypeCode::Svg: return Make<MimeInlineObjectDecoder>(headers, tree, parent);
    // Audio, video, application/octet-stream and unknown types end here.
    default: return Make<MimePayloadDecoder>(headers, tree, parent);
  }
}

}  // namespace

MimeTypeCode MimeTypeCodeOf(std::string_view mime_type) {
  mime_type = FirstToken(mime_type);
  if (const auto exact = FindNamedValue<MimeTypeCode>(kExactTypes, mime_type)) return *exact;
  return FindNamedValue<MimeTypeCode>(kTypePrefixes, mime_type, true).value_or(MimeTypeCode::Other);
}

Url MimeTree::PartUrl(std::string_view name) const {
  // There is no base to resolve against, so the name has to be a complete URL. One that cannot be
  // resolved gives an empty Url.
  std::optional<UrlName> resolved = UrlName::Resolve(name, nullptr);
  if (!resolved) return {};
  return UrlManager::Get().LocateInContext(std::move(*resolved), context_id);
}

Url MimeTree::NewPartUrl(std::string_view file_name) {
  // A slash, question mark or hash sign in a file name would otherwise divide the URL built below.
  const NarrowString escaped = PercentEncode(file_name.empty() ? std::string_view("part") : file_name, "/?#%:;");
  // The counter keeps parts with the same file name apart: in context 7 the first two named
  // "a.txt" get "attachment:/7/1/a.txt" and "attachment:/7/2/a.txt".
  return PartUrl(Format("attachment:/%u/%d/%s", context_id, ++parts_made, escaped));
}

// The base.

MimeDecoder::MimeDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent)
    : headers_(std::move(headers)), tree_(tree), parent_(parent), depth_(parent ? parent->Depth() + 1 : 0) {
  // A copy, so a base that the parent sets later does not reach the children it already has.
  if (parent) base_url_ = parent->BaseUrl();
}

WideString MimeDecoder::ContentTypeParameter(std::string_view name) const {
  // content_type_ is filled by ProcessHeaders, so a derived class must call the base version
  // before it asks for a parameter.
  if (content_type_.empty()) return {};
  return ParameterList::Parse(content_type_, kSemicolonParameters).GetDecodedValue(name);
}

void MimeDecoder::ProcessHeaders() {
  content_type_ = NarrowString(TrimAsciiSpace(headers_.GetValue("Content-Type")));
  // A part without Content-Type is plain text.
  type_code_ = content_type_.empty() ? MimeTypeCode::TextPlain : MimeTypeCodeOf(content_type_);
  const std::optional<TransferEncoding> encoding =
      TransferEncodingFromName(FirstToken(headers_.GetValue("Content-Transfer-Encoding")));
  // An encoding that is not recognized marks an error, but the bytes are still passed on unchanged
  // as binary.
  if (!encoding) SetDecodingError();
  transfer_ = TransferDecoder(encoding.value_or(TransferEncoding::Binary));

  const std::string_view location = TrimAsciiSpace(headers_.GetValue("Content-Location"));
  if (location.empty()) return;
  // A relative location is resolved against the base taken from the parent. The result then
  // becomes this part's own base; if it cannot be resolved, both addresses stay as they were.
  const UrlName* base = base_url_.IsEmpty() ? nullptr : &base_url_.GetRep()->Name();
  if (std::optional<UrlName> name = UrlName::Resolve(location, base)) {
    location_url_ = UrlManager::Get().LocateInContext(std::move(*name), tree_.context_id);
    base_url_ = location_url_;
  }
}

void MimeDecoder::LoadData(std::string_view bytes) {
  // Bytes that come after the end are ignored.
  if (loading_finished_) return;
  transfer_.Decode(bytes, false, decoded_);
  ProcessDecodedData(true);
}

void MimeDecoder::FinishLoading() {
  if (loading_finished_) return;
  // The empty input with the final flag lets the transfer decoder give out what it still holds,
  // and its error state is read after that.
  transfer_.Decode({}, true, decoded_);
  if (transfer_.HadError()) SetDecodingError();
  // Set before the two calls below, so that they already see IsFinished as true and a repeated
  // call returns at once.
  loading_finished_ = true;
  ProcessDecodedData(false);
  Finished();
}

void MimeDecoder::Display(MimeDisplayWriter& display) {
  // The headers have a flag of their own, because Display may be called again while the body is
  // still coming and displayed_ is not yet set.
  if (show_headers_ && !header_written_) WriteHeaderBlock(display);
  if (!displayed_) WriteDisplay(display);
  // The message's page ends with what only the whole message can tell.
  if (parent_ || !loading_finished_) return;
  if (HasAttachmentLinks()) {
    display.Write("<div class=\"attachlist\">\r\n");
    WriteAttachmentLinks(display, true);
    display.Write("</div>\r\n");
  }
  if (HasDecodingError())
    display.Write("<p class=\"decodingerror\">Parts of this message could not be decoded as they are.</p>\r\n");
}

void MimeDecoder::WriteHeaderBlock(MimeDisplayWriter& display) {
  header_written_ = true;
  display.Write("<headers>\r\n");
  for (const std::string_view name : kShownHeaders) {
    const std::optional<NarrowString> value = headers_.GetJoinedValue(name);
    if (!value) continue;
    display.Write(Format("<hdr name=\"%s\"><n>", ToLowerAscii(name)));
    display.WriteEscaped(name);
    display.Write("</n><v>");
    // Encoded words are decoded before the escaping. The decoded text may itself contain a
    // less-than sign or a quote, which would otherwise reach the page as markup.
    display.WriteEscaped(WideView(DecodeEncodedWords(*value)));
    display.Write("</v></hdr>\r\n");
  }
  display.Write("</headers>\r\n");
}

std::unique_ptr<MimeDecoder> CreateMimeDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent) {
  const std::string_view content_type = headers.GetValue("Content-Type");
  const MimeTypeCode code = content_type.empty() ? MimeTypeCode::TextPlain : MimeTypeCodeOf(content_type);
  const std::string_view disposition = FirstToken(headers.GetValue("Content-Disposition"));
  // The root is shown whatever its disposition says. For a child a missing disposition counts as
  // inline, and a value other than "inline" does not.
  const bool not_inline = parent && !disposition.empty() && !EqualsIgnoreCase(disposition, std::string_view("inline"));
  // The same count as in the constructor, needed here before the decoder exists. A container at
  // depth 15 is still unpacked; at 16 it becomes a plain payload.
  const int depth = parent ? parent->Depth() + 1 : 0;
  // Nested too deep to be unpacked: the part is offered as it is.
  const bool too_deep = IsContainerCode(code) && depth >= kMaxMimeNesting;
  std::unique_ptr<MimeDecoder> decoder =
      too_deep ? Make<MimePayloadDecoder>(headers, tree, parent) : DecoderFor(code, not_inline, headers, tree, parent);
  // Called on the finished object, because a virtual call from the base constructor would not
  // reach the derived class.
  decoder->ProcessHeadersEntry();
  return decoder;
}

// The display page.

void MimeDisplayWriter::WriteEscaped(std::string_view utf8) { WriteEscaped(WideView(FromUtf8(utf8))); }

void MimeDisplayWriter::WriteEscaped(WideView text) {
  WideString escaped;
  for (const char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      // Escaping the quote allows the text to stand inside a quoted attribute value too.
      case u'"': escaped += u"&quot;"; break;
      default: escaped += c;
    }
  }
  // Converted in one piece, so that the two halves of a surrogate pair, which the loop copies one
  // by one, are encoded together.
  text_ += ToUtf8(escaped);
}

}  // namespace torvi
