// A paint device's plug-in windows and sounds.

#include "display/display_host.h"
#include "display/paint_device.h"
#include "display/sound/sound_player.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"

namespace torvi {

PluginWindow* PaintDevice::AddPluginWindow(const Rect& rect, bool windowless) {
  DisplayHost* const host = DisplayHost::TryGet();
  if (!host || !GetViewWindow()) return nullptr;
  auto view = windowless ? nullptr : std::make_unique<PluginView>(*view_, rect);
  if (view) view->SetParentInputContext(&input_);
  ContentViewWindow& parent = view ? view->Window() : *GetViewWindow();
  auto window = host->CreatePluginWindow(rect, windowless, GetScale(), parent);
  if (!window) return nullptr;
  parent.GetDisplayWindow().AddPluginWindow(*window);
  return &plugins_->Add(std::move(window), std::move(view));
}

void PaintDevice::ShowPluginWindow(PluginWindow& window, bool show) {
  if (PluginView* view = plugins_->FindByPlugin(window)) view->SetVisible(show);
  window.Show(show);
}

void PaintDevice::MovePluginWindow(PluginWindow& window, const Rect& rect) {
  if (PluginView* view = plugins_->FindByPlugin(window)) return view->SetPluginRect(rect);
  window.SetPosition(rect.Origin() + (view_ ? view_->OffsetInContainer() : Point{}));
  window.SetSize(rect.GetSize());
}

void PaintDevice::SetPluginWindowFixed(PluginWindow& window) {
  if (PluginView* view = plugins_->FindByPlugin(window)) view->SetFixed(true);
}

void PaintDevice::RemovePluginWindow(PluginWindow& window) { plugins_->Remove(window); }

bool PaintDevice::PlayWaveSound(WideView path) {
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
