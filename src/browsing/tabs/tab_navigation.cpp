// Opening addresses in a tab, its history numbers, and offline mode.
#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/navigation_string_ids.h"
#include "browsing/stores/global_history.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "foundation/strings/format.h"
#include "foundation/time/clock.h"
#include "foundation/unicode/character_class.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "url/search_engine_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr WideView kNewsShortcut = u"/.";
constexpr WideView kNewsAddress = u"https://lwn.net/";
constexpr size_t kLongestAddressInQuestion = 100;
constexpr size_t kCutAddressInQuestion = 90;

// Compares by order, so this rests on CharClass: LineSeparator and the classes listed after it
// count as separators.
bool IsSeparator(char16_t c) { return UnicodeCharClass(c) >= CharClass::LineSeparator; }

/// Words with blanks between them, the first of which has nothing of a host name or path, are no address: no
/// server could be asked for them, so they are searched for instead.
bool LooksLikeWords(WideView text) {
  // "red shoes" counts as words. "shoes" does not, having no blank, nor does "example.org shoes",
  // whose first word has a dot. A leading blank would make the first word empty and pass the test,
  // so ExpandShortcuts strips blanks before calling.
  const auto blank = std::ranges::find_if(text, IsSeparator);
  if (blank == text.end()) return false;
  const WideView first(text.begin(), blank);
  return first.find_first_of(u".:/\\") == first.npos;
}

/// "g words" searches with the engine whose key is "g", and plain words with the default engine.
WideString ExpandShortcuts(WideView text) {
  // Needs a key, a separator and at least one more character: "g cats" looks up "g" and searches
  // for "cats". If no engine has that key, the text goes on and the default engine gets "g cats"
  // whole. A leading blank also rules out the key, as this runs before blanks are stripped.
  if (text.size() > 2 && (UniIsLetter(text[0]) || UniIsDigit(text[0])) && IsSeparator(text[1])) {
    const SearchEngine* engine = SearchEngineManager::Get().FindByKey(text[0]);
    if (const auto address = engine ? engine->MakeSearchAddress(text.substr(2)) : std::nullopt) return *address;
  }
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  if (LooksLikeWords(text)) {
    const std::vector<SearchEngine>& engines = SearchEngineManager::Get().Engines();
    // The first engine in the list is the default one. With no engines, or no address from it, the
    // words are returned as typed.
    if (const auto address = engines.empty() ? std::nullopt : engines.front().MakeSearchAddress(text)) return *address;
  }
  return WideString(text == kNewsShortcut ? kNewsAddress : text);
}

}  // namespace

Status Tab::OpenURL(WideView text, NavigationOptions options) {
  return TrapFrame::Run([&] {
    // Text that resolves to no address ends the call without opening anything, and the status is
    // still a success. Only a failure caught by the trap is returned as an error.
    const std::optional<WideString> address =
        UrlApi::ResolveTypedAddress(ExpandShortcuts(text), options.entered_by_user);
    const Url url = address ? UrlApi::GetUrl(*address) : Url();
    if (url.IsEmpty()) return;
    const int width = DisplayPrefs::Get().Integer(DisplayPref::FlexRootMaxWidth, url.UniHostName());
    // The width can differ by host, so it is read for the new address. The page still on show is
    // laid out again only if the value really changed.
    if (std::exchange(flex_root_max_width_, width) != width) ReformatCurrentDocument();
    OpenResolvedUrl(url, {}, kTopFrameId, options);
  });
}

void Tab::OpenResolvedUrl(const Url& url, const Url& referrer, int frame_id, NavigationOptions options) {
  DocumentManager* manager = GetDocumentManagerById(frame_id);
  if (!manager) return;
  // A refusal to go online holds until the next page is opened or reloaded. Back in Offline,
  // AskGoOnline may put its question again.
  if (offline_state_ == OfflineState::StayOffline) offline_state_ = OfflineState::Offline;
  manager->PrepareForNewPage();
  manager->OpenURL(url, referrer, options);
}

