#include "url/pages/internal_page_dispatcher.h"

#include <algorithm>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "prefs/user_agent.h"
#include "url/pages/folder_listing_page.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_api.h"
#include "url/url_manager.h"
#include "url/url_string_ids.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

/// A generator for a page whose title is also its heading.
InternalPageDispatcher::Generator TitledPage(StringId title, PageStyle style, void (*write_body)(InternalPageWriter&)) {
  return [=](const Url& target, std::string_view) {
    InternalPageWriter page(target);
    page.WriteHeadWithTitle(title, style);
    page.OpenBody(title);
    write_body(page);
    page.EndDocument();
    return STATUS_OK;
  };
}

Status WriteBlankPage(const Url& target, std::string_view) {
  target.WriteDocumentData(u"<html><head></head><body></body></html>");
  target.WriteDocumentDataFinished();
  return STATUS_OK;
}

void WriteEmptyNotice(InternalPageWriter& page) {
  page.WriteFormat(u"<p>%s</p>\n", {GetLanguageString(kStringPageHasNoEntries)});
}

void WriteAbout(InternalPageWriter& page) {
  const std::pair<StringId, WideString> facts[] = {{kStringAboutVersion, u"9.5"},
                                                   {kStringAboutIdentification, FromLatin1(BuildUserAgentString())},
                                                   {kStringAboutDataFolder, ResolvePath(u"", Folder::Home)}};
  page.Write(u"<dl>\n");
  for (const auto& [label, value] : facts)
    page.WriteFormat(u"<dt>%s</dt><dd>%s</dd>\n", {GetLanguageString(label), value});
  page.Write(u"</dl>\n");
}

void WriteUrlTable(InternalPageWriter& page, const std::vector<Url>& urls) {
  if (urls.empty()) return WriteEmptyNotice(page);
  page.WriteFormat(u"<table>\n<tr><th>%s</th><th width=\"20%\">%s</th></tr>\n",
                   {GetLanguageString(kStringListingAddress), GetLanguageString(kStringListingSize)});
  for (const Url& url : urls)
    page.WriteFormat(u"<tr><td><a href=\"%s\">%s</a></td><td>%s</td></tr>\n",
                     {url.UniName(), url.UniName(NameForm::Display), SizeText(url.GetContentSize())});
  page.Write(u"</table>\n");
}

void WriteCache(InternalPageWriter& page) {
  std::vector<Url> urls = UrlManager::Get().Cache().Urls();
  std::erase_if(urls, [](const Url& url) {
    return UrlApi::IsLocalSchemeType(url.GetScheme()) || !UrlApi::IsHistoryUrl(url) || url.Final() != url ||
           !url.IsLoaded() || url.HasMark(UrlMark::Generated);
  });
  std::ranges::sort(urls, {}, [](const Url& url) { return url.Name(); });
  WriteUrlTable(page, urls);
}

void WriteDownloads(InternalPageWriter& page) {
  std::vector<Url> urls;
  for (const auto& item : TransferManager::Get().Items()) urls.push_back(item->GetUrl());
  WriteUrlTable(page, urls);
}

/// What the configuration page does with its fields, through the browser's script object, which answers only on this
/// page. A field whose text the preference refuses shows the stored value again.
constexpr WideView kConfigScript =
    uR"js(
var config = {
  apply: function (field) {
    var saved = torvi.setPreference(field.getAttribute("data-section"), field.name, field.value);
    if (saved !== true) field.value = torvi.getPreference(field.getAttribute("data-section"), field.name);
    config.tell(field, saved === true ? "data-saved" : "data-refused");
  },
  reset: function (button) {
    var field = button.previousSibling;
    var value = torvi.getPreferenceDefault(field.getAttribute("data-section"), field.name);
    if (value === null || value === undefined) return;
    field.value = value;
    config.apply(field);
  },
  tell: function (field, which) {
    var note = document.getElementById("note");
    note.firstChild.data = note.getAttribute(which) + ": " + field.getAttribute("data-section") + " " + field.name;
  },
  find: function (text) {
    text = text.toLowerCase();
    var sections = document.getElementsByTagName("fieldset");
    for (var s = 0; s < sections.length; ++s) {
      var labels = sections[s].getElementsByTagName("label");
      var found = false;
      for (var i = 0; i < labels.length; ++i) {
        var matches = labels[i].getAttribute("data-name").toLowerCase().indexOf(text) >= 0;
        labels[i].style.display = matches ? "" : "none";
        found = found || matches;
      }
      // A section without a match would stay behind as an empty frame.
      sections[s].style.display = found ? "" : "none";
    }
  }
};
)js";

