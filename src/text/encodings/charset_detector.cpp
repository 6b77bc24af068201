/*
 * Guesses the charset of a text from its bytes, fed one at a time to a set of small state
 * machines. ChooseKind first settles which language to expect, and that decides which machines
 * Evidence feeds and which verdict it asks for. A byte order mark or an escape sequence ends the
 * work at once through detected. Otherwise GetDetectedCharset weighs the counts of whole and
 * broken characters, first by the rules of the language and then for UTF-8 alone. The machines
 * keep their state between buffers, so the text may be split anywhere.
 */
#include "text/encodings/charset_detector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <utility>

#include "foundation/strings/ascii.h"
#include "text/encodings/cjk_tables.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;

/// A count that is set to this needs much new evidence to become positive again.
constexpr int kRefuted = -100;

// A broken sequence sets Big5's count of good pairs to its penalty, and adds the weight to EUC's count of broken
// ones. Where simplified characters are expected Big5 has to be nearly flawless, and where traditional ones are, EUC.
constexpr int kBig5Penalty = -1000;
constexpr int kBig5PenaltyForSimplified = -5000;
constexpr int kBig5PenaltyForTraditional = -100;
constexpr int kEucWeight = 1;
constexpr int kEucWeightForTraditional = 100;
/// A GBK trail byte after an EUC lead counts this much less than a broken sequence.
constexpr int kGbkTrailDiscount = 64;
/// A broken four-byte GB 18030 sequence outweighs this many whole ones.
constexpr int kGb18030Penalty = 10;

struct Signature {
  std::string_view bytes;
  std::string_view charset;
};

// The sv suffix keeps the zero bytes in the length; without it FF FE 00 00 would end after two
// bytes. The mark of little-endian UTF-16 begins that of UTF-32, so FeedSignatures handles it
// instead.
constexpr Signature kMarks[] = {
    {"\0\0\xFE\xFF"sv, "utf-32be"},
    {"\xFF\xFE\0\0"sv, "utf-32le"},
    {"\xFE\xFF", "utf-16be"},
    {"\xEF\xBB\xBF", "utf-8"},
    {"+/v8-", "utf-7"},
};

constexpr Signature kEscapes[] = {
    {"\x1B(B", "iso-2022-jp"},  {"\x1B(J", "iso-2022-jp"},    {"\x1B$B", "iso-2022-jp"},
    {"\x1B$@", "iso-2022-jp"},  {"\x1B$(D", "iso-2022-jp-1"}, {"\x1B$)A", "iso-2022-cn"},
    {"\x1B$)G", "iso-2022-cn"}, {"\x1B$*H", "iso-2022-cn"},   {"\x1B$)C", "iso-2022-kr"},
};

/// Follows bytes for as long as they begin one of some signatures.
struct SignatureMatcher {
  std::string_view Feed(uint8_t byte, std::span<const Signature> signatures) {
    // One mismatch is final: the matcher does not start over at a later byte.
    if (failed) return {};
    seen += static_cast<char>(byte);
    const auto found = std::ranges::find_if(signatures, [&](const Signature& s) { return s.bytes.starts_with(seen); });
    failed = found == signatures.end();
    return !failed && found->bytes == seen ? found->charset : std::string_view();
  }

  NarrowString seen;
  bool failed = false;
};

/// Notes whether more than four characters of a charset ever stood in a row.
struct Streak {
  static constexpr int kLongestChance = 4;

  // The fifth character in a row sets seen, and Break does not take that back.
  void Extend() { seen |= ++length > kLongestChance; }
  void Break() { length = 0; }

  int length = 0;
  bool seen = false;
};

struct Utf8Statistics {
  void Feed(uint8_t byte) {
    // The number of leading ones tells the part a byte plays: none for ASCII, one for a
    // continuation, and n for the first of n bytes. E2 82 AC thus sets missing to 2 and counts one
    // valid character at AC.
    const int ones = std::countl_one(byte);
    if (missing > 0 && ones == 1) {
      if (--missing == 0) ++valid;
    } else if (missing > 0 || ones == 1 || ones > 6) {
      missing = 0;
      ++invalid;
    } else if (ones > 1) {
      missing = ones - 1;
    }
  }

  // A single broken sequence rules UTF-8 out. The floor of 0 matters because Big5's count can be
  // negative, and plain ASCII would otherwise win.
  bool Outweighs(int other) const { return invalid == 0 && valid > std::max(other, 0); }