void Tab::OpenUrlInFrameOrNewWindow(const Url& url, const Url& referrer, int frame_id, bool report_errors,
                                    bool in_background) {
  // When the preference says to ignore targets, the request falls through and is opened in this
  // window.
  if (frame_id == kNewWindowFrameId && !DocPrefs::Get().Boolean(DocPref::IgnoreTarget)) {
    if (Tab* target = TabManager::Get().OpenUrlInNewWindow(this, in_background))
      target->OpenResolvedUrl(url, referrer, kTopFrameId, {.user_initiated = true, .report_errors = report_errors});
    return;
  }
  const DocumentManager* manager = GetDocumentManagerById(frame_id);
  if (!manager) return;
  // Asking again for the address that is being loaded takes what it has brought.
  const bool other_address = url != manager->GetLoadingUrl();
  // Stopping ends the load whose address was just compared, so the comparison has to come first.
  Stop();
  OpenResolvedUrl(url, referrer, frame_id, {.user_initiated = other_address, .report_errors = report_errors});
}

void Tab::OpenLinkUnderHighlight(bool activate_without_link, LinkDisposition disposition) {
  FramesDocument* document = GetActiveFrameDocument();
  if (!document) return;
  const LinkTarget link = document->GetLinks().GetCurrentLink();
  if (link.url.IsEmpty()) {
    if (activate_without_link && document->GetHtmlDocument()) document->GetHtmlDocument()->ActivateElement(nullptr);
    return;
  }
  // Opened from the message loop, because this call may come from within the document that the
  // link is about to replace.
  TabManager::Get().OpenUrlInWindow(link.url, this, document,
                                    {.frame_id = document->GetFrameId(),
                                     .target_name = link.target,
                                     .report_errors = true,
                                     .disposition = disposition,
                                     .asynchronous = true});
}

void Tab::Stop() {
  // The waiting address and the refresh timer are cleared before the load is stopped, so that
  // neither starts a new load afterwards.
  doc_manager_->SetDeferredUrl({}, {}, {});
  doc_manager_->SetRefreshTimer(0, 0);
  doc_manager_->StopLoading({.finish_document = true, .force_end = true, .refuse_inlines = true});
  paint_device_->StopSound();
  ApplyHistoryLimit();
}

void Tab::Reload(ReloadOptions options) {
  if (offline_state_ == OfflineState::StayOffline) offline_state_ = OfflineState::Offline;
  doc_manager_->Reload(options);
}

// History.

void Tab::Back() { MoveInHistory(-1); }
void Tab::Forward() { MoveInHistory(1); }

void Tab::MoveInHistory(int step) {
  // The bounds tested below may be out of date while the range is marked dirty, so they are
  // brought up to date first.
  if (history_range_dirty_) SyncHistoryRange();
  const int number = current_history_number_ + step;
  if (!TestFlags(WindowCapability::History) || number < first_history_number_ || number > last_history_number_) return;
  // Read before the move, since afterwards the current address is that of the other page. The page
  // being left is then reported as visited.
  const Url left = GetCurrentUrl();
  SetCurrentHistoryNumber(number, true);
  UrlVisited(left);
}

int Tab::NewHistoryNumber() {
  // A new page cuts off the steps ahead. At number 3 of a range up to 5, steps from 4 on are
  // removed and both the current and the last number become 4.
  doc_manager_->RemoveHistoryFrom(current_history_number_ + 1);
  return last_history_number_ = ++current_history_number_;
}

void Tab::SetCurrentHistoryNumber(int number, bool move_manager) {
  // An empty range has nothing to go to, and clamping needs a lower bound that is not above the
  // upper one.
  if (last_history_number_ < first_history_number_) return;
  current_history_number_ = std::clamp(number, first_history_number_, last_history_number_);
  if (move_manager) doc_manager_->GoToHistoryNumber(current_history_number_, false);
}

// Each exchange stores the new bound and yields the old one, so steps are removed only at an end
// that moves inwards. Going from 1..10 to 4..9 calls RemoveHistoryUpTo(4) and
// RemoveHistoryFrom(10).
void Tab::KeepHistoryRange(int first, int last) {
  if (first > std::exchange(first_history_number_, first)) doc_manager_->RemoveHistoryUpTo(first);
  if (last < std::exchange(last_history_number_, last)) doc_manager_->RemoveHistoryFrom(last + 1);
}

void Tab::TrimHistory(int max_entries) {
  if (last_history_number_ - first_history_number_ <= max_entries) return;
  // The newest steps are kept, unless that would lose the current one. With 1..20 and a limit of
  // 10, current 18 gives 10..20. Current 5 pulls the start back to 5 and the end to 15, so steps
  // ahead of it are dropped instead.
  const int first = std::min(last_history_number_ - max_entries, current_history_number_);
  KeepHistoryRange(first, std::max(first + max_entries, current_history_number_));
}

