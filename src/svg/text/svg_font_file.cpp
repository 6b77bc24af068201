/*
 * Loads built-in outline fonts from resource files and serves their glyphs on demand. SvgFontSet
 * opens the files and picks one by face and weight; SvgFontFile reads the header through Reader
 * and then lets SvgGlyphIndex note where each glyph lies. Later requests go from GetGlyph to
 * Lookup, which seeks in the still open file and decodes the outline into a small cache. The
 * header fields have to be read in file order, because each read starts where the last one ended.
 */
#include "svg/text/svg_font_file.h"

#include <algorithm>
#include <cmath>

#include "foundation/status.h"
#include "text/fonts/font_attributes.h"
#include "text/fonts/font_manager.h"
#include "text/fonts/font_provider.h"

namespace torvi {
namespace {

constexpr uint16_t kMagic = 0x4712;
constexpr uint16_t kVersion = 1;
constexpr uint16_t kGlyphTag = 0x0992;
constexpr uint16_t kEndOfGlyph = 0x0991;
// These values are the file's own, and ReadGlyph relies on their order when it takes commands up
// to kLineTo as having one point.
enum Command : uint16_t { kMoveTo = 0, kLineTo = 1, kQuadraticTo = 2, kCubicTo = 3 };
constexpr int kBoldFrom = 6;

/// Big-endian numbers off a file; any short read is an error.
class Reader {
 public:
  explicit Reader(FileObject& file) : file_(file) {}

  [[nodiscard]] Status Bytes(std::span<uint8_t> bytes) {
    size_t count = 0;
    RETURN_IF_ERROR(file_.Read(bytes, count));
    return count == bytes.size() ? STATUS_OK : STATUS_ERROR;
  }
  [[nodiscard]] Status U16(uint16_t& value) {
    std::array<uint8_t, 2> bytes;
    RETURN_IF_ERROR(Bytes(bytes));
    value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return STATUS_OK;
  }
  // The cast to a signed type restores negatives: 0xFFFE becomes -2.
  [[nodiscard]] Status S16(float& value) {
    uint16_t bits;
    RETURN_IF_ERROR(U16(bits));
    value = static_cast<int16_t>(bits);
    return STATUS_OK;
  }
  [[nodiscard]] Status U32(uint32_t& value) {
    std::array<uint8_t, 4> bytes;
    RETURN_IF_ERROR(Bytes(bytes));
    value = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    return STATUS_OK;
  }
  // Signed 16.16 fixed point: 0x00018000 is 98304 / 65536 = 1.5, and 0xFFFF8000 is -0.5.
  [[nodiscard]] Status Fixed(float& value) {
    uint32_t bits;
    RETURN_IF_ERROR(U32(bits));
    value = static_cast<float>(static_cast<int32_t>(bits) / 65536.0);
    return STATUS_OK;
  }
  /// A length and that many 8-bit characters; a length that the file cannot hold is cut short by it.
  [[nodiscard]] Status Name(WideString& name) {
    uint32_t length;
    RETURN_IF_ERROR(U32(length));
    if (static_cast<int32_t>(length) <= 0) return STATUS_OK;
    // Bounding the length by what is left keeps a corrupt value from causing a huge allocation;
    // the inner min keeps the subtraction from wrapping when the position lies past the end.
    const uint64_t left = file_.GetLength() - std::min(file_.GetLength(), file_.GetPosition());
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(length, left)));
    size_t count = 0;
    RETURN_IF_ERROR(file_.Read(bytes, count));
    name.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(count));
    return STATUS_OK;
  }

 private:
  FileObject& file_;
};

// The slot is the Face value plus 3 for bold, as Choose computes it: bold Serif is 1 + 3 = 4,
// svg-sebd.dat.
constexpr std::array<std::u16string_view, 6> kFileNames{u"svg-mo.dat",   u"svg-se.dat",   u"svg-sa.dat",
                                                        u"svg-mobd.dat", u"svg-sebd.dat", u"svg-sabd.dat"};
// The files are opened in this order of the slots above: monospace, sans-serif, serif, and so on.
constexpr std::array<size_t, 6> kLoadOrder{0, 2, 1, 3, 5, 4};

}  // namespace

