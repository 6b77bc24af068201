/*
 * Turns Unicode characters into the bytes of Chinese and Korean charsets, one character per
 * EncodeCharacter call. The factory at the end picks an encoder by canonical name; the encoder
 * looks characters up in reverse tables, where 0 means no code, and returns false for what the
 * charset cannot hold. HZ, ISO-2022-KR and ISO-2022-CN also remember designations and shifts:
 * EndShiftSequence closes an open shift in the output, while ResetState forgets the state without
 * writing anything.
 */
#include <algorithm>
#include <ranges>
#include <utility>

#include "text/encodings/cjk_converters.h"

namespace torvi {
namespace {

/// The 7-bit form of a code that belongs to GB 2312 or KS X 1001 proper; 0 for the extensions around them.
uint16_t BasicSetCode(uint16_t code) {
  // Clears both high bits, so 0xB0A1 becomes 0x3021. A failed lookup stays 0, as its lead is out
  // of range. Lead 0xFE is refused: it would become 0x7E, the tilde that opens an HZ escape.
  return InRange(code >> 8, 0xA1, 0xFD) && IsEucByte(code & 0xFF) ? code & ~kEucBits : 0;
}

// The plane sits in the top two bits, so a failed lookup reads as plane 0. Code 0x90A2 is plane 2,
// and CnsRowAndCell unpacks the rest to 0x2122.
int CnsPlane(uint16_t code) { return code >> 14; }
uint16_t CnsRowAndCell(uint16_t code) { return (code >> 7 & 0x7F) << 8 | (code & 0x7F); }

/// Encodes Big5, GBK and EUC-KR, and is the base of the charsets that extend them.
class DoubleByteEncoder : public CharEncoder {
 public:
  DoubleByteEncoder(std::string_view name, std::string_view table) : CharEncoder(name), table_(table) {}

 protected:
  virtual uint16_t CodeOf(char32_t character) const { return table_.Find(character); }

  // Writes nothing when it returns false, which lets Gb18030Encoder try this first and then write
  // four bytes instead.
  bool EncodeCharacter(char32_t character) override {
    if (character < 0x80) {
      Emit(character);
      return true;
    }
    const uint16_t code = CodeOf(character);
    if (code) EmitPair(code);
    return code != 0;
  }

 private:
  ReverseTable table_;
};

/// Encodes Big5 with the Hong Kong supplementary characters.
class Big5HkscsEncoder final : public DoubleByteEncoder {
 public:
  Big5HkscsEncoder() : DoubleByteEncoder("big5-hkscs", "big5-rev-table") {}

 private:
  uint16_t CodeOf(char32_t character) const override {
    const auto low = static_cast<uint16_t>(character);
    // The plane is tested before the low 16 bits are used: U+2000B is looked up as 0x000B in the
    // plane 2 table, and other planes must not land there.
    if (character > 0xFFFF) return character >> 16 == 2 ? plane2_.FindPair(low) : 0;
    if (const uint16_t code = plane0_.FindPair(low)) return code;
    const uint16_t code = DoubleByteEncoder::CodeOf(character);
    return IsSharedWithBig5(code) ? code : 0;
  }

  EncodingTable plane0_ = RequireTable("hkscs-plane-0");
  EncodingTable plane2_ = RequireTable("hkscs-plane-2");
};

/// Encodes GB 18030, in which whatever GBK lacks takes four bytes.
class Gb18030Encoder final : public DoubleByteEncoder {
 public:
  Gb18030Encoder() : DoubleByteEncoder("gb18030", "gbk-rev-table") {}

 private:
  bool EncodeCharacter(char32_t character) override {
    if (DoubleByteEncoder::EncodeCharacter(character)) return true;
    if (IsSurrogate(character) || InRange(character, 0xE000, 0xF8FF)) return false;
    const uint32_t index = FourByteIndex(character);
    // The index is split into digits of base 126, 10, 126 and 10. U+10000 has index 189000, which
    // is 15 × 12600, so it becomes 90 30 81 30.
    Emit(0x81 + index / 12600);
    Emit('0' + index / 1260 % 10);
    Emit(0x81 + index / 10 % 126);
    Emit('0' + index % 10);
    return true;
  }

