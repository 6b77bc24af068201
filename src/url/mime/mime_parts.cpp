// The leaf decoders, which keep a part's data in a URL of the message, and the markup that shows them.
#include "url/mime/mime_parts.h"

#include <deque>
#include <optional>
#include <span>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "prefs/collections/file_prefs.h"
#include "url/mime/display_markup.h"
#include "url/names/typed_address.h"
#include "url/names/url_name.h"
#include "url/pages/internal_page_writer.h"
#include "url/url_data_descriptor.h"
#include "url/url_manager.h"
#include "url/url_rep.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

constexpr int kMaxQuoteLevel = 31;
/// Plain text waits for the end of a line while more may come, up to this length.
constexpr size_t kLongTextLine = 1024;
/// Flowed lines that wait for the ones after them, so that an address cut over several of them links whole.
constexpr size_t kMaxJoinedLines = 8;
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

/// A name that a part gives itself may not lead anywhere: only its last segment counts.
WideString CleanFileName(WideString name) {
  const size_t separator = name.find_last_of(u"/\\:");
  if (separator != name.npos) name.erase(0, separator + 1);
  while (!name.empty() && name.back() == u'.') name.pop_back();
  return name;
}

std::string_view ContentIdOf(const ParameterList& headers) {
  std::string_view id = TrimAsciiSpace(headers.GetValue("Content-Id"));
  if (id.starts_with('<') && id.ends_with('>')) id = id.substr(1, id.size() - 2);
  return TrimAsciiSpace(id);
}

bool IsShownImage(MimeTypeCode code) {
  return code == MimeTypeCode::Gif || code == MimeTypeCode::Jpeg || code == MimeTypeCode::Png ||
         code == MimeTypeCode::Bmp || code == MimeTypeCode::Svg;
}

/// Free for this part: nothing of the message has been stored under that name yet.
bool IsFree(const Url& url) {
  const LoadStatus status = url.GetLoadStatus();
  return !url.IsEmpty() && (status == LoadStatus::NotLoaded || status == LoadStatus::Unloaded);
}

/// The picture beside an attachment's name: one for every kind, among the browser's own images.
WideString AttachmentIconAddress() {
  const WideString& folder = FolderManager::Get().GetFolder(Folder::Images);
  return folder.empty() ? WideString() : FileUrlText(Concat(folder, u"file.gif"));
}

}  // namespace

NarrowString MimeTypeForFileName(WideView name) {
  const size_t dot = name.rfind(u'.');
  if (dot != name.npos) {
    const std::string_view type =
        ViewerManager::Get().GetMimeTypeForExtension(ToLowerAscii(ToUtf8(name.substr(dot + 1))));
    if (type.find('/') != type.npos) return NarrowString(type);
  }
  return "application/octet-stream";
}

// MimePayloadDecoder

void MimePayloadDecoder::ProcessHeaders() {
  MimeDecoder::ProcessHeaders();
  if (const std::string_view disposition = Headers().GetValue("Content-Disposition"); !disposition.empty()) {
    const ParameterList parameters = ParameterList::Parse(disposition, kSemicolonParameters);
    is_attachment_ = !parameters.empty() && EqualsIgnoreCase(parameters.front().name, std::string_view("attachment"));
    name_ = CleanFileName(parameters.GetDecodedValue("name"));
    file_name_ = CleanFileName(parameters.GetDecodedValue("filename"));
  }
  if (name_.empty()) name_ = CleanFileName(ContentTypeParameter("name"));
}

// The part's data go into its URL as they arrive, so that what shows it can begin before the part has come whole.
void MimePayloadDecoder::ProcessDecodedData(bool) {
  if (decoded_.empty()) return;
  if (!urls_open_) OpenPartUrls();
  part_url_.WriteDocumentDataNarrow(decoded_);
  for (const Url& alias : aliases_) alias.WriteDocumentDataNarrow(decoded_);
  decoded_.clear();
}