// A record is a tag, a size, the code and the glyph data. A wrong tag or short record ends the
// scan without an error, so the glyphs found before it stay usable; a missing count does fail.
Status SvgGlyphIndex::ReadIndex(FileObject& file) {
  Reader reader(file);
  uint16_t count;
  RETURN_IF_ERROR(reader.U16(count));
  entries_.assign(count, {});
  for (Entry& entry : entries_) {
    uint16_t tag, code;
    uint32_t size;
    if (reader.U16(tag) != STATUS_OK || tag != kGlyphTag) break;
    if (reader.U32(size) != STATUS_OK || reader.U16(code) != STATUS_OK) break;
    entry = {file.GetPosition(), code};
    // The size counts the two bytes of the code, already read: for a size of 10 the next record is
    // 8 bytes on.
    if (size < 2 || file.SetPosition(static_cast<int64_t>(size) - 2, SeekOrigin::Current) != STATUS_OK) break;
  }
  return STATUS_OK;
}

// Decodes an advance and then commands until the end mark. Running out of file before that mark is
// a failure, and the partial outline is dropped.
std::unique_ptr<SvgGlyph> SvgGlyphIndex::ReadGlyph(FileObject& file, const Entry& entry, Status& status) {
  auto glyph = std::make_unique<SvgGlyph>();
  glyph->code = entry.code;
  glyph->outline = MakeRef<SvgPathValue>();
  Reader reader(file);
  status = file.SetPosition(static_cast<int64_t>(entry.position));
  if (status == STATUS_OK) status = reader.Fixed(glyph->advance);
  SvgPathValue& path = *glyph->outline;
  for (uint16_t command = 0; status == STATUS_OK;) {
    status = reader.U16(command);
    if (status != STATUS_OK || command == kEndOfGlyph) break;
    std::array<float, 6> numbers{};
    const size_t count = command == kCubicTo ? 6 : command == kQuadraticTo ? 4 : command <= kLineTo ? 2 : 0;
    for (size_t index = 0; index < count && status == STATUS_OK; ++index) status = reader.S16(numbers[index]);
    if (status != STATUS_OK) break;
    const auto& [a, b, c, d, e, f] = numbers;
    switch (command) {
      case kMoveTo: path.MoveTo(a, b, false); break;
      case kLineTo: path.LineTo(a, b, false); break;
      case kQuadraticTo: path.QuadTo(a, b, c, d, {}); break;
      case kCubicTo: path.CurveTo(a, b, c, d, e, f, {}); break;
      default: break;  // Commands that this reader does not know carry no coordinates.
    }
  }
  return status == STATUS_OK ? std::move(glyph) : nullptr;
}

// A code missing from the index is cached with a null glyph, which spares the next search; a
// failed read is not cached and is tried again. The answer points into the cache and dies when its
// slot is reused, 40 stored lookups later.
const SvgGlyph* SvgGlyphIndex::Lookup(FileObject& file, char16_t code) {
  for (const CachedGlyph& cached : cache_)
    if (cached.code == code) return cached.glyph.get();
  std::unique_ptr<SvgGlyph> glyph;
  const auto entry = std::ranges::find(entries_, code, &Entry::code);
  if (entry != entries_.end()) {
    Status status = STATUS_OK;
    glyph = ReadGlyph(file, *entry, status);
    if (status != STATUS_OK) return nullptr;
  }
  CachedGlyph& slot = cache_[next_slot_];
  next_slot_ = (next_slot_ + 1) % kCacheSize;
  slot = {code, std::move(glyph)};
  return slot.glyph.get();
}

Status SvgFontFile::Open(WideView name, std::unique_ptr<SvgFontFile>& font) {
  std::unique_ptr<SvgFontFile> opened(new SvgFontFile);
  RETURN_IF_ERROR(opened->file_.Construct(name, Folder::Resources));
  RETURN_IF_ERROR(opened->file_.Open(FILE_READ));
  RETURN_IF_ERROR(opened->Read());
  font = std::move(opened);
  return STATUS_OK;
}

