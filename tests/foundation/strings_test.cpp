/*
 * Pins the exact results of the text helpers: Unicode tables, comparison and splitting, URL
 * escapes, locale names, printf and scanf work-alikes and content encodings. Most tests are tables
 * of input and expected output, with the malformed and borderline cases beside the plain ones. The
 * locale test changes the process environment and puts it back at the end.
 */
#include <gmock/gmock.h>

#include "foundation/services/locale.h"
#include "foundation/services/system_info.h"
#include "foundation/strings/content_encoding.h"
#include "foundation/strings/format.h"
#include "foundation/strings/scan.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/strings/url_escapes.h"
#include "foundation/strings/wide_string.h"
#include "foundation/unicode/break_properties.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

using testing::ElementsAre;

// Later Unicode versions moved U+00AA to another category and assigned U+20B9, so newer tables
// would fail here. U+10400 was assigned earlier but lies above U+FFFF, where this lookup reports
// it as unassigned. The case mappings take one character to one, so U+0130 becomes a plain i.
TEST(Unicode, KnowsVersionFiveAndNoLater) {
  EXPECT_EQ(UnicodeCharClass(0xA0), CharClass::SpaceSeparator);
  EXPECT_EQ(UnicodeCharClass(0xAA), CharClass::LowercaseLetter);
  EXPECT_EQ(UnicodeCharClass(0x20B9), CharClass::Unassigned);
  EXPECT_EQ(UnicodeCharClass(0x10400), CharClass::Unassigned);
  EXPECT_EQ(UniStrLower(u"A\u0130\u01C5\u1E9E"), u"ai\u01C6\u1E9E");
  EXPECT_EQ(UniStrUpper(u"\u00FF\u01C5\uFF5A\u10D0"), u"\u0178\u01C4\uFF3A\u10D0");
  using enum LineBreakClass;
  // Surrogates are classed one by one: the first half as an ideograph and the second as a
  // combining mark, which keeps a pair on one line. Later versions give the closing parenthesis,
  // Hebrew letters and small kana classes of their own.
  for (const auto& [c, expected] :
       {std::pair(0xAC00, H2), {0xAC01, H3}, {0xD840, ID}, {0xDC00, CM}, {')', CL}, {0x5D0, AL}, {0x3041, NS}})
    EXPECT_EQ(UnicodeLineBreak(c), expected) << c;
  EXPECT_EQ(HangulSyllableType(0x115A), HangulType::None);
  EXPECT_EQ(UnicodeWordBreak('\''), WordBreakClass::MidLetter);
}

TEST(StringUtilities, FoldCaseSplitAndStrip) {
  EXPECT_EQ(StrICmp("\xC9", "\xE9"), 0);
  EXPECT_LT(UniStrICmp(u"ab", u"ABC"), 0);
  // The match tried at index 1 fails on its second letter, so the search must start again at index
  // 2.
  EXPECT_EQ(UniStrIStr(u"x\u00C9\u00C9y", u"\u00E9Y"), 2u);
  EXPECT_EQ(StripSpace(u"\u00A0 a b\t"), u"a b");
  // A CR LF pair becomes two spaces, which keeps the length of the text.
  EXPECT_EQ(LineBreaksToSpaces(u"a\r\nb\nc\u2028"), u"a  b c\u2028");
  EXPECT_THAT(UniStrSplit(u"a, b ,,c", u",", u" "), ElementsAre(u"a", u"b", u"", u"c"));
  EXPECT_THAT(UniStrSplit(u"a,b,c", u",", u"", 2), ElementsAre(u"a", u"b,c"));
  // Cutting the last token looks for the separators written together, not for any one of them.
  EXPECT_THAT(UniStrSplit(u"a; b c; d", u"; ", u" ", 2, true), ElementsAre(u"a", u"b c"));
  EXPECT_THAT(UniStrSplit(u" ", u",", u" "), ElementsAre());
  EXPECT_EQ(FileExtension("a.tar.gz"), "gz");
  EXPECT_EQ(FileExtension(".profile"), std::nullopt);
  // By code value the accented capital would come after f; the locale's order puts it with e.
  EXPECT_LT(Locale::CompareStrings(u"\u00C9cole", u"fable", false), 0);
}

