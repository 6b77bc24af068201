/*
 * Decodes the Chinese and Korean multi-byte charsets, one byte at a time, behind a factory that
 * picks the decoder by name. Each class keeps the start of an unfinished character, or the shift
 * state, in its members between calls, so a character may be split across buffers. DecodeByte
 * usually takes the held state out first and puts back only what the next byte needs, which leaves
 * a decoder ready again after an error. Code positions are looked up in tables that the
 * constructors request, and kUnmapped stands for a position without a character.
 */
#include <algorithm>
#include <ranges>
#include <unordered_map>
#include <utility>

#include "foundation/strings/ascii.h"
#include "text/encodings/cjk_converters.h"

namespace torvi {
namespace {

constexpr char16_t kUnmapped = EncodingTable::kUnmapped;

/// Decodes Big5, and EUC-KR with the extensions of code page 949.
class DoubleByteDecoder final : public MultiByteDecoder {
 public:
  using TableIndex = size_t (*)(uint8_t lead, uint8_t trail);

  // Big5 and EUC-KR share the class and differ in the table, the lowest lead byte and the function
  // that turns two bytes into a table index.
  DoubleByteDecoder(std::string_view name, std::string_view table, uint8_t first_lead, TableIndex index)
      : MultiByteDecoder(name), table_(RequireTable(table)), first_lead_(first_lead), index_(index) {}

 private:
  void DecodeByte(uint8_t byte) override {
    // With a lead held, this byte is the trail whatever its value. The exchange clears the lead
    // first, so the next byte starts afresh even if the pair has no character.
    if (const uint8_t lead = std::exchange(lead_, 0)) return EndSequence(table_.At(index_(lead, byte)), byte);
    if (byte < 0x80) return Emit(byte);
    // For Big5 this turns away 0x80 to 0xA0 and 0xFF, and for EUC-KR 0x80 and 0xFF.
    if (!InRange(byte, first_lead_, 0xFE)) return EmitInvalid();
    lead_ = byte;
  }

  void ResetState() override { lead_ = 0; }
  bool HoldsPartialSequence() const override { return lead_ != 0; }

  EncodingTable table_;
  uint8_t first_lead_;
  TableIndex index_;
  uint8_t lead_ = 0;
};

/// Decodes Big5 with the Hong Kong supplementary characters.
class Big5HkscsDecoder final : public MultiByteDecoder {
 public:
  Big5HkscsDecoder() : MultiByteDecoder("big5-hkscs") {
    AddPlane(RequireTable("hkscs-plane-0"), 0);
    AddPlane(RequireTable("hkscs-plane-2"), 0x20000);
  }

 private:
  // Each pair holds the low 16 bits of a character and its code; the base adds the plane, so
  // 0x00CC in plane 2 becomes U+200CC. A code already present keeps its first character, which
  // lets plane 0 win over plane 2.
  void AddPlane(const EncodingTable& table, char32_t base) {
    for (size_t pair = 0; pair < table.PairCount(); ++pair)
      supplement_.emplace(table.Second(pair), base + table.First(pair));
  }

  // Codes in common with Big5 come from its table and are not looked for in the supplement, even
  // if Big5 has no character there.
  char32_t Lookup(uint16_t code) const {
    if (IsSharedWithBig5(code)) return big5_.At(Big5Position(code >> 8, code & 0xFF));
    const auto found = supplement_.find(code);
    return found == supplement_.end() ? kUnmapped : found->second;
  }

  void DecodeByte(uint8_t byte) override {
    if (const uint8_t lead = std::exchange(lead_, 0)) {
      const auto code = static_cast<uint16_t>(lead << 8 | byte);
      const char32_t character = Lookup(code);
      // A code without a character gets one more try, under the code that the replacement table
      // pairs with it.
      return EndSequence(character != kUnmapped ? character : Lookup(replacements_.FindPair(code)), byte);
    }
    if (byte < 0x7F) return Emit(byte);
    if (!InRange(byte, 0x87, 0xFE)) return EmitInvalid();
    lead_ = byte;
  }

  void ResetState() override { lead_ = 0; }
  bool HoldsPartialSequence() const override { return lead_ != 0; }

  EncodingTable big5_ = RequireTable("big5-table");
  EncodingTable replacements_ = RequireTable("hkscs-compat");
  std::unordered_map<uint16_t, char32_t> supplement_;
  uint8_t lead_ = 0;
};

/// Decodes GBK, or GB 18030, which adds sequences of four bytes.
class GbkDecoder final : public MultiByteDecoder {
 public:
  // The range table is loaded for GB 18030 alone, and its presence is what switches on four-byte
  // sequences and switches off the single-byte euro sign.
  explicit GbkDecoder(std::string_view name)
      : MultiByteDecoder(name), ranges_(name == "gb18030" ? RequireTable("gb18030-table") : EncodingTable()) {}

