/*
 * Fills the global history from its file, keeps its length in step with a preference, and shows it
 * as an internal page. The module owns the GlobalHistory, while WriteHistoryPage reaches it
 * through GlobalHistory::Get, so the page is registered only after the history exists and
 * unregistered when the module goes.
 */
#include "browsing/stores/global_history.h"
#include "browsing/stores/stores_string_ids.h"
#include "foundation/files/file_object.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_text.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/pages/internal_page_dispatcher.h"
#include "url/pages/internal_page_writer.h"
#include "url/url.h"
#include "url/url_string_ids.h"

namespace torvi {
namespace {

constexpr std::string_view kHistoryPage = "history";

/// "torvi:history": the visited pages, newest first.
Status WriteHistoryPage(const Url& target, std::string_view) {
  const GlobalHistory& history = GlobalHistory::Get();
  InternalPageWriter page(target);
  page.WriteHeadWithTitle(kStringHistoryPageTitle, PageStyle::History);
  page.OpenBody(kStringHistoryPageTitle);
  if (history.GetVisitedCount() == 0) {
    page.WriteFormat(u"<p>%s</p>\n", {GetLanguageString(kStringPageHasNoEntries)});
  } else {
    page.Write(u"<ul>\n");
    for (int index = 0; index < history.GetVisitedCount(); ++index) {
      const VisitedPage entry = *history.GetVisitedEntry(index);
      const WideString when = FormatDateTime(LocalTimeFromSeconds(entry.last_visit), u"§Y-§M-§D §h:§m");
      // A page without a title is listed under its address, so its link still has text.
      page.WriteFormat(u"<li><a href=\"%s\">%s</a><small>%s %s</small></li>\n",
                       {entry.address, entry.title.empty() ? entry.address : entry.title, when, entry.address});
    }
    page.Write(u"</ul>\n");
  }
  page.EndDocument();
  return STATUS_OK;
}

}  // namespace

HistoryModule::HistoryModule() {
  history_ = std::make_unique<GlobalHistory>(CorePrefs::Get().Integer(CorePref::MaxGlobalHistoryLines),
                                             FilePrefs::Get().GetFile(FilePref::GlobalHistory));
  FileObject file(FilePrefs::Get().GetFile(FilePref::GlobalHistory));
  // Running out of memory is the one read failure that is raised; after any other the module
  // carries on. A missing file skips the read.
  if (file.Exists() && RanOutOfMemory(history_->Read(file))) RaiseError(STATUS_NO_MEMORY);
  RaiseIfError(history_->AddInternalPages());
  InternalPageDispatcher::Get().Register(kHistoryPage, WriteHistoryPage);
  CorePrefs::Get().RegisterListener(this);
}

HistoryModule::~HistoryModule() {
  // Both singletons are asked for with TryGet, since either may be gone by now, and then there is
  // nothing to unregister from.
  if (CorePrefs* prefs = CorePrefs::TryGet()) prefs->UnregisterListener(this);
  if (InternalPageDispatcher* pages = InternalPageDispatcher::TryGet()) pages->Unregister(kHistoryPage);
}

void HistoryModule::IntegerPrefChanged(PrefId pref, int value) {
  // A new limit reaches the history at once; changes of other preferences are ignored.
  if (pref == CorePref::MaxGlobalHistoryLines) history_->SetMaximum(value);
}

}  // namespace torvi