TEST(ScratchConversions, CutToTheBufferAndStopAtTheTerminator) {
  const WideString long_text(10000, u'\u0141');
  const char* narrow = UniToLatin1Scratch(long_text.c_str(), -1);
  // Conversion keeps the low byte, so 0x0141 becomes 0x41. The text is cut to 8191 characters,
  // which leaves one place of 8192 for the terminator. A length of -1 means up to the terminator,
  // and a given length still stops there.
  EXPECT_EQ(std::string_view(narrow), std::string(8191, '\x41'));
  EXPECT_EQ(UniToLatin1Scratch(u"ab\0cd", 5), std::string_view("ab"));
  EXPECT_EQ(UniToLatin1Scratch(u"abcd", 2), std::string_view("ab"));
  EXPECT_EQ(UniToLatin1Scratch(nullptr, 3), nullptr);

  const std::string bytes(6000, '\xE9');
  EXPECT_EQ(WideView(Latin1ToUniScratch(bytes.c_str(), -1)), WideString(4095, u'\u00E9'));
  EXPECT_EQ(WideView(Latin1ToUniScratch("xyz", 2)), u"xy");
  EXPECT_EQ(Latin1ToUniScratch(nullptr, -1), nullptr);
}

TEST(StringUtilities, Wildcards) {
  // A star must match at least one character, and a run of stars counts as one. In the fifth case
  // the first .gif is not the end of the text, so the matcher has to go on to the second.
  const std::tuple<WideView, WideView, bool> cases[] = {{u"a.SITE.com", u"*.site.com", true},
                                                        {u".site.com", u"*.site.com", false},
                                                        {u"abc", u"abc*", false},
                                                        {u"abcd", u"abc**", true},
                                                        {u"a.gif.gif", u"*.gif", true},
                                                        {u"a.gif.x", u"*.gif", false},
                                                        {u"a-b-c", u"a*b*c", true},
                                                        {u"ab-c", u"a*b*c", false}};
  for (const auto& [text, pattern, matches] : cases)
    EXPECT_EQ(UniStrWildcardMatch(text, pattern, true), matches) << ToUtf8(text);
  // With the last argument false, text may be left over after the pattern has matched.
  EXPECT_TRUE(UniStrWildcardMatch(u"a.gif.x", u"*.gif", false));
}

TEST(UrlText, UnescapesOnlyWhatIsSafeForThePurpose) {
  NarrowString text = "%41%0A%1B%4";
  UrlUnescapeInPlace(text);
  // An escaped line feed stays escaped while 0x1B is decoded, and an escape with a digit missing
  // is copied as it stands.
  EXPECT_EQ(text, "A%0A\x1B%4");
  EXPECT_EQ(UrlUnescapeTyped(u"%2F%41?%41", UnescapeType::UrlName), u"%2FA?%41");
  EXPECT_EQ(UrlUnescapeTyped(u"/a%20b/%00", UnescapeType::LocalPath), u"\\a b\\%00");
  // Only the first sequence is decoded: an ideographic space, an overlong slash and a lone 0xE9
  // stay escaped. With the last argument false, as below, 0xE9 is read as Latin-1.
  EXPECT_EQ(UrlUnescapeTyped(u"%C3%A9%E3%80%80%C0%AF%E9", UnescapeType::General), u"\u00E9%E3%80%80%C0%AF%E9");
  EXPECT_EQ(UrlUnescapeTyped(u"%E9", UnescapeType::General, false), u"\u00E9");
  EXPECT_NE(UrlCompare("a%2Fb", "a/b"), 0);
  EXPECT_EQ(UrlCompare("%7Ea", "~a"), 0);
  EXPECT_EQ(UrlCompare("a%7E%", "a~%"), -1);
  EXPECT_EQ(UrlCompare("a%7E%4", "a~%4"), 1);
  // Names that compare equal must hash alike, or a hash table would miss them.
  EXPECT_EQ(UrlNameHash()("%7Ea"), UrlNameHash()("~a"));
  EXPECT_TRUE(UrlIsPrefixUnescaped("/a%20", "/%61 b"));
}