Status SvgFontFile::Read() {
  Reader reader(file_);
  uint16_t magic, version;
  RETURN_IF_ERROR(reader.U16(magic));
  RETURN_IF_ERROR(reader.U16(version));
  if (magic != kMagic || version != kVersion) return STATUS_ERROR;
  RETURN_IF_ERROR(reader.Fixed(ascent_));
  RETURN_IF_ERROR(reader.Fixed(descent_));
  RETURN_IF_ERROR(reader.U32(line_height_));
  RETURN_IF_ERROR(reader.Name(first_name_));
  RETURN_IF_ERROR(reader.Name(second_name_));
  RETURN_IF_ERROR(index_.ReadIndex(file_));
  MakeMissingGlyph();
  return STATUS_OK;
}

// Draws a hollow box in one contour: the outer square runs clockwise and the inner one the other
// way, so the middle stays empty under either fill rule. A line height of 1000 gives a side of
// 700, walls of 70 and an advance of 770.
void SvgFontFile::MakeMissingGlyph() {
  const auto s = static_cast<float>(0.7 * line_height_);
  const float t = 0.1f * s;
  const float u = s - t;
  missing_glyph_.outline = MakeRef<SvgPathValue>();
  SvgPathValue& path = *missing_glyph_.outline;
  path.MoveTo(0, 0, false);
  for (const auto& [x, y] : std::initializer_list<std::pair<float, float>>{
           {0, s}, {s, s}, {s, 0}, {t, 0}, {t, t}, {u, t}, {u, u}, {t, u}, {t, 0}, {0, 0}})
    path.LineTo(x, y, false);
  missing_glyph_.code = 0;
  missing_glyph_.advance = 1.1f * s;
}

const SvgGlyph& SvgFontFile::GetGlyph(char16_t code) {
  const SvgGlyph* glyph = index_.Lookup(file_, code);
  return glyph ? *glyph : missing_glyph_;
}

// Spacing after the last glyph does not count. With advances 10 and 10, spacing 2 gives 22, while
// -15 gives 10, since the pen is held at 0 instead of -5.
int SvgFontFile::GetTextWidth(WideView text, float spacing) {
  float pen = 0, widest = 0;
  for (const char16_t code : text) {
    const float end = pen + Advance(code);
    widest = std::max(widest, end);
    pen = std::max(end + spacing, 0.0f);
  }
  return static_cast<int>(widest);
}

Status SvgFontFile::NextGlyph(WideView text, size_t& index, float& advance, Ref<SvgPathValue>& outline) {
  if (index >= text.size()) return STATUS_BAD_ARGUMENT;
  const SvgGlyph& glyph = GetGlyph(text[index]);
  outline = MakeRef<SvgPathValue>();
  // A copy, because the cached glyph may be replaced by a later lookup.
  outline->Assign(*glyph.outline);
  advance = glyph.advance;
  ++index;
  return STATUS_OK;
}

Status SvgFontSet::Load() {
  if (std::exchange(load_attempted_, true)) return load_status_;
  for (const size_t slot : kLoadOrder) {
    load_status_ = SvgFontFile::Open(kFileNames[slot], files_[slot]);
    if (load_status_ != STATUS_OK) return load_status_;
  }
  loaded_ = true;
  return STATUS_OK;
}

SvgFontFile* SvgFontSet::Choose(Face face, bool bold) const {
  if (!loaded_) return nullptr;
  return files_[static_cast<size_t>(face) + (bold ? 3 : 0)].get();
}

SvgFontFile* SvgFontSet::Choose(const FontAttributes& request) const {
  // Fixed pitch wins over serif, and a font number without a font falls to sans-serif.
  const FontInfo* font = FontManager::Get().GetFontByIndex(request.font_number);
  const Face face = font && font->fixed_pitch               ? Face::Monospace
                    : font && font->kind == FontKind::Serif ? Face::Serif
                                                            : Face::SansSerif;
  return Choose(face, request.weight >= kBoldFrom);
}

// Ends the life of the fonts that Choose handed out; clearing loaded_ makes Choose answer null
// afterwards.
void SvgFontSet::Free() {
  for (std::unique_ptr<SvgFontFile>& file : files_) file.reset();
  loaded_ = false;
}

}  // namespace torvi