NarrowString MimePayloadDecoder::PartMimeType() const {
  const MimeTypeCode code = TypeCode();
  if (ContentTypeValue().empty() || code == MimeTypeCode::TextPlain || code == MimeTypeCode::OtherText)
    return "text/plain";
  if (code == MimeTypeCode::OctetStream && !FileName().empty()) return MimeTypeForFileName(FileName());
  return NarrowString(ContentTypeValue().substr(0, ContentTypeValue().find(';')));
}

void MimePayloadDecoder::MakePartUrl() {
  MimeTree& tree = Tree();
  const std::string_view content_id = ContentIdOf(Headers());
  const Url cid_url = content_id.empty() ? Url() : tree.PartUrl("cid:" + NarrowString(content_id));
  Url file_url;
  if (!BaseUrl().IsEmpty() && !FileName().empty()) {
    if (std::optional<UrlName> name = UrlName::Resolve(ToUtf8(FileName()), &BaseUrl().GetRep()->Name()))
      file_url = UrlManager::Get().LocateInContext(std::move(*name), tree.context_id);
  }
  // Names that the message has used already keep their first part.
  for (const Url& alias : {LocationUrl(), cid_url, file_url}) {
    if (IsFree(alias) && std::ranges::find(aliases_, alias) == aliases_.end()) aliases_.push_back(alias);
  }
  if (IsFree(LocationUrl())) {
    part_url_ = LocationUrl();
  } else if (IsFree(cid_url) && FileName().empty()) {
    part_url_ = cid_url;
  } else {
    part_url_ = tree.NewPartUrl(ToUtf8(FileName()));
  }
  std::erase(aliases_, part_url_);
}

void MimePayloadDecoder::OpenPartUrls() {
  urls_open_ = true;
  MakePartUrl();
  const NarrowString mime_type = PartMimeType();
  // The encoding that the user chose is that of every part, over the one that a part names.
  const NarrowString& chosen = Tree().default_charset;
  const bool detects = StartsWithIgnoreCase(chosen, std::string_view("AUTODETECT-"));
  NarrowString charset = ToUtf8(ContentTypeParameter("charset"));
  if (!chosen.empty() && !detects) charset = chosen;
  // RFC 2045 §5.2: a part that declares no type is ASCII text, which Latin-1 reads widest; it is left to detection
  // when the user asked for that.
  if (ContentTypeValue().empty())
    charset = detects ? NarrowString() : chosen.empty() ? NarrowString("iso-8859-1") : chosen;
  const auto describe = [&](const Url& url) {
    url.SetMimeType(mime_type);
    if (!charset.empty()) url.SetCharset(charset);
  };
  describe(part_url_);
  for (const Url& alias : aliases_) describe(alias);
}

// An empty part has no URL: nothing to show or to save.
void MimePayloadDecoder::Finished() {
  if (!urls_open_) return;
  part_url_.WriteDocumentDataFinished();
  for (const Url& alias : aliases_) alias.WriteDocumentDataFinished();
}

bool MimePayloadDecoder::HasAttachmentLinks() const { return !part_url_.IsEmpty() && !IsDisplayed(); }

void MimePayloadDecoder::WriteAttachmentLinks(MimeDisplayWriter& display, bool write) {
  if (IsDisplayed() || !write || part_url_.IsEmpty()) return;
  const WideString label = FileName().empty() ? part_url_.UniName() : FileName();
  const WideString icon = AttachmentIconAddress();
  display.Write("<div class=\"attachments\"><a href=\"");
  display.WriteEscaped(part_url_.Name());
  if (icon.empty()) {
    display.Write("\" class=\"unknown\">");
  } else {
    display.Write("\"><img src=\"");
    display.WriteEscaped(WideView(icon));
    display.Write("\" alt=\"attachment\"/>");
  }
  display.WriteEscaped(WideView(label));
  display.Write("</a></div>\r\n");
}

// MimeInlineObjectDecoder

