// A paint device's plug-in windows and sounds.

#include "display/paint_device/plugin_windows.h"

#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/sound/sound_player.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"

namespace torvi {

// Creates, places and removes plug-in windows for a paint device, and plays its sounds. The
// registry owns each window together with its view, if it has one; looking up the view is how the
// methods tell the two kinds apart. Where a view is found it takes over placing and clipping, and
// otherwise the window is placed directly or the call does nothing.
PluginWindows::PluginWindows(PaintDevice& device)
    : device_(device), registry_(std::make_unique<PluginViewRegistry>()) {}

PluginWindows::~PluginWindows() = default;

PluginWindow* PluginWindows::AddPluginWindow(const Rect& rect, bool windowless) {
  DisplayHost* const host = DisplayHost::TryGet();
  DeviceViews& views = device_.GetViews();
  if (!host || !views.GetViewWindow()) return nullptr;
  // The view comes first because its own window becomes the plug-in window's parent. If the
  // platform then creates no window, the view is destroyed on return and nothing has been
  // registered.
  auto view = windowless ? nullptr : std::make_unique<PluginView>(*views.GetView(), rect);
  if (view) view->SetParentInputContext(&views.GetInputContext());
  ContentViewWindow& parent = view ? view->Window() : *views.GetViewWindow();
  auto window = host->CreatePluginWindow(rect, windowless, device_.GetScale(), parent);
  if (!window) return nullptr;
  parent.GetDisplayWindow().AddPluginWindow(*window);
  return &registry_->Add(std::move(window), std::move(view));
}

void PluginWindows::ShowPluginWindow(PluginWindow& window, bool show) {
  if (PluginView* view = registry_->FindByPlugin(window)) view->SetVisible(show);
  window.Show(show);
}

void PluginWindows::MovePluginWindow(PluginWindow& window, const Rect& rect, bool move, bool show) {
  if (PluginView* view = registry_->FindByPlugin(window)) {
    // Without a move the view keeps its old corner and takes only the new size.
    const Point origin = move ? rect.Origin() : view->PluginRect().Origin();
    return view->SetPluginRect(Rect::At(origin, rect.GetSize()), show);
  }
  if (!show) return;
  const ContentView* const content_view = device_.GetViews().GetView();
  // A window without a view is placed in the container's pixels: (10, 20) in a content view that
  // lies at (5, 60) becomes (15, 80).
  if (move) window.SetPosition(rect.Origin() + (content_view ? content_view->OffsetInContainer() : Point{}));
  window.SetSize(rect.GetSize());
}

void PluginWindows::SetPluginWindowFixed(PluginWindow& window) {
  if (PluginView* view = registry_->FindByPlugin(window)) view->SetFixed(true);
}

void PluginWindows::ClipPluginWindow(PluginWindow& window, std::optional<Rect> shown) {
  if (PluginView* view = registry_->FindByPlugin(window)) view->SetShownRect(shown);
}

void PluginWindows::RemovePluginWindow(PluginWindow& window) { registry_->Remove(window); }

void PluginWindows::ShiftAll(Point delta) { registry_->ShiftAll(delta); }

void PluginWindows::HideAll() { registry_->HideAll(); }

void PluginWindows::HideAfterLayout() { registry_->HideWindows(); }

void PluginWindows::DestroyViews() { registry_->DestroyViews(); }

bool PaintDevice::PlayWaveSound(WideView path) {
  // The player is made on first use and shared by both kinds of sound; if that fails, the call
  // returns false and the next one tries again.
  if (!sound_player_) sound_player_ = SoundPlayer::Create();
  return sound_player_ && IsOk(sound_player_->PlayWav(path));
}

bool PaintDevice::PlayMidiSound(WideView path) {
  if (!sound_player_) sound_player_ = SoundPlayer::Create();
  return sound_player_ && IsOk(sound_player_->PlayMidi(path));
}

void PaintDevice::StopSound() {
  if (sound_player_) sound_player_->Stop();
}

}  // namespace torvi