  int missing = 0;
  int valid = 0;
  int invalid = 0;
};

/// Counts the pairs with a trail byte that EUC does not allow.
struct Big5Statistics {
  void Feed(uint8_t byte) {
    // A byte taken as a trail is not looked at as a lead as well, which keeps the pairs in step.
    if (!std::exchange(after_lead, false)) {
      after_lead = IsEucByte(byte);
      if (!after_lead) streak.Break();
    } else if (InRange(byte, 0x40, 0x7E)) {
      // A trail byte that EUC allows too proves nothing, so it matches neither branch and leaves
      // the count and the streak alone.
      ++pairs;
      streak.Extend();
    } else if (!IsEucByte(byte)) {
      // Assigned, not subtracted: earlier pairs are forgotten, and at the usual penalty 1001 new
      // ones are needed to get above 0.
      pairs = penalty;
      streak.Break();
    }
  }

  int penalty = kBig5Penalty;
  bool after_lead = false;
  int pairs = 0;
  Streak streak;
};

struct HzStatistics {
  // A state names what was seen last or which byte of a pair comes next. "~{VP~}" goes through
  // AsciiTilde, Row, Cell, Row and GbTilde back to Ascii, with one section counted.
  enum class State { Ascii, AsciiTilde, Row, Cell, GbTilde, AfterCr, AfterLf };

  void Feed(uint8_t byte) {
    if (byte > 0x7F) sections = kRefuted;
    state = Next(byte);
  }

  State Next(uint8_t byte) {
    using enum State;
    if (state == Ascii) return byte == '~' ? AsciiTilde : Ascii;
    if (state == AsciiTilde) {
      if (byte != '~' && byte != '{') sections = kRefuted;
      return byte == '{' ? Row : Ascii;
    }
    if (state == GbTilde) {
      if (byte == '\r' || byte == '\n') return byte == '\r' ? AfterCr : AfterLf;
      sections = byte == '}' ? sections + 1 : kRefuted;
      return byte == '}' || byte > 0x7F ? Ascii : Cell;
    }
    // A line break inside a section may be two bytes long. A byte after CR or LF that does not
    // complete such a break is read as the first of a pair.
    if (state == Cell || (state == AfterCr && byte == '\n') || (state == AfterLf && byte == '\r')) return Row;
    return byte == '~' ? GbTilde : Cell;
  }

  State state = State::Ascii;
  int sections = 0;
};

struct ShiftJisStatistics {
  void Feed(uint8_t byte) {
    if (!std::exchange(after_lead, false)) {
      after_lead = InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xEE) || InRange(byte, 0xFA, 0xFC);
      // Bytes of EUC-JP text fall in this range too, so JapaneseVerdict takes more kana than pairs
      // as a sign of EUC-JP.
      if (InRange(byte, 0xA1, 0xDF)) ++kana;
      if (!after_lead) streak.Break();
    } else if (InRange(byte, 0x40, 0xFC) && byte != 0x7F) {
      ++pairs;
      streak.Extend();
    } else {
      ++invalid;
      streak.Break();
    }
  }

  bool after_lead = false;
  int pairs = 0;
  int invalid = 0;
  int kana = 0;
  Streak streak;
};

/// The EUC charsets of all three languages, and GBK and GB 18030, which extend the Chinese one.
struct EucStatistics {
  enum class State { Start, Lead, JisX0212, Kana, GbkLead, TwShift, TwPlane, TwRow, FourByteDigit, FourByteThird };

  static bool IsGbkTrail(uint8_t byte) { return InRange(byte, 0x40, 0xFE) && byte != 0x7F; }

  void Feed(uint8_t byte, AutodetectKind kind) {
    using enum State;
    const bool chinese = kind == AutodetectKind::Chinese;
    // The state goes back to Start beforehand, so a case that sets none ends the character.
    switch (const State previous = std::exchange(state, Start)) {
      case Start: return Begin(byte, kind);
      case JisX0212:
        if (!IsEucByte(byte)) return Broken();
        state = Lead;
        return;
      case Kana:
        if (!InRange(byte, 0xA1, 0xDF)) invalid += weight;
        return;
      case Lead:
        if (IsEucByte(byte)) {
          ++pairs;
          streak.Extend();
        } else if (chinese && IsGbkTrail(byte)) {
          // Integer division makes this 0 at weight 1 and 1 at weight 100, so a GBK trail costs
          // something only where traditional characters are expected.
          invalid += weight / kGbkTrailDiscount;
        } else if (chinese && IsAsciiDigit(byte)) {
          state = FourByteDigit;
        } else {
          Broken();
        }
        return;
      case GbkLead:
      case TwShift: return AfterGbkLead(byte, previous == TwShift);
      case TwPlane:
      case TwRow: return ContinueEucTw(byte, previous == TwRow);
      case FourByteDigit:
      case FourByteThird: return ContinueFourBytes(byte, previous == FourByteThird);
    }
  }

