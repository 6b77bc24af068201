/*
 * Turns charset labels in loose spelling, and MIB numbers, into one set of lower-case names, and
 * hands out small ids for charset names. A label is reduced to a key of lower-case letters and
 * digits, which is looked for as a whole word in a constant table; a number is looked for in the
 * same table. The manager keeps its names in a vector, where an id is the index plus one so that 0
 * can mean none. Entries are not erased, but a full vector gives an unreferenced entry a new name,
 * so whoever keeps an id must count a reference to it.
 */
#include "text/encodings/charset_names.h"

#include <algorithm>
#include <array>

#include "foundation/strings/ascii.h"
#include "text/encodings/encoding_table_manager.h"

namespace torvi {
namespace {

constexpr size_t kMaxKeyLength = 64;
// Serves both as the reserved capacity and as the limit on insertion. The two must stay one
// number, since an insertion past the reserve could move names that views still point at.
constexpr size_t kMaxCharsetIds = 200;

struct Charset {
  std::string_view name;
  // Rows with fewer than five numbers are filled up with zeros.
  std::array<int, 5> mibs;
  std::string_view keys;  // Its labels without case and punctuation, separated by spaces.
};

// Rows are searched from the top and the first hit wins. A new key must have the form that
// CanonicalCharsetName builds, at most 64 lower-case letters and digits, or no label will reach
// it.
constexpr Charset kCharsets[] = {
    {"big5", {2026}, "big5 cnbig5 csbig5"},
    {"big5-hkscs", {2101}, "big5hkscs"},
    {"euc-jp", {18}, "cseucpkdfmtjapanese eucjp extendedunixcodepackedformatforjapanese"},
    {"euc-kr", {36, 38}, "cseuckr csksc56011987 euckr isoir149 korean ksc5601 ksc56011987 ksc56011989"},
    {"euc-tw", {}, "euctw"},
    {"gb18030", {114}, "gb18030"},
    {"gbk",
     {57, 113, 2025},
     "chinese cngb cp936 csgb2312 csiso58gb231280 euccn gb2312 gb231280 gbk isoir58 ms936 windows936"},
    {"hz-gb-2312", {2085}, "hzgb2312"},
    {"ibm866", {2086}, "866 cp866 csibm866 ibm866"},
    {"iso-2022-cn", {104}, "iso2022cn"},
    {"iso-2022-jp", {39}, "csiso2022jp iso2022jp"},
    {"iso-2022-jp-1", {}, "iso2022jp1"},
    {"iso-2022-kr", {37}, "csiso2022kr iso2022kr"},
    {"iso-8859-1", {4}, "cp819 csisolatin1 ibm819 iso88591 iso885911987 isoir100 l1 latin1"},
    {"iso-8859-2", {5}, "csisolatin2 iso88592 iso885921987 isoir101 l2 latin2"},
    {"iso-8859-3", {6}, "csisolatin3 iso88593 iso885931988 isoir109 l3 latin3"},
    {"iso-8859-4", {7}, "csisolatin4 iso88594 iso885941988 isoir110 l4 latin4"},
    {"iso-8859-5", {8}, "csisolatincyrillic cyrillic iso88595 iso885951988 isoir144"},
    {"iso-8859-6",
     {9, 81},
     "arabic asmo708 csiso88596e csisolatinarabic ecma114 iso88596 iso885961987 iso88596e isoir127"},
    {"iso-8859-6-i", {82}, "csiso88596i iso88596i"},
    {"iso-8859-7", {10}, "csisolatingreek ecma118 elot928 greek greek8 iso88597 iso885971987 isoir126"},
    {"iso-8859-8", {11, 84}, "csiso88598e csisolatinhebrew hebrew iso88598 iso885981988 iso88598e isoir138 visual"},
    {"iso-8859-8-i", {85}, "csiso88598i iso88598i"},
    {"iso-8859-9", {12}, "csisolatin5 iso88599 iso885991989 isoir148 l5 latin5"},
    {"iso-8859-10", {13}, "csisolatin6 iso885910 iso8859101992 isoir157 l6 latin6"},
    {"iso-8859-11", {2259}, "iso885911 tis620 windows874"},
    {"iso-8859-13", {109}, "iso885913"},
    {"iso-8859-14", {110}, "iso885914 iso8859141998 isoceltic isoir199 l8 latin8"},
    {"iso-8859-15", {111}, "iso885915 latin9"},
    {"iso-8859-16", {112}, "iso885916 iso8859162001 isoir226 l10 latin10"},
    {"koi8-r", {2084}, "cskoi8r koi8r"},
    {"koi8-u", {2088}, "koi8u"},
    {"macintosh", {2027}, "csmacintosh mac macintosh macroman"},
    {"shift_jis", {17, 2024}, "cp932 csshiftjis cswindows31j ms932 mskanji shiftjis sjis windows31j"},
    {"tcvn", {}, "tcvn viettcvn"},
    {"us-ascii",
     {3, 28, 29},
     "ansix341968 ansix341986 ascii cp367 csascii csinvariant csiso646basic1983 ibm367 invariant iso646basic1983 "
     "iso646irv1991 iso646us isoir6 ref us usascii"},
    {"utf-16",
     {1000, 1002, 1003, 1010, 1015},
     "csunicode csunicode11 csunicodeascii iso10646j1 iso10646ucs2 iso10646ucsbasic utf16"},
    {"utf-16be", {1013}, "utf16be"},
    {"utf-16le", {1014}, "utf16le"},
    {"utf-32", {1001, 1017}, "csucs4 iso10646ucs4 utf32"},
    {"utf-32be", {1018}, "utf32be"},
    {"utf-32le", {1019}, "utf32le"},
    {"utf-7", {103, 1012}, "csunicode11utf7 utf7"},
    {"utf-8", {106}, "utf8"},
    {"viscii", {2082}, "csviscii viscii"},
    {"windows-sami-2", {}, "samiws2 windowssami2 ws2"},
    {"x-mac-ce", {}, "macce"},
    {"x-mac-cyrillic", {}, "maccyrillic"},
    {"x-mac-greek", {}, "macgreek"},
    {"x-mac-turkish", {}, "macturkish"},
    {"x-vps", {}, "vps"},
    {"windows-1250", {2250}, "cp1250 windows1250"},
    {"windows-1251", {2251}, "cp1251 windows1251"},
    {"windows-1252", {2252}, "cp1252 windows1252"},
    {"windows-1253", {2253}, "cp1253 windows1253"},
    {"windows-1254", {2254}, "cp1254 windows1254"},
    {"windows-1255", {2255}, "cp1255 windows1255"},
    {"windows-1256", {2256}, "cp1256 windows1256"},
    {"windows-1257", {2257}, "cp1257 windows1257"},
    {"windows-1258", {2258}, "cp1258 windows1258"},
};

// A hit counts only if a space or the end of the list lies on both sides. "greek" is first found
// inside "csisolatingreek", is refused there, and is accepted where it stands alone.
std::string_view FindByKey(std::string_view key) {
  if (key.empty()) return {};
  for (const auto& [name, mibs, keys] : kCharsets) {
    for (size_t at = keys.find(key); at != keys.npos; at = keys.find(key, at + 1)) {
      const size_t end = at + key.size();
      if ((at == 0 || keys[at - 1] == ' ') && (end == keys.size() || keys[end] == ' ')) return name;
    }
  }
  return {};
}

/// Cuts a key such as "unicode11utf8" down to "utf8".
bool RemoveUnicodeVersion(std::string_view& key) {
  // More than ten characters means that at least two are left after the nine that are cut.
  if (key.size() <= 10 || !key.starts_with("unicode") || !IsAsciiDigit(key[7]) || !IsAsciiDigit(key[8])) return false;
  key.remove_prefix(9);
  return true;
}

}  // namespace

// "unicode-1-1-utf-7" becomes "unicode11utf7", which is no whole word in the table; cut down to
// "utf7", it gives "utf-7". Each cut shortens the key by nine characters, so the loop ends, and an
// unknown label leaves the name empty.
std::string_view CanonicalCharsetName(std::string_view label) {
  // Both "x-sjis" and "sjis" have to arrive at the key "sjis".
  if (StartsWithIgnoreCase(label, "x")) label.remove_prefix(1);
  std::array<char, kMaxKeyLength> buffer;
  size_t length = 0;
  for (const char c : label) {
    // Letters and digits beyond the buffer are dropped, and the lookup goes on with the first 64.
    if (IsAsciiAlphanumeric(CodeUnit(c)) && length < buffer.size()) buffer[length++] = ToLowerAscii(c);
  }

  std::string_view key(buffer.data(), length);
  if (constexpr std::string_view kSuffix = "charset"; key.ends_with(kSuffix)) key.remove_suffix(kSuffix.size());
  std::string_view name = FindByKey(key);
  while (name.empty() && RemoveUnicodeVersion(key)) name = FindByKey(key);
  return name;
}

std::string_view CharsetNameFromMib(int mib) {
  for (const Charset& charset : kCharsets) {
    // Without the test for 0, the zeros that fill up the first row would make 0 mean "big5".
    if (mib != 0 && std::ranges::count(charset.mibs, mib) != 0) return charset.name;
  }
  return {};
}

CharsetManager::CharsetManager() {
  entries_.reserve(kMaxCharsetIds);  // The names that are handed out must not move.
  const EncodingTable names = EncodingTableManager::Get().GetTable("charsets");
  for (const std::string_view name : Split(names.Bytes(), 0)) {
    // Empty pieces of the split get id 0 and are passed over.
    if (const CharsetId id = GetCharsetId(name)) entries_[id - 1].permanent = true;
  }
}

// Tries in turn the known names, a free place, an entry that may be renamed, and last the
// canonical name. A new id starts without references, so once the vector is full a later call may
// give it to another name.
CharsetId CharsetManager::GetCharsetId(std::string_view name) {
  if (name.empty()) return 0;
  const auto id_of = [&](auto entry) { return static_cast<CharsetId>(entry - entries_.begin() + 1); };
  // Names are compared as they are spelled, so two spellings of one charset get separate ids.
  if (const auto known = std::ranges::find(entries_, name, &Entry::name); known != entries_.end()) return id_of(known);
  if (entries_.size() < kMaxCharsetIds) return id_of(entries_.insert(entries_.end(), Entry{NarrowString(name)}));

  // Permanent entries and those with references keep their names, because their ids may be in use.
  const auto unused = std::ranges::find_if(entries_, [](const Entry& e) { return !e.permanent && e.references == 0; });
  if (unused != entries_.end()) {
    unused->name = name;
    return id_of(unused);
  }
  // With no room left, "latin1" can still get the id of "iso-8859-1" if that is known. The second
  // call ends with 0 at the latest when the canonical name is its own canonical form or is empty.
  const std::string_view canonical = CanonicalCharsetName(name);
  return canonical == name ? 0 : GetCharsetId(canonical);
}

std::string_view CharsetManager::GetCharsetName(CharsetId id) const {
  return id == 0 || id > entries_.size() ? std::string_view() : entries_[id - 1].name;
}

void CharsetManager::IncrementCharsetReference(CharsetId id) {
  if (id != 0 && id <= entries_.size()) ++entries_[id - 1].references;
}

// The count stops at zero, so a surplus call can't make it negative and thereby keep the entry
// from being reused.
void CharsetManager::DecrementCharsetReference(CharsetId id) {
  if (id != 0 && id <= entries_.size() && entries_[id - 1].references > 0) --entries_[id - 1].references;
}

}  // namespace torvi