 private:
  void DecodeByte(uint8_t byte) override {
    const size_t held = std::exchange(held_, 0);
    // The first and third bytes of a sequence are in the range of a lead byte, the second and
    // fourth are digits. In GBK a digit does not continue a sequence, so at most one byte is held.
    const bool continues = held % 2 == 0 ? InRange(byte, 0x81, 0xFE) : ranges_ && IsAsciiDigit(byte);
    if (continues && held < 3) {
      bytes_[held] = byte;
      held_ = held + 1;
    } else if (continues) {
      // The four bytes are digits of a mixed-radix number with the radices 126, 10, 126 and 10. 81
      // 30 84 31 gives 3 * 10 + 1 = 31, and 90 30 81 30 gives 15 * 10 * 126 * 10 = 189000.
      const char32_t character = FourByteCharacter(
          (((bytes_[0] - 0x81) * 10 + (bytes_[1] - '0')) * 126 + (bytes_[2] - 0x81)) * 10 + (byte - '0'));
      character > kMaxCodePoint ? EmitInvalid() : Emit(character);
    } else if (held > 0) {
      // One held byte and this one make a two-byte character. With two or three held, a four-byte
      // sequence has broken off and has no character.
      EndSequence(held == 1 ? table_.At(GbkPosition(bytes_[0], byte)) : kUnmapped, byte);
    } else if (byte < 0x7F) {
      Emit(byte);
    } else {
      // The bytes that get here are 0x7F, 0x80 and 0xFF.
      EmitMapped(byte == 0x80 && !ranges_ ? u'€' : kUnmapped);
    }
  }

  /// A value above the last code point for an index that has no character.
  char32_t FourByteCharacter(uint32_t index) const {
    // Must be tested before the limit below, which these higher indexes exceed as well.
    if (index >= kGb18030FirstSupplementaryIndex) return 0x10000 + (index - kGb18030FirstSupplementaryIndex);
    if (index > kGb18030LastBmpIndex) return kMaxCodePoint + 1;
    const auto pairs = std::views::iota(size_t{0}, ranges_.PairCount());
    // Relies on the ranges being sorted by their first index. The range wanted is the one before
    // the first that starts beyond the index: if ranges start at 36 and 38, index 37 is one past
    // the first character of the earlier one.
    const auto next = std::ranges::partition_point(pairs, [&](size_t pair) { return ranges_.Second(pair) <= index; });
    if (next == pairs.begin()) return index;
    return ranges_.First(*(next - 1)) + (index - ranges_.Second(*(next - 1)));
  }

  // The bytes themselves may stay, since just the first held_ of them are read.
  void ResetState() override { held_ = 0; }
  bool HoldsPartialSequence() const override { return held_ > 0; }

  EncodingTable table_ = RequireTable("gbk-table");
  EncodingTable ranges_;
  std::array<uint8_t, 3> bytes_{};
  size_t held_ = 0;
};

/// Decodes EUC-TW.
class EucTwDecoder final : public MultiByteDecoder {
 public:
  EucTwDecoder() : MultiByteDecoder("euc-tw") {}

 private:
  enum class State { Start, Plane, PlaneAfterFiller, Row, Cell };

  /// The table's third plane was number 14 in CNS 11643-1986 and is number 3 since.
  static int PlaneOf(uint8_t byte) { return byte == 0xAE ? 3 : InRange(byte, 0xA1, 0xA3) ? byte - 0xA0 : 0; }