  void Begin(uint8_t byte, AutodetectKind kind) {
    if (IsEucByte(byte))
      state = State::Lead;
    else if (kind == AutodetectKind::Chinese && InRange(byte, 0x81, 0xA0))
      state = byte == kSingleShift2 ? State::TwShift : State::GbkLead;
    else if (kind == AutodetectKind::Japanese && (byte == kSingleShift2 || byte == kSingleShift3))
      state = byte == kSingleShift2 ? State::Kana : State::JisX0212;
    else
      streak.Break();
  }

  void AfterGbkLead(uint8_t byte, bool single_shift) {
    // Such a pair is either a whole GBK character or the first half of a four-byte EUC-TW one, so
    // nothing is counted until the next bytes tell.
    if (single_shift && InRange(byte, 0xA1, 0xB0)) {
      state = State::TwPlane;
    } else if (IsGbkTrail(byte)) {
      ++gbk_only;
      if (single_shift) euc_tw = kRefuted;
    } else if (IsAsciiDigit(byte)) {
      state = State::FourByteDigit;
    } else {
      invalid += weight;
    }
  }

  void ContinueEucTw(uint8_t byte, bool is_last) {
    if (!is_last && IsEucByte(byte)) {
      state = State::TwRow;
      return;
    }
    // Read as GBK, the four bytes are two characters, so the last one must be a GBK trail or GBK
    // is refuted. A last byte that suits both charsets adds one to each count.
    gbk_only = is_last && !IsGbkTrail(byte) ? kRefuted : gbk_only + 1;
    euc_tw = IsEucByte(byte) ? euc_tw + 1 : kRefuted;
    if (IsEucByte(byte)) ++pairs;
    // The byte that ended the EUC-TW reading may itself begin a GBK character.
    if (!is_last && InRange(byte, 0x81, 0xA0)) state = State::GbkLead;
  }

  void ContinueFourBytes(uint8_t byte, bool is_last) {
    if (!is_last && InRange(byte, 0x81, 0xFE)) {
      state = State::FourByteThird;
    } else if (is_last && IsAsciiDigit(byte)) {
      ++gb18030;
      streak.Extend();
    } else {
      gb18030 -= kGb18030Penalty;
      streak.Break();
    }
  }

  void Broken() {
    invalid += weight;
    streak.Break();
  }

  // At weight 100 a single broken sequence takes more than 200 pairs to make up for.
  bool IsLikely() const { return pairs > 2 * invalid && streak.seen; }

  int weight = kEucWeight;  // Of one broken sequence.
  State state = State::Start;
  int64_t pairs = 0;
  int64_t invalid = 0;
  int64_t gb18030 = 0;
  int gbk_only = 0;
  int euc_tw = 0;
  Streak streak;
};

/// Counts the words that look right in each charset: a common one-letter word, or a capital and small letters.
struct CyrillicStatistics {
  enum Charset { kIso, kKoi, kWindows, kDos, kCharsetCount };

  struct Alphabet {
    std::string_view one_letter_words;
    bool (*is_capital)(uint8_t);
    bool (*is_small)(uint8_t);
  };

  static constexpr Alphabet kAlphabets[kCharsetCount] = {
      {"\xD0\xD8\xDE", [](uint8_t b) { return InRange(b, 0xB0, 0xCF); },
       [](uint8_t b) { return InRange(b, 0xD0, 0xEF); }},
      {"\xC1\xC9\xCF", [](uint8_t b) { return b >= 0xE0; }, [](uint8_t b) { return InRange(b, 0xC0, 0xDF); }},
      {"\xE0\xE8\xEE", [](uint8_t b) { return InRange(b, 0xC0, 0xDF); }, [](uint8_t b) { return b >= 0xE0; }},
      {"\xA0\xA8\xAE", [](uint8_t b) { return InRange(b, 0x80, 0x9F); },
       [](uint8_t b) { return InRange(b, 0xA0, 0xAF) || InRange(b, 0xE0, 0xF7); }},
  };

