#include "platform/gdi/system_font_list.h"

#include <fontconfig/fontconfig.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "platform/files/device.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/font_list_snapshot.h"
#include "platform/registry/registry.h"

namespace torvi::platform {
namespace {

/// These families are listed first, so they are also the first to lend missing characters.
constexpr std::u16string_view kPreferredFamilies[] = {u"Liberation Sans",    u"Liberation Serif", u"Liberation Mono",
                                                      u"DejaVu Sans",        u"DejaVu Serif",     u"DejaVu Sans Mono",
                                                      u"WenQuanYi Micro Hei"};

/// The installed family that stands in for a face which the device or a page takes for granted.
constexpr std::pair<std::u16string_view, std::u16string_view> kStandIns[] = {
    {u"Tahoma", u"DejaVu Sans"},        {u"Verdana", u"DejaVu Sans"},     {u"Arial", u"Liberation Sans"},
    {u"Helvetica", u"Liberation Sans"}, {u"Georgia", u"DejaVu Serif"},    {u"Times New Roman", u"Liberation Serif"},
    {u"Times", u"Liberation Serif"},    {u"Courier", u"Liberation Mono"}, {u"Courier New", u"Liberation Mono"},
};

/// By StockFace, the better choice first.
constexpr std::u16string_view kStockFamilies[][2] = {
    {u"Liberation Serif", u"DejaVu Serif"},    {u"Liberation Sans", u"DejaVu Sans"},
    {u"DejaVu Serif", u"Liberation Serif"},    {u"DejaVu Sans", u"Liberation Sans"},
    {u"Liberation Mono", u"DejaVu Sans Mono"},
};

bool SameName(std::u16string_view a, std::u16string_view b) {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : +c; };
  return std::ranges::equal(a, b, {}, fold, fold);
}

int IntegerOf(const FcPattern* pattern, const char* property, int otherwise) {
  FcPatternGetInteger(pattern, property, 0, &otherwise);
  return otherwise;
}

const FcChar8* TextOf(const FcPattern* pattern, const char* property) {
  FcChar8* text = nullptr;
  FcPatternGetString(pattern, property, 0, &text);
  return text;
}

std::u16string Widen(const FcChar8* utf8) {
  std::u16string text;
  FcChar32 character = 0;
  for (int left = static_cast<int>(std::strlen(reinterpret_cast<const char*>(utf8))), length;
       (length = FcUtf8ToUcs4(utf8, &character, left)) > 0; utf8 += length, left -= length)
    text += static_cast<char16_t>(character);
  return text;
}

}  // namespace

