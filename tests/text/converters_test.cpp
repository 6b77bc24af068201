#include "support/prefs_test.h"
#include "support/system_iconv.h"
#include "text/encodings/base64.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_detector.h"
#include "text/encodings/charset_sniffers.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;
using Converters = PrefsTest;

constexpr std::string_view kJapanese =
    "今日は天気がとても良いので、友達と東京の公園へ散歩に行きました。<b>カタカナ</b>も漢字も読めます。\n";
constexpr std::string_view kSimplified = "今天天气很好，我们一起去北京的公园散步。<b>这里</b>有很多人在学习汉语。\n";
constexpr std::string_view kTraditional =
    "今天天氣很好，我們一起去台北的公園散步。<b>這裡</b>有十個人在學習中文，也一起工作。\n";
constexpr std::string_view kKorean = "오늘은 날씨가 좋아서 친구와 서울의 공원에 갔습니다. <b>안녕하세요</b> 大韓民國\n";
constexpr std::string_view kRussian =
    "Москва и Петербург стоят на реках, а Волгу и Урал знают все. Пушкин писал о Руси, а Тургенев о любви. ";
constexpr std::string_view kFrench = "Où est passé l'été à Besançon ? ";
constexpr std::string_view kPolish = "Zażółć gęślą jaźń ";
constexpr std::string_view kGreek = "Καλημέρα κόσμε ";
constexpr std::string_view kTurkish = "Pijamalı hasta yağız şoföre çabucak güvendi ";
constexpr std::string_view kLithuanian = "Įlinkusi šaka, ąžuolų ūksmė ";
constexpr std::string_view kMixed = "a+b ~ é Ж 日本 😀 \\ end";

struct Sample {
  const char* charset;
  const char* iconv_name;
  std::string_view text;
};

constexpr Sample kSamples[] = {
    {"shift_jis", "SHIFT_JIS", kJapanese},
    {"shift_jis", "CP932", "ﾊﾝｶｸ ①㈱"},
    {"euc-jp", "EUC-JP", kJapanese},
    {"euc-jp", "EUC-JP", "ﾊﾝｶｸ 鷗 é"},
    {"iso-2022-jp", "ISO-2022-JP", kJapanese},
    {"iso-2022-jp", "ISO-2022-JP", "¥5"},
    {"iso-2022-jp-1", "ISO-2022-JP-2", "森鷗外"},
    {"gbk", "GBK", kSimplified},
    {"gbk", "GBK", kTraditional},
    {"gb18030", "GB18030", kMixed},
    {"gb18030", "GB18030", kKorean},
    {"big5", "BIG5", kTraditional},
    {"big5-hkscs", "BIG5-HKSCS", "香港嘅𨋢好快"},
    {"euc-tw", "EUC-TW", kTraditional},
    {"euc-tw", "EUC-TW", "乂亍"},
    {"iso-2022-cn", "ISO-2022-CN", kSimplified},
    {"iso-2022-cn", "ISO-2022-CN", "我們學習\n乂"},
    {"euc-kr", "EUC-KR", kKorean},
    {"euc-kr", "CP949", "똠방각하"},
    {"iso-2022-kr", "ISO-2022-KR", kKorean},
    {"utf-8", "UTF-8", kMixed},
    {"utf-8", "UTF-8", kJapanese},
    {"utf-8", "UTF-8", kRussian},
    {"utf-7", "UTF-7", kMixed},
    {"utf-16", "UTF-16", kMixed},
    {"utf-32", "UTF-32", kMixed},
    {"us-ascii", "ASCII", "plain"},
    {"iso-8859-1", "ISO-8859-1", kFrench},
    {"iso-8859-2", "ISO-8859-2", kPolish},
    {"iso-8859-3", "ISO-8859-3", kTurkish},
    {"iso-8859-4", "ISO-8859-4", kLithuanian},
    {"iso-8859-5", "ISO-8859-5", kRussian},
    {"iso-8859-6", "ISO-8859-6", "مرحبا"},
    {"iso-8859-7", "ISO-8859-7", kGreek},
    {"iso-8859-8-i", "ISO-8859-8", "שלום"},
    {"iso-8859-9", "ISO-8859-9", kTurkish},
    {"iso-8859-10", "ISO-8859-10", kLithuanian},
    {"iso-8859-11", "TIS-620", "สวัสดี"},
    {"iso-8859-13", "ISO-8859-13", kLithuanian},
    {"iso-8859-14", "ISO-8859-14", "ŵyn ẁ"},
    {"iso-8859-15", "ISO-8859-15", "œuf à 2 €"},
    {"iso-8859-16", "ISO-8859-16", "București"},
    {"windows-1250", "CP1250", kPolish},
    {"windows-1251", "CP1251", kRussian},
    {"windows-1252", "CP1252", "“œuf” – 2 €"},
    {"windows-1253", "CP1253", kGreek},
    {"windows-1254", "CP1254", kTurkish},
    {"windows-1255", "CP1255", "שלום"},
    {"windows-1256", "CP1256", "مرحبا"},
    {"windows-1257", "CP1257", kLithuanian},
    {"windows-1258", "CP1258", "đương"},
    {"koi8-r", "KOI8-R", kRussian},
    {"koi8-u", "KOI8-U", "Україна"},
    {"ibm866", "IBM866", kRussian},
    {"macintosh", "MACINTOSH", kFrench},
    {"x-mac-ce", "MAC-CENTRALEUROPE", kPolish},
    {"x-mac-cyrillic", "MAC-CYRILLIC", kRussian},
    {"viscii", "VISCII", "Tiếng Việt"},
    {"tcvn", "TCVN", "Tiếng Việt"},
    {"windows-sami-2", "WIN-SAMI-2", "Sámegiella ŋđŧ"},
};