  void Feed(uint8_t byte) {
    // ISO 8859-5 has only control codes here, so Verdict drops it once such a byte has appeared.
    has_c1_bytes |= InRange(byte, 0x80, 0x9F);
    // Latin letters stay in the word and fail the tests of all four alphabets, so English and
    // mixed words count nowhere. A word still open when the text ends is not counted either.
    if (byte < 0x80 && !IsAsciiAlpha(byte)) return EndWord();
    if (word_length == 0) first_letter = static_cast<char>(byte);
    for (int charset = 0; charset < kCharsetCount; ++charset) {
      const Alphabet& alphabet = kAlphabets[charset];
      capitalised[charset] =
          word_length == 0 ? alphabet.is_capital(byte) : capitalised[charset] && alphabet.is_small(byte);
    }
    ++word_length;
  }

  void EndWord() {
    const size_t length = std::exchange(word_length, 0);
    for (int charset = 0; length > 0 && charset < kCharsetCount; ++charset) {
      if (length > 1 ? capitalised[charset]
                     : std::ranges::count(kAlphabets[charset].one_letter_words, first_letter) > 0) {
        // A word counts once, for the first charset that accepts it. CF F0 E8 fails as ISO, where
        // F0 is no small letter, and as KOI, where CF is no capital, and so counts for Windows.
        ++words[charset];
        return;
      }
    }
  }

  std::string_view Verdict() const {
    constexpr int kEnough = 5;
    // A charset must outdo those that are tried after it.
    const auto leads = [&](Charset charset, int rival) { return words[charset] >= kEnough && words[charset] > rival; };
    if (!has_c1_bytes && leads(kIso, std::max({words[kDos], words[kKoi], words[kWindows]}))) return "iso-8859-5";
    if (leads(kDos, std::max(words[kKoi], words[kWindows]))) return "ibm866";
    if (leads(kKoi, words[kWindows])) return "koi8-u";
    return leads(kWindows, 0) ? "windows-1251" : "";
  }

  std::array<int, kCharsetCount> words{};
  std::array<bool, kCharsetCount> capitalised{};
  size_t word_length = 0;
  char first_letter = 0;
  bool has_c1_bytes = false;
};

AutodetectKind ChooseKind(std::string_view host, std::string_view setting, std::string_view language) {
  using enum AutodetectKind;
  AutodetectKind kind = AutodetectKindFromSetting(setting);
  if (kind == None) kind = AutodetectKindForGroup(WritingSystemForLanguage(language));
  if (host.size() <= 3 || host[host.size() - 3] != '.') return kind;

  const AutodetectKind local = AutodetectKindForGroup(WritingSystemForCountry(host.substr(host.size() - 2)));
  // The country domain only fills in a missing kind or narrows plain Chinese to a variant; it does
  // not overrule another language that was set.
  const bool refines = kind == Chinese && (local == SimplifiedChinese || local == TraditionalChinese);
  return kind == None || refines ? local : kind;
}

}  // namespace

struct CharsetDetector::Evidence {
  void Feed(uint8_t byte) {
    detected = FeedSignatures(byte);
    utf8.Feed(byte);
    if (kind == AutodetectKind::Cyrillic) cyrillic.Feed(byte);
    if (kind == AutodetectKind::Japanese) shift_jis.Feed(byte);
    if (kind == AutodetectKind::Chinese) {
      big5.Feed(byte);
      hz.Feed(byte);
    }
    if (kind == AutodetectKind::Japanese || kind == AutodetectKind::Chinese || kind == AutodetectKind::Korean)
      euc.Feed(byte, kind);
  }

  std::string_view FeedSignatures(uint8_t byte) {
    if (!mark.failed) {
      const std::string_view marked = mark.Feed(byte, kMarks);
      // FF FE is the mark of UTF-16 once it is clear that it does not begin that of UTF-32.
      if (mark.failed && mark.seen.starts_with("\xFF\xFE")) return "utf-16le";
      if (!marked.empty()) return marked;
    }
    // Bytes before the first escape are skipped only while they are ASCII. A high byte goes to the
    // matcher, fails there and so ends the search for escapes.
    const bool is_plain_ascii = escape.seen.empty() && byte < 0x80 && byte != kEscape;
    return is_plain_ascii ? std::string_view() : escape.Feed(byte, kEscapes);
  }

