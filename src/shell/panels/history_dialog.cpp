/*
 * Groups the visited pages by age and shows them in a tree, with a line about the chosen visit
 * below. FillTree reads the history, lets BuildGroups sort it into groups_ and builds the tree's
 * nodes from that. A row carries a number made of its group and index, which EntryOfRow decodes
 * into a pointer into groups_, so the tree and groups_ must be replaced together. Activating a
 * visit closes the dialog and opens the address, and the delete command clears the history and
 * fills the tree again.
 */
#include "shell/panels/history_dialog.h"

#include <algorithm>
#include <ctime>

#include "platform/controls/label.h"
#include "platform/controls/tree_view.h"
#include "platform/services/device_clock.h"
#include "platform/services/user_locale.h"
#include "platform/windows/theme.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/page_icons.h"
#include "shell/framework/format_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"
#include "shell/main_window/main_window.h"

namespace torvi {
namespace {

constexpr uint32_t kTextHistoryCaption = 0x1DC7B7DD;
/// Of the strip under the tree that tells of the chosen visit.
constexpr int kDetailsHeight = 34;
constexpr uint32_t kTextToday = 0x97C515B3;
constexpr uint32_t kTextYesterday = 0x8FCF7DAC;
constexpr uint32_t kTextThisWeek = 0x2D1D80BE;
constexpr uint32_t kTextLastWeek = 0xCEE0878A;
constexpr uint32_t kTextOlder = 0x564BDE08;
constexpr uint32_t kTextNoHistory = 0xE5B56DC5;
constexpr uint32_t kTextVisited = 0x33F4D006;
constexpr uint32_t kTextClearHistoryCaption = 0x33C38758;
constexpr uint32_t kTextClearHistory = 0xEB7BD7AC;

/// Rows of groups carry this; those of visits their group's and their own index.
constexpr intptr_t kGroupRow = -1;
// A visit's row holds group * 16777216 + index: group 2, index 5 gives 33554437, which division
// and remainder take apart again. These numbers are not negative, so they cannot be mistaken for
// kGroupRow.
constexpr intptr_t kEntriesPerGroup = intptr_t{1} << 24;

/// Midnight of the day that lies `days_back` before the one of `now`, by the local calendar.
int64_t LocalMidnight(const std::tm& now, int days_back) {
  std::tm day = now;
  day.tm_hour = day.tm_min = day.tm_sec = 0;
  // The day may drop to zero or below; mktime carries it into the month before. 3 March less 5
  // days is day -2, which becomes 26 February in a common year.
  day.tm_mday -= days_back;
  // Lets mktime work out whether daylight saving holds on that day. Taking off 24 hours at a time
  // would miss midnight across a change of the clocks.
  day.tm_isdst = -1;
  return std::mktime(&day);
}

std::tm LocalTime(int64_t seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

}  // namespace

// Weeks start on Sunday. On a Wednesday, weekday is 3: this week began 3 days back and last week
// 10 days back. The groups are added from newest to oldest, an order that the search below relies
// on.
std::vector<HistoryGroup> HistoryDialog::BuildGroups(int64_t now, const std::vector<ZupoHistoryEntry>& entries) {
  const std::tm local = LocalTime(now);
  const int64_t midnight = LocalMidnight(local, 0);
  const int64_t yesterday = LocalMidnight(local, 1);
  const int weekday = local.tm_wday;  // 0 is Sunday.
  const int64_t week_start = LocalMidnight(local, weekday);
  const int64_t last_week = LocalMidnight(local, weekday + 7);
  using enum HistoryGroup::Span;
  std::vector<HistoryGroup> groups;
  const auto add = [&](HistoryGroup::Span span, uint32_t name, int64_t start, int64_t end) {
    // A language may leave out a group by giving it no name.
    if (WideString text = GetLocalizedString(name); !text.empty())
      groups.push_back({span, std::move(text), start, end});
  };
  add(Today, kTextToday, midnight, now);
  add(Yesterday, kTextYesterday, yesterday, midnight);
  // On Sunday and Monday the week so far is today and yesterday.
  if (weekday > 1) add(EarlierThisWeek, kTextThisWeek, week_start, yesterday);
  // On Sunday and Monday the yesterday group covers the time up to today, so last week ends where
  // yesterday starts. On a Sunday that keeps Saturday out of last week.
  add(LastWeek, kTextLastWeek, last_week, weekday > 1 ? week_start : yesterday);
  add(Older, kTextOlder, 0, last_week);

  for (const ZupoHistoryEntry& entry : entries) {
    if (entry.address.empty()) continue;
    // Searched from the oldest group. Both ends of a span count as inside, so a visit at exactly
    // midnight today fits two groups and goes to yesterday. A visit later than now fits none and
    // is left out, as is one strictly inside the span of a group without a name.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
      if (entry.last_visit < group->start || entry.last_visit > group->end) continue;
      // Inserts before the first older visit, which keeps the newest on top; visits of the same
      // second stay in the order they came in.
      const auto later = std::ranges::find_if(
          group->entries, [&](const ZupoHistoryEntry& other) { return other.last_visit < entry.last_visit; });
      group->entries.insert(later, entry);
      break;
    }
  }
  return groups;
}

void HistoryDialog::Run() { HistoryDialog().RunModal(); }

HistoryDialog::HistoryDialog()
    : DialogBase(Style::Page, kTextHistoryCaption),
      tree_(MakeChild<platform::TreeView>()),
      details_(MakeChild<platform::Label>(u"", platform::Label::Style::Caption)) {
  AddSoftKeys({kCommandDelete, kCommandClose});
  tree_.SetSingleExpand(true);
  tree_.SetGroupsToggleOnSecondTap(true);
  SkinRows(tree_.List(), RowForm::Tree);
  tree_.List().SetEmptyText(GetLocalizedString(kTextNoHistory));
  tree_.on_select = [this](const platform::TreeNode& node) { ShowDetails(EntryOfRow(node.item.data)); };
  tree_.on_activate = [this](const platform::TreeNode& node) {
    const ZupoHistoryEntry* entry = EntryOfRow(node.item.data);
    if (!entry) return;
    // Copied, because the entry is a pointer into groups_, which belongs to the dialog being
    // closed.
    const WideString address = entry->address;
    Close(kCommandOk);
    if (MainWindow* window = MainWindow::TryGet()) window->OpenUrl(address);
  };
}

// The tree over all but a strip at the foot, which holds the line about the chosen visit.
void HistoryDialog::OnSize(const Rect& client) {
  // In a client area lower than 34 the strip takes it all and the tree's height becomes 0 instead
  // of negative. A height of 400 gives 366 to the tree.
  const int strip = std::min(kDetailsHeight, client.height);
  tree_.SetBounds({client.x, client.y, client.width, client.height - strip});
  details_.SetBounds({client.x, client.Bottom() - strip, client.width, strip});
  details_.SetMaxLines(std::max(strip / details_.LineHeight(), 1));
}

bool HistoryDialog::OnInitDialog() {
  FillTree();
  return true;
}

// Null for a group's row and for numbers outside groups_. The pointer holds until FillTree
// replaces groups_.
const ZupoHistoryEntry* HistoryDialog::EntryOfRow(intptr_t data) const {
  if (data == kGroupRow) return nullptr;
  const size_t group = static_cast<size_t>(data / kEntriesPerGroup);
  const size_t index = static_cast<size_t>(data % kEntriesPerGroup);
  if (group >= groups_.size() || index >= groups_[group].entries.size()) return nullptr;
  return &groups_[group].entries[index];
}

void HistoryDialog::FillTree() {
  std::vector<ZupoHistoryEntry> entries;
  for (int index = 0, count = ZupoHistoryGetCount(); index < count; ++index) {
    // An index for which the store gives no entry is skipped.
    if (std::optional<ZupoHistoryEntry> entry = ZupoHistoryGetItem(index)) entries.push_back(std::move(*entry));
  }
  // The clock gives milliseconds, while visits and group limits are in seconds.
  groups_ = BuildGroups(platform::GetClock().WallMs() / 1000, entries);

  const int side = platform::theme::IconSize();
  const platform::Picture default_icon = LoadSkinBitmap("Doc Status Finished Enable");
  const platform::Picture closed_icon = LoadSkinBitmap("Next Enable");
  const platform::Picture open_icon = LoadSkinBitmap("Down Enable");
  std::vector<platform::TreeNode> nodes;
  for (size_t group = 0; group < groups_.size(); ++group) {
    platform::TreeNode& node = nodes.emplace_back();
    node.item = {.text = groups_[group].name, .icon = closed_icon, .data = kGroupRow};
    node.is_group = true;
    node.open_icon = open_icon;
    const auto& visits = groups_[group].entries;
    // An index of kEntriesPerGroup or more would decode as a visit of the next group.
    for (size_t index = 0; index < visits.size() && index < size_t{kEntriesPerGroup}; ++index) {
      platform::Picture icon = LoadPageIconFramed(visits[index].address, {side, side});
      // A page without a title has a row of its icon alone; the line under the tree gives its address once chosen.
      node.children.push_back(
          {.item = {.text = visits[index].title,
                    .icon = icon ? icon : default_icon,
                    .data = static_cast<intptr_t>(group) * kEntriesPerGroup + static_cast<intptr_t>(index)}});
    }
  }
  tree_.SetNodes(std::move(nodes));
  ShowDetails(nullptr);
}

void HistoryDialog::ShowDetails(const ZupoHistoryEntry* entry) {
  // A group, or nothing chosen, leaves the line as it was.
  if (!entry) return;
  const platform::UiFont font = platform::theme::BodyFont();
  constexpr std::u16string_view kSample = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The mean width of the 52 letters in the sample: 364 pixels give 7 for a character.
  const int average = font.Width(kSample) / static_cast<int>(kSample.size());
  details_.SetText(DetailsText(*entry, ClientRect().width, average));
}

WideString HistoryDialog::DetailsText(const ZupoHistoryEntry& entry, int width, int average_char_width) {
  // The address takes what is left of the line once the date and time have their room.
  const int char_width = average_char_width < 1 ? 6 : average_char_width;
  // With a width of 479 and characters of 7, (479 - 59) / 7 - 5 leaves room for 55 characters. The
  // floor of 1 is applied before the cast, since a negative number would turn into a huge size_t.
  const size_t room = static_cast<size_t>(std::max((width - 59) / char_width - 5, 1));
  WideString text = Concat(u"URL: ", std::u16string_view(entry.address).substr(0, room));
  WideString visited = GetLocalizedString(kTextVisited);
  // The date is appended after the label, so its placeholders are taken out. The search resumes at
  // the same position, because the erasure moves the following text there.
  for (size_t at = visited.find(u"%s"); at != WideString::npos; at = visited.find(u"%s", at)) visited.erase(at, 2);
  text += visited;
  const std::tm visit = LocalTime(entry.last_visit);
  text += FromUtf8(platform::FormatLocalTime("%x %X", visit));
  // Caps the line at 2047 code units, whatever the width allowed.
  return text.substr(0, 2047);
}

bool HistoryDialog::OnCommand(int command) {
  // Commands other than delete close the dialog.
  if (command != kCommandDelete) return true;
  if (ConfirmDialog::Run(GetLocalizedString(kTextClearHistoryCaption), GetLocalizedString(kTextClearHistory))) {
    ZupoHistoryClear();
    // Also rebuilds groups_, so that no row refers to a visit that was cleared; the dialog then
    // stays open.
    FillTree();
  }
  return false;
}

}  // namespace torvi
