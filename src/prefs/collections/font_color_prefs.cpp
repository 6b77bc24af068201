/*
 * Holds the default fonts and colours, each read from the preference file with the system's own
 * value as the fallback. ReadAllPrefs first connects the object to the display preferences and the
 * font manager, then fills colors_ and fonts_, which the getters consult after a host's override.
 * Fonts travel as text and colours as integers, in overrides as well as in broadcasts, so the two
 * kinds may share index numbers without clashing. The object also supplies the font manager with
 * generic families and size limits, and passes on later changes of those families.
 */
#include "prefs/collections/font_color_prefs.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/services/ui_info.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/files/prefs_file.h"
#include "prefs/files/value_tokenizer.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

// The section is part of the type, so a table row needs only its preference and key. Font rows and
// colour rows therefore cannot be mixed in one table.
template <typename Pref, PrefsSectionId kSection>
struct Row {
  constexpr Row(Pref row_pref, std::string_view key) : pref(row_pref), name{kSection, key} {}

  Pref pref;
  PrefName name;
};
using FontRow = Row<FontPref, PrefsSectionId::Fonts>;
using ColorRow = Row<ColorPref, PrefsSectionId::Colors>;

constexpr FontRow kFontRows[] = {
    {FontPref::Normal, "Normal"},
    {FontPref::H1, "H1"},
    {FontPref::H2, "H2"},
    {FontPref::H3, "H3"},
    {FontPref::H4, "H4"},
    {FontPref::H5, "H5"},
    {FontPref::H6, "H6"},
    {FontPref::Pre, "PRE"},
    {FontPref::FormButton, "Form.Button"},
    {FontPref::FormText, "Form.Text"},
    {FontPref::FormInput, "Form.Input"},
};

constexpr ColorRow kColorRows[] = {
    {ColorPref::Normal, "Color.Normal"},
    {ColorPref::H1, "Color.H1"},
    {ColorPref::H2, "Color.H2"},
    {ColorPref::H3, "Color.H3"},
    {ColorPref::H4, "Color.H4"},
    {ColorPref::H5, "Color.H5"},
    {ColorPref::H6, "Color.H6"},
    {ColorPref::Pre, "Color.PRE"},
    {ColorPref::FormButton, "Color.Form.Button"},
    {ColorPref::FormText, "Color.Form.Text"},
    {ColorPref::FormInput, "Color.Form.Input"},
    {ColorPref::Link, "Link"},
    {ColorPref::VisitedLink, "Visited link"},
    {ColorPref::Background, "Background"},
    {ColorPref::SelectedText, "Selected Text"},
    {ColorPref::SelectedBackground, "Selected Background"},
    {ColorPref::SelectedTextUnfocused, "Selected Text Unfocused"},
    {ColorPref::SelectedBackgroundUnfocused, "Selected Background Unfocused"},
    {ColorPref::HighlightedBackground, "Highlighted Background"},
    {ColorPref::HighlightedText, "Highlighted Text"},
    {ColorPref::HighlightedBackgroundUnfocused, "Highlighted Background Unfocused"},
    {ColorPref::HighlightedTextUnfocused, "Highlighted Text Unfocused"},
    {ColorPref::Skin, "Skin"},
};

// The tables are searched by value because their order differs from that of the enums. The result
// of the search is used untested, so each FontPref needs a row.
PrefName NameOf(FontPref font) { return std::ranges::find(kFontRows, font, &FontRow::pref)->name; }
// A ColorPref without a row must not get here. The public functions that write or reset a colour
// check colors_ first, which is filled from these same rows.
PrefName NameOf(ColorPref color) { return std::ranges::find(kColorRows, color, &ColorRow::pref)->name; }