  uint32_t FourByteIndex(char32_t character) const {
    if (character > 0xFFFF) return kGb18030FirstSupplementaryIndex + (character - 0x10000);
    const auto pairs = std::views::iota(size_t{0}, ranges_.PairCount());
    // Needs the pairs in ascending order of character. The last range that starts at or before the
    // character counts on from its index: a pair (0x0080, 0) would give U+0085 index 5.
    const auto next =
        std::ranges::partition_point(pairs, [&](size_t pair) { return ranges_.First(pair) <= character; });
    if (next == pairs.begin()) return character;
    return ranges_.Second(*(next - 1)) + (character - ranges_.First(*(next - 1)));
  }

  EncodingTable ranges_ = RequireTable("gb18030-table");
};

/// Encodes EUC-TW.
class EucTwEncoder final : public CharEncoder {
 public:
  EucTwEncoder() : CharEncoder("euc-tw") {}

 private:
  bool EncodeCharacter(char32_t character) override {
    if (character < 0x80) {
      Emit(character);
      return true;
    }
    const uint16_t code = table_.Find(character);
    if (!code) return false;
    // Plane 1 takes no prefix. The others take 0x8E and 0xA0 plus the plane number; the field's
    // value 3 stands for plane 14, hence 0xAE.
    if (CnsPlane(code) > 1) EmitPair(kSingleShift2 << 8 | (CnsPlane(code) == 2 ? 0xA2 : 0xAE));
    EmitPair(CnsRowAndCell(code) | kEucBits);
    return true;
  }

  ReverseTable table_{"cns11643-rev-table"};
};

/// What tells HZ from ISO-2022-KR.
struct ShiftedCharset {
  std::string_view name;
  std::string_view table;
  std::string_view designation;
  std::string_view shift_out;
  std::string_view shift_in;
  std::string_view tilde;
};

constexpr ShiftedCharset kHz{"hz-gb-2312", "gbk-rev-table", "", "~{", "~}", "~~"};
constexpr ShiftedCharset kIso2022Kr{"iso-2022-kr", "ksc5601-rev-table", "\x1B$)C", "\x0E", "\x0F", "~"};

/// Encodes a 7-bit charset that shifts between ASCII and one double-byte set.
class HzEncoder final : public CharEncoder {
 public:
  explicit HzEncoder(const ShiftedCharset& charset)
      : CharEncoder(charset.name), charset_(charset), table_(charset.table) {}

 private:
  bool EncodeCharacter(char32_t character) override {
    // Comes before the first character, even an ASCII one or one that then proves to have no code.
    if (!std::exchange(designated_, true)) Emit(charset_.designation);
    if (character < 0x80) {
      EndShiftSequence();
      character == '~' ? Emit(charset_.tilde) : Emit(character);
      return true;
    }
    const uint16_t code = BasicSetCode(table_.Find(character));
    if (!code) return false;
    // A run of double-byte characters shares one shift: U+4E2D, U+6587 and "a" come out in HZ as
    // ~{VPND~}a.
    if (!std::exchange(shifted_, true)) Emit(charset_.shift_out);
    EmitPair(code);
    return true;
  }

  void EndShiftSequence() override {
    if (std::exchange(shifted_, false)) Emit(charset_.shift_in);
  }

  // Stays in the current mode, so that a substitute inside a double-byte run costs no shift in and
  // out again.
  void EmitSubstitute() override { EncodeCharacter(shifted_ ? U'？' : U'?'); }
  void ResetState() override { designated_ = shifted_ = false; }

  const ShiftedCharset& charset_;
  ReverseTable table_;
  bool designated_ = false;
  bool shifted_ = false;
};

/// Encodes ISO-2022-CN (RFC 1922), whose designations last to the end of a line.
class Iso2022CnEncoder final : public CharEncoder {
 public:
  Iso2022CnEncoder() : CharEncoder("iso-2022-cn") {}

