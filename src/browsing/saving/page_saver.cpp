/*
 * Writes a page to a path and the loaded resources it uses to a folder beside it. Write rewrites
 * the text of a page or style sheet, and for each address found the rewriter calls back into
 * MapAddress, which may call Write again for that resource one level deeper. The names given so
 * far are shared by all levels, so a resource used twice is written once. A failure is raised
 * through all levels and ends the save.
 */
#include "browsing/saving/page_saver.h"

#include <unordered_map>
#include <unordered_set>

#include "browsing/saving/address_rewriter.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "network/url_errors.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

constexpr int kMaxNesting = 20;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsMarkup(ContentType type) {
  return type == ContentType::Html || type == ContentType::Xml || type == ContentType::Wml;
}

/// Writes one page and its companion folder.
class PageSaver {
 public:
  // The dot must lie in the file name: in C:\a.b\page it is at 4, before the name at 7, so nothing
  // is cut. For "my page.htm" the folder is "my page_files" and its address "my%20page_files",
  // escaped byte by byte from UTF-8.
  PageSaver(const Url& page, WideView path, std::string_view forced_encoding)
      : page_(page), forced_encoding_(forced_encoding) {
    const size_t name_start = path.find_last_of(u"\\/") + 1;
    const size_t dot = path.rfind(u'.');
    folder_ = Concat(path.substr(0, dot != path.npos && dot >= name_start ? dot : path.size()), u"_files");
    for (const unsigned char byte : ToUtf8(WideView(folder_).substr(name_start))) {
      folder_address_ += IsPlain(byte) ? WideString(1, byte) : Format(u"%%%02X", byte);
    }
  }

  /// Raises a failed write.
  void Write(const Url& url, ContentType type, WideView path, int depth) {
    if (type != ContentType::Css && !IsMarkup(type))
      return RaiseIfError(MapPlatformErrorToStatus(url.SaveCachedDataAs(path)));
    const auto reader = url.GetDescriptor({.content_type = type, .forced_encoding = NarrowString(forced_encoding_)});
    if (!reader) RaiseError(STATUS_ERROR);
    reader->RetrieveAll();
    const AddressMapper map = [&](const Url& address, AddressUse use) { return MapAddress(address, use, depth); };
    // Resources are written during this call, so they are on disk before the page that names them
    // is opened.
    const WideString text = type == ContentType::Css ? RewriteCssAddresses(reader->Text(), url, map)
                                                     : RewriteMarkupAddresses(reader->Text(), url, map);
    SafeWriteFile file(path);
    RaiseIfError(file.Open());
    // The rewriter drops charset names, so the mark is what tells a reader that the file is UTF-8.
    RaiseIfError(file.WriteText(NarrowString(kUtf8Mark) + ToUtf8(text)));
    RaiseIfError(file.CommitAndClose());
  }

 private:
  static bool IsPlain(char32_t c) { return IsAsciiAlphanumeric(c) || c == '.' || c == '-' || c == '_'; }

  WideString MapAddress(const Url& address, AddressUse use, int depth) {
    const Url url = address.Final();
    const bool is_local = url.GetScheme() == SchemeType::File || url.GetScheme() == SchemeType::Internal;
    // Once it is a file itself, the page could reach what was closed to it on the web.
    if (is_local && page_.GetScheme() != SchemeType::File && !page_.HasMark(UrlMark::Generated)) return u"about:blank";
    const bool available = url.IsLoaded() && !url.HasMark(UrlMark::Generated) && url.PrepareForViewing();
    // These keep an absolute address. The page itself is among them, so a frame that shows it
    // again makes no second copy.
    if (use == AddressUse::Link || !available || url == page_ || depth >= kMaxNesting)
      return address.UniNameWithRelative();

    if (!names_.contains(url)) {
      const ContentType type = use == AddressUse::StyleSheet ? ContentType::Css : url.GetContentType();
      // The name is recorded before the write: two style sheets that import each other find it and
      // the recursion ends.
      const WideString name = names_[url] = NewFileName(url, type);
      Write(url, type, Concat(folder_, u'\\', name), depth + 1);
    }
    // The page lies beside the folder and needs "page_files/logo.png"; files inside the folder
    // name each other as "logo.png".
    const WideString file = depth == 0 ? Concat(folder_address_, u'/', names_[url]) : names_[url];
    return url.HasRelativeName() ? Concat(file, u'#', url.RelativeName()) : file;
  }

  WideString NewFileName(const Url& url, ContentType type) {
    // Lower case keeps "A.png" and "a.png" from being one file where the file system ignores case.
    WideString plain = ToLowerAscii(FileNameForContent(url.SuggestedFileName(), type));
    std::ranges::replace_if(plain, std::not_fn(IsPlain), u'_');
    WideString name = plain;
    // The insert both tests and reserves a name. A second "a.png" becomes "2-a.png", with the
    // number in front so that the extension stays.
    for (int number = 2; !used_names_.insert(name).second; ++number) name = Format(u"%d-%s", number, plain);
    return name;
  }

  const Url page_;
  const std::string_view forced_encoding_;
  WideString folder_;
  WideString folder_address_;
  std::unordered_map<Url, WideString> names_;
  std::unordered_set<WideString> used_names_;
};

}  // namespace

Status SavePageWithFiles(const Url& url, WideView path, std::string_view forced_encoding) {
  return TrapFrame::Run(
      [&] { PageSaver(url.Final(), path, forced_encoding).Write(url.Final(), url.GetContentType(), path, 0); });
}

WideString FileNameForContent(WideView name, ContentType type) {
  const WideView extension = type == ContentType::Html  ? u".html"
                             : type == ContentType::Wml ? u".wml"
                             : type == ContentType::Css ? u".css"
                                                        : u"";
  // "index" as HTML becomes "index.html", "page.htm" stays, and "style.php" as CSS becomes
  // "style.php.css".
  const bool fits =
      EndsWithIgnoreCase(name, extension) || (type == ContentType::Html && EndsWithIgnoreCase(name, ".htm"));
  return fits ? WideString(name) : Concat(name, extension);
}

}  // namespace torvi