void MimeInlineObjectDecoder::WriteDisplay(MimeDisplayWriter& display) {
  const Url part = GetPartUrl();
  if (part.IsEmpty()) return;
  const NarrowString type =
      part.MimeType().empty() ? NarrowString("application/octet-stream") : NarrowString(part.MimeType());
  if (IsShownImage(TypeCode())) {
    if (!IsFinished()) return;
    display.Write("<div class=\"attachments\"><object type=\"");
    display.WriteEscaped(type);
    display.Write("\" data=\"");
    display.WriteEscaped(part.Name());
    display.Write("\">Attachment</object></div>\r\n");
    return SetDisplayed();
  }
  if (IsAttachment()) return;
  // A document is shown as wide as the message, without a frame of its own; where it cannot be shown, a link to its
  // address stands in its place.
  const NarrowString name = part.Name();
  display.Write(
      "    <div class='document'>\r\n      <object frameborder=\"0\" style=\"min-width:100%; height:auto;\" type=\"");
  display.WriteEscaped(type);
  display.Write("\" data=\"");
  display.WriteEscaped(name);
  display.Write("\">\r\n        <a href=\"");
  // The part's own address is no web address that linking would find in text, so it is linked here.
  display.WriteEscaped(name);
  display.Write("\">");
  display.WriteEscaped(name);
  display.Write("</a>\r\n      </object>\r\n    </div>\r\n");
  SetDisplayed();
}

// MimeHtmlPartDecoder

void MimeHtmlPartDecoder::WriteDisplay(MimeDisplayWriter& display) {
  const Url part = GetPartUrl();
  if (part.IsEmpty() || !IsFinished() || IsAttachment()) return;
  display.Write(Format("<div class=\"htmlpart\"><object id=\"tmf_body_part_%d\" type=\"text/html\" data=\"",
                       display.NextBodyPart()));
  display.WriteEscaped(part.Name());
  display.Write("\">Mail body</object></div>\r\n");
  SetDisplayed();
}

// MimePlainTextDecoder: the text becomes a document of the display markup, in quote levels, paragraphs and lines.

class PlainTextConverter {
 public:
  enum class Mode { Wrapped, Flowed, FlowedDelSp };

  explicit PlainTextConverter(Mode mode) : mode_(mode) {}

  NarrowString Begin() {
    Write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    Write(Format("<tmf:mime xmlns:tmf=\"%s\" xmlns:html=\"%s\">\r\n", ToUtf8(kDisplayMarkupNamespaceUri),
                 kXhtmlNamespace));
    Write("<html:link rel=\"stylesheet\" href=\"");
    WriteEscaped(FileUrlText(FilePrefs::Get().GetFile(FilePref::MimeStyle)));
    Write("\" />\r\n<tmf:body xml:id='tmf_body_start'>\r\n");
    Write(Format("<tmf:div xml:id='%s' html:class='plaintext'>\r\n", mode_ == Mode::Wrapped ? "wrapped" : "flowed"));
    Write("<tmf:ql html:class='L0'>\r\n<tmf:p>");
    return std::exchange(out_, {});
  }

  /// Whole lines, each with its line end; only the last text of all may end without one.
  NarrowString Convert(WideView text) {
    while (!text.empty()) {
      const size_t end = text.find_first_of(u"\r\n");
      const WideView line = text.substr(0, end);
      text.remove_prefix(line.size());
      if (text.starts_with(u"\r\n")) {
        text.remove_prefix(2);
      } else if (!text.empty()) {
        text.remove_prefix(1);
      }
      Take(line);
    }
    return std::exchange(out_, {});
  }

  NarrowString End() {
    ConvertHeldLines();
    Write("</tmf:p>\r\n");
    for (int level = quote_level_; level >= 0; --level) {
      if (level == 0 && in_signature_) Write("  </tmf:sig>\r\n");
      Write("  </tmf:ql>\r\n");
    }
    Write("</tmf:div>\r\n</tmf:body>\r\n</tmf:mime>");
    return std::exchange(out_, {});
  }