FamilyClass ClassOfFamily(std::u16string_view name, bool fixed_pitch) {
  // The device's Japanese system faces are of fixed pitch, and are still the sans-serif ones of their script.
  constexpr std::u16string_view kJapaneseSystemFaces[] = {u"ms mincho", u"\uFF2D\uFF33 \u660E\u671D", u"ms gothic",
                                                          u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"};
  if (std::ranges::any_of(kJapaneseSystemFaces, [&](std::u16string_view face) { return SameName(name, face); }))
    return FamilyClass::SansSerif;
  if (fixed_pitch) return FamilyClass::Other;
  const auto mentions = [&](std::initializer_list<std::u16string_view> words) {
    return std::ranges::any_of(words, [&](std::u16string_view word) { return name.find(word) != name.npos; });
  };
  if (mentions({u"Sans", u"Gothic", u" Hei", u"Arial", u"Helvetica"})) return FamilyClass::SansSerif;
  return mentions({u"Serif", u"Roman", u"Mincho", u"Ming", u"Song"}) ? FamilyClass::Serif : FamilyClass::Other;
}

namespace {

void AddColumns(const FcCharSet* characters, FontFamily& family) {
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 page = FcCharSetFirstPage(characters, map, &next); page <= 0xFFFF;
       page = FcCharSetNextPage(characters, map, &next)) {
    for (size_t column = 0; column < 2 * FC_CHARSET_MAP_SIZE; ++column) {
      if (map[column / 2] >> (column % 2 * FontFamily::kColumnSize) & 0xFFFF)
        family.columns.set(page / FontFamily::kColumnSize + column);
    }
  }
}

/// Where the list of families is kept between processes.
constexpr std::string_view kSnapshotPath = "\\Windows\\fontlist.dat";

/// The user's own configuration, which the stamps of the configuration read cannot name while it does not exist.
std::vector<std::string> UserConfigurationPaths() {
  const char* home = std::getenv("HOME");
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  std::vector<std::string> paths;
  if (config_home && *config_home) paths.push_back(std::string(config_home) + "/fontconfig");
  if (home && *home) {
    if (!config_home || !*config_home) paths.push_back(std::string(home) + "/.config/fontconfig");
    paths.push_back(std::string(home) + "/.fonts.conf");
    paths.push_back(std::string(home) + "/.fonts.conf.d");
  }
  return paths;
}

void AddStamps(FcStrList* list, std::vector<FontListSnapshot::Stamp>& stamps) {
  if (!list) return;
  while (const FcChar8* path = FcStrListNext(list))
    stamps.push_back(FontListSnapshot::Stamp::Of(reinterpret_cast<const char*>(path)));
  FcStrListDone(list);
}

/// The file of the font configuration's library as this process loaded it, once the configuration has been read: a
/// newer version of the library replaces it.
std::string ConfigurationLibraryPath() {
  std::string path;
  dl_iterate_phdr(
      [](dl_phdr_info* library, size_t, void* found) {
        const std::string_view name = library->dlpi_name ? library->dlpi_name : "";
        if (name.find("/libfontconfig.so") == name.npos) return 0;
        static_cast<std::string*>(found)->assign(name);
        return 1;
      },
      &path);
  return path;
}

/// One font file of a family.
struct Member {
  FontStyle Style() const { return {weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN}; }

  int DistanceTo(FontStyle style) const {
    return 10 * std::abs(width - FC_WIDTH_NORMAL) + (Style().italic != style.italic ? 90 : 0) +
           std::abs(weight - (style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
  }

  std::string file;
  int index;
  const FcCharSet* characters;  ///< Null until the configuration is read, for a member that the snapshot listed.
  int weight;
  int slant;
  int width;
  bool tried = false;
  std::unique_ptr<FontFace> face;
};

struct Family {
  void Add(const FcPattern* pattern, const FcCharSet* characters) {
    const Member& member = members.emplace_back(
        Member{reinterpret_cast<const char*>(TextOf(pattern, FC_FILE)), IntegerOf(pattern, FC_INDEX, 0), characters,
               IntegerOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR), IntegerOf(pattern, FC_SLANT, FC_SLANT_ROMAN),
               IntegerOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL)});
    info.has_bold |= member.Style().bold;
    info.has_regular |= !member.Style().bold;
    info.has_italic |= member.Style().italic;
    info.fixed_pitch |= IntegerOf(pattern, FC_SPACING, FC_PROPORTIONAL) >= FC_DUAL;
    info.family_class = ClassOfFamily(info.name, info.fixed_pitch);
    AddColumns(characters, info);
  }

  /// Null when no member has `character`; 0 asks for any member.
  Member* Nearest(FontStyle style, char32_t character = 0) {
    Member* best = nullptr;
    for (Member& member : members) {
      if (character != 0 && (!member.characters || !FcCharSetHasChar(member.characters, character))) continue;
      if (!best || member.DistanceTo(style) < best->DistanceTo(style)) best = &member;
    }
    return best;
  }

  FontFamily info;
  std::vector<Member> members;
};

}  // namespace