  // A character is a row and a cell in plane 1, or a single shift, a plane and then a row and a
  // cell. After the single shift, A2 C4 E3 means plane 2, row 0x44, cell 0x63.
  void DecodeByte(uint8_t byte) override {
    State state = std::exchange(state_, State::Start);
    if (state == State::Start) {
      // The plane holds for one character, so each new one starts in plane 1 again.
      plane_ = 1;
      if (byte < 0x7F) return Emit(byte);
      if (byte == kSingleShift2) {
        state_ = State::Plane;
        return;
      }
    }
    // One filler may come between the single shift and the plane's number.
    if (state == State::Plane && byte == kPlaneFiller) {
      state_ = State::PlaneAfterFiller;
      return;
    }
    // Done after the test for the filler, so a second filler is read as a plane byte and the
    // sequence can't go on without end.
    if (state == State::PlaneAfterFiller) state = State::Plane;
    // Any other byte there names no plane, and the two after it are taken as the character all the same.
    if (state == State::Plane && byte >= 0x80) {
      plane_ = PlaneOf(byte);
      state_ = State::Row;
      return;
    }
    // Also catches a byte below 0x80 where a plane should be, and ends the sequence at a bad row
    // or cell.
    if (!IsEucByte(byte)) return EndSequence(kUnmapped, byte);
    // The state is already back at Start, so the next byte begins a new character.
    if (state == State::Cell) return EmitMapped(table_.At(CnsPosition(plane_, row_ & 0x7F, byte & 0x7F)));
    row_ = byte;
    state_ = State::Cell;
  }

  void ResetState() override { state_ = State::Start; }
  bool HoldsPartialSequence() const override { return state_ != State::Start; }

  static constexpr uint8_t kPlaneFiller = 0xA0;

  EncodingTable table_ = RequireTable("cns11643-table");
  State state_ = State::Start;
  int plane_ = 1;
  uint8_t row_ = 0;
};

/// Decodes HZ (RFC 1843).
class HzDecoder final : public MultiByteDecoder {
 public:
  HzDecoder() : MultiByteDecoder("hz-gb-2312") {}

 private:
  // The saved byte is a tilde, the CR of a joined line, or the first half of a double-byte
  // character. It is taken out before anything else, so a half that is not completed is dropped.
  void DecodeByte(uint8_t byte) override {
    const uint8_t saved = std::exchange(saved_, 0);
    if (saved == '~') return EndTilde(byte);
    // The LF belongs to the CR after a tilde, and both vanish with it.
    if (saved == '\r' && byte == '\n') return;
    // HZ sends both bytes without the high bit, which the GBK table expects: 30 21 is looked up as
    // B0 A1.
    if (IsGraphicByte(saved) && IsGraphicByte(byte))
      return EmitMapped(table_.At(GbkPosition(saved | 0x80, byte | 0x80)));

    if (byte == '~' || (in_gb_ && IsGraphicByte(byte))) {
      saved_ = byte;
    } else if (!in_gb_) {
      Emit(byte);
    } else if (byte == '\n') {
      // A line break ends the double-byte text even without "~}". The break itself is kept, and
      // the missing end counts as one error.
      ++invalid_count_;
      in_gb_ = false;
      Emit(byte);
    } else {
      EmitInvalid();
    }
  }

  /// A tilde before a line break joins the lines.
  void EndTilde(uint8_t byte) {
    // "~{" enters double-byte text and "~}" leaves it.
    if (byte == '{' || byte == '}') in_gb_ = byte == '{';
    // Outside double-byte text two tildes stand for one.
    if (byte == '~' && !in_gb_) Emit(byte);
    // An LF may follow, and DecodeByte must be able to tell it from an ordinary one.
    if (byte == '\r') saved_ = byte;
  }

  void ResetState() override { saved_ = in_gb_ = false; }
  // A saved CR does not count, because nothing would be lost if the input ended there.
  bool HoldsPartialSequence() const override { return saved_ == '~' || IsGraphicByte(saved_); }

  EncodingTable table_ = RequireTable("gbk-table");
  uint8_t saved_ = 0;
  bool in_gb_ = false;
};

/// Decodes ISO-2022-CN (RFC 1922) and ISO-2022-KR (RFC 1557).
class Iso2022CnDecoder final : public MultiByteDecoder {
 public:
  // ISO-2022-KR gets the Korean table and ISO-2022-CN the two Chinese ones. ContinueEscape tests
  // cns_ to tell whether the single shift exists.
  explicit Iso2022CnDecoder(std::string_view name) : MultiByteDecoder(name) {
    if (name == "iso-2022-kr") {
      ksc_ = RequireTable("ksc5601-table");
    } else {
      gbk_ = RequireTable("gbk-table");
      cns_ = RequireTable("cns11643-table");
    }
  }

 private:
  enum class Set { None, Gb2312, CnsPlane1, CnsPlane2, Ksc5601 };

  struct State {
    Set g1 = Set::None;
    Set g2 = Set::None;
    bool shifted_out = false;
    bool single_shift = false;
    uint8_t row = 0;
    NarrowString escape;
  };