  std::string_view JapaneseVerdict() const {
    if (utf8.Outweighs(shift_jis.invalid) && utf8.valid > euc.invalid) return "utf-8";
    if (euc.pairs > 0 && euc.streak.seen &&
        (shift_jis.invalid > euc.invalid || shift_jis.kana > shift_jis.pairs || euc.invalid == 0))
      return "euc-jp";
    return shift_jis.streak.seen && (euc.invalid > shift_jis.invalid || shift_jis.invalid == 0) ? "shift_jis" : "";
  }

  std::string_view ChineseVerdict() const {
    // The division turns the weighted sum back into a rough number of broken sequences, comparable
    // with a count of characters.
    if (utf8.Outweighs(big5.pairs) && utf8.valid > euc.invalid / euc.weight) return "utf-8";
    if (big5.pairs > 0 && big5.streak.seen) return "big5";
    if (hz.sections > 0) return "hz-gb-2312";
    if (!euc.IsLikely()) return {};
    // Four-byte EUC-TW characters raise both counts alike, so a tie means EUC-TW: three of them
    // give 3 and 3. Pairs that only GBK allows tip it the other way.
    if (euc.euc_tw > 0 && euc.gbk_only <= euc.euc_tw) return "euc-tw";
    return euc.gb18030 > 0 ? "gb18030" : "gbk";
  }

  std::string_view StatisticalVerdict() const {
    switch (kind) {
      case AutodetectKind::Japanese: return JapaneseVerdict();
      case AutodetectKind::Chinese: return ChineseVerdict();
      case AutodetectKind::Korean:
        if (utf8.invalid == 0 && utf8.valid > euc.invalid) return "utf-8";
        return euc.IsLikely() ? "euc-kr" : "";
      case AutodetectKind::Cyrillic: return utf8.Outweighs(0) ? "utf-8" : cyrillic.Verdict();
      default: return {};
    }
  }

  AutodetectKind kind = AutodetectKind::None;
  int utf8_threshold = 0;
  std::string_view detected;  // Set by a mark or an escape, which ends the detection.

  SignatureMatcher mark;
  SignatureMatcher escape;
  Utf8Statistics utf8;
  Big5Statistics big5;
  HzStatistics hz;
  ShiftJisStatistics shift_jis;
  EucStatistics euc;
  CyrillicStatistics cyrillic;
};

CharsetDetector::CharsetDetector(std::string_view host, std::string_view forced_setting, std::string_view language,
                                 int utf8_threshold)
    : evidence_(std::make_unique<Evidence>()) {
  evidence_->utf8_threshold = utf8_threshold;
  evidence_->kind = ChooseKind(host, forced_setting, language);

  // Knowing the variant only tilts the scales between the Chinese charsets.
  if (evidence_->kind == AutodetectKind::SimplifiedChinese) {
    // Feed and StatisticalVerdict test only for the general kind, so a variant has to be replaced
    // before the first byte arrives.
    evidence_->kind = AutodetectKind::Chinese;
    evidence_->big5.penalty = kBig5PenaltyForSimplified;
  } else if (evidence_->kind == AutodetectKind::TraditionalChinese) {
    evidence_->kind = AutodetectKind::Chinese;
    evidence_->big5.penalty = kBig5PenaltyForTraditional;
    evidence_->euc.weight = kEucWeightForTraditional;
  }
}

CharsetDetector::~CharsetDetector() = default;

void CharsetDetector::PeekAtBuffer(std::string_view bytes) {
  // Feeding has to stop once detected is set, as the next Feed would overwrite it.
  for (size_t i = 0; i < bytes.size() && evidence_->detected.empty(); ++i)
    evidence_->Feed(static_cast<uint8_t>(bytes[i]));
}

std::string_view CharsetDetector::GetDetectedCharset() const {
  // The views returned here refer to string literals and so outlive the detector. Asking changes
  // nothing, so it may also be done between two buffers.
  if (!evidence_->detected.empty()) return evidence_->detected;
  if (const std::string_view verdict = evidence_->StatisticalVerdict(); !verdict.empty()) return verdict;
  // The last resort, also for kinds without a verdict of their own: more than utf8_threshold valid
  // characters and none broken.
  return evidence_->utf8.Outweighs(evidence_->utf8_threshold) ? "utf-8" : "";
}

}  // namespace torvi