// The extension of a URL's last segment, and the name and filter list that a save dialog offers for it.
TEST(UrlText, GivesFileNamesAndExtensions) {
  // With a query the extension runs from the first dot of the segment, without one from the last.
  // A final dot gives an empty extension, which is not the same as none.
  const std::pair<WideView, std::optional<WideView>> kExtensions[] = {
      {u"http://h/a.d/b.tar.gz?x.y", u"tar.gz"},
      {u"http://h/a/b.tar.gz", u"gz"},
      {u"http://h/a/b", std::nullopt},
      {u"http://h/a/b.", u""},
      {u"http://.h?q", std::nullopt},
      {u"x.b?q", u"b"},
      {u"http://host.com", u"com"},
  };
  for (const auto& [url, extension] : kExtensions) EXPECT_EQ(UrlFileExtension(url), extension) << ToUtf8(url);

  // A filter is the same pattern twice, each ended by a null, with one more null to close the
  // list. The lengths are given because a view made from the bare literal would stop at the first
  // null: 5 + 1 + 5 + 1 + 1 = 13.
  const std::tuple<WideView, WideView, WideView> kNames[] = {
      {u"file:/dir/photo.JPE?s=/1", u"photo.jpg", WideView(u"*.jpg\0*.jpg\0\0", 13)},
      {u"http://h/readme;type=a", u"readme", WideView(u"*.\0*.\0\0", 7)},
      {u"http://h/a\\.profile", u".profile", WideView(u"*.profile\0*.profile\0\0", 21)},
      {u"http://h/dir/", u"", u""},
  };
  for (const auto& [url, name, filter] : kNames) {
    const UrlFileName file = UrlFileNameAndFilter(url);
    EXPECT_EQ(file.name, name) << ToUtf8(url);
    EXPECT_EQ(file.filter, filter) << ToUtf8(url);
  }
}