/// The ids are the system's, except that a button's text takes the colour of button text rather than of the button.
uint32_t SystemColorFor(ColorPref color) {
  // ColorPref::FormButton has the value 0, which as a system id would mean the button itself. The
  // other values pass through unchanged: ColorPref::Link, 28, asks for system colour 28.
  const SystemColor id = color == ColorPref::FormButton ? SystemColor::ButtonText : static_cast<SystemColor>(color);
  return UiInfo::Get().GetSystemColor(id);
}

constexpr GenericFamily kGenericFamilies[] = {GenericFamily::Serif, GenericFamily::SansSerif, GenericFamily::Fantasy,
                                              GenericFamily::Cursive, GenericFamily::Monospace};

DisplayStringPref GenericFamilyPref(GenericFamily family) {
  switch (family) {
    case GenericFamily::Serif: return DisplayStringPref::GenericSerif;
    case GenericFamily::SansSerif: return DisplayStringPref::GenericSansSerif;
    case GenericFamily::Fantasy: return DisplayStringPref::GenericFantasy;
    case GenericFamily::Cursive: return DisplayStringPref::GenericCursive;
    case GenericFamily::Monospace: return DisplayStringPref::GenericMonospace;
  }
  // Reached only by a value outside the five families, which is treated as serif.
  return DisplayStringPref::GenericSerif;
}

// UiInfo's system fonts are asked for by FontPref, so their count must match the enum. The check
// counts up to FormButton and holds only while that stays the last enumerator.
static_assert(UiInfo::kSystemFontCount == static_cast<size_t>(FontPref::FormButton) + 1);

// The face is turned into a font number through the font manager's generic fonts, so the result
// depends on the generic families set at the time of the call.
FontAttributes SystemFontFor(FontPref font) {
  const UiInfo::SystemFont system = UiInfo::GetSystemFont(font);
  const int font_number = FontManager::Get().GetGenericFont(system.face);
  return {.font_number = font_number, .size = system.size, .weight = system.weight};
}

// The text is parsed on top of the system font for the same preference. Nothing is returned when
// the parser refuses the text, which lets callers fall back or report an error.
std::optional<FontAttributes> FontFromText(FontPref font, WideView text) {
  FontAttributes attributes = SystemFontFor(font);
  return FontAttributesFromText(attributes, text) ? std::optional(attributes) : std::nullopt;
}

}  // namespace

FontColorPrefs::FontColorPrefs(const PrefsContext& context)
    : PrefsCollection(PrefsCollectionId::FontsAndColors, context) {}

// Both objects were given a pointer to this one in ReadAllPrefs, so each must let go of it here.
// TryGet is used because either of them may already be gone.
FontColorPrefs::~FontColorPrefs() {
  if (FontManager* fonts = FontManager::TryGet()) fonts->ReadGenericFamilyPrefs(nullptr);
  if (DisplayPrefs* display = DisplayPrefs::TryGet()) display->UnregisterListener(this);
}

void FontColorPrefs::ReadAllPrefs(const PrefsInitInfo& /*info*/) {
  // The default fonts take their faces from the generic families.
  DisplayPrefs::Get().RegisterListener(this);
  FontManager::Get().ReadGenericFamilyPrefs(this);
  for (const ColorRow& row : kColorRows) ReadColor(row.pref);
  for (const FontRow& row : kFontRows) ReadFont(row.pref);
  ReadPreferredFonts(u"Preferred fonts", false);
  ReadPreferredFonts(u"Preferred fonts monospace", true);
}

// Serves the first read as well as the refresh after a write or reset. A missing value is treated
// as empty text, and text that is no colour gives the system colour.
void FontColorPrefs::ReadColor(ColorPref color) {
  colors_[color] = ColorFromText(ReadFromFile(NameOf(color)).value_or(u"")).value_or(SystemColorFor(color));
}

void FontColorPrefs::ReadFont(FontPref font) {
  fonts_[font] = FontFromText(font, ReadFromFile(NameOf(font)).value_or(u"")).value_or(SystemFontFor(font));
}