 private:
  /// The final byte of the set's designation.
  enum class Set : char { None = 0, Gb2312 = 'A', CnsPlane1 = 'G' };

  bool EncodeCharacter(char32_t character) override {
    if (character < 0x80) return EncodeAscii(static_cast<char>(character));
    // Some characters are in both sets. Trying the active one first avoids a needless change of
    // designation.
    if (shifted_ && g1_ == Set::CnsPlane1) return EncodeCns(character) || EncodeGb2312(character);
    return EncodeGb2312(character) || EncodeCns(character);
  }

  bool EncodeAscii(char character) {
    if (character == kShiftOut || character == kEscape) return false;
    // Designations end with the line, so the shift is closed before the break is written, and the
    // next line designates its sets again.
    if (character == '\0' || character == '\n' || character == '\r') EndShiftSequence();
    if (std::exchange(shifted_, false)) Emit(kShiftIn);
    Emit(character);
    return true;
  }

  bool EncodeGb2312(char32_t character) {
    const uint16_t code = BasicSetCode(gbk_.Find(character));
    if (code) EmitShifted(Set::Gb2312, code);
    return code != 0;
  }

  bool EncodeCns(char32_t character) {
    const uint16_t code = cns_.Find(character);
    if (CnsPlane(code) == 1) {
      EmitShifted(Set::CnsPlane1, CnsRowAndCell(code));
      return true;
    }
    // Rejects plane 0, which means no code, and the field's value 3. Plane 2 goes through G2,
    // where ESC N covers a single character, so G1 and the shift stay as they are.
    if (CnsPlane(code) != 2) return false;
    if (!std::exchange(g2_designated_, true)) Emit("\x1B$*H");
    Emit("\x1BN");
    EmitPair(CnsRowAndCell(code));
    return true;
  }

  void EmitShifted(Set set, uint16_t code) {
    // Going from GB 2312 to CNS plane 1 inside a shift writes SI, ESC $ ) G, SO and the pair;
    // staying in one set writes the pair alone.
    if (std::exchange(g1_, set) != set) {
      // Some readers heed a new designation only outside the shift.
      if (std::exchange(shifted_, false)) Emit(kShiftIn);
      Emit("\x1B$)");
      Emit(static_cast<char>(set));
    }
    if (!std::exchange(shifted_, true)) Emit(kShiftOut);
    EmitPair(code);
  }

  void EndShiftSequence() override {
    if (shifted_) Emit(kShiftIn);
    ResetState();
  }

  void ResetState() override {
    g1_ = Set::None;
    shifted_ = g2_designated_ = false;
  }

  ReverseTable gbk_{"gbk-rev-table"};
  ReverseTable cns_{"cns11643-rev-table"};
  Set g1_ = Set::None;
  bool shifted_ = false;
  bool g2_designated_ = false;
};

}  // namespace

std::unique_ptr<CharEncoder> CreateChineseOrKoreanEncoder(std::string_view name) {
  if (name == "big5") return std::make_unique<DoubleByteEncoder>(name, "big5-rev-table");
  if (name == "gbk") return std::make_unique<DoubleByteEncoder>(name, "gbk-rev-table");
  if (name == "euc-kr") return std::make_unique<DoubleByteEncoder>(name, "ksc5601-rev-table");
  if (name == "big5-hkscs") return std::make_unique<Big5HkscsEncoder>();
  if (name == "gb18030") return std::make_unique<Gb18030Encoder>();
  if (name == "euc-tw") return std::make_unique<EucTwEncoder>();
  if (name == kHz.name) return std::make_unique<HzEncoder>(kHz);
  if (name == kIso2022Kr.name) return std::make_unique<HzEncoder>(kIso2022Kr);
  if (name == "iso-2022-cn") return std::make_unique<Iso2022CnEncoder>();
  return nullptr;
}

}  // namespace torvi