/// Converts with at most `piece` units of source and `room` units of destination at a time.
template <typename Output, typename Converter, typename View>
Output ConvertInPieces(Converter& converter, View source, size_t piece, size_t room) {
  converter.Reset();
  Output output;
  for (Output buffer(room, 0); !source.empty();) {
    const ConvertResult result = converter.Convert(source.substr(0, piece), buffer);
    output.append(buffer, 0, result.written);
    source.remove_prefix(result.read);
  }
  return output;
}

TEST_F(Converters, AgreeWithTheSystemHoweverTheTextIsSplit) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(std::string(sample.charset) + ": " + std::string(sample.text));
    const std::optional<std::string> bytes = SystemIconv(sample.text, "UTF-8", sample.iconv_name);
    const auto decoder = CreateCharsetDecoder(sample.charset);
    const auto encoder = CreateCharsetEncoder(sample.charset, true);
    ASSERT_TRUE(bytes && decoder && encoder);
    const WideString text = FromUtf8(sample.text);
    for (const auto& [piece, room] : {std::pair{1, 1}, {1, 999}, {999, 1}, {5, 3}, {19, 11}, {999, 999}}) {
      EXPECT_EQ(ToUtf8(ConvertInPieces<WideString>(*decoder, std::string_view(*bytes), piece, room)), sample.text);
      const auto encoded = ConvertInPieces<std::string>(*encoder, WideView(text), piece, room);
      EXPECT_EQ(SystemIconv(encoded, sample.iconv_name, "UTF-8"), sample.text);
    }
  }
}

TEST_F(Converters, HzRoundTrips) {
  EXPECT_EQ(CreateCharsetEncoder("hz-gb-2312")->Encode(u"a~一b"), "a~~~{R;~}b");
  EXPECT_EQ(CreateCharsetDecoder("hz-gb-2312")->Decode("a~~~{R;~}b~\r\nc"), u"a~一bc");
}

TEST_F(Converters, BadBytesAreReplacedAndNeverSwallowMarkup) {
  for (const char* charset :
       {"shift_jis", "euc-jp", "euc-kr", "big5", "big5-hkscs", "gbk", "gb18030", "euc-tw", "utf-8"})
    EXPECT_EQ(CreateCharsetDecoder(charset)->Decode("\xE3\"\xE3<"), u"\uFFFD\"\uFFFD<") << charset;
  EXPECT_EQ(CreateCharsetDecoder("gb18030")->Decode("\x81\x30\x81<"), u"\uFFFD<");
  EXPECT_EQ(CreateCharsetDecoder("iso-2022-jp")->Decode("\x1B\"\x1B(<\x1B(Zx"), u"\uFFFD\"\uFFFD<\uFFFDx");
  EXPECT_EQ(CreateCharsetDecoder("utf-8")->Decode("\xC0\x80 \xED\xA0\x80 \xE0\x80\x80 \xFF padding"),
            u"\uFFFD \uFFFD \uFFFD \uFFFD padding");
  EXPECT_EQ(CreateCharsetDecoder("utf-32le")->Decode("\0\0\x11\0\0\xD8\0\0"sv), u"\uFFFD\uFFFD");
}