// The keys of the section are block numbers and the values are font faces. Entries without a block
// or a face are skipped. The number keeps only its low eight bits, so a key of 300 sets block 44.
void FontColorPrefs::ReadPreferredFonts(WideView section, bool monospace) {
  const PrefsSection faces = context_.file.GetSection(section);
  for (const auto& [block, face] : faces.Entries()) {
    if (!block.empty() && face && !face->empty())
      FontManager::Get().SetPreferredFont(UniAtoi(block) & 0xFF, monospace, *face);
  }
}

WideView FontColorPrefs::GenericFamilyFace(GenericFamily family) const {
  return DisplayPrefs::Get().String(GenericFamilyPref(family));
}

int FontColorPrefs::MinimumFontSize() const { return DisplayPrefs::Get().Integer(DisplayPref::MinimumFontSize); }

int FontColorPrefs::MaximumFontSize() const { return DisplayPrefs::Get().Integer(DisplayPref::MaximumFontSize); }

// Other display strings match none of the families and are ignored. A changed family reaches the
// font manager, but the entries in fonts_ are not read again.
void FontColorPrefs::StringPrefChanged(PrefId pref, WideView text) {
  for (const GenericFamily family : kGenericFamilies) {
    if (pref == GenericFamilyPref(family)) FontManager::Get().SetGenericFamilyFont(family, text);
  }
}

// The override is stored as a signed integer and converts back to the same 32 bits. A colour that
// was never read gives 0, which is black.
uint32_t FontColorPrefs::GetColor(ColorPref color, WideView host) const {
  if (const int* value = IntegerOverride(static_cast<int>(color), host)) return *value;
  const auto found = colors_.find(color);
  return found == colors_.end() ? 0 : found->second;
}

bool FontColorPrefs::IsColorOverridden(ColorPref color, WideView host) const {
  return IntegerOverride(static_cast<int>(color), host);
}

Status FontColorPrefs::WriteColor(ColorPref color, uint32_t value) {
  // The map holds exactly the colours that have a row, once ReadAllPrefs has run. The test thus
  // protects NameOf and also refuses writes made before the first read.
  if (!colors_.contains(color)) return STATUS_BAD_ARGUMENT;
  RETURN_IF_ERROR(WriteToFile(NameOf(color), ColorToHexText(value)));
  // Reading back instead of storing `value` keeps colors_ and the broadcast in step with what the
  // preference file now yields.
  ReadColor(color);
  BroadcastIntegerChange(static_cast<int>(color), static_cast<int>(GetColor(color)));
  return STATUS_OK;
}

// After the key is deleted, ReadColor finds whatever value still applies, or else the system
// colour, and listeners are told of that one.
bool FontColorPrefs::ResetColor(ColorPref color) {
  if (!colors_.contains(color) || !DeleteFromFile(NameOf(color))) return false;
  ReadColor(color);
  BroadcastIntegerChange(static_cast<int>(color), static_cast<int>(GetColor(color)));
  return true;
}

Status FontColorPrefs::WriteColorOverride(WideView host, ColorPref color, uint32_t value, OverrideSource source) {
  return colors_.contains(color) ? WriteOverride(host, NameOf(color), ColorToHexText(value), source)
                                 : STATUS_BAD_ARGUMENT;
}

// ReadAllPrefs must have run, since at() throws for a font that has not been read.
FontAttributes FontColorPrefs::GetFont(FontPref font, WideView host) const {
  FontAttributes attributes = fonts_.at(font);
  // The override is applied on top of the user's own font, whereas AcceptOverride tested it
  // against the system font.
  if (const WideString* text = StringOverride(static_cast<int>(font), host)) FontAttributesFromText(attributes, *text);
  return attributes;
}

bool FontColorPrefs::IsFontOverridden(FontPref font, WideView host) const {
  return StringOverride(static_cast<int>(font), host);
}