TEST(SystemInfo, ListsTheUsersLanguagesAndCountryFromTheHostLocale) {
  const char* const saved = std::getenv("LC_ALL");
  // The value is copied because setenv may invalidate the pointer from getenv. After this the
  // pointer only tells whether the variable was set, since unset and empty differ.
  const std::string saved_value = saved ? saved : "";
  const std::pair<const char*, std::u16string_view> cases[] = {
      {"de", u"de"},
      {"nb_NO.UTF-8", u"nb_NO,nb,no_NO,no"},
      {"zh_HK", u"zh_HK,zh_TW,zh"},
      {"zh_SG", u"zh_SG,zh_CN,zh"},
      {"zh_Hant", u"zh_Hant,zh_TW,zh"},
      {"zh_HANS", u"zh_HANS,zh_CN,zh"},
      {"pt_BR@euro", u"pt_BR,pt"},
      // A host that names no language has the device's own, US English.
      {"C", u"en_US,en"},
      {"POSIX", u"en_US,en"},
  };
  for (const auto& [name, languages] : cases) {
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(SystemInfo::GetUserLanguages(), languages) << name;
  }
  // Without a country, the language of the user interface stands in for one when the interface is translated to it;
  // a language that the device does not number has the interface in English.
  const std::pair<const char*, std::u16string_view> countries[] = {
      {"de_AT", u"AT"}, {"de", u"de"}, {"ja", u"jp"}, {"et", u"en"}, {"no", u"nb"}, {"bg", u""}, {"zh_Hant", u"zh"}};
  for (const auto& [name, country] : countries) {
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(SystemInfo::GetCountryCode(), country) << name;
  }
  // The language of the user interface as the device numbers it: the country's variant, or the language's first.
  const std::pair<const char*, uint16_t> interface_languages[] = {
      {"de_DE", 0x0407}, {"de_AT", 0x0C07}, {"de", 0x0407},    {"es_ES", 0x0C0A}, {"en_GB", 0x0809},
      {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"ar_QA", 0x4001}, {"pt_BR", 0x0416}, {"et_EE", 0x0409}};
  for (const auto& [name, language] : interface_languages) {
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(SystemInfo::GetUserDefaultUILanguage(), language) << name;
  }
  if (saved) {
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(Format, FollowsPrintfAndToleratesWrongArguments) {
  // Zero with a precision of zero writes nothing here, not even the width of five. The h cuts
  // 0x1FFFF to 0xFFFF, which is -1 as a short.
  EXPECT_EQ(Format("%05d|%-5d|%+d|%.3d|%5.0d|%hd", -42, 42, 5, 7, 0, 0x1FFFF), "-0042|42   |+5|007||-1");
  EXPECT_EQ(Format("%#x %#X %#o %x %lld %%", 255, 255, 8, -1, INT64_MIN),
            "0xff 0XFF 010 ffffffff -9223372036854775808 %");
  EXPECT_EQ(Format(u"%s %.2s %05s %c%q", "\xC3\xA9", u"abc", WideString(u"ab"), u'\u20AC'), u"\u00E9 ab    ab \u20ACq");
  // A wrong argument is used up and gives an empty text or 0, and a missing one gives nothing. An
  // n is written as a letter, with no store through a pointer.
  EXPECT_EQ(Format("%s|%d|%s%n%", 5, "text"), "|0|n");
  // A missing text is written whole or not at all: a precision never cuts it to a fragment.
  const char* const no_text = nullptr;
  EXPECT_EQ(Format("%s|%.3s|%.6s|%8s", no_text, no_text, no_text, no_text), "(null)||(null)|  (null)");
  EXPECT_EQ(Format(u"%.5s|%s", static_cast<const char16_t*>(nullptr), no_text), u"|(null)");
  // Inserted text is not scanned again, so the %2 that replaces %1 stays.
  EXPECT_EQ(UniFormatPlaceholders(u"%2 %1%% %x%", u"%2", u"b"), u"b %2% %x");
}

TEST(Sscanf, ReadsColoursAndDates) {
  int a = 0, b = 0, c = 0;
  NarrowString month;
  EXPECT_EQ(Sscanf(u"#1a2B3c", u"#%2x%2x%2x", &a, &b, &c), 3);
  EXPECT_EQ(std::tuple(a, b, c), std::tuple(0x1A, 0x2B, 0x3C));
  EXPECT_EQ(Sscanf("10.0", "%d.%d.%d", &a, &b, &c), 2);
  EXPECT_EQ(Sscanf("", "%d", &a), -1);
  // Numbers wrap around as in C, and "%i" goes by the prefix.
  EXPECT_EQ(Sscanf("4294967297 -0x10 017", "%d %i %i", &a, &b, &c), 3);
  EXPECT_EQ(std::tuple(a, b, c), std::tuple(1, -16, 15));
  // The 0x is taken as a prefix though no digit follows, which leaves g for the next conversion.
  EXPECT_EQ(Sscanf("0xg", "%x%c", &a, &month), 2);
  EXPECT_EQ(std::pair(a, month), std::pair(0, NarrowString("g")));
  EXPECT_EQ(Sscanf("6-Nov 1994", "%u%*1[ -]%3c%*1[ -]%u", &a, &month, &b), 3);
  EXPECT_EQ(std::tuple(a, month, b), std::tuple(6, "Nov", 1994));
}

TEST(ContentEncode, EachEncoding) {
  using enum ContentEncoding;
  EXPECT_EQ(ContentEncode("Man\xFF", Base64), "TWFu/w==");
  // 48 bytes fill a line of 64 characters; the other two follow without a closing line break.
  EXPECT_EQ(ContentEncode(std::string(50, 0), Base64Lines), std::string(64, 'A') + "\r\nAAA=");
  // The number sign is the length 3 plus 32, and the grave accent is the empty line that ends the
  // data.
  EXPECT_EQ(ContentEncode("Cat", UuEncode), "#0V%T\r\n`\r\n");
  EXPECT_EQ(ContentEncode("a b=\xE9 \r\n", QuotedPrintable), "a b=3D=E9=20\r\n");
  EXPECT_EQ(ContentEncode("a b?\r\n", QuotedWord), "a=20b=3F=0D=0A");
}

}  // namespace
}  // namespace torvi