TEST_F(Converters, NoiseDecodesAlikeInAnyPieces) {
  std::string noise;
  for (uint32_t seed = 1; noise.size() < 20000; seed = seed * 1103515245 + 12345)
    noise += seed >> 29 ? static_cast<char>(seed >> 16) : "\x1B$()*ABCGHN\x0E\x0F~{}"[(seed >> 16) % 16];
  for (const char* charset : {"utf-8", "utf-7", "utf-16be", "shift_jis", "euc-jp", "iso-2022-jp", "gb18030",
                              "big5-hkscs", "euc-tw", "euc-kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-kr"}) {
    const auto decoder = CreateCharsetDecoder(charset);
    const WideString whole = decoder->Decode(noise);
    EXPECT_TRUE(ConvertInPieces<WideString>(*decoder, std::string_view(noise), 3, 1) == whole) << charset;
  }
}

TEST_F(Converters, UnencodableCharactersAreSubstitutedOrEscaped) {
  const auto latin1 = CreateCharsetEncoder("latin1");
  EXPECT_EQ(latin1->Encode(u"€Ａ😀"), "?A?");
  EXPECT_EQ(latin1->GetUnencodableCharacters(), u"€😀");
  latin1->Reset();
  latin1->SetEntityMode(true);
  EXPECT_EQ(latin1->Encode(u"€😀"), "&#8364;&#128512;");
  EXPECT_EQ(latin1->GetInvalidCount(), 0);

  const auto jis = CreateCharsetEncoder("iso-2022-jp");
  EXPECT_EQ(jis->Encode(u"日한ｱ"), "\x1B$BF|!)%\"\x1B(B");
  jis->SetEntityMode(true);
  EXPECT_EQ(jis->Encode(u"日한"), "\x1B$BF|\x1B(B&#54620;");
}

TEST_F(Converters, TheCharacterAfterAnUnpairedSurrogateSurvives) {
  const WideString text{0xD800, u'A', 0xD800};
  EXPECT_EQ(CreateCharsetEncoder("utf-16")->Encode(text), "\uFFFDA\uFFFD");
  EXPECT_EQ(CreateCharsetDecoder("utf-32")->Decode(CreateCharsetEncoder("utf-32", true)->Encode(text)),
            u"\uFFFDA\uFFFD");
}

TEST_F(Converters, ByteOrderIsGuessedWithoutAMark) {
  EXPECT_EQ(CreateCharsetDecoder("utf-16")->Decode("<\0?\0"sv), u"<?");
  EXPECT_EQ(CreateCharsetDecoder("utf-16")->Decode("\0<\0?"sv), u"<?");
  EXPECT_EQ(CreateCharsetDecoder("utf-32")->Decode("<\0\0\0"sv), u"<");
}

TEST_F(Converters, ADamagedTableFileLeavesTheBuiltInCharsets) {
  device_.WriteFile(u"broken.bin", "\x01\xFE\x10\0\xE8\x03\0\0 too short "sv, Folder::Temp);
  EXPECT_EQ(EncodingTableManager::Get().LoadIndex(ResolvePath(u"broken.bin", Folder::Temp)),
            STATUS_CORRUPT_ENCODING_FILE);
  EXPECT_FALSE(CreateCharsetDecoder("shift_jis"));
  EXPECT_FALSE(CreateCharsetEncoder("koi8-r"));
  EXPECT_EQ(CreateCharsetDecoder("latin1")->Decode("\xE9"), u"é");
}