  void DecodeByte(uint8_t byte) override {
    // Once begun, an escape sequence takes the bytes that follow until it is complete or refused.
    if (!state_.escape.empty() || byte == kEscape) return ContinueEscape(byte);
    if (IsGraphicByte(byte) && (state_.shifted_out || state_.single_shift)) {
      // Without a row the byte is stored as one and 0 comes back; with a row, the row comes back
      // and the place is cleared for the next character.
      const uint8_t row = std::exchange(state_.row, state_.row ? 0 : byte);
      // A single shift selects G2 for one character and is used up by it; afterwards G1 applies
      // again if the text is shifted out.
      if (row) EmitMapped(Lookup(std::exchange(state_.single_shift, false) ? state_.g2 : state_.g1, row, byte));
      return;
    }

    // A line break after the first byte of a character ends the double-byte text with it: the break is kept and
    // counted once, as a break that comes between characters is.
    const bool broken = (state_.row && !(byte == '\n' && state_.shifted_out)) || state_.single_shift;
    state_.row = state_.single_shift = false;
    if (broken) EmitInvalid();
    if (byte == kShiftOut || byte == kShiftIn) {
      state_.shifted_out = byte == kShiftOut;
      return;
    }
    // Shifted-out text does not run past a line break. Being still shifted out there counts as an
    // error, though the break is emitted below.
    if (byte == '\n' && std::exchange(state_.shifted_out, false)) ++invalid_count_;
    if (state_.shifted_out && byte > 0x7F) return EmitInvalid();
    Emit(byte);
  }

  void ContinueEscape(uint8_t byte) {
    // An escape between the two bytes of a character leaves the first without its partner.
    if (std::exchange(state_.row, 0)) EmitInvalid();
    const NarrowString escape = std::exchange(state_.escape, {}) + static_cast<char>(byte);
    const std::string_view tail = std::string_view(escape).substr(1);
    // These are the beginnings of the sequences accepted below, so a new sequence needs its
    // beginnings here too. ESC $ ) A passes through the empty tail, "$" and "$)" before "$)A"
    // selects GB 2312 for G1.
    if (tail.empty() || tail == "$" || tail == "$)" || tail == "$*") {
      state_.escape = escape;
    } else if (tail == "N" && cns_) {
      // Takes effect with the next character and leaves the shift state as it is.
      state_.single_shift = true;
    } else if (tail == "$*H") {
      state_.g2 = Set::CnsPlane2;
    } else if (tail == "$)A" || tail == "$)G" || tail == "$)C") {
      state_.g1 = byte == 'A' ? Set::Gb2312 : byte == 'G' ? Set::CnsPlane1 : Set::Ksc5601;
    } else {
      RejectEscape(byte);
    }
  }

  // Row and cell come with seven bits. The GBK and KSC positions need the high bit set, while the
  // CNS position takes them as they are.
  char16_t Lookup(Set set, uint8_t row, uint8_t cell) const {
    if (set == Set::None) return kUnmapped;
    if (set == Set::Gb2312) return gbk_.At(GbkPosition(row | 0x80, cell | 0x80));
    if (set == Set::Ksc5601) return ksc_.At(KscPosition(row | 0x80, cell | 0x80));
    return cns_.At(CnsPosition(set == Set::CnsPlane1 ? 1 : 2, row, cell));
  }

  // Also forgets the chosen sets and the shift, so the next text has to announce them again.
  void ResetState() override { state_ = {}; }
  bool HoldsPartialSequence() const override {
    return state_.row != 0 || state_.single_shift || !state_.escape.empty();
  }

  EncodingTable gbk_;
  EncodingTable cns_;
  EncodingTable ksc_;
  State state_;
};

}  // namespace

// Names are compared exactly, so they must be in the engine's lower-case form. For any other name
// the result is null, which the caller has to expect.
std::unique_ptr<CharDecoder> CreateChineseOrKoreanDecoder(std::string_view name) {
  if (name == "big5") return std::make_unique<DoubleByteDecoder>(name, "big5-table", 0xA1, Big5Position);
  if (name == "euc-kr") return std::make_unique<DoubleByteDecoder>(name, "ksc5601-table", 0x81, KscPosition);
  if (name == "big5-hkscs") return std::make_unique<Big5HkscsDecoder>();
  if (name == "gbk" || name == "gb18030") return std::make_unique<GbkDecoder>(name);
  if (name == "euc-tw") return std::make_unique<EucTwDecoder>();
  if (name == "hz-gb-2312") return std::make_unique<HzDecoder>();
  if (name == "iso-2022-cn" || name == "iso-2022-kr") return std::make_unique<Iso2022CnDecoder>(name);
  return nullptr;
}

}  // namespace torvi