// With a limit of 0 both bounds become the current number, so the page on show keeps its step.
void Tab::ClearHistory() { TrimHistory(0); }

void Tab::ApplyHistoryLimit() { TrimHistory(std::max(CorePrefs::Get().Integer(CorePref::MaxWindowHistoryLines), 0)); }

void Tab::SyncHistoryRange() {
  history_range_dirty_ = false;
  // The current number follows the newest step that it has reached.
  std::vector<HistoryElement*> steps;
  doc_manager_->CollectHistory(steps);
  // A pointer to the step is kept, not its number, as RenumberHistory below may change the number.
  // With steps 2, 5 and 9 and current number 6, step 5 is chosen, and the current number then
  // becomes whatever step 5 is renumbered to.
  const HistoryElement* reached = nullptr;
  for (const HistoryElement* step : steps) {
    if (step->number <= current_history_number_ && (!reached || step->number > reached->number)) reached = step;
  }
  int lowest = std::numeric_limits<int>::max();
  int highest = DocumentManager::kNoHistoryNumber;
  doc_manager_->RenumberHistory(0, lowest, highest);
  // The bounds start out crossed, so if they still are, no step was counted and the old range
  // stands.
  if (highest < lowest) return;
  // The range only shrinks here: a bound moves inwards, and only to a number that lies within the
  // range.
  if (lowest > first_history_number_ && lowest <= last_history_number_) first_history_number_ = lowest;
  if (highest < last_history_number_ && highest >= first_history_number_) last_history_number_ = highest;
  current_history_number_ =
      std::clamp(reached ? reached->number : first_history_number_, first_history_number_, last_history_number_);
}

void Tab::AddToGlobalHistory(const Url& url, WideView title) {
  GlobalHistory* history = GlobalHistory::TryGet();
  if (!history || !UrlApi::IsHistoryUrl(url) || !TestFlags(WindowCapability::History)) return;
  // The address is stored without its user name and password, so these do not end up in the
  // history.
  history->Add(url.UniName(NameForm::WithoutUserInfo), title, CurrentTimeSeconds());
}

void Tab::MarkCurrentUrlAccessed(const Url& url) { url.MarkAccessed(true); }

void Tab::UrlVisited(const Url& url) { doc_manager_->UrlVisited(url); }

// Offline mode.

OfflineState Tab::IsOffline() {
  // The preference decides: once offline mode is off, any earlier state, even a pending question
  // or a refusal, gives way to Online.
  if (!NetworkPrefs::Get().Boolean(NetworkPref::OfflineMode)) return offline_state_ = OfflineState::Online;
  // Relies on the order of OfflineState: Online is raised to Offline, while a state that ranks
  // higher is kept.
  return offline_state_ = std::max(offline_state_, OfflineState::Offline);
}

void Tab::AskGoOnline(const Url& url) {
  // A pending question or an earlier refusal is not Offline, so several loads that fail in a row
  // lead to one question.
  if (IsOffline() != OfflineState::Offline) return;
  WideString address = url.Final().UniName(NameForm::Display);
  // An address of 120 characters becomes its first 90 and three dots, 93 in all; one of exactly
  // 100 is shown whole.
  if (address.size() > kLongestAddressInQuestion) address.replace(kCutAddressInQuestion, address.npos, u"...");
  const WideString question = Format(GetLanguageString(kStringGoOnlineQuestion), address);
  // Set before the listener is called, because the answer may come during that call; setting it
  // afterwards would overwrite the outcome. The callback holds the tab weakly, as the tab may be
  // closed before the user answers.
  offline_state_ = OfflineState::QuestionPending;
  GetListener().OnGoOnlineQuestion(commander_, question, [self = Weak(this)](bool go_online) {
    if (self) self->OnOfflineAnswer(go_online);
  });
}

void Tab::OnOfflineAnswer(bool go_online) {
  // A preference that cannot be written counts as a refusal. Only this tab's manager is then told
  // to retry, while going online resumes the loads of all windows.
  if (!go_online || IsError(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 0))) {
    offline_state_ = OfflineState::StayOffline;
    return doc_manager_->RetryAfterOnline();
  }
  RecordStatusCondition(PrefsManager::Get().Commit());
  // Offline mode has to be off before loads resume, or they would meet it again. The tab's own
  // state is not touched here: IsOffline sets it to Online from the preference when next called.
  UrlApi::SetOfflineMode(false);
  TabManager::Get().ResumePendingLoads();
}

}  // namespace torvi
