/*
 * Converts Shift_JIS, EUC-JP and ISO-2022-JP to and from Unicode. The decoders take one byte at a
 * time and keep an unfinished sequence in members, so a character may be split between calls; a
 * complete byte pair becomes a position in a forward JIS table. The encoders look up a 7-bit JIS
 * code in a reverse table, where 0 means no mapping, and rearrange it for the charset. The two
 * factories at the end choose a class by lower-case name.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include "text/encodings/cjk_converters.h"

namespace torvi {
namespace {

constexpr char32_t kFirstHalfWidthKatakana = 0xFF61;
// Ordered like the half-width block from U+FF61, so a character's distance from there is its
// index. The length also sets the range that IsHalfWidthKatakana accepts: 63 characters, up to
// U+FF9F.
constexpr WideView kFullWidthKatakana =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリ"
    u"ルレロワン゛゜";
constexpr char32_t kYenSign = 0x00A5;
constexpr char32_t kOverline = 0x203E;

bool IsKatakanaByte(uint8_t byte) { return InRange(byte, 0xA1, 0xDF); }
// The subtraction is unsigned, so a character below the block wraps to a huge number and one
// comparison covers both ends.
bool IsHalfWidthKatakana(char32_t character) { return character - kFirstHalfWidthKatakana < kFullWidthKatakana.size(); }
uint32_t KatakanaByte(char32_t character) { return character - kFirstHalfWidthKatakana + 0xA1; }

/// Decodes Shift_JIS.
class ShiftJisDecoder final : public MultiByteDecoder {
 public:
  ShiftJisDecoder() : MultiByteDecoder("shift_jis") {}

 private:
  // Turns a byte pair into a zero-based index into rows of 94 cells. The lead bytes skip 0xA0 to
  // 0xDF and the trail bytes skip 0x7F, hence the two bases for each. For 0x88 0x9F this gives 7 *
  // 188 + 94 = 1410, the first cell of the row with index 15.
  static size_t Position(uint8_t lead, uint8_t trail) {
    if (!InRange(trail, 0x40, 0xFC) || trail == 0x7F) return kNoPosition;
    // Each lead byte holds two rows.
    return (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 2 * 94 + trail - (trail < 0x7F ? 0x40 : 0x41);
  }

  void DecodeByte(uint8_t byte) override {
    // The lead is cleared before the lookup, so the second byte closes the sequence whether or not
    // it maps. Zero can mark "no lead" because accepted leads start at 0x81.
    if (const uint8_t lead = std::exchange(lead_, 0)) return EndSequence(jis0208_.At(Position(lead, byte)), byte);
    if (byte < 0x7F) return Emit(byte);
    if (IsKatakanaByte(byte)) return EmitMapped(jis0201_.At(byte));
    if (!InRange(byte, 0x81, 0x9F) && !InRange(byte, 0xE0, 0xFC)) return EmitInvalid();
    lead_ = byte;
  }

  void ResetState() override { lead_ = 0; }
  bool HoldsPartialSequence() const override { return lead_ != 0; }

  EncodingTable jis0201_ = RequireTable("jis-0201");
  EncodingTable jis0208_ = RequireTable("jis-0208");
  uint8_t lead_ = 0;
};

/// Decodes EUC-JP.
class EucJpDecoder final : public MultiByteDecoder {
 public:
  EucJpDecoder() : MultiByteDecoder("euc-jp") {}

 private:
  // Two-byte characters use lead_ alone. In a three-byte one, the single shift is replaced in
  // lead_ by the second byte and supplementary_ remembers it: after 0x8F 0xB0 0xA1 the last step
  // looks up row 0x30, cell 0x21 in JIS X 0212.
  void DecodeByte(uint8_t byte) override {
    const uint8_t lead = std::exchange(lead_, 0);
    const bool supplementary = std::exchange(supplementary_, false);
    if (lead == 0) {
      if (byte < 0x7F) return Emit(byte);
      if (!IsEucByte(byte) && byte != kSingleShift2 && byte != kSingleShift3) return EmitInvalid();
      lead_ = byte;
    } else if (lead == kSingleShift2) {
      EndSequence(IsKatakanaByte(byte) ? jis0201_.At(byte) : EncodingTable::kUnmapped, byte);
    } else if (lead == kSingleShift3 && IsEucByte(byte)) {
      lead_ = byte;
      supplementary_ = true;
    } else {
      // Flipping the high bit, rather than masking it off, keeps a stray ASCII byte from passing
      // as a cell: 0x41 becomes 0xC1, not a 7-bit code.
      EndSequence((supplementary ? jis0212_ : jis0208_).At(JisPosition(lead ^ 0x80, byte ^ 0x80)), byte);
    }
  }

  void ResetState() override { lead_ = supplementary_ = false; }
  bool HoldsPartialSequence() const override { return lead_ != 0; }

  EncodingTable jis0201_ = RequireTable("jis-0201");
  EncodingTable jis0208_ = RequireTable("jis-0208");
  EncodingTable jis0212_ = RequireTable("jis-0212");
  uint8_t lead_ = 0;
  bool supplementary_ = false;
};

enum class JisSet { Ascii, Roman, Katakana, X0208, X0212 };

/// What follows ESC to select a set. The first for each set is the one that is written.
constexpr std::pair<std::string_view, JisSet> kDesignations[] = {
    {"(B", JisSet::Ascii}, {"(J", JisSet::Roman}, {"(I", JisSet::Katakana},
    {"$B", JisSet::X0208}, {"$@", JisSet::X0208}, {"$(D", JisSet::X0212},
};

/// Decodes ISO-2022-JP (RFC 1468) and ISO-2022-JP-1 (RFC 2237).
class Iso2022JpDecoder final : public MultiByteDecoder {
 public:
  explicit Iso2022JpDecoder(std::string_view name) : MultiByteDecoder(name) {}

 private:
  void DecodeByte(uint8_t byte) override {
    if (in_escape_) return ContinueEscape(byte);
    if (const uint8_t row = std::exchange(row_, 0)) {
      if (IsGraphicByte(byte))
        return EmitMapped((set_ == JisSet::X0212 ? jis0212_ : jis0208_).At(JisPosition(row, byte)));
      // A bad second byte is consumed with the row, except for a newline or ESC, which still has
      // its own effect below. The newline is not reported here because the branch for two-byte
      // sets counts it.
      if (byte != '\n') EmitInvalid();
      if (byte != '\n' && byte != kEscape) return;
    }
    if (byte == kEscape) {
      in_escape_ = true;
      escape_.clear();
    } else if (set_ == JisSet::Ascii) {
      Emit(byte);
    } else if (set_ == JisSet::Roman) {
      Emit(jis0201_.At(byte));
    } else if (set_ == JisSet::Katakana) {
      Emit(InRange(byte, 0x21, 0x5F) ? kFirstHalfWidthKatakana + (byte - 0x21) : kReplacementCharacter);
    } else if (byte == '\n') {
      // Lines must end in ASCII, so a newline inside a two-byte set counts as an error but is
      // kept. Going back to ASCII confines a lost escape sequence to its line.
      ++invalid_count_;
      set_ = JisSet::Ascii;
      Emit(byte);
    } else if (IsGraphicByte(byte)) {
      row_ = byte;
    } else {
      EmitInvalid();
    }
  }

  // Compares the bytes since ESC with the start of each designation. set_ is provisional until a
  // whole one matches: for "$(D" it is X0208 after "$", then X0212 after "$(", and "D" ends the
  // escape. Bytes that match nothing leave the decoder in ASCII, whatever set was in use before.
  void ContinueEscape(uint8_t byte) {
    escape_ += static_cast<char>(byte);
    for (const auto& [sequence, set] : kDesignations) {
      if (!sequence.starts_with(escape_)) continue;
      in_escape_ = sequence != escape_;
      set_ = set;
      return;
    }
    ResetState();
    RejectEscape(byte);
  }

  void ResetState() override {
    set_ = JisSet::Ascii;
    row_ = in_escape_ = false;
  }
  bool HoldsPartialSequence() const override { return row_ != 0 || in_escape_; }

  EncodingTable jis0201_ = RequireTable("jis-0201");
  EncodingTable jis0208_ = RequireTable("jis-0208");
  EncodingTable jis0212_ = RequireTable("jis-0212");
  JisSet set_ = JisSet::Ascii;
  uint8_t row_ = 0;
  bool in_escape_ = false;
  NarrowString escape_;
};

/// Encodes Shift_JIS.
class ShiftJisEncoder final : public CharEncoder {
 public:
  ShiftJisEncoder() : CharEncoder("shift_jis") {}

 private:
  bool EncodeCharacter(char32_t character) override {
    if (character < 0x80) {
      Emit(character);
    } else if (const uint16_t code = jis0208_.Find(character)) {
      const uint32_t row = code >> 8;
      const uint32_t cell = code & 0xFF;
      // Two JIS rows share a lead byte, odd rows taking the lower trail bytes and even rows those
      // from 0x9F. Rows from 0x5F on jump over the katakana bytes, and cells from 0x60 on jump
      // over 0x7F. Code 0x3021 becomes 0x88 0x9F.
      Emit((row + 1) / 2 + (row < 0x5F ? 0x70 : 0xB0));
      Emit(cell + (row % 2 == 0 ? 0x7E : cell >= 0x60 ? 0x20 : 0x1F));
    } else if (IsHalfWidthKatakana(character)) {
      Emit(KatakanaByte(character));
    } else if (character == kYenSign || character == kOverline) {
      // The decoder reads these two bytes as ASCII, so the yen sign and overline do not survive a
      // round trip.
      Emit(character == kYenSign ? '\\' : '~');
    } else {
      return false;
    }
    return true;
  }

  ReverseTable jis0208_{"jis-0208-rev"};
};

/// Encodes EUC-JP.
class EucJpEncoder final : public CharEncoder {
 public:
  EucJpEncoder() : CharEncoder("euc-jp") {}

 private:
  bool EncodeCharacter(char32_t character) override {
    if (character < 0x80) {
      Emit(character);
    } else if (const uint16_t code = jis0208_.Find(character)) {
      EmitPair(code | kEucBits);
    } else if (IsHalfWidthKatakana(character)) {
      Emit(kSingleShift2);
      Emit(KatakanaByte(character));
    } else if (const uint16_t supplementary = jis0212_.Find(character)) {
      Emit(kSingleShift3);
      EmitPair(supplementary | kEucBits);
    } else if (character == kYenSign || character == kOverline) {
      // The full-width forms are neither of the two tested characters, so the recursion goes one
      // level deep.
      return EncodeCharacter(character == kYenSign ? U'￥' : U'￣');
    } else {
      return false;
    }
    return true;
  }

  ReverseTable jis0208_{"jis-0208-rev"};
  ReverseTable jis0212_{"jis-0212-rev"};
};

/// Encodes ISO-2022-JP, or ISO-2022-JP-1, which adds JIS X 0212.
class Iso2022JpEncoder final : public CharEncoder {
 public:
  explicit Iso2022JpEncoder(std::string_view name) : CharEncoder(name) {
    // Without this table, characters found only in JIS X 0212 count as unencodable.
    if (name.ends_with("-1")) jis0212_.emplace("jis-0212-rev");
  }

 private:
  bool EncodeCharacter(char32_t character) override {
    // Half-width katakana has to be widened first, since this encoder does not select the Katakana
    // set.
    if (IsHalfWidthKatakana(character)) character = kFullWidthKatakana[character - kFirstHalfWidthKatakana];
    if (character < 0x80) {
      Select(JisSet::Ascii);
      Emit(character);
    } else if (const uint16_t code = jis0208_.Find(character)) {
      Select(JisSet::X0208);
      EmitPair(code);
    } else if (const uint16_t supplementary = jis0212_ ? jis0212_->Find(character) : 0) {
      Select(JisSet::X0212);
      EmitPair(supplementary);
    } else if (character == kYenSign || character == kOverline) {
      Select(JisSet::Roman);
      Emit(character == kYenSign ? '\\' : '~');
    } else {
      return false;
    }
    return true;
  }

  // Writes an escape sequence only when the set changes. "A亜B" becomes "A", ESC "$B", 0x30 0x21,
  // ESC "(B", "B". Each set passed here needs an entry in kDesignations, because the search result
  // is used without a test for the end.
  void Select(JisSet set) {
    if (std::exchange(set_, set) == set) return;
    Emit(kEscape);
    Emit(std::ranges::find_if(kDesignations, [&](const auto& entry) { return entry.second == set; })->first);
  }

  void EndShiftSequence() override { Select(JisSet::Ascii); }
  // Outside ASCII the full-width question mark is used, which saves switching to ASCII and back
  // within two-byte text.
  void EmitSubstitute() override { EncodeCharacter(set_ == JisSet::Ascii ? U'?' : U'？'); }
  void ResetState() override { set_ = JisSet::Ascii; }

  ReverseTable jis0208_{"jis-0208-rev"};
  std::optional<ReverseTable> jis0212_;
  JisSet set_ = JisSet::Ascii;
};

}  // namespace

std::unique_ptr<CharDecoder> CreateJapaneseDecoder(std::string_view name) {
  if (name == "shift_jis") return std::make_unique<ShiftJisDecoder>();
  if (name == "euc-jp") return std::make_unique<EucJpDecoder>();
  // Any suffix is accepted, and the decoder reads JIS X 0212 under each name; only the encoder
  // treats "-1" differently.
  if (name.starts_with("iso-2022-jp")) return std::make_unique<Iso2022JpDecoder>(name);
  return nullptr;
}

std::unique_ptr<CharEncoder> CreateJapaneseEncoder(std::string_view name) {
  if (name == "shift_jis") return std::make_unique<ShiftJisEncoder>();
  if (name == "euc-jp") return std::make_unique<EucJpEncoder>();
  if (name.starts_with("iso-2022-jp")) return std::make_unique<Iso2022JpEncoder>(name);
  return nullptr;
}

}  // namespace torvi