TEST_F(Converters, LabelsAndIds) {
  const std::pair<std::string_view, std::string_view> kLabels[] = {{"X-SJIS", "shift_jis"},
                                                                   {"ISO_8859-1:1987", "iso-8859-1"},
                                                                   {"windows-1252 charset", "windows-1252"},
                                                                   {"unicode-1-1-utf-7", "utf-7"},
                                                                   {"koi8", ""},
                                                                   {"", ""}};
  for (const auto& [label, name] : kLabels) EXPECT_EQ(CanonicalCharsetName(label), name);
  EXPECT_EQ(CharsetNameFromMib(84), "iso-8859-8");
  EXPECT_FALSE(CreateCharsetDecoder("x-vps"));

  CharsetManager& manager = CharsetManager::Get();
  for (int i = 0; i < 200; ++i) manager.IncrementCharsetReference(manager.GetCharsetId("made-up-" + std::to_string(i)));
  EXPECT_EQ(manager.GetCharsetName(manager.GetCharsetId("UTF8")), "utf-8");
  EXPECT_EQ(manager.GetCharsetId("another"), 0);
  manager.DecrementCharsetReference(200);
  EXPECT_EQ(manager.GetCharsetId("another"), 200);
}

TEST_F(Converters, UnlabelledTextIsDetected) {
  const std::tuple<const char*, std::string_view, const char*, std::string_view> kCases[] = {
      {"a.jp", kJapanese, "SHIFT_JIS", "shift_jis"},
      {"a.jp", kJapanese, "EUC-JP", "euc-jp"},
      {"a.com", kJapanese, "ISO-2022-JP", "iso-2022-jp"},
      {"a.com", kJapanese, "UTF-8", "utf-8"},
      {"a.cn", kSimplified, "GBK", "gbk"},
      {"a.tw", kTraditional, "BIG5", "big5"},
      {"a.kr", kKorean, "EUC-KR", "euc-kr"},
      {"a.ru", kRussian, "CP1251", "windows-1251"},
      {"a.ru", kRussian, "KOI8-R", "koi8-u"},
      {"a.ru", kRussian, "IBM866", "ibm866"},
      {"a.ru", kRussian, "ISO-8859-5", "iso-8859-5"},
      {"a.com", kFrench, "UTF-16", "utf-16le"},
      {"a.com", kFrench, "ISO-8859-1", ""}};
  for (const auto& [host, text, encoding, expected] : kCases) {
    CharsetDetector detector(host, "");
    const std::string bytes = *SystemIconv(text, "UTF-8", encoding);
    for (const char& byte : bytes) detector.PeekAtBuffer({&byte, 1});
    EXPECT_EQ(detector.GetDetectedCharset(), expected) << encoding;
  }
}

TEST(Sniffers, FindDeclarations) {
  EXPECT_EQ(SniffHtmlMetaCharset("<html><META http-equiv=refresh content=1><meta charset='X-SJIS'>"), "shift_jis");
  EXPECT_EQ(SniffHtmlMetaCharset("<meta content=\"text/html; charset=latin2\" http-equiv=Content-Type>"), "iso-8859-2");
  EXPECT_EQ(SniffHtmlMetaCharset("<meta charset=utf-16><p>"), "");
  EXPECT_EQ(SniffHtmlMetaCharset("<meta charset=iso-8859-1"), "");
  EXPECT_EQ(SniffHtmlMetaCharset(" <?xml version='1.0' encoding = 'Big5'?><html>"), "Big5");
  EXPECT_EQ(SniffXmlDeclarationCharset("<?xml version='1.0'?><a encoding='gbk'/>"), "");
  EXPECT_EQ(SniffXmlDeclarationCharset("<\0?\0"sv), "utf-16le");
  EXPECT_EQ(SniffCssCharset("@charset \"koi8-r\";"), "koi8-r");
  EXPECT_EQ(SniffCssCharset(" @charset \"koi8-r\";"), "");
  EXPECT_EQ(SniffLineCharset("[Info]\r\nCharset=\"utf-8\"\r\n"), "utf-8");
}

TEST(Base64, LeavesAnUnfinishedGroup) {
  const std::tuple<std::string_view, std::string_view, size_t, bool> kCases[] = {{"TWFu\r\nT", "Man", 6, false},
                                                                                 {"TQ==TWE=", "MMa", 8, false},
                                                                                 {"TQ=", "M", 3, false},
                                                                                 {"TW Fu", "Man", 5, true},
                                                                                 {"=", "", 1, true}};
  for (const auto& [source, expected, consumed, bad] : kCases) {
    std::string bytes;
    const Base64Result result = Base64Decode(source, bytes);
    EXPECT_EQ(std::tuple(bytes, result.consumed, result.bad_input), std::tuple(std::string(expected), consumed, bad));
  }
}

}  // namespace
}  // namespace torvi
