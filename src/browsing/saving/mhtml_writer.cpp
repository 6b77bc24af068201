// A page and what it has loaded, written as one web archive (RFC 2557) that opens again without the network.
#include "browsing/saving/mhtml_writer.h"

#include <unordered_set>

#include "browsing/saving/address_rewriter.h"
#include "browsing/tab.h"
#include "foundation/files/safe_write_file.h"
#include "network/headers/header_value_list.h"
#include "network/upload/multipart_boundary.h"
#include "network/url_errors.h"
#include "text/encodings/base64.h"
#include "url/url.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

/// Frames in frames in frames: deeper ones stay outside the archive.
constexpr int kMaxNesting = 20;
constexpr size_t kBase64LineLength = 76;

NarrowString EncodeBase64(std::string_view bytes) {
  NarrowString text;
  size_t line = 0;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const auto byte = [&](size_t offset) {
      return at + offset < bytes.size() ? static_cast<unsigned char>(bytes[at + offset]) : 0u;
    };
    const unsigned group = byte(0) << 16 | byte(1) << 8 | byte(2);
    const size_t present = std::min<size_t>(bytes.size() - at, 3);
    for (size_t i = 0; i < 4; ++i) text += i <= present ? Base64Letter(group >> (18 - 6 * i)) : '=';
    if ((line += 4) >= kBase64LineLength) {
      text += "\r\n";
      line = 0;
    }
  }
  if (line > 0) text += "\r\n";
  return text;
}

/// A header value may not break its line, whatever the page's address holds.
NarrowString OneLine(std::string_view text) {
  NarrowString line(text);
  std::erase_if(line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return line;
}

struct ArchivePart {
  Url url;
  NarrowString mime_type;
  NarrowString body;
  bool is_text = false;
};

/// Collects a page and the resources that the cache holds of it.
class ArchiveCollector {
 public:
  ArchiveCollector(const Url& page, std::string_view forced_encoding)
      : page_(page), forced_encoding_(forced_encoding) {}

  /// Raises what fails.
  void Collect(const Url& url, ContentType type, int depth) {
    if (!seen_.insert(url.Id()).second) return;
    // A page comes before what it uses: the first part of the archive is the one that it shows.
    const size_t index = parts_.size();
    parts_.push_back({});
    ArchivePart part{.url = url, .mime_type = NarrowString(url.MimeType())};
    if (type == ContentType::Css || type == ContentType::Html || type == ContentType::Xml) {
      const auto reader = url.GetDescriptor({.content_type = type, .forced_encoding = NarrowString(forced_encoding_)});
      if (!reader) RaiseError(STATUS_ERROR);
      reader->RetrieveAll();
      const AddressMapper map = [&](const Url& address, AddressUse use) { return Include(address, use, depth); };
      const WideString text = type == ContentType::Css ? RewriteCssAddresses(reader->Text(), url, map)
                                                       : RewriteMarkupAddresses(reader->Text(), url, map);
      part.body = ToUtf8(text);
      part.is_text = true;
      if (part.mime_type.empty()) part.mime_type = type == ContentType::Css ? "text/css" : "text/html";
    } else {
      const auto reader = url.GetDescriptor({.read_as = ReadAs::Bytes});
      if (!reader) {
        parts_.erase(parts_.begin() + static_cast<ptrdiff_t>(index));
        return;
      }
      reader->RetrieveAll();
      part.body = NarrowString(reader->NarrowText());
      if (part.mime_type.empty()) part.mime_type = "application/octet-stream";
    }
    parts_[index] = std::move(part);
  }

  const std::vector<ArchivePart>& Parts() const { return parts_; }

 private:
  /// Every address becomes absolute; what is loaded goes into the archive under it.
  WideString Include(const Url& address, AddressUse use, int depth) {
    const Url url = address.Final();
    const bool is_local = url.GetScheme() == SchemeType::File || url.GetScheme() == SchemeType::Internal;
    // Once it is a file itself, the page could reach what was closed to it on the web.
    if (is_local && page_.GetScheme() != SchemeType::File) return u"about:blank";
    const bool available = url.IsLoaded() && !url.HasMark(UrlMark::Generated) && url.PrepareForViewing();
    if (use != AddressUse::Link && available && depth < kMaxNesting) {
      const ContentType type = use == AddressUse::StyleSheet ? ContentType::Css : url.GetContentType();
      Collect(url, type, depth + 1);
    }
    return address.UniNameWithRelative();
  }

  const Url page_;
  const std::string_view forced_encoding_;
  std::unordered_set<UrlId> seen_;
  std::vector<ArchivePart> parts_;
};

/// The title as a header value: one RFC 2047 encoded word, in the shorter form, when it is not plain ASCII.
NarrowString SubjectOf(WideView title) {
  const NarrowString text = OneLine(ToUtf8(title));
  if (std::ranges::all_of(text, [](char c) { return c >= ' ' && c < 0x7F; })) return text;
  HeaderValue subject;
  subject.SetEncodedWord(text, "utf-8", EncodedWordForm::Shortest, Quoting::Plain);
  NarrowString value;
  subject.WriteTo(value);
  return value;
}

NarrowString WriteArchive(const Url& page, WideView title, const std::vector<ArchivePart>& parts) {
  // Every body goes as base64, which has no '-': no body can hold the boundary.
  const MultipartBoundary boundary = MultipartBoundary::Generate();
  NarrowString archive = "Subject: " + SubjectOf(title.empty() ? page.UniName() : WideString(title)) +
                         "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"" +
                         boundary.Text() + "\"\r\n\r\nThis is a web archive.\r\n";
  for (size_t index = 0; index < parts.size(); ++index) {
    const ArchivePart& part = parts[index];
    archive += boundary.WriteLine(index == 0 ? MultipartBoundary::Line::First : MultipartBoundary::Line::Between);
    archive += "Content-Type: " + OneLine(part.mime_type) + (part.is_text ? "; charset=\"utf-8\"" : "") + "\r\n";
    archive += "Content-Transfer-Encoding: base64\r\n";
    archive += "Content-Location: " + OneLine(part.url.Name()) + "\r\n\r\n";
    archive += EncodeBase64(part.body);
    // The line end before a boundary line belongs to that line.
    if (archive.ends_with("\r\n")) archive.resize(archive.size() - 2);
  }
  archive += boundary.WriteLine(MultipartBoundary::Line::Last);
  return archive;
}

}  // namespace

Status SaveAsMhtml(const Url& url, WideView path, Tab& window) {
  const Url page = url.Final();
  if (path.empty() || page.IsEmpty() || !page.IsLoaded()) return STATUS_BAD_ARGUMENT;
  return TrapFrame::Run([&] {
    ArchiveCollector collector(page, window.GetForcedEncoding());
    ContentType type = page.GetContentType();
    if (type != ContentType::Xml) type = ContentType::Html;
    collector.Collect(page, type, 0);
    SafeWriteFile file(path);
    RaiseIfError(file.Open());
    RaiseIfError(file.WriteText(WriteArchive(page, window.GetTitle(), collector.Parts())));
    RaiseIfError(file.CommitAndClose());
  });
}

}  // namespace torvi