 private:
  /// A link that a soft line break cut: its whole address, and how much of each following line is its text.
  struct CutLink {
    WideString address;
    /// Where it begins on the line that it starts on.
    size_t start;
    std::deque<size_t> lengths;
  };

  /// In flowed text, a line that runs on waits for the lines after it, whose start may continue its last address.
  void Take(WideView line) {
    held_lines_.emplace_back(line);
    const bool runs_on = mode_ != Mode::Wrapped && line.ends_with(u' ') && held_lines_.size() < kMaxJoinedLines;
    if (!runs_on) ConvertHeldLines();
  }

  void ConvertHeldLines() {
    for (size_t index = 0; index < held_lines_.size(); ++index)
      ConvertLine(held_lines_[index], std::span(held_lines_).subspan(index + 1));
    held_lines_.clear();
  }

  /// What a following line shows, when it continues the current paragraph at the current quote level.
  std::optional<WideView> ContinuedText(WideView line) const {
    if (!in_signature_) {
      const size_t quoted = std::min(line.find_first_not_of(u'>'), line.size());
      if (static_cast<int>(std::min<size_t>(quoted, kMaxQuoteLevel)) != quote_level_) return std::nullopt;
      line.remove_prefix(quoted);
      if (quoted > 0 && line.starts_with(u' ')) line.remove_prefix(1);
    }
    if (line == u"-- " || line == WideView(u"------------------------------")) return std::nullopt;
    if (quote_level_ == 0 && line.starts_with(u' ')) line.remove_prefix(1);
    return line;
  }

  /// The link for an address that ends the line before its soft line break and goes on at the start of the lines
  /// that follow.
  std::optional<CutLink> CutLinkAtEnd(WideView shown, size_t end, std::span<const WideString> following) const {
    size_t start = WideView::npos;
    for (size_t at = 0; at < end;) {
      const size_t length = WebAddressLength(shown.substr(at));
      if (length == 0) {
        ++at;
      } else {
        if (at + length == end) start = at;
        at += length;
      }
    }
    if (start == WideView::npos) return std::nullopt;
    CutLink link{WideString(shown.substr(start, end - start)), start, {}};
    for (const WideString& next : following) {
      const std::optional<WideView> continued = ContinuedText(next);
      if (!continued) break;
      const size_t length = WebAddressRunLength(*continued);
      if (length == 0) break;
      link.address += continued->substr(0, length);
      link.lengths.push_back(length);
      const bool runs_on = continued->substr(length).find_first_not_of(u' ') == WideView::npos && next.ends_with(u' ');
      if (!runs_on) break;
    }
    if (link.lengths.empty()) return std::nullopt;
    return link;
  }

  static NarrowString Link(WideView address, WideView text) {
    return ToUtf8(Concat(u"<html:a href=\"", EscapeMarkup(address), u"\">", EscapeMarkup(text), u"</html:a>"));
  }

  /// The line's text with its web addresses as links, also those that a soft line break cut.
  void WriteLineText(WideView shown, std::span<const WideString> following) {
    if (cut_link_) {
      const size_t length = std::min(cut_link_->lengths.front(), shown.size());
      out_ += Link(cut_link_->address, shown.substr(0, length));
      shown.remove_prefix(length);
      cut_link_->lengths.pop_front();
      if (cut_link_->lengths.empty()) cut_link_.reset();
    }
    const size_t end = shown.find_last_not_of(u' ') + 1;
    std::optional<CutLink> cut =
        mode_ == Mode::Wrapped || cut_link_ ? std::nullopt : CutLinkAtEnd(shown, end, following);
    if (!cut) {
      out_ += ToUtf8(TextToMarkup(shown, WriteMode::EscapedWithLinks, u"html:a"));
      return;
    }
    out_ += ToUtf8(TextToMarkup(shown.substr(0, cut->start), WriteMode::EscapedWithLinks, u"html:a"));
    out_ += Link(cut->address, shown.substr(cut->start, end - cut->start));
    out_ += ToUtf8(EscapeMarkup(shown.substr(end)));
    cut_link_ = std::move(cut);
  }