struct SystemFontList::Catalogue {
  /// Appends the families of `patterns` that are new, the preferred ones first and the others by name.
  void AddFamilies(std::span<FcPattern*> patterns) {
    std::map<std::pair<ptrdiff_t, std::u16string>, Family> found;
    for (const FcPattern* pattern : patterns) {
      FcBool has_outlines = FcFalse;
      FcCharSet* characters = nullptr;
      FcPatternGetBool(pattern, FC_OUTLINE, 0, &has_outlines);
      FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters);
      if (!has_outlines || !characters || !TextOf(pattern, FC_FAMILY) || !TextOf(pattern, FC_FILE)) continue;

      const std::u16string name = Widen(TextOf(pattern, FC_FAMILY));
      Family& family = found[{std::ranges::find(kPreferredFamilies, name) - kPreferredFamilies, name}];
      family.info.name = name;
      family.Add(pattern, characters);
    }
    // A family that the snapshot listed learns the characters of its files; one already known from the
    // configuration keeps its files. Members stay where they are, since faces opened from them are in use.
    for (auto& [key, family] : found) {
      const std::optional<size_t> known = Find(family.info.name);
      if (!known) {
        families.push_back(std::move(family));
        continue;
      }
      std::vector<Member>& members = families[*known].members;
      if (std::ranges::any_of(members, [](const Member& member) { return member.characters != nullptr; })) continue;
      for (Member& added : family.members) {
        const auto same = std::ranges::find_if(
            members, [&](const Member& member) { return member.file == added.file && member.index == added.index; });
        if (same != members.end())
          same->characters = added.characters;
        else
          members.push_back(std::move(added));
      }
    }
  }

  /// Reads the font configuration, once: only it knows the files of the families.
  void Configure() {
    if (std::exchange(configured, true)) return;
    config.reset(FcInitLoadConfigAndFonts());
    AddFamilies(Patterns(FcSetSystem));
  }

  /// The families as the configuration gives them, and what it was read from.
  FontListSnapshot Snapshot() const {
    FontListSnapshot snapshot;
    AddStamps(FcConfigGetConfigFiles(config.get()), snapshot.stamps);
    AddStamps(FcConfigGetConfigDirs(config.get()), snapshot.stamps);
    AddStamps(FcConfigGetFontDirs(config.get()), snapshot.stamps);
    for (std::string& path : UserConfigurationPaths()) snapshot.stamps.push_back(FontListSnapshot::Stamp::Of(path));
    if (std::string library = ConfigurationLibraryPath(); !library.empty())
      snapshot.stamps.push_back(FontListSnapshot::Stamp::Of(std::move(library)));
    for (const Family& family : families) {
      for (const Member& member : family.members) {
        snapshot.faces.push_back({.family = snapshot.families.size(),
                                  .path = member.file,
                                  .index = member.index,
                                  .weight = member.weight,
                                  .slant = member.slant,
                                  .width = member.width});
      }
      snapshot.families.push_back(family.info);
    }
    return snapshot;
  }

  std::optional<size_t> Find(std::u16string_view name) const {
    for (size_t index = 0; index < families.size(); ++index) {
      if (SameName(families[index].info.name, name)) return index;
    }
    return std::nullopt;
  }

  FontFace* Open(Member* member) const {
    if (member && !member->tried) {
      member->face = FontFace::Open(member->file, member->index, member->Style(), quality);
      member->tried = true;
    }
    return member ? member->face.get() : nullptr;
  }

  std::span<FcPattern*> Patterns(FcSetName name) const {
    const FcFontSet* set = config ? FcConfigGetFonts(config.get(), name) : nullptr;
    return set ? std::span(set->fonts, set->nfont) : std::span<FcPattern*>();
  }

  std::mutex mutex;
  bool configured = false;
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config{nullptr, FcConfigDestroy};
  const FontQuality quality = ReadFontQuality();
  std::deque<Family> families;  // Adding a family moves none of the others.
};

bool FontFamily::HasCharactersIn(char16_t first, char16_t last) const {
  const size_t from = first / kColumnSize;
  const size_t to = last / kColumnSize;
  if (to < from) return false;
  // The set is searched a word at a time for its first column from `from` on; none gives its size, past any `to`.
  const size_t found = from == 0 ? columns._Find_first() : columns._Find_next(from - 1);
  return found <= to;
}

FontQuality ReadFontQuality() {
  const RegistryKey defaults(RegistryHive::LocalMachine, "\\Software\\Torvi\\Defaults");
  if (const std::optional<uint32_t> value = defaults.ReadDword("FontQuality")) {
    const auto quality = static_cast<uint16_t>(*value & 0xFFFF);
    return quality > static_cast<uint16_t>(FontQuality::ClearTypeNatural) ? FontQuality::ClearType
                                                                          : static_cast<FontQuality>(quality);
  }
  if (RegistryKey(RegistryHive::LocalMachine, "\\System\\GDI\\Fontsmoothing").Exists()) return FontQuality::Antialiased;
  return FontQuality::ClearType;
}