// Unlike WriteColor, this stores the given attributes without reading them back. If the write
// fails, fonts_ and the listeners are left alone.
Status FontColorPrefs::WriteFont(FontPref font, const FontAttributes& attributes) {
  const WideString text = FontAttributesToText(attributes);
  RETURN_IF_ERROR(WriteToFile(NameOf(font), text));
  fonts_[font] = attributes;
  BroadcastStringChange(static_cast<int>(font), text);
  return STATUS_OK;
}

bool FontColorPrefs::ResetFont(FontPref font) {
  if (!DeleteFromFile(NameOf(font))) return false;
  ReadFont(font);
  // The new value goes out in the text form that WriteFont also broadcasts, so listeners parse one
  // format.
  BroadcastStringChange(static_cast<int>(font), FontAttributesToText(GetFont(font)));
  return true;
}

Status FontColorPrefs::WriteFontOverride(WideView host, FontPref font, const FontAttributes& attributes,
                                         OverrideSource source) {
  return WriteOverride(host, NameOf(font), FontAttributesToText(attributes), source);
}

void FontColorPrefs::GetPreferenceList(std::vector<PrefsListEntry>& list) const {
  for (const auto& [font, name] : kFontRows)
    list.push_back({PrefsSectionName(name.section), name.key, FontAttributesToText(GetFont(font)), PrefType::Text});
  for (const auto& [color, name] : kColorRows)
    list.push_back({PrefsSectionName(name.section), name.key, ColorToHexText(GetColor(color)), PrefType::Color});
}

// The default is asked of the system at each call, so it can differ from the one in use when the
// preferences were read.
std::optional<WideString> FontColorPrefs::ReadPreferenceText(PrefName name, bool want_default, WideView host) const {
  if (const FontRow* row = FindExactlyNamedRow(kFontRows, name))
    return FontAttributesToText(want_default ? SystemFontFor(row->pref) : GetFont(row->pref, host));
  if (const ColorRow* row = FindExactlyNamedRow(kColorRows, name))
    return ColorToHexText(want_default ? SystemColorFor(row->pref) : GetColor(row->pref, host));
  return std::nullopt;
}

// The text is parsed first and written out again from the parsed value, so the file gets the
// standard form and not the caller's spelling. Text that does not parse gives STATUS_BAD_ARGUMENT,
// and an unknown name STATUS_NOT_FOUND.
Status FontColorPrefs::WritePreferenceText(PrefName name, WideView text) {
  if (const FontRow* row = FindNamedRow(kFontRows, name)) {
    const std::optional<FontAttributes> font = FontFromText(row->pref, text);
    return font ? WriteFont(row->pref, *font) : STATUS_BAD_ARGUMENT;
  }
  const ColorRow* row = FindNamedRow(kColorRows, name);
  if (!row) return STATUS_NOT_FOUND;
  const std::optional<uint32_t> color = ColorFromText(text);
  return color ? WriteColor(row->pref, *color) : STATUS_BAD_ARGUMENT;
}

/// Fonts and colours are overridden only through their own functions.
Status FontColorPrefs::WriteOverrideText(WideView, PrefName, WideView, OverrideSource) { return STATUS_NOT_FOUND; }

// Only text that parses is accepted. A font is kept as its text, because GetFont parses it later,
// and a colour is kept as its number.
bool FontColorPrefs::AcceptOverride(PrefName name, WideView text, HostValues& values) const {
  if (const FontRow* row = FindNamedRow(kFontRows, name); row && FontFromText(row->pref, text)) {
    values.strings[static_cast<int>(row->pref)] = text;
    return true;
  }
  // Font text that was refused above also gets here, but finds no colour row because the sections
  // differ, and so ends in false.
  const ColorRow* row = FindNamedRow(kColorRows, name);
  const std::optional<uint32_t> color = row ? ColorFromText(text) : std::nullopt;
  // A value in `color` implies that `row` is not null.
  if (color) values.integers[static_cast<int>(row->pref)] = static_cast<int>(*color);
  return color.has_value();
}

}  // namespace torvi
