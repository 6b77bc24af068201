/*
 * Turns the text of a skin into elements that can be drawn, one entry for each state that the text
 * describes and that loads. Load parses the ini and keeps the archive open for later; FindElement
 * then builds an element at its first lookup and caches the result. Building runs from LoadElement
 * through LoadEntry to either LoadSection, which follows clones and children, or LoadImageLine,
 * which parses a single comma-separated line. Both end in GetImage, which decodes, scales and
 * caches by path. The section budget and the list of ancestors keep circular or multiplying
 * references finite, so new recursion must go through LoadSection.
 */
#include "display/skin/skin_file.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/files/file_object.h"
#include "foundation/services/ui_info.h"
#include "foundation/strings/ascii.h"
#include "images/bitmap.h"
#include "images/image_manager.h"
#include "images/pixel_format.h"
#include "prefs/files/prefs_file_format.h"

namespace torvi {
namespace {

// Shared by all states of one element, together with their clones and children, not granted to
// each state anew.
constexpr int kMaxSectionsPerElement = 512;
// Low enough that the next step of ParseNumber, 32767 * 10 + 9, cannot overflow an int.
constexpr int kMaxNumber = 0x7FFF;
constexpr int kSmallestScaledSide = 16;
constexpr int kMiniPercent = 80;
constexpr int kMaxScalePercent = 1000;

// Indexed by the numeric value of the variant's direction, so the order must match that
// enumeration.
constexpr std::string_view kDirectionSuffixes[] = {"", ".left", ".top", ".right", ".bottom"};
// The order is part of the file format: section names are both parsed and rebuilt in it.
// "X.pressed.hover" is recognised, "X.hover.pressed" is not.
constexpr std::pair<SkinState, WideView> kStateSuffixes[] = {
    {SkinState::Pressed, u".pressed"},     {SkinState::Selected, u".selected"},
    {SkinState::Open, u".open"},           {SkinState::Hover, u".hover"},
    {SkinState::Attention, u".attention"}, {SkinState::Disabled, u".disabled"},
    {SkinState::Focused, u".focused"},     {SkinState::Mini, u".mini"}};
// In the order of SkinStateEntry::Tile, since the position of a key is the index of its tile.
constexpr WideView kTileKeys[] = {u"Tile Center",     u"Tile Left",          u"Tile Top",
                                  u"Tile Right",      u"Tile Bottom",        u"Corner Topleft",
                                  u"Corner Topright", u"Corner Bottomright", u"Corner Bottomleft"};
// In the order of SkinStateEntry::Type; the position is cast to the type.
constexpr std::string_view kTypeNames[] = {"Image", "Box", "BoxTile", "BoxTileVertical", "BoxTileHorizontal"};

/// Text that is no number gives 0.
int ParseNumber(WideView text) {
  const bool negative = text.starts_with(u'-');
  int value = 0;
  // Stops at the first character that is no digit, so "12px" gives 12 and "-5" gives -5, while
  // "40000" is held at 32767.
  for (const char16_t c : text.substr(negative)) {
    if (!IsAsciiDigit(c)) break;
    value = std::min(value * 10 + (c - u'0'), kMaxNumber);
  }
  return negative ? -value : value;
}

SkinStateEntry::Type ParseType(WideView text) {
  const auto* found = std::ranges::find_if(kTypeNames, [text](auto name) { return EqualsIgnoreCase(text, name); });
  // An unknown name counts as Image, the type with value 0.
  return static_cast<SkinStateEntry::Type>(found == std::end(kTypeNames) ? 0 : found - kTypeNames);
}

/// Small images are not made smaller, and large ones not below what can be recognised.
Size ScaledSize(Size size, int percent) {
  if (percent < 100) {
    if (size.width <= kSmallestScaledSide || size.height <= kSmallestScaledSide) return size;
    // Raises the percentage until the shorter side comes to about 16. For 20x40 at 50 percent,
    // 1600 / 20 gives 80, and the result is 16x32 instead of 10x20.
    percent = std::max(percent, kSmallestScaledSide * 100 / std::min(size.width, size.height));
  }
  return {size.width * percent / 100, size.height * percent / 100};
}

/// The colour of a transparent pixel is unknown; it takes the mean of its visible neighbours so as not to tint them.
void FillTransparentColours(std::array<Pixel, 4>& corners) {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t visible = 0;
  for (const Pixel pixel : corners) {
    if (AlphaOf(pixel) == 0) continue;
    red += RedOf(pixel);
    green += GreenOf(pixel);
    blue += BlueOf(pixel);
    ++visible;
  }
  // With four transparent corners there is no colour to borrow, and dividing by the count would
  // fail.
  if (visible == 0) return;
  for (Pixel& pixel : corners) {
    // Alpha stays 0, so only the colour is borrowed. Halfway between opaque red and transparent
    // black, the result is then half-transparent pure red, not a darkened one.
    if (AlphaOf(pixel) == 0) pixel = PackPixel(red / visible, green / visible, blue / visible, 0);
  }
}

/// Each channel across the upper and the lower pair first, each of those cut to a whole byte, then between them.
Pixel Interpolate(std::array<Pixel, 4> corners, double fx, double fy) {
  // The corners are upper left, upper right, lower left, lower right. They are passed by value, so
  // filling them leaves the caller's lines untouched.
  FillTransparentColours(corners);
  const auto channel = [&](uint32_t (*of)(Pixel)) {
    const auto across = [fx](uint32_t left, uint32_t right) {
      return static_cast<uint32_t>(left * (1 - fx) + right * fx) & 0xFF;
    };
    const uint32_t top = across(of(corners[0]), of(corners[1]));
    const uint32_t bottom = across(of(corners[2]), of(corners[3]));
    return static_cast<uint32_t>(top * (1 - fy) + bottom * fy);
  };
  return PackPixel(channel(RedOf), channel(GreenOf), channel(BlueOf), channel(AlphaOf));
}

}  // namespace

std::unique_ptr<Bitmap> ScaleBitmapBilinear(const Bitmap& source, Size size) {
  if (source.Width() <= 0 || source.Height() <= 0) return nullptr;
  std::unique_ptr<Bitmap> scaled = Bitmap::Create(size);
  if (!scaled) return nullptr;
  std::vector<Pixel> upper(source.Width());
  std::vector<Pixel> lower(source.Width());
  // Source pixels per target pixel. Going from 4 to 8 columns the ratio is 0.5, so target column 3
  // lies at 1.5 and mixes columns 1 and 2 equally.
  const double ratio_x = 1.0 * source.Width() / size.width;
  const double ratio_y = 1.0 * source.Height() / size.height;
  for (int y = 0; y < size.height; ++y) {
    const double source_y = y * ratio_y;
    const int row = std::min(static_cast<int>(source_y), source.Height() - 1);
    source.GetLine(upper, row);
    // The last row has none below it and is blended with itself; the last column is treated the
    // same way.
    source.GetLine(lower, std::min(row + 1, source.Height() - 1));
    for (int x = 0; x < size.width; ++x) {
      const double source_x = x * ratio_x;
      const int left = std::min(static_cast<int>(source_x), source.Width() - 1);
      const int right = std::min(left + 1, source.Width() - 1);
      scaled->Row(y)[x] =
          Interpolate({upper[left], upper[right], lower[left], lower[right]}, source_x - left, source_y - row);
    }
  }
  return scaled;
}

namespace {

void Rescale(const Image& image, int percent) {
  const Size size = ScaledSize(image.GetSize(), percent);
  if (size == image.GetSize()) return;
  std::unique_ptr<Bitmap> scaled;
  // The lock lives only as long as this statement, so it is released before the bitmap is
  // replaced. Without a bitmap, or without memory for the new one, the image keeps its old size.
  if (const Image::BitmapLock bitmap = image.GetBitmap()) scaled = ScaleBitmapBilinear(*bitmap, size);
  if (scaled) image.ReplaceBitmap(std::move(scaled));
}

/// The states named by what follows an element's name: the state words in their fixed order, each at most once.
std::optional<SkinStates> StatesOfSuffix(WideView suffix) {
  SkinStates states;
  // One pass that strips matching words from the front. ".selected.hover" loses both and gives two
  // states; an empty suffix gives the plain state; ".large" is left over and gives none, which
  // keeps the variants of an element apart from its states.
  for (const auto& [state, word] : kStateSuffixes) {
    if (suffix.size() >= word.size() && NoCaseNameEqual()(suffix.substr(0, word.size()), word)) {
      states |= state;
      suffix.remove_prefix(word.size());
    }
  }
  return suffix.empty() ? std::optional(states) : std::nullopt;
}

}  // namespace

std::unique_ptr<SkinFile> SkinFile::Load(WideView path, int scale_percent) {
  auto skin = std::make_unique<SkinFile>();
  skin->scale_percent_ = std::clamp(scale_percent, 1, kMaxScalePercent);
  FileObject file(path);
  NarrowString text;
  if (IsZipFile(file)) {
    ByteVector bytes;
    // An archive without "skin.ini" is refused like one that cannot be opened.
    if (IsError(skin->archive_.Open(path)) || IsError(skin->archive_.ReadMember(u"skin.ini", bytes))) return nullptr;
    text.assign(bytes.begin(), bytes.end());
  } else if (IsError(file.ReadAll(text))) {
    return nullptr;
  }
  skin->ini_ = ParsePrefsFile(text, PrefsFileFormat::Plain);
  const WideView native = skin->Read(u"Options", u"Native Skin").value_or(u"");
  // Any number but 0 marks the skin as native, as do the three names. Other text parses as 0 and
  // does not.
  const bool is_native = ParseNumber(native) != 0 || EqualsIgnoreCase(native, "Windows") ||
                         EqualsIgnoreCase(native, "Qt") || EqualsIgnoreCase(native, "Mac");
  return is_native ? nullptr : std::move(skin);
}

// A missing section and a missing key give the same empty result.
std::optional<WideView> SkinFile::Read(WideView section, WideView key) const {
  const PrefsSection* const found = ini_.FindSection(section);
  return found ? found->GetValue(key) : std::nullopt;
}

// A key that is present but holds no number gives 0, not none, so a caller's default applies only
// to a missing key.
std::optional<int> SkinFile::ReadInt(WideView section, WideView key) const {
  const std::optional<WideView> text = Read(section, key);
  return text ? std::optional(ParseNumber(*text)) : std::nullopt;
}

std::optional<int> SkinFile::ReadDecimal(WideView section, WideView key) const {
  const std::optional<WideView> text = Read(section, key);
  if (!text || text->empty() || !std::ranges::all_of(*text, IsAsciiDigit)) return std::nullopt;
  // Unlike a size, a value such as a 16-bit colour channel may pass 32767.
  int value = 0;
  // Computed in 64 bits, because INT32_MAX * 10 + 9 would overflow an int before the cap applies.
  // "65535" comes through whole here, where ReadInt would give 32767.
  for (const char16_t c : *text) value = std::min<int64_t>(int64_t{value} * 10 + (c - u'0'), INT32_MAX);
  return value;
}

std::optional<CssColor> SkinFile::ReadColor(WideView section, WideView key) const {
  const WideView text = Read(section, key).value_or(u"");
  // System colours are resolved at the time of reading, so an element already built keeps the old
  // one until Flush.
  if (EqualsIgnoreCase(text, "Window")) return CssColor::FromRgb(UiInfo::Get().GetSystemColor(SystemColor::Background));
  if (EqualsIgnoreCase(text, "Window Disabled"))
    return CssColor::FromRgb(UiInfo::Get().GetSystemColor(SystemColor::DisabledBackground));
  // Only the form "#RRGGBB" is accepted; the short "#fff" gives none.
  if (text.size() != 7 || text[0] != u'#' || !std::ranges::all_of(text.substr(1), IsHexDigit)) return std::nullopt;
  const auto channel = [text](size_t at) {
    return static_cast<uint8_t>(HexDigitValue(text[at]) * 16 + HexDigitValue(text[at + 1]));
  };
  return CssColor{channel(1), channel(3), channel(5), 255};
}

// Pointers from FindElement are invalid afterwards. Known misses are forgotten too and will be
// looked up again.
void SkinFile::Flush() {
  // The elements hold the images.
  elements_.clear();
  images_.clear();
}

// Tries exactly the variant asked for; falling back to simpler ones is left to the caller. The
// size comes before the direction, and states follow both, as in "Name.large.left.hover". The
// cache key keeps the case of `name`, so two spellings are cached as two elements.
SkinElement* SkinFile::FindElement(std::string_view name, SkinVariant variant) {
  std::string key(name);
  if (variant.large) key += ".large";
  key += kDirectionSuffixes[static_cast<size_t>(variant.direction)];
  auto found = elements_.find(key);
  if (found == elements_.end()) found = elements_.emplace(key, LoadElement(FromUtf8(key))).first;
  return found->second.get();
}

// One pass over the section names and the keys of the two lists, setting the bit whose index is
// the combination's numeric value.
std::bitset<SkinFile::kStateCombinations> SkinFile::DescribedStates(WideView name) const {
  std::bitset<kStateCombinations> described;
  const auto note = [&](WideView candidate) {
    if (candidate.size() < name.size() || !NoCaseNameEqual()(candidate.substr(0, name.size()), name)) return;
    if (const auto states = StatesOfSuffix(candidate.substr(name.size()))) described.set(states->ToBits());
  };
  for (const PrefsSection& section : ini_.Sections()) note(section.Name());
  for (const WideView list : {u"Images", u"Boxes"}) {
    if (const PrefsSection* const section = ini_.FindSection(list))
      for (const PrefsEntry& line : section->Entries()) note(line.key);
  }
  return described;
}

std::unique_ptr<SkinElement> SkinFile::LoadElement(WideView name) {
  sections_left_ = kMaxSectionsPerElement;
  std::vector<SkinStateEntry> entries;
  // Of the 256 combinations of states, a skin describes a few; looking each one up would cost thousands of
  // look-ups an element.
  const std::bitset<kStateCombinations> described = DescribedStates(name);
  // Without a plain state there is no element, even if others are described, since that entry is
  // the base the others start from.
  if (!described[0]) return nullptr;
  // Counting upwards yields the ascending order that SkinElement requires, with the plain state
  // first.
  for (size_t bits = 0; bits < described.size(); ++bits) {
    if (!described[bits]) continue;
    SkinStateEntry entry{.state = SkinStates::FromBits(static_cast<uint8_t>(bits))};
    WideString section(name);
    for (const auto& [state, suffix] : kStateSuffixes) {
      if (entry.state.Has(state)) section += suffix;
    }
    // A starting value only: a "Width" key or the size of an image given on a single line replaces
    // it.
    if (name == u"Scrollbar Vertical Skin") entry.size.width = UiInfo::Get().GetScrollbarSize();
    if (name == u"Scrollbar Horizontal Skin") entry.size.height = UiInfo::Get().GetScrollbarSize();
    // Margin and padding are all that carries over from the plain state; colours, images and the
    // rest start from their defaults.
    if (!entries.empty()) {
      entry.margin = entries.front().margin;
      entry.padding = entries.front().padding;
    }
    // Holds views, the first of them into `section`, which therefore has to outlive it.
    std::vector<WideView> ancestors;
    if (LoadEntry(entry, section, ancestors)) entries.push_back(std::move(entry));
    // Can only happen at the plain state, which comes first. A later state that fails to load is
    // just left out.
    if (entries.empty()) return nullptr;
  }
  return std::make_unique<SkinElement>(std::move(entries));
}

bool SkinFile::LoadEntry(SkinStateEntry& entry, WideView name, std::vector<WideView>& ancestors) {
  // A section of its own takes precedence over a line in "Images" or "Boxes".
  if (ini_.FindSection(name)) {
    LoadSection(entry, name, ancestors);
    return true;
  }
  const std::optional<WideView> image = Read(u"Images", name);
  const std::optional<WideView> box = Read(u"Boxes", name);
  if (!image && !box) return false;
  entry.type = image ? SkinStateEntry::Type::Image : SkinStateEntry::Type::Box;
  LoadImageLine(entry, box ? *box : *image);
  return true;
}

void SkinFile::LoadSection(SkinStateEntry& entry, WideView section, std::vector<WideView>& ancestors) {
  // Once the budget is spent, the entry keeps what it has so far and the load still counts as a
  // success.
  if (--sections_left_ < 0) return;
  // Holds the path to this section, not all sections visited, and is popped at the end. Two
  // siblings may thus use the same section, while a section leading back to itself is refused.
  ancestors.push_back(section);
  const auto may_follow = [&ancestors](std::optional<WideView> name) {
    return name && std::ranges::none_of(ancestors, [name](WideView other) { return EqualsIgnoreCase(*name, other); });
  };
  // The clone is loaded first so that this section's own keys override it. Its children are added
  // first as well, so this section's children come after them.
  if (const auto original = Read(section, u"Clone"); may_follow(original)) LoadSection(entry, *original, ancestors);
  LoadMetrics(entry, section);
  const bool scalable = ReadInt(section, u"Scalable").value_or(0) != 0;
  for (size_t tile = 0; tile < entry.tiles.size(); ++tile) {
    // An image that is missing or cannot be decoded leaves the clone's tile in place.
    const Image image = GetImage(Read(section, kTileKeys[tile]).value_or(u""), scalable, entry.state);
    if (!image.IsEmpty()) entry.tiles[tile] = image;
  }
  // Children are numbered from 0 without gaps: with "Child0" and "Child2" only the first is
  // loaded. A child that leads back to an ancestor or is not described ends the list too.
  for (int number = 0; sections_left_ > 0; ++number) {
    const std::optional<WideView> name = Read(section, u"Child" + ToWideString(number));
    SkinStateEntry child;
    if (!may_follow(name) || !LoadEntry(child, *name, ancestors)) break;
    entry.children.push_back(std::move(child));
  }
  ancestors.pop_back();
}

void SkinFile::LoadMetrics(SkinStateEntry& entry, WideView section) const {
  if (const std::optional<WideView> type = Read(section, u"Type")) entry.type = ParseType(*type);
  // Writes only where the key exists, which lets values from a clone or from the plain state
  // survive. Optional fields stay unset in the same way.
  const auto number = [&](WideView key, auto& field) {
    if (const std::optional<int> value = ReadInt(section, key)) field = *value;
  };
  const auto color = [&](WideView key, auto& field) {
    if (const std::optional<CssColor> value = ReadColor(section, key)) field = *value;
  };
  const auto edges = [&](WideView key, WidgetEdges& field) {
    number(Concat(key, u" Left"), field.left);
    number(Concat(key, u" Top"), field.top);
    number(Concat(key, u" Right"), field.right);
    number(Concat(key, u" Bottom"), field.bottom);
  };
  number(u"Width", entry.size.width);
  number(u"Height", entry.size.height);
  number(u"MinWidth", entry.minimum_size.width);
  number(u"MinHeight", entry.minimum_size.height);
  edges(u"Margin", entry.margin);
  edges(u"Padding", entry.padding);
  number(u"Text Bold", entry.text_bold);
  number(u"Text Underline", entry.text_underline);
  number(u"Button Text Padding", entry.button_text_padding);
  number(u"Blend", entry.blend_percent);
  number(u"Border", entry.border_width);
  color(u"Color", entry.color);
  color(u"Text Color", entry.text_color);
  color(u"Border Color", entry.border_color);
}

void SkinFile::LoadImageLine(SkinStateEntry& entry, WideView line) {
  // The file, an unused token, and then these.
  int scalable = 1;
  // Token 2 goes to the first field. In "a.png,,1,2,3,4" the margins become 1, 2, 3 and 4, and the
  // padding is untouched. Scaling is on unless token 10 says 0, whereas a section has to ask for
  // it.
  int* const fields[] = {&entry.margin.left,   &entry.margin.top,     &entry.margin.right,
                         &entry.margin.bottom, &entry.padding.left,   &entry.padding.top,
                         &entry.padding.right, &entry.padding.bottom, &scalable};
  const std::vector<WideView> tokens = Split(line, u',');
  for (size_t i = 2; i < tokens.size() && i - 2 < std::size(fields); ++i) {
    // A blank token keeps the value the field already had.
    if (const WideView token = TrimAsciiSpace(tokens[i]); !token.empty()) *fields[i - 2] = ParseNumber(token);
  }
  const Image image = GetImage(TrimAsciiSpace(tokens[0]), scalable != 0, entry.state);
  entry.tiles[SkinStateEntry::kCenter] = image;
  // The size after scaling; without an image the previous size stays.
  if (!image.IsEmpty()) entry.size = image.GetSize();
}

Image SkinFile::GetImage(WideView path, bool scalable, SkinStates state) {
  if (path.empty()) return {};
  const bool mini = state.Has(SkinState::Mini);
  // Mini images are scaled differently and so get an entry of their own. The entry is made before
  // reading, so a file that fails is not tried again until Flush.
  const auto [slot, is_new] = images_.try_emplace(Concat(path, mini ? u".mini" : u""));
  CachedImage& cached = slot->second;
  if (is_new && IsOk(archive_.ReadMember(path, cached.bytes))) {
    // The image refers to the source and the listener inside this map entry. That holds because an
    // unordered_map does not move its entries when it grows.
    cached.image = ImageManager::Get().GetImageForSource(cached.source.emplace(cached.bytes));
    cached.image.IncVisible(cached);
    cached.image.OnLoadAll();
    // Comes last because it needs the decoded pixels. At a scale of 150, a mini image gets 150 *
    // 80 / 100 = 120 percent.
    if (scalable) Rescale(cached.image, mini ? scale_percent_ * kMiniPercent / 100 : scale_percent_);
  }
  // Callers need to test only for an empty image, whatever went wrong.
  return cached.image.ImageDecoded() && !cached.image.IsFailed() ? cached.image : Image();
}

}  // namespace torvi
