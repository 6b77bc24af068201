#include "widgets/forms/file_chooser_widget.h"

#include <algorithm>
#include <vector>

#include "display/paint_device.h"
#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/viewers/viewer_manager.h"
#include "widgets/widget_host.h"
#include "widgets/widgets_string_ids.h"

namespace torvi {
namespace {

constexpr int kGap = 2;
constexpr WideView kSeparators = u" \t\r\n,;";

bool IsSeparator(char16_t c) { return kSeparators.find(c) != WideView::npos; }

/// The names of a list such as `"a b.txt" "c.txt"`: separated by white space, commas or semicolons, each in double
/// quotes or running to the next separator. A backslash before a double quote keeps it inside the name.
std::vector<WideString> SplitNames(WideView list) {
  std::vector<WideString> names;
  size_t at = 0;
  while (at < list.size()) {
    if (IsSeparator(list[at])) {
      ++at;
      continue;
    }
    WideString name;
    if (list[at] == u'"') {
      for (++at; at < list.size() && !(list[at] == u'"' && list[at - 1] != u'\\'); ++at) name += list[at];
      ++at;
    } else {
      for (; at < list.size() && !IsSeparator(list[at]); ++at) name += list[at];
    }
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

WideString Quoted(WideView name) { return Concat(u'"', name, u'"'); }

WideView FolderOf(WideView path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == WideView::npos ? WideView() : path.substr(0, separator + 1);
}

/// Adds "*.ext" for each extension of every known type that begins with the item, such as "image/" for "image/*".
void AddPatternsOfType(WideView item, std::vector<WideString>& patterns) {
  while (!item.empty() && item.back() == u'*') item.remove_suffix(1);
  if (item.empty() || !ViewerManager::TryGet()) return;
  for (const auto& viewer : ViewerManager::Get().Viewers()) {
    if (!StartsWithIgnoreCase(FromUtf8(viewer->mime_type), item)) continue;
    const WideString extensions = FromUtf8(viewer->extensions);
    for (const WideView extension : UniStrTok(extensions, u",")) patterns.push_back(Concat(u"*.", extension));
  }
}

}  // namespace

std::vector<FileTypeFilter> FileChooserWidget::BuildAcceptFilter(WideView accept) {
  std::vector<WideString> patterns;
  // Items are taken as they stand: after ", " the blank is part of the next item.
  for (const WideView item : UniStrTok(accept, u",")) AddPatternsOfType(item, patterns);
  if (patterns.empty()) return {};
  std::ranges::sort(patterns);
  patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
  WideString joined;
  for (const WideString& pattern : patterns) joined = joined.empty() ? pattern : Concat(joined, u';', pattern);
  return {{Concat(accept, u" (", joined, u")"), joined}, {u"*", u"*"}};
}

FileChooserWidget::FileChooserWidget() : edit_(CreateChild<EditWidget>()), button_(CreateChild<ButtonWidget>()) {
  edit_.SetListener(this);
  button_.SetListener(this);
  button_.SetAlignment(WidgetAlignment::Center, true);
  (void)button_.SetText(GetLanguageString(kStringFileChooserOneFile));
}

void FileChooserWidget::SetMaxFiles(int count) {
  const bool several = count >= 2;
  const bool had_several = std::exchange(max_files_, count) >= 2;
  if (several == had_several) return;
  (void)button_.SetText(GetLanguageString(several ? kStringFileChooserSeveralFiles : kStringFileChooserOneFile));
  OnLayout();
}

Status FileChooserWidget::SetText(WideView text) {
  // Which files are sent is the user's choice alone; anyone else may only clear it.
  return text.empty() ? edit_.SetText(u"") : STATUS_ERROR;
}

int FileChooserWidget::GetButtonWidth() { return button_.GetPreferredSize().width; }

void FileChooserWidget::OnLayout() {
  const Size size = GetRect().GetSize();
  const int button = std::min(button_.GetPreferredSize().width, size.width);
  edit_.SetRect({0, 0, std::max(size.width - button - kGap, 0), size.height});
  button_.SetRect({size.width - button, 0, button, size.height});
}

void FileChooserWidget::OnBeforePaint() {
  PassFrameStyleTo(edit_);
  edit_.SetForegroundColor(GetForegroundColor());
  // The page styles the field; the button looks as every button does.
  button_.SetForegroundColor(std::nullopt);
  button_.SetHasCssBorder(HasCssBorder());
  button_.SetPadding(GetPadding());
}

void FileChooserWidget::OnFocus(bool focused, FocusReason reason) {
  if (focused) button_.SetFocus(reason);
}

void FileChooserWidget::OnClick(Widget& widget) {
  // The dialog opens from the message loop, once the click has been handled.
  if (&widget == &button_) StartTimer(1);
}

void FileChooserWidget::OnTimer() {
  StopTimer();
  Browse();
}

void FileChooserWidget::Browse() {
  WidgetHost* const host = WidgetHost::TryGet();
  if (dialog_pending_ || !host || !IsEnabled() || IsReadOnly()) return;
  // The dialog starts from the names as the field shows them, or else where the last one ended.
  WideString initial = edit_.GetText();
  if (initial.empty() && FolderManager::TryGet()) initial = FolderManager::Get().GetFolder(Folder::Open);
  FileDialogRequest request{.initial_path = std::move(initial), .multiple = max_files_ > 1};
  if (accept_source_) {
    if (const std::optional<WideString> accept = accept_source_()) request.filters = BuildAcceptFilter(*accept);
  }
  const Weak<Widget> alive(this);
  request.done = [this, alive](WideView names) {
    // A chooser that has gone meanwhile takes no answer.
    if (!alive) return;
    dialog_pending_ = false;
    if (!names.empty()) SetFileNames(names);
  };
  dialog_pending_ = true;
  host->OpenFileDialog(GetDevice() ? GetDevice()->GetTab() : nullptr, std::move(request));
}

void FileChooserWidget::SetFileNames(WideView names) {
  WideString chosen;
  if (!names.empty() && names.front() == u'"') {
    for (const WideString& name : SplitNames(names)) {
      if (max_files_ < 2) {
        (void)edit_.SetText(Quoted(name));
      } else {
        const WideString& current = edit_.GetText();
        (void)edit_.SetText(current.empty() ? Quoted(name) : Concat(current, u';', Quoted(name)));
      }
      chosen = name;
    }
  } else {
    const WideView trimmed = StripSpace(names);
    const bool quoted = !trimmed.empty() && (trimmed.front() == u'"' || trimmed.back() == u'"');
    (void)edit_.SetText(trimmed.empty() || quoted ? WideString(trimmed) : Quoted(trimmed));
    chosen = names;
  }
  const Weak<Widget> alive(this);
  NotifyChange();
  if (!alive || chosen.empty() || !FilePrefs::TryGet()) return;
  // The next dialog starts where this one ended.
  if (const WideView folder = FolderOf(chosen); !folder.empty())
    IgnoreStatus(FilePrefs::Get().WriteDirectory(Folder::Open, folder));
}

}  // namespace torvi