SystemFontList& SystemFontList::Get() {
  static SystemFontList list;
  return list;
}

/// A start takes the families and their files from the snapshot while it holds, and reads the configuration only to
/// find a character that no face it opened has, or to add a font file.
SystemFontList::SystemFontList() : catalogue_(std::make_unique<Catalogue>()) {
  const std::string snapshot_path = ToHostPath(kSnapshotPath);
  if (std::optional<FontListSnapshot> snapshot = FontListSnapshot::ReadCurrent(snapshot_path)) {
    for (FontFamily& info : snapshot->families) catalogue_->families.push_back(Family{.info = std::move(info)});
    for (FontListSnapshot::Face& face : snapshot->faces) {
      catalogue_->families[face.family].members.push_back(
          Member{std::move(face.path), face.index, nullptr, face.weight, face.slant, face.width});
    }
    return;
  }
  catalogue_->Configure();
  if (catalogue_->config) catalogue_->Snapshot().Write(snapshot_path);
}

SystemFontList::~SystemFontList() = default;

FontQuality SystemFontList::Quality() const { return catalogue_->quality; }

size_t SystemFontList::CountFonts() const {
  const std::lock_guard lock(catalogue_->mutex);
  return catalogue_->families.size();
}

const FontFamily& SystemFontList::GetFontInfo(size_t family) const {
  const std::lock_guard lock(catalogue_->mutex);
  return catalogue_->families.at(family).info;
}

std::optional<size_t> SystemFontList::FindFamily(std::u16string_view name) const {
  const std::lock_guard lock(catalogue_->mutex);
  if (const auto installed = catalogue_->Find(name)) return installed;
  for (const auto& [stock_name, stand_in] : kStandIns) {
    if (SameName(stock_name, name)) return catalogue_->Find(stand_in);
  }
  return std::nullopt;
}

size_t SystemFontList::StockFamily(StockFace face) const {
  for (const std::u16string_view name : kStockFamilies[static_cast<size_t>(face)]) {
    if (const auto family = FindFamily(name)) return *family;
  }
  return 0;
}

namespace {

/// A file directly in the device's system folder, or in a folder that the system's own fonts come from, is one of the
/// system's fonts already.
bool IsSystemFontFile(std::string_view host_path, FcConfig* config) {
  const size_t slash = host_path.rfind('/');
  if (slash == host_path.npos) return false;
  const std::string_view folder = host_path.substr(0, slash);
  if (folder == ToHostPath("\\Windows")) return true;
  FcStrList* folders = FcConfigGetFontDirs(config);
  bool found = false;
  while (const FcChar8* each = folders ? FcStrListNext(folders) : nullptr)
    found = found || folder == reinterpret_cast<const char*>(each);
  if (folders) FcStrListDone(folders);
  return found;
}

}  // namespace

bool SystemFontList::AddFontFile(std::string_view path) {
  const std::string host_path = ToHostPath(path);
  const std::lock_guard lock(catalogue_->mutex);
  catalogue_->Configure();
  if (!catalogue_->config) return false;
  if (IsSystemFontFile(host_path, catalogue_->config.get())) return true;
  const size_t known = catalogue_->Patterns(FcSetApplication).size();
  if (!FcConfigAppFontAddFile(catalogue_->config.get(), reinterpret_cast<const FcChar8*>(host_path.c_str())))
    return false;
  catalogue_->AddFamilies(catalogue_->Patterns(FcSetApplication).subspan(known));
  return true;
}

/// A family that the snapshot gave with its files opens without the configuration.
FontFace* SystemFontList::OpenFace(size_t family, FontStyle style) {
  const std::lock_guard lock(catalogue_->mutex);
  if (family >= catalogue_->families.size() || catalogue_->families[family].members.empty()) catalogue_->Configure();
  return family < catalogue_->families.size() ? catalogue_->Open(catalogue_->families[family].Nearest(style)) : nullptr;
}

FontFace* SystemFontList::OpenFaceWith(char32_t character, FontStyle style) {
  const std::lock_guard lock(catalogue_->mutex);
  catalogue_->Configure();
  for (Family& family : catalogue_->families) {
    if (FontFace* face = catalogue_->Open(family.Nearest(style, character))) return face;
  }
  return nullptr;
}

}  // namespace torvi::platform