/// Every preference in a field of its own, grouped by section; a change is saved at once.
void WriteConfig(InternalPageWriter& page) {
  page.WriteFormat(
      u"<p>%s<input type=\"text\" id=\"find\" onkeyup=\"config.find(this.value)\"></p>\n"
      u"<p id=\"note\" data-saved=\"%s\" data-refused=\"%s\">\u00A0</p>\n",
      {GetLanguageString(kStringConfigFind), GetLanguageString(kStringConfigSaved),
       GetLanguageString(kStringConfigNotSaved)});
  const WideString reset = GetLanguageString(kStringConfigDefault);
  std::string_view section;
  for (const PrefsListEntry& entry : PrefsManager::Get().GetPreferenceList(true)) {
    if (entry.section != section) {
      if (!section.empty()) page.Write(u"</fieldset>\n");
      section = entry.section;
      page.WriteFormat(u"<fieldset><legend>%s</legend>\n", {FromLatin1(section)});
    }
    const WideString key = FromLatin1(entry.key);
    const WideString name = Concat(FromLatin1(section), u' ', key);
    if (!entry.changeable) {
      page.WriteFormat(u"<label data-name=\"%s\">%s<input type=\"text\" value=\"%s\" disabled></label>\n",
                       {name, key, entry.value});
      continue;
    }
    page.WriteFormat(
        u"<label data-name=\"%s\">%s<input type=\"text\" id=\"%s\" name=\"%s\" data-section=\"%s\" value=\"%s\" "
        u"onchange=\"config.apply(this)\"><button type=\"button\" onclick=\"config.reset(this)\">%s</button>"
        u"</label>\n",
        {name, key, Concat(FromLatin1(section), u'/', key), key, FromLatin1(section), entry.value, reset});
  }
  if (!section.empty()) page.Write(u"</fieldset>\n");
  page.Write(u"<script>");
  page.Write(kConfigScript);
  page.Write(u"</script>\n");
}

void WritePlugins(InternalPageWriter& page) {
  const ViewerManager& viewers = ViewerManager::Get();
  if (viewers.Plugins().empty()) WriteEmptyNotice(page);
  for (const auto& plugin : viewers.Plugins()) {
    if (!viewers.IsPluginListed(*plugin)) continue;
    page.WriteFormat(u"<h2>%s</h2>\n<p>%s</p>\n<ul>\n", {plugin->name, plugin->description});
    for (const auto& viewer : viewers.Viewers())
      if (std::ranges::count(viewer->plugins, plugin.get()))
        page.WriteFormat(u"<li>%s %s</li>\n", {FromLatin1(viewer->mime_type), FromLatin1(viewer->extensions)});
    page.WriteFormat(u"</ul>\n<address>%s</address>\n", {plugin->path});
  }
}

void WriteDrives(InternalPageWriter& page) {
  page.Write(u"<ul>\n");
  for (WideView path : {u"\\My Documents\\", u"\\Temp\\", u"\\"})
    page.WriteFormat(u"<li><a href=\"%s\">%s</a></li>\n", {FileUrlText(path), path});
  page.Write(u"</ul>\n");
}

}  // namespace

InternalPageDispatcher::InternalPageDispatcher()
    : pages_{{"blank", WriteBlankPage},
             {"about", TitledPage(kStringAboutPageTitle, PageStyle::About, WriteAbout)},
             {"cache", TitledPage(kStringCachePageTitle, PageStyle::Cache, WriteCache)},
             {"config", TitledPage(kStringConfigPageTitle, PageStyle::Config, WriteConfig)},
             {"download", TitledPage(kStringDownloadsPageTitle, PageStyle::Cache, WriteDownloads)},
             {"drives", TitledPage(kStringDrivesPageTitle, PageStyle::Directory, WriteDrives)},
             {"plugins", TitledPage(kStringPluginsPageTitle, PageStyle::Plugins, WritePlugins)}} {}

void InternalPageDispatcher::Register(std::string_view page, Generator generator) {
  pages_[NarrowString(page)] = std::move(generator);
}

void InternalPageDispatcher::Unregister(std::string_view page) { pages_.erase(NarrowString(page)); }

Status InternalPageDispatcher::Generate(const Url& target) const {
  const std::string_view path = target.Path();
  const std::string_view name = path.substr(0, path.find('/'));
  const auto page = pages_.find(name.empty() ? "about" : ToLowerAscii(name));
  if (page == pages_.end()) return STATUS_NOT_FOUND;
  return TrapFrame::Run([&] { return page->second(target, path.substr(std::min(name.size() + 1, path.size()))); });
}

}  // namespace torvi