  void ConvertLine(WideView line, std::span<const WideString> following) {
    bool changed_signature = false;
    if (!in_signature_) {
      int level = 0;
      size_t quoted = 0;
      // RFC 3676 §4.5: the markers stand together; "> >" is one level, and the second marker is text.
      while (quoted < line.size() && line[quoted] == u'>') {
        ++level;
        ++quoted;
      }
      level = std::min(level, kMaxQuoteLevel);
      if (level != quote_level_) {
        Write("</tmf:p>\r\n");
        for (; quote_level_ > level; --quote_level_) Write("  </tmf:ql>\r\n");
        while (quote_level_ < level) Write(Format("  <tmf:ql html:class='L%d'>\r\n", ++quote_level_));
        Write("  <tmf:p>");
        paragraph_start_ = true;
        soft_break_ = false;
      }
      line.remove_prefix(quoted);
      if (quoted > 0 && line.starts_with(u' ')) line.remove_prefix(1);
    }
    const bool is_separator = line == u"-- ";
    if (quote_level_ == 0 && is_separator && !in_signature_) {
      Write("</tmf:p>\r\n  <tmf:sig><tmf:p>");
      in_signature_ = changed_signature = true;
    } else if (in_signature_ && line == WideView(u"------------------------------")) {
      Write("</tmf:p>\r\n  </tmf:sig>\r\n  <tmf:p>");
      soft_break_ = in_signature_ = false;
      changed_signature = true;
    }
    if (!soft_break_ && !paragraph_start_ && !changed_signature) {
      Write("</tmf:p>\r\n  <tmf:p>");
      paragraph_start_ = true;
    }
    const bool ends_with_space = line.ends_with(u' ');
    WideView shown = line;
    while (!shown.empty() && shown.back() == u' ') shown.remove_suffix(1);
    if (shown.empty()) {
      Write("<tmf:l html:class='lf'>&#160;</tmf:l>");
    } else {
      shown = line;
      if (mode_ != Mode::Wrapped && quote_level_ == 0 && shown.starts_with(u' ')) shown.remove_prefix(1);
      if (mode_ == Mode::FlowedDelSp && shown.ends_with(u' ')) shown.remove_suffix(1);
      Write("<tmf:l>");
      WriteLineText(shown, following);
      Write("</tmf:l>");
    }
    paragraph_start_ = false;
    // A line that ends in a space runs on into the next one, in every mode; only flowed text also drops the
    // stuffing and, with delsp, the space itself.
    soft_break_ = ends_with_space && !is_separator;
  }

  void Write(std::string_view markup) { out_ += markup; }
  void WriteEscaped(WideView text) {
    MimeDisplayWriter escaper;
    escaper.WriteEscaped(text);
    out_ += escaper.Text();
  }

  const Mode mode_;
  NarrowString out_;
  std::vector<WideString> held_lines_;
  std::optional<CutLink> cut_link_;
  int quote_level_ = 0;
  bool soft_break_ = false;
  bool paragraph_start_ = true;
  bool in_signature_ = false;
};

namespace {

/// While more may come, text is taken up to its last line end. A CR at its very end waits: its LF may follow.
size_t UsableLength(WideView text, bool final) {
  if (final) return text.size();
  const WideView searched = text.ends_with(u'\r') ? text.substr(0, text.size() - 1) : text;
  const size_t end = searched.find_last_of(u"\r\n");
  if (end != searched.npos) return end + 1;
  // A very long line that holds no header-like colon is not waited for.
  if (text.size() > kLongTextLine && text.find(u':', 1) == text.npos) return text.size();
  return 0;
}

}  // namespace

MimePlainTextDecoder::MimePlainTextDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent)
    : MimePayloadDecoder(std::move(headers), tree, parent) {}

MimePlainTextDecoder::~MimePlainTextDecoder() = default;

