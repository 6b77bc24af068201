#include "url/pages/folder_listing_page.h"

#include <algorithm>

#include "foundation/files/folder_lister.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/date_text.h"
#include "network/names/url_escape.h"
#include "prefs/language/language_manager.h"
#include "url/names/typed_address.h"
#include "url/url_string_ids.h"

namespace torvi {

WideString SizeText(uint64_t bytes) {
  constexpr double kStep = 1024;
  auto size = static_cast<double>(bytes);
  if (size < kStep) return Format(u"%u B", bytes);
  for (WideView unit : {u"KB", u"MB"})
    if ((size /= kStep) < kStep) return Format(u"%.1f %s", size, unit);
  return Format(u"%.1f GB", size / kStep);
}

std::vector<ListedFile> ListLocalFolder(WideView path) {
  std::vector<ListedFile> files;
  for (const FolderEntry& entry : ListFolder(Folder::Absolute, u"*", path)) {
    files.push_back({entry.name, FileUrlText(entry.full_path) + (entry.is_folder ? u"/" : u""), entry.is_folder,
                     entry.is_folder ? std::nullopt : std::optional(entry.length), entry.last_modified});
  }
  return files;
}

Status FolderListingPage::Generate() {
  const Url& url = page_.GetUrl();
  const std::string_view path = url.Path();
  const WideString title = FromUtf8OrLatin1(PercentDecode(path));
  page_.WriteHeadWithTitle(title, PageStyle::Directory);
  page_.OpenBody(title);
  // Its line breaks and spacing are the server's layout.
  if (!server_message_.empty())
    page_.Write(u"<pre>" + TextToMarkup(server_message_, WriteMode::EscapedWithLinks) + u"</pre>\n");
  page_.WriteFormat(u"<table>\n<tr><th>%s</th><th>%s</th><th>%s</th></tr>\n",
                    {GetLanguageString(kStringListingName), GetLanguageString(kStringListingSize),
                     GetLanguageString(kStringListingChanged)});
  if (path.size() > 1)
    page_.WriteFormat(u"<tr><td colspan=\"3\"><a href=\"%s\">%s</a></td></tr>\n",
                      {path.ends_with('/') ? u"../" : u"./", GetLanguageString(kStringListingParentFolder)});
  std::ranges::stable_sort(files_, [](const ListedFile& a, const ListedFile& b) {
    return a.is_folder != b.is_folder ? a.is_folder : UniStrICmp(a.name, b.name) < 0;
  });
  for (const ListedFile& file : files_) {
    const WideString changed =
        file.changed ? FormatDateTime(LocalTimeFromSeconds(file.changed), u"§Y-§M-§D §h:§m") : u"";
    page_.WriteFormat(
        u"<tr><td><a href=\"%s\">%s%s</a></td><td>%s</td><td>%s</td></tr>\n",
        {file.address, file.name, file.is_folder ? u"/" : u"", file.size ? SizeText(*file.size) : u"", changed});
  }
  page_.Write(u"</table>\n");
  url.SetMark(UrlMark::DirectoryListing);
  page_.EndDocument();
  return STATUS_OK;
}

}  // namespace torvi
