/*
 * Answers lookups from two skins, the chosen one in `current_` and the standard one in
 * `fallback_`, which are loaded at the first lookup. Elements are sought in the chosen skin and
 * then, if its options allow, in the standard one. Values of the ini file come from a single skin,
 * the one MainSkin returns, so a key missing there is not sought in the other.
 */
#include "display/skin/skin_manager.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "display/skin/skin_file.h"
#include "foundation/files/file_object.h"
#include "foundation/services/ui_info.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/file_prefs.h"

namespace torvi {
namespace {

constexpr WideView kStandardSkin = u"standard_skin.zip";
constexpr CssColor kFieldsetBorder = CssColor::FromRgb(0xDEDEDE);

// Selection colours that a skin may override; GetUiColor takes all others from the system.
constexpr std::pair<SystemColor, WideView> kSelectionColorKeys[] = {
    {SystemColor::SelectedText, u"Selected Text color"},
    {SystemColor::SelectedBackground, u"Selected Text bgcolor"},
    {SystemColor::SelectedTextUnfocused, u"Selected Text color nofocus"},
    {SystemColor::SelectedBackgroundUnfocused, u"Selected Text bgcolor nofocus"}};

// The scale is read at loading, so a later change of the preference does not affect a skin already
// loaded.
std::unique_ptr<SkinFile> LoadSkinFile(WideView path) {
  return SkinFile::Load(path, CorePrefs::Get().Integer(CorePref::SkinScale));
}

SkinElement* FindVariant(SkinFile* skin, std::string_view name, SkinVariant variant) {
  if (!skin) return nullptr;
  // For large and left this tries large left, large, left, then plain. All are tried in one skin
  // before the next, so a plain element of the chosen skin wins over an exact match in the
  // standard one.
  for (const SkinVariant tried : {variant, {.large = variant.large}, {.direction = variant.direction}, {}}) {
    if (SkinElement* element = skin->FindElement(name, tried)) return element;
  }
  return nullptr;
}

}  // namespace

SkinManager::SkinManager() = default;

// Defined here because destroying the skins needs the complete SkinFile, which the header only
// declares.
SkinManager::~SkinManager() = default;

void SkinManager::EnsureLoaded() {
  if (loaded_) return;
  fallback_ = LoadSkinFile(FileObject(kStandardSkin, Folder::ButtonSet).GetFullPath());
  const FileObject chosen(FilePrefs::Get().GetFile(FilePref::ButtonSet));
  // When the standard skin is the chosen one, `current_` stays null and the fallback serves alone,
  // which avoids loading it twice.
  if (chosen.GetFileName() != kStandardSkin) current_ = LoadSkinFile(chosen.GetFullPath());
  // Set even if loading failed, so broken files are not read again at every lookup.
  loaded_ = true;
}

SkinFile* SkinManager::MainSkin() {
  EnsureLoaded();
  return current_ ? current_.get() : fallback_.get();
}

Status SkinManager::SetCurrentSkin(WideView path) {
  // Must come first, or the first lookup afterwards would load the skin from the preferences over
  // the new one.
  EnsureLoaded();
  std::unique_ptr<SkinFile> skin = LoadSkinFile(path);
  if (!skin) return STATUS_ERROR;
  current_ = std::move(skin);
  // What was taken from the standard skin may now come from the new one.
  if (fallback_) fallback_->Flush();
  return STATUS_OK;
}

SkinElement* SkinManager::GetSkinElement(std::string_view name, SkinLayer layer, SkinVariant variant) {
  if (name.empty()) return nullptr;
  EnsureLoaded();
  if (SkinElement* element = FindVariant(current_.get(), name, variant)) return element;
  const WideView option = layer == SkinLayer::Foreground ? u"Fallback foreground" : u"Fallback background";
  // A missing option allows the fallback and 0 forbids it. Without a chosen skin the option is not
  // consulted.
  return !current_ || GetOptionInt(option, 1) ? FindVariant(fallback_.get(), name, variant) : nullptr;
}

bool SkinManager::DrawElement(PaintDevice& device, std::string_view name, const Rect& rect, SkinStates state) {
  const SkinElement* const element = GetSkinElement(name, SkinLayer::Foreground);
  // What is drawn by name does not fade: it is hovered in full or not at all.
  if (element) element->Draw(device, rect, state, state.Has(SkinState::Hover) ? 100 : 0);
  return element != nullptr;
}

Size SkinManager::GetSize(std::string_view name) {
  const SkinElement* const element = GetSkinElement(name, SkinLayer::Foreground);
  return element ? element->GetSize() : Size();
}

// `fallback` covers a missing skin or key; a value that is no number gives 0.
int SkinManager::GetOptionInt(WideView key, int fallback) {
  return MainSkin() ? MainSkin()->ReadInt(u"Options", key).value_or(fallback) : fallback;
}

std::optional<CssColor> SkinManager::ReadColor(WideView section, WideView key) {
  return MainSkin() ? MainSkin()->ReadColor(section, key) : std::nullopt;
}

std::optional<int> SkinManager::ReadDecimal(WideView section, WideView key) {
  return MainSkin() ? MainSkin()->ReadDecimal(section, key) : std::nullopt;
}

CssColor SkinManager::GetUiColor(SystemColor id) {
  const CssColor system = CssColor::FromRgb(UiInfo::Get().GetSystemColor(id));
  for (const auto& [color, key] : kSelectionColorKeys) {
    if (color == id) return ReadColor(u"Generic", key).value_or(system);
  }
  return system;
}

CssColor SkinManager::GetFieldsetBorderColor() {
  return ReadColor(u"Generic", u"Fieldset Border color").value_or(kFieldsetBorder);
}

// A missing key compares unequal to 0, so the rectangle is drawn unless the skin turns it off.
bool SkinManager::DrawsFocusRect() { return !MainSkin() || MainSkin()->ReadInt(u"Generic", u"Draw Focusrect") != 0; }

}  // namespace torvi