// The text becomes its document as it arrives: the set-up at the first text, the lines of each arrival, and the end
// once the part has come whole.
void MimePlainTextDecoder::WriteDisplay(MimeDisplayWriter& display) {
  const Url part = GetPartUrl();
  if (part.IsEmpty()) return;
  if (!reader_ && !BeginDocument(part, display)) return;
  ConvertArrivedText();
  if (!IsFinished() || reader_->MoreDataPending() || reader_->HasStoredData()) return;
  document_.WriteDocumentDataNarrow(converter_->End());
  document_.WriteDocumentDataFinished();
  reader_.reset();
  SetDisplayed();
}

bool MimePlainTextDecoder::BeginDocument(const Url& part, MimeDisplayWriter& display) {
  reader_ = part.GetDescriptor({});
  if (!reader_) return false;
  const bool flowed = EqualsIgnoreCase(ContentTypeParameter("format"), std::string_view("flowed"));
  const bool delsp = flowed && EqualsIgnoreCase(ContentTypeParameter("delsp"), std::string_view("yes"));
  converter_ = std::make_unique<PlainTextConverter>(delsp    ? PlainTextConverter::Mode::FlowedDelSp
                                                    : flowed ? PlainTextConverter::Mode::Flowed
                                                             : PlainTextConverter::Mode::Wrapped);
  document_ = Tree().NewPartUrl("plain.xml");
  document_.SetMimeType("text/xml");
  document_.SetCharset("utf-8");
  document_.WriteDocumentDataNarrow(converter_->Begin());
  display.Write(
      Format("<div class=\"plainpart\"><object id=\"tmf_body_part_%d\" type=\"application/vnd.torvi.tmf+xml\" data=\"",
             display.NextBodyPart()));
  display.WriteEscaped(document_.Name());
  display.Write("\">Mail body</object></div>\r\n");
  return true;
}

void MimePlainTextDecoder::ConvertArrivedText() {
  for (;;) {
    bool more = true;
    reader_->RetrieveData(more);
    const WideView text = reader_->Text();
    const size_t used = UsableLength(text, !more && IsFinished());
    if (used == 0) return;
    document_.WriteDocumentDataNarrow(converter_->Convert(text.substr(0, used)));
    reader_->ConsumeText(used);
    if (!reader_->HasStoredData()) return;
  }
}

// MimeExternalBodyDecoder

void MimeExternalBodyDecoder::ProcessHeaders() {
  MimePayloadDecoder::ProcessHeaders();
  if (ContentTypeValue().empty()) return SetDecodingError();
  const NarrowString access = ToLowerAscii(ToUtf8(ContentTypeParameter("access-type")));
  const NarrowString name = ToUtf8(ContentTypeParameter("name"));
  NarrowString address;
  if (access == "uri") {
    address = name;
  } else if (access == "ftp" || access == "anon-ftp" || access == "tftp" || access == "local-file") {
    if (name.empty()) return SetDecodingError();
    NarrowString site = ToUtf8(ContentTypeParameter("site"));
    if (site.empty() || site == "*") site = "localhost";
    NarrowString directory = ToUtf8(ContentTypeParameter("directory"));
    if (directory.starts_with('/')) directory.erase(0, 1);
    const std::string_view scheme = access == "tftp" ? "tftp" : access == "local-file" ? "file" : "ftp";
    const bool needs_slash = !directory.empty() && !directory.ends_with('/');
    address = NarrowString(scheme) + "://" + site + "/" + directory + (needs_slash ? "/" : "") + name;
  }
  if (address.empty()) return;
  // The address leads out of the message, so it is an ordinary one.
  external_url_ = UrlManager::Get().LocateUrl({}, address, false);
}

void MimeExternalBodyDecoder::WriteAttachmentLinks(MimeDisplayWriter& display, bool write) {
  if (IsDisplayed() || !write || external_url_.IsEmpty()) return;
  display.Write("<div class=\"attachments\"><a class=\"unknown\" href=\"");
  display.WriteEscaped(external_url_.Name());
  display.Write("\">");
  display.WriteEscaped(external_url_.UniName());
  display.Write("</a></div>\r\n");
}

}  // namespace torvi
