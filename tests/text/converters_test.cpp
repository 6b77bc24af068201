/*
 * Checks the charset converters, their table file, the detector, the declaration sniffers and
 * Base64 decoding. The main path takes UTF-8 samples, has the system's iconv encode them, and
 * compares our decoders and encoders with the outcome, for text handed over in pieces of several
 * sizes. Charsets without a system peer, damaged input and unencodable characters are checked
 * against fixed answers instead. The encoding tables come from one shared manager, so a test that
 * loads another index changes which converters can be created until the next load.
 */
#include <ranges>

#include "support/prefs_test.h"
#include "support/system_iconv.h"
#include "text/encodings/base64.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_detector.h"
#include "text/encodings/charset_sniffers.h"
#include "text/encodings/single_byte_converters.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;
using Converters = PrefsTest;

// The tags and the line break are ASCII amid double-byte text, so a charset with shift states has
// to switch in both directions within one sample.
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
// The plus sign opens an escape in UTF-7, and the emoji takes two UTF-16 units, so a split after
// one unit falls in the middle of it.
constexpr std::string_view kMixed = "a+b ~ é Ж 日本 😀 \\ end";

// The pages serve both kSamples and the detector's cases. A page may hold only characters that
// each charset paired with it can encode; otherwise SystemIconv gives no value and there is
// nothing to compare with.
constexpr std::string_view kJapanesePage = R"page(<html><head><title>東京散歩日記</title></head><body>
<h1>東京散歩日記</h1>
<p>今日は天気がとても良いので、友達と一緒に上野公園へ散歩に行きました。駅を出るとすぐに大きな桜の木があり、たくさんの人が写真を撮っていました。公園の中には美術館や博物館、動物園もあって、一日中いても飽きません。</p>
<p>お昼は近くの小さな食堂で、天ぷらそばと親子丼を食べました。店の主人はとても親切で、この町の歴史について色々なことを教えてくれました。昔はこのあたりに川が流れていて、船で荷物を運んでいたそうです。</p>
<p>午後は電車に乗って浅草へ移動しました。雷門の前は外国からの観光客でいっぱいで、仲見世通りではお土産を買う人が列を作っていました。私は祖母のために扇子と手ぬぐいを選びました。</p>
<p>夕方になると少し寒くなってきたので、喫茶店に入って温かいコーヒーを飲みながら、今日撮った写真を見返しました。次の休みには、鎌倉や日光にも行ってみたいと思います。</p>
<p><a href="/next">次の記事へ</a> | <a href="/">トップページ</a></p>
</body></html>
)page";
constexpr std::string_view kSimplifiedPage = R"page(<html><head><title>北京周末游记</title></head><body>
<h1>北京周末游记</h1>
<p>上个周末天气很好，我和几个朋友一起去了北京的颐和园。早上八点我们就从学校出发，坐地铁大概一个小时才到。公园里的人非常多，很多老人在湖边打太极拳，也有年轻人在划船。</p>
<p>中午我们在附近的一家小饭馆吃饭，点了北京烤鸭、宫保鸡丁和一碗热汤。老板是一个很热情的人，他告诉我们这家店已经开了三十多年，很多客人都是从外地专门来吃的。</p>
<p>下午我们去了故宫博物院。故宫非常大，我们走了三个小时也只看了一部分。导游给我们讲了很多关于明朝和清朝皇帝的故事，大家都听得很认真。</p>
<p>晚上回到宿舍以后，我把今天拍的照片发给了家里的父母。他们说下次放假的时候也想来北京看看长城和天安门广场。</p>
<p><a href="/next">下一篇</a> | <a href="/">返回首页</a></p>
</body></html>
)page";
constexpr std::string_view kTraditionalPage = R"page(<html><head><title>台北週末遊記</title></head><body>
<h1>台北週末遊記</h1>
<p>上個週末天氣很好，我和幾個朋友一起去了台北的陽明山國家公園。早上八點我們就從學校出發，坐公車大概一個小時才到。山上的空氣非常清新，很多家庭帶著孩子來這裡爬山和野餐。</p>
<p>中午我們在附近的一家小餐廳吃飯，點了牛肉麵、滷肉飯和一碗熱湯。老闆是一個很熱情的人，他告訴我們這家店已經開了三十多年，很多客人都是從外地專門來吃的。</p>
<p>下午我們去了故宮博物院。博物院裡的收藏非常豐富，我們走了三個小時也只看了一部分。導覽員給我們講了很多關於古代書畫和玉器的故事，大家都聽得很認真。</p>
<p>晚上我們去士林夜市逛街，吃了雞排、珍珠奶茶和蚵仔煎。回到宿舍以後，我把今天拍的照片寄給了家裡的父母。</p>
<p><a href="/next">下一篇</a> | <a href="/">回到首頁</a></p>
</body></html>
)page";
constexpr std::string_view kKoreanPage = R"page(<html><head><title>서울 주말 여행</title></head><body>
<h1>서울 주말 여행</h1>
<p>지난 주말에는 날씨가 정말 좋아서 친구들과 함께 서울의 경복궁에 다녀왔습니다. 아침 아홉 시에 지하철역에서 만나서 삼십 분 정도 걸려 도착했습니다. 궁 안에는 한복을 입은 관광객이 많아서 사진을 찍기에 아주 좋았습니다.</p>
<p>점심에는 근처의 작은 식당에서 비빔밥과 된장찌개를 먹었습니다. 식당 주인 할머니께서는 이 동네의 옛날 이야기를 많이 들려주셨습니다. 예전에는 이 근처에 시장이 있어서 사람들이 아주 많이 모였다고 합니다.</p>
<p>오후에는 인사동 거리를 걸으면서 전통 찻집에 들어가 유자차를 마셨습니다. 거리에는 도자기와 부채, 붓글씨 작품을 파는 가게가 많았습니다. 저는 어머니께 드릴 작은 찻잔을 하나 샀습니다.</p>
<p>저녁에는 남산 타워에 올라가서 서울의 야경을 보았습니다. 다음 휴가에는 부산과 경주에도 꼭 가 보고 싶습니다.</p>
<p><a href="/next">다음 글</a> | <a href="/">처음으로</a></p>
</body></html>
)page";
constexpr std::string_view kRussianPage = R"page(<html><head><title>Прогулка по Петербургу</title></head><body>
<h1>Прогулка по Петербургу</h1>
<p>В прошлые выходные погода была очень хорошая, и мы с друзьями решили погулять по центру Петербурга. Утром мы встретились у метро и пошли пешком по Невскому проспекту до Дворцовой площади. На улицах было много туристов, а у Казанского собора играли уличные музыканты.</p>
<p>Днём мы зашли в небольшое кафе на набережной канала и заказали борщ, пельмени и горячий чай с лимоном. Хозяин кафе рассказал нам, что его дед открыл это место ещё до войны, и с тех пор здесь почти ничего не изменилось.</p>
<p>После обеда мы отправились в Эрмитаж. Музей огромный, и за три часа мы успели увидеть только малую часть залов. Экскурсовод рассказывала о картинах старых мастеров и о том, как коллекция пережила блокаду.</p>
<p>Вечером мы смотрели, как разводят мосты над Невой. Это было красиво, и мы вернулись домой только под утро. В следующий раз я хочу поехать в Москву и на Волгу.</p>
<p><a href="/next">Дальше</a> | <a href="/">На главную</a></p>
</body></html>
)page";
/// GB 18030 writes the Korean words and the emoji in four bytes, which GBK lacks.
constexpr std::string_view kSimplifiedPageWithHangul =
    "<p>晚上我们在一家韩国餐厅见到了从서울来的朋友，她笑着说“안녕하세요”😀，大家都很高兴。</p>\n";

// One row pairs our name for a charset with the system's name and a UTF-8 text. The last member
// takes its default from iconv_name, so it must stay declared after it.
struct Sample {
  const char* charset;
  const char* iconv_name;
  std::string_view text;
  const char* encoded_as = iconv_name;  ///< What the system calls the charset of our encoder's output.
};

// Each supported charset needs at least one row here or an entry in kWithoutSystemPeer, but not
// both. A charset may have several rows, and a row may name a wider system charset to reach
// characters the plain one lacks: "①㈱" needs CP932, and "똠방각하" needs CP949.
constexpr Sample kSamples[] = {
    {"shift_jis", "SHIFT_JIS", kJapanesePage},
    {"euc-jp", "EUC-JP", kJapanesePage},
    {"iso-2022-jp", "ISO-2022-JP", kJapanesePage},
    {"gbk", "GBK", kSimplifiedPage},
    {"gb18030", "GB18030", kSimplifiedPageWithHangul},
    {"big5", "BIG5", kTraditionalPage},
    {"big5-hkscs", "BIG5-HKSCS", kTraditionalPage},
    {"euc-tw", "EUC-TW", kTraditionalPage},
    {"euc-kr", "EUC-KR", kKoreanPage},
    {"iso-2022-kr", "ISO-2022-KR", kKoreanPage},
    {"windows-1251", "CP1251", kRussianPage},
    {"koi8-r", "KOI8-R", kRussianPage},
    {"utf-8", "UTF-8", kSimplifiedPageWithHangul},
    {"shift_jis", "SHIFT_JIS", kJapanese},
    {"shift_jis", "CP932", "ﾊﾝｶｸ ①㈱"},
    {"euc-jp", "EUC-JP", kJapanese},
    {"euc-jp", "EUC-JP", "ﾊﾝｶｸ 鷗 é"},
    {"iso-2022-jp", "ISO-2022-JP", kJapanese},
    {"iso-2022-jp", "ISO-2022-JP", "¥5"},
    {"iso-2022-jp-1", "ISO-2022-JP-2", "森鷗外"},
    {"gbk", "GBK", kSimplified},
    {"gbk", "GBK", kTraditional},
    {"gbk", "GBK", "巴黎的café, à la carte"},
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
    {"utf-16be", "UTF-16BE", kMixed, "UTF-16"},  // Our text goes out little-endian, after a byte-order mark.
    {"utf-16le", "UTF-16LE", kJapanese, "UTF-16"},
    {"utf-32", "UTF-32", kMixed},
    {"utf-32be", "UTF-32BE", kMixed, "UTF-32"},
    {"utf-32le", "UTF-32LE", kKorean, "UTF-32"},
    {"us-ascii", "ASCII", "plain"},
    {"iso-8859-1", "ISO-8859-1", kFrench},
    {"iso-8859-2", "ISO-8859-2", kPolish},
    {"iso-8859-3", "ISO-8859-3", kTurkish},
    {"iso-8859-4", "ISO-8859-4", kLithuanian},
    {"iso-8859-5", "ISO-8859-5", kRussian},
    {"iso-8859-6", "ISO-8859-6", "مرحبا"},
    {"iso-8859-6-i", "ISO-8859-6", "مرحبا بالعالم"},
    {"iso-8859-7", "ISO-8859-7", kGreek},
    {"iso-8859-8", "ISO-8859-8", "שלום עולם"},
    {"iso-8859-8-i", "ISO-8859-8", "שלום"},
    {"iso-8859-9", "ISO-8859-9", kTurkish},
    {"iso-8859-10", "ISO-8859-10", kLithuanian},
    {"iso-8859-11", "CP874", "สวัสดี"},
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
  // One converter serves many runs, so what the run before left behind has to go first.
  converter.Reset();
  Output output;
  // With piece 5 and room 3, a call that reads 2 units and writes 3 is followed by one that starts
  // at unit 2. The loop ends as soon as the source is used up, so a converter must not take the
  // last unit while output for it still has no room.
  for (Output buffer(room, 0); !source.empty();) {
    const ConvertResult result = converter.Convert(source.substr(0, piece), buffer);
    // Only the first `written` units belong to this call; the rest of the reused buffer is left
    // over from earlier ones.
    output.append(buffer, 0, result.written);
    source.remove_prefix(result.read);
  }
  return output;
}

/// Their escapes and shifts stand elsewhere than the system's, but the text they give is the same.
bool ReturnsToItsInitialStateInEveryCall(std::string_view charset) {
  // For these charsets the test below compares only the text that the system reads back, not the
  // bytes. The prefix covers the Japanese, Chinese and Korean variants together.
  return charset.starts_with("iso-2022") || charset == "utf-7";
}

TEST_F(Converters, AgreeWithTheSystemHoweverTheTextIsSplit) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(std::string(sample.charset) + ": " + std::string(sample.text));
    // The reference bytes come from the system, so the decoder is not merely tested against our
    // own encoder.
    const std::optional<std::string> bytes = SystemIconv(sample.text, "UTF-8", sample.iconv_name);
    const auto decoder = CreateCharsetDecoder(sample.charset);
    // The second argument lets the encoder write UTF-16 and UTF-32 themselves. Without it the
    // label "utf-16" yields UTF-8, as a later test shows.
    const auto encoder = CreateCharsetEncoder(sample.charset, true);
    // The checks below dereference all three, so a missing one must end the test here.
    ASSERT_TRUE(bytes && decoder && encoder);
    const WideString text = FromUtf8(sample.text);
    // A piece of 1 cuts every multi-byte character apart, and a room of 1 makes a character that
    // decodes to two UTF-16 units, such as an emoji, come out over two calls. The last pair is the
    // plain case with ample space on both sides.
    for (const auto& [piece, room] : {std::pair{1, 1}, {1, 999}, {999, 1}, {5, 3}, {19, 11}, {999, 999}}) {
      EXPECT_EQ(ToUtf8(ConvertInPieces<WideString>(*decoder, std::string_view(*bytes), piece, room)), sample.text);
      const auto encoded = ConvertInPieces<std::string>(*encoder, WideView(text), piece, room);
      // The system must read our bytes back as the same text. This holds for every charset, even
      // where the bytes themselves may differ from the system's.
      EXPECT_EQ(SystemIconv(encoded, sample.encoded_as, "UTF-8"), sample.text);
      if (!ReturnsToItsInitialStateInEveryCall(sample.charset)) {
        EXPECT_EQ(encoded, SystemIconv(sample.text, "UTF-8", sample.encoded_as));
      }
    }
  }
}

/// The names of every charset that the table file provides for, and of those built in.
std::vector<std::string_view> SupportedCharsets() {
  // The returned views point into this table's bytes. The static handle holds them until the
  // program ends, even when a test loads another index. The first call fixes the list, so it must
  // come while the regular index is loaded.
  static const EncodingTable names = EncodingTableManager::Get().GetTable("charsets");
  std::vector<std::string_view> charsets;
  for (const auto name : std::views::split(names.Bytes(), '\0')) {
    // The names are separated by zero bytes, and a zero at the end leaves an empty part.
    if (!name.empty()) charsets.emplace_back(name.begin(), name.end());
  }
  return charsets;
}

// The C library lacks these; known answers stand in for it below.
constexpr std::string_view kWithoutSystemPeer[] = {"hz-gb-2312", "x-mac-greek", "x-mac-turkish"};

TEST_F(Converters, EveryCharsetIsComparedWithTheSystem) {
  const std::vector<std::string_view> charsets = SupportedCharsets();
  // Without a lower bound an empty list would let the loop below pass with nothing checked.
  EXPECT_GE(charsets.size(), 50u);
  for (const std::string_view charset : charsets) {
    const bool sampled = std::ranges::any_of(kSamples, [&](const Sample& sample) { return sample.charset == charset; });
    // The inequality acts as an exclusive or: a charset is either sampled or listed once as having
    // no system peer. "hz-gb-2312" passes with false and true; a new charset found in neither
    // place gives false and false, and fails.
    EXPECT_NE(sampled, std::ranges::count(kWithoutSystemPeer, charset) == 1) << charset;
    EXPECT_TRUE(CreateCharsetDecoder(charset) && CreateCharsetEncoder(charset)) << charset;
  }
}

/// Latin-1 and ASCII labels are read as the Windows superset, as pages mean them.
const char* DecodingPeer(const Sample& sample) {
  // Byte 0x80 therefore reads as the euro sign under both labels. Encoding is still compared with
  // iconv_name, where the same sign has no place in ASCII.
  const std::string_view charset = sample.charset;
  return charset == "iso-8859-1" || charset == "us-ascii" ? "CP1252" : sample.iconv_name;
}

TEST_F(Converters, SingleByteCharsetsMapEveryByteAsTheSystemDoes) {
  int swept = 0;
  for (const Sample& sample : kSamples) {
    const std::string_view charset = sample.charset;
    // The first two are named outright; the others count as single-byte if their table fits the
    // decoder. A name ending in "-i" shares the table of the plain one, so "iso-8859-6-i" is
    // looked up as "iso-8859-6", two characters shorter.
    const bool single_byte = charset == "iso-8859-1" || charset == "us-ascii" ||
                             SingleByteDecoder::IsUsable(EncodingTableManager::Get().GetTable(
                                 charset.substr(0, charset.size() - (charset.ends_with("-i") ? 2 : 0))));
    if (!single_byte) continue;
    ++swept;
    SCOPED_TRACE(sample.charset);
    const auto decoder = CreateCharsetDecoder(charset);
    const auto encoder = CreateCharsetEncoder(charset);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      const std::optional<std::string> theirs = SystemIconv(one, DecodingPeer(sample), "UTF-8");
      const WideString ours = decoder->Decode(one);
      // Where the system has no character for a byte, ours must give exactly one U+FFFD.
      EXPECT_EQ(ToUtf8(ours), theirs.value_or("\uFFFD")) << byte;
      // A byte without a character leaves nothing to encode.
      if (!theirs || ours == u"\uFFFD") continue;
      encoder->Reset();
      // The result need not be the byte we began with: "us-ascii" decodes 0x80 to the euro sign,
      // which ASCII cannot hold, so the expected answer is "?".
      EXPECT_EQ(encoder->Encode(ours), SystemIconv(*theirs, "UTF-8", sample.iconv_name).value_or("?")) << byte;
    }
  }
  // Guards against the filter above skipping nearly everything. Rows are counted, not distinct
  // charsets.
  EXPECT_GE(swept, 30);
}

TEST_F(Converters, HzRoundTrips) {
  // A tilde is doubled, and "~{" and "~}" enclose the double-byte text, so the three tildes in a
  // row are an escaped one followed by the start of a switch.
  EXPECT_EQ(CreateCharsetEncoder("hz-gb-2312")->Encode(u"a~一b"), "a~~~{R;~}b");
  // A tilde before a line break marks a continued line, so both disappear and "b" and "c" meet.
  EXPECT_EQ(CreateCharsetDecoder("hz-gb-2312")->Decode("a~~~{R;~}b~\r\nc"), u"a~一bc");
}

// After a single shift, a filler byte 0xA0 may stand before the plane's number.
TEST_F(Converters, EucTwSkipsOneFillerBeforeThePlane) {
  const auto decoder = CreateCharsetDecoder("euc-tw");
  // Behind each filler, 0xA2 selects plane 2 and 0xA1 plane 1, so the same pair 0xA1 0xA1 gives
  // two different characters.
  EXPECT_EQ(ToUtf8(decoder->Decode("\x8E\xA0\xA2\xA1\xA1\x8E\xA0\xA1\xA1\xA1")), "乂\u3000");
  EXPECT_EQ(decoder->GetInvalidCount(), 0);
  // A second filler is an error, and the whole sequence becomes a single replacement.
  EXPECT_EQ(ToUtf8(decoder->Decode("\x8E\xA0\xA0\xA1\xA1")), ToUtf8(u"\uFFFD"));
}

TEST_F(Converters, MacintoshGreekAndTurkishRoundTrip) {
  const std::tuple<const char*, std::string_view, WideView> kCases[] = {
      {"x-mac-greek", "\xBA\xE1\xEC\xE8\xED\xDB\xF2\xE1 \xEB\xDE\xF3\xED\xE5", u"Καλημέρα κόσμε"},
      {"x-mac-turkish",
       "Pijamal\xDD hasta ya\xDB\xDDz \xDF"
       "of\x9Are",
       u"Pijamalı hasta yağız şoföre"},
  };
  for (const auto& [charset, bytes, text] : kCases) {
    EXPECT_EQ(CreateCharsetDecoder(charset)->Decode(bytes), text) << charset;
    EXPECT_EQ(CreateCharsetEncoder(charset)->Encode(text), bytes) << charset;
  }
}

TEST_F(Converters, BadBytesAreReplacedAndNeverSwallowMarkup) {
  // The byte 0xE3 wants a further byte in all of these charsets, but neither a quote nor "<" can
  // be one. Only the lead byte is replaced; were the next one taken along, text could lose the end
  // of an attribute or the start of a tag.
  for (const char* charset :
       {"shift_jis", "euc-jp", "euc-kr", "big5", "big5-hkscs", "gbk", "gb18030", "euc-tw", "utf-8"})
    EXPECT_EQ(CreateCharsetDecoder(charset)->Decode("\xE3\"\xE3<"), u"\uFFFD\"\uFFFD<") << charset;
  // A broken sequence gives one replacement, and the character that broke it is read afresh. In
  // the UTF-8 row, C0 80 and E0 80 80 are overlong forms and ED A0 80 is a surrogate. The UTF-32
  // row holds 0x110000, just past the last code point, and the surrogate 0xD800. The `sv` suffix
  // keeps zero bytes that a plain literal would end at.
  const std::tuple<const char*, std::string_view, WideView> kCases[] = {
      {"gb18030", "\x81\x30\x81<", u"\uFFFD<"},
      {"gb18030", "\x81\x30<", u"\uFFFD<"},
      {"euc-jp", "\x8F\xB0<\x8E\"", u"\uFFFD<\uFFFD\""},
      {"euc-tw", "\x8E\xA2<\x8E\xA2\xA1>", u"\uFFFD<\uFFFD>"},
      {"big5-hkscs", "\x88'", u"\uFFFD'"},
      {"iso-2022-jp", "\x1B\"\x1B(<\x1B(Zx", u"\uFFFD\"\uFFFD<\uFFFDx"},
      // A line break cuts the character before it short, and ends the double-byte text.
      {"iso-2022-cn", "\x1BZx\x1B$)A\x0E\x21\n<", u"\uFFFDx\n<"},
      {"iso-2022-kr", "\x1B$)C\x0E\x21\n\x21\x21", u"\n!!"},
      {"hz-gb-2312", "~{\x7F~}<", u"\uFFFD<"},
      {"utf-7", "a\x80+AGE\x80", u"a\uFFFDa\uFFFD"},
      {"utf-8", "\xC0\x80 \xED\xA0\x80 \xE0\x80\x80 \xFF padding", u"\uFFFD \uFFFD \uFFFD \uFFFD padding"},
      {"utf-32le", "\0\0\x11\0\0\xD8\0\0"sv, u"\uFFFD\uFFFD"},
      // The text ends inside a sequence.
      {"utf-8", "a\xE3\x81", u"a\uFFFD"},
      {"utf-16le", "a\0b"sv, u"a\uFFFD"},
      {"shift_jis", "a\x82", u"a\uFFFD"},
      {"euc-jp", "a\x8F\xB0", u"a\uFFFD"},
      {"iso-2022-jp", "\x1B$B\x30", u"\uFFFD"},
      {"iso-2022-jp", "a\x1B$", u"a\uFFFD"},
      {"gb18030", "\x81\x30\x81", u"\uFFFD"},
      {"big5", "a\xA4", u"a\uFFFD"},
      {"euc-tw", "\x8E\xA2", u"\uFFFD"},
      {"hz-gb-2312", "~{\x52", u"\uFFFD"},
      {"iso-2022-kr", "\x1B$)C\x0E\x21", u"\uFFFD"},
  };
  for (const auto& [charset, bytes, text] : kCases) {
    const auto decoder = CreateCharsetDecoder(charset);
    EXPECT_EQ(ToUtf8(decoder->Decode(bytes)), ToUtf8(text)) << charset;
    EXPECT_GT(decoder->GetInvalidCount(), 0) << charset;
    WideString streamed;
    // Fed one byte at a time, the decoder has to remember an open sequence between calls. It is
    // the one just used by Decode, which must have left it ready for new text.
    for (const char& byte : bytes) decoder->Append({&byte, 1}, streamed);
    // Finish supplies the replacement for a sequence that the end of the text cut off; Append
    // alone cannot know that no more bytes will come.
    EXPECT_EQ(ToUtf8(streamed + decoder->Finish()), ToUtf8(text)) << charset;
  }
}

TEST_F(Converters, NoiseConvertsAlikeInAnyPiecesInEveryCharset) {
  std::string noise;
  WideString wide_noise;
  // The seed always starts at 1 and unsigned arithmetic wraps, so the noise is the same in each
  // run and a failure can be repeated.
  for (uint32_t seed = 1; noise.size() < 20000; seed = seed * 1103515245 + 12345) {
    // Seven times in eight the byte is arbitrary. Otherwise it is one of 16 characters that occur
    // in escape and shift sequences, which plain noise would rarely put together; the modulus
    // leaves out the literal's closing zero.
    noise += seed >> 29 ? static_cast<char>(seed >> 16) : "\x1B$()*ABCGHN\x0E\x0F~{}"[(seed >> 16) % 16];
    // The characters of many scripts, some that no charset but Unicode has, and lone surrogates.
    constexpr char16_t kStarts[] = {0x20, 0xA0, 0x400, 0x3040, 0x4E00, 0xAC00, 0xD800, 0xDC00, 0xFF00, 0xE000};
    // Each start is followed by a range of 0x5F characters, so the first one covers 0x20 to 0x7E,
    // the printable ASCII characters.
    wide_noise += static_cast<char16_t>(kStarts[(seed >> 8) % std::size(kStarts)] + (seed >> 20) % 0x5F);
  }
  WideString without_surrogates = wide_noise;
  // Encoders for Unicode charsets turn a lone surrogate into U+FFFD, which would spoil the count
  // of zero at the end of the loop.
  std::erase_if(without_surrogates, IsSurrogate);

  for (const std::string_view charset : SupportedCharsets()) {
    SCOPED_TRACE(charset);
    const auto decoder = CreateCharsetDecoder(charset);
    const WideString whole = decoder->Decode(noise);
    // Three bytes at a time with room for one unit makes the decoder stop both inside sequences
    // and for want of space.
    EXPECT_TRUE(ConvertInPieces<WideString>(*decoder, std::string_view(noise), 3, 1) == whole);

    const auto encoder = CreateCharsetEncoder(charset);
    const std::string encoded = ConvertInPieces<std::string>(*encoder, WideView(wide_noise), 999, 999);
    // The bytes must not depend on where the calls split the text, and this includes the charsets
    // with escapes and shifts.
    EXPECT_EQ(ConvertInPieces<std::string>(*encoder, WideView(wide_noise), 7, 1), encoded);
    // What the charset lacks becomes "?", and the rest comes back.
    const auto wide_encoder = CreateCharsetEncoder(charset, true);
    const std::string bytes = wide_encoder->Encode(without_surrogates);
    // The charset is asked of the encoder because it may write another one than was requested: for
    // "utf-16be" it writes little-endian text after a byte-order mark.
    const WideString back = CreateCharsetDecoder(wide_encoder->GetCharacterSet())->Decode(bytes);
    EXPECT_EQ(std::ranges::count(back, u'\uFFFD'), 0);
  }
}

TEST_F(Converters, UnencodableCharactersAreSubstitutedOrEscaped) {
  const auto latin1 = CreateCharsetEncoder("latin1");
  // The fullwidth letter has a plain counterpart and is folded to it, while the euro sign and the
  // emoji become "?". The emoji counts as one character although it takes two units.
  EXPECT_EQ(latin1->Encode(u"€Ａ😀"), "?A?");
  EXPECT_EQ(latin1->GetUnencodableCharacters(), u"€😀");
  // Reset clears the list and the count, so the zero expected below speaks for entity mode alone.
  latin1->Reset();
  latin1->SetEntityMode(true);
  // The numbers are decimal code points: 8364 is U+20AC and 128512 is U+1F600. An escaped
  // character is not lost, so it does not count as invalid.
  EXPECT_EQ(latin1->Encode(u"€😀"), "&#8364;&#128512;");
  EXPECT_EQ(latin1->GetInvalidCount(), 0);
  // Only the first sixteen are listed, but every one is counted.
  latin1->Reset();
  latin1->SetEntityMode(false);
  EXPECT_EQ(latin1->Encode(WideString(20, u'€')), std::string(20, '?'));
  EXPECT_EQ(latin1->GetUnencodableCharacters(), WideString(16, u'€'));
  EXPECT_EQ(latin1->GetInvalidCount(), 20);

  const auto jis = CreateCharsetEncoder("iso-2022-jp");
  // Inside double-byte text the substitute is that set's own question mark, "!)", and the
  // halfwidth kana becomes its fullwidth form, so no switch is needed between the three. The text
  // ends back in ASCII.
  EXPECT_EQ(jis->Encode(u"日한ｱ"), "\x1B$BF|!)%\"\x1B(B");
  jis->SetEntityMode(true);
  // An entity is ASCII, so the encoder leaves the double-byte set before writing it and needs no
  // further escape at the end.
  EXPECT_EQ(jis->Encode(u"日한"), "\x1B$BF|\x1B(B&#54620;");
}

TEST_F(Converters, TheCharacterAfterAnUnpairedSurrogateSurvives) {
  const WideString text{0xD800, u'A', 0xD800};
  // The first surrogate is followed by a letter rather than its other half, so it is replaced
  // alone. The last one has nothing after it and must not vanish at the end of the text. The bytes
  // expected here are UTF-8, since wide output was not asked for.
  EXPECT_EQ(CreateCharsetEncoder("utf-16")->Encode(text), "\uFFFDA\uFFFD");
  EXPECT_EQ(CreateCharsetDecoder("utf-32")->Decode(CreateCharsetEncoder("utf-32", true)->Encode(text)),
            u"\uFFFDA\uFFFD");
}

TEST_F(Converters, ByteOrderIsGuessedWithoutAMark) {
  // The position of the zero bytes tells the order: after each ASCII character they mean
  // little-endian, before it big-endian.
  EXPECT_EQ(CreateCharsetDecoder("utf-16")->Decode("<\0?\0"sv), u"<?");
  EXPECT_EQ(CreateCharsetDecoder("utf-16")->Decode("\0<\0?"sv), u"<?");
  EXPECT_EQ(CreateCharsetDecoder("utf-32")->Decode("<\0\0\0"sv), u"<");
}

TEST_F(Converters, ADamagedTableFileLeavesTheBuiltInCharsets) {
  // By the field order used in FiveTableFile, this header announces 1000 tables, far more than its
  // stated 16 bytes or the whole file could describe.
  device_.WriteFile(u"broken.bin", "\x01\xFE\x10\0\xE8\x03\0\0 too short "sv, Folder::Temp);
  EXPECT_EQ(EncodingTableManager::Get().LoadIndex(ResolvePath(u"broken.bin", Folder::Temp)),
            STATUS_CORRUPT_ENCODING_FILE);
  // The failed load does not keep the earlier index, so charsets that depend on tables are gone,
  // while Latin-1 needs none.
  EXPECT_FALSE(CreateCharsetDecoder("shift_jis"));
  EXPECT_FALSE(CreateCharsetEncoder("koi8-r"));
  EXPECT_EQ(CreateCharsetDecoder("latin1")->Decode("\xE9"), u"é");
}

/// `value` in `width` bytes, little-endian.
NarrowString LittleEndian(uint32_t value, size_t width) {
  NarrowString bytes;
  // The lowest byte comes first: 0xFE01 in two bytes gives 01 FE. The width may be at most 4,
  // since shifting a 32-bit value by 32 or more is undefined.
  for (size_t i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

/// An encoding-table file of tables "t0" to "t4", each holding the two bytes `version` and its number.
NarrowString FiveTableFile(char version) {
  constexpr size_t kTables = 5;
  // The first 12 bytes are the 8 fixed ones and the extra offset that marks the end. Each table
  // adds 11: two numbers of 4 bytes, a name offset of 2 and a single byte. Its name takes 3 with
  // the closing zero. Five tables make 12 + 55 + 15 = 82.
  constexpr size_t kHeaderSize = 12 + 11 * kTables + 3 * kTables;
  NarrowString header =
      LittleEndian(0xFE01, 2) + LittleEndian(kHeaderSize, 2) + LittleEndian(kTables, 2) + NarrowString(2, '\0');
  NarrowString lengths, name_offsets, names, data;
  // There is one offset more than there are tables, so the last one, 92, is the end of the file.
  // Table 0 starts at 82, table 1 at 84.
  for (size_t i = 0; i <= kTables; ++i) header += LittleEndian(kHeaderSize + 2 * i, 4);
  for (size_t i = 0; i < kTables; ++i) {
    lengths += LittleEndian(2, 4);
    // Names begin right after the per-table fields, at 67, and follow each other at intervals of
    // 3.
    name_offsets += LittleEndian(12 + 11 * kTables + 3 * i, 2);
    names += NarrowString{'t', static_cast<char>('0' + i), '\0'};
    data += NarrowString{version, static_cast<char>('0' + i)};
  }
  // The order here must match the offsets computed above; moving one part would leave them
  // pointing at something else.
  return header + lengths + name_offsets + NarrowString(kTables, '\0') + names + data;
}

TEST_F(Converters, TheFourTablesReleasedLastStayInMemory) {
  device_.WriteFile(u"five.bin", FiveTableFile('a'), Folder::Temp);
  EncodingTableManager& manager = EncodingTableManager::Get();
  ASSERT_EQ(manager.LoadIndex(ResolvePath(u"five.bin", Folder::Temp)), STATUS_OK);
  // Holding all five handles at once keeps every table in use, so the order of release alone
  // decides which one is evicted.
  std::vector<EncodingTable> held;
  for (const char* name : {"t0", "t1", "t2", "t3", "t4"}) held.push_back(manager.GetTable(name));
  while (!held.empty()) held.pop_back();  // Released from t4 to t0, so t4 is the one evicted.

  // What is still in memory keeps its old bytes; what was evicted is read again.
  device_.WriteFile(u"five.bin", FiveTableFile('b'), Folder::Temp);
  // The rewritten file has the same layout, so the index already loaded still fits it and only the
  // version byte tells memory from disk.
  for (const char* name : {"t0", "t1", "t2", "t3"}) EXPECT_EQ(manager.GetTable(name).Bytes()[0], 'a') << name;
  // Table names are matched without regard to case. The new version letter proves that t4 had to
  // be read again.
  EXPECT_EQ(manager.GetTable("T4").Bytes(), "b4");
  manager.FlushUnused();
  // After the flush even t0, which gave the old byte a moment ago, comes from the file.
  EXPECT_EQ(manager.GetTable("t0").Bytes(), "b0");
}

TEST_F(Converters, ReverseTablesAreNamedForADoubleByteSetOrAnExistingTable) {
  device_.WriteFile(u"five.bin", FiveTableFile('a'), Folder::Temp);
  EncodingTableManager& manager = EncodingTableManager::Get();
  ASSERT_EQ(manager.LoadIndex(ResolvePath(u"five.bin", Folder::Temp)), STATUS_OK);
  // The part before "-rev" decides: t0 is in the index, again regardless of case, and t9 is not.
  EXPECT_TRUE(manager.HasTable("T0-rev"));
  EXPECT_FALSE(manager.HasTable("t9-rev"));
  // A double-byte set's reverse table is buildable by name; without its forward table it cannot be built.
  EXPECT_TRUE(manager.HasTable("gbk-rev-table-2"));
  EXPECT_FALSE(manager.GetTable("gbk-rev-table-2"));
  EXPECT_FALSE(manager.HasTable("jis-0258-rev-1"));
}

TEST_F(Converters, LabelsAndIds) {
  const std::pair<std::string_view, std::string_view> kLabels[] = {{"X-SJIS", "shift_jis"},
                                                                   {"ISO_8859-1:1987", "iso-8859-1"},
                                                                   {"windows-1252 charset", "windows-1252"},
                                                                   {"unicode-1-1-utf-7", "utf-7"},
                                                                   {"koi8", ""},
                                                                   {"", ""}};
  // Labels are matched without regard to case, and words after the name are ignored. An unknown or
  // empty label gives an empty name.
  for (const auto& [label, name] : kLabels) EXPECT_EQ(CanonicalCharsetName(label), name);
  EXPECT_EQ(CharsetNameFromMib(84), "iso-8859-8");
  EXPECT_FALSE(CreateCharsetDecoder("x-vps"));

  CharsetManager& manager = CharsetManager::Get();
  // A reference keeps an id taken, so these names use up the free ones. After that a new name gets
  // 0, while a known charset such as UTF-8 is still found.
  for (int i = 0; i < 200; ++i) manager.IncrementCharsetReference(manager.GetCharsetId("made-up-" + std::to_string(i)));
  EXPECT_EQ(manager.GetCharsetName(manager.GetCharsetId("UTF8")), "utf-8");
  EXPECT_EQ(manager.GetCharsetId("another"), 0);
  // Dropping the one reference to id 200 frees it, and the next new name moves in.
  manager.DecrementCharsetReference(200);
  EXPECT_EQ(manager.GetCharsetId("another"), 200);
}

TEST_F(Converters, UnlabelledTextIsDetected) {
  // Host, setting and language are the hints given to the detector, and `encoding` is the system's
  // name for the charset in which the text reaches it. An empty `expected` means that the detector
  // must not commit itself.
  struct Case {
    const char* host;
    std::string_view setting;  // The tab's forced encoding.
    const char* language;
    std::string text;
    const char* encoding;
    std::string_view expected;
  };
  // The second part needs four-byte sequences, so this text can tell GB18030 from GBK.
  const std::string hangul = std::string(kSimplifiedPage) + std::string(kSimplifiedPageWithHangul);
  // The hints decide much: the same windows-1251 page is recognised from a .ru host but left open
  // from example.com. ISO-2022-JP, UTF-8 and UTF-16 are recognised without any hint.
  const Case kCases[] = {
      {"www.example.jp", "", "", std::string(kJapanesePage), "SHIFT_JIS", "shift_jis"},
      {"www.example.jp", "", "", std::string(kJapanesePage), "EUC-JP", "euc-jp"},
      {"example.com", "AUTODETECT-JP", "", std::string(kJapanesePage), "SHIFT_JIS", "shift_jis"},
      {"example.com", "", "ja", std::string(kJapanesePage), "EUC-JP", "euc-jp"},
      {"example.com", "", "", std::string(kJapanesePage), "ISO-2022-JP", "iso-2022-jp"},
      {"example.com", "", "", std::string(kJapanesePage), "UTF-8", "utf-8"},
      {"news.example.cn", "", "", std::string(kSimplifiedPage), "GBK", "gbk"},
      {"news.example.cn", "", "", hangul, "GB18030", "gb18030"},
      {"example.com", "", "zh-CN", hangul, "GB18030", "gb18030"},
      {"news.example.tw", "", "", std::string(kTraditionalPage), "BIG5", "big5"},
      {"example.com", "AUTODETECT-ZH", "", std::string(kTraditionalPage), "BIG5", "big5"},
      {"www.example.kr", "", "", std::string(kKoreanPage), "EUC-KR", "euc-kr"},
      {"example.com", "", "ko-KR", std::string(kKoreanPage), "EUC-KR", "euc-kr"},
      {"www.example.ru", "", "", std::string(kRussianPage), "CP1251", "windows-1251"},
      // The detector names the superset, which reads KOI8-R text alike.
      {"www.example.ru", "", "", std::string(kRussianPage), "KOI8-R", "koi8-u"},
      {"example.com", "AUTODETECT-RU", "", std::string(kRussianPage), "ISO-8859-5", "iso-8859-5"},
      {"www.example.ru", "", "", std::string(kRussianPage), "IBM866", "ibm866"},
      {"example.com", "", "", std::string(kFrench), "UTF-16", "utf-16le"},
      {"example.com", "", "", std::string(kFrench), "ISO-8859-1", ""},
      {"example.com", "", "", std::string(kRussianPage), "CP1251", ""},
  };
  for (const Case& test : kCases) {
    // The dereference needs every text to be encodable in its row's charset.
    const std::string bytes = *SystemIconv(test.text, "UTF-8", test.encoding);
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{1460}}) {
      // A detector gathers evidence over its calls, so each piece size starts with a new one. The
      // answer must be the same for all three.
      CharsetDetector detector(test.host, test.setting, test.language);
      for (size_t start = 0; start < bytes.size(); start += piece)
        detector.PeekAtBuffer(std::string_view(bytes).substr(start, piece));
      EXPECT_EQ(detector.GetDetectedCharset(), test.expected)
          << test.encoding << " from " << test.host << ", " << piece;
    }
  }
}

TEST(Sniffers, FindDeclarations) {
  // The first META tag declares no charset and is passed over. The label comes back under its
  // canonical name.
  EXPECT_EQ(SniffHtmlMetaCharset("<html><META http-equiv=refresh content=1><meta charset='X-SJIS'>"), "shift_jis");
  EXPECT_EQ(SniffHtmlMetaCharset("<meta content=\"text/html; charset=latin2\" http-equiv=Content-Type>"), "iso-8859-2");
  // A tag that can be read byte by byte cannot be in UTF-16, so such a declaration is not
  // believed.
  EXPECT_EQ(SniffHtmlMetaCharset("<meta charset=utf-16><p>"), "");
  // The tag is never closed, so its value might still be incomplete.
  EXPECT_EQ(SniffHtmlMetaCharset("<meta charset=iso-8859-1"), "");
  EXPECT_EQ(SniffHtmlMetaCharset(" <?xml version='1.0' encoding = 'Big5'?><html>"), "Big5");
  // An encoding attribute counts only inside the XML declaration itself, not in the element after
  // it.
  EXPECT_EQ(SniffXmlDeclarationCharset("<?xml version='1.0'?><a encoding='gbk'/>"), "");
  // Here the zero bytes alone reveal the charset, as nothing is declared.
  EXPECT_EQ(SniffXmlDeclarationCharset("<\0?\0"sv), "utf-16le");
  EXPECT_EQ(SniffCssCharset("@charset \"koi8-r\";"), "koi8-r");
  // The CSS rule must be the very first thing in the text; a single space before it is enough to
  // void it.
  EXPECT_EQ(SniffCssCharset(" @charset \"koi8-r\";"), "");
  EXPECT_EQ(SniffLineCharset("[Info]\r\nCharset=\"utf-8\"\r\n"), "utf-8");
}

TEST(Sniffers, KeepToTheirFormatsAndLimits) {
  // XML knows four white-space characters only; a line declaration needs room after its line break.
  EXPECT_EQ(SniffXmlDeclarationCharset("<?xml\fversion='1.0' encoding='koi8-r'?>"), "");
  EXPECT_EQ(SniffXmlDeclarationCharset("<?xml version='1.0' encoding\v=\v'koi8-r'?>"), "");
  EXPECT_EQ(SniffXmlDeclarationCharset("\r\n<?xml version='1.0'\tencoding\r=\n'koi8-r'?>"), "koi8-r");
  EXPECT_EQ(SniffLineCharset("abc\ncharset=x"), "");
  EXPECT_EQ(SniffLineCharset("\ncharset=x"), "");
  EXPECT_EQ(SniffLineCharset("abc\ncharset=x\r\n\r\n"), "x");
  // A declaration on the first line has no line break before it and is not recognised.
  EXPECT_EQ(SniffLineCharset("charset=koi8-r\r\n\r\n"), "");
  // In a META tag the no-break space byte separates like any other space, and ends an unquoted value.
  EXPECT_EQ(SniffHtmlMetaCharset("<meta\xA0"
                                 "charset\xA0=\xA0koi8-r\xA0/><p>"),
            "koi8-r");
  EXPECT_EQ(SniffHtmlMetaCharset("<meta charset='koi8-r'\xA0http-equiv=x>"), "");
}

TEST(Base64, LeavesAnUnfinishedGroup) {
  // The first row consumes four characters and the line break, 6 in all, and leaves the lone "T"
  // for a later call. Padding ends a group but not the text, so the second row goes on after "==".
  // A space inside a group is skipped yet reported as bad input, whereas a line break is not.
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

TEST(Base64, StopsBeforeAGroupThatDoesNotFit) {
  // A group is written whole or not at all. "TWFuTWE=" needs 3 + 2 bytes: a limit of 5 takes all 8
  // characters, while a limit of 4 stops after the first group, so a caller can go on from
  // `consumed`. In the last row the line break after the full group is consumed too, which makes
  // 6.
  const std::tuple<std::string_view, size_t, std::string_view, size_t> kCases[] = {
      {"TWFuTWFu", 4, "Man", 4}, {"TWFuTWE=", 5, "ManMa", 8}, {"TWFuTWE=", 4, "Man", 4}, {"TWFu\r\nTQ==", 3, "Man", 6}};
  for (const auto& [source, limit, expected, consumed] : kCases) {
    std::string bytes;
    const Base64Result result = Base64Decode(source, bytes, limit);
    EXPECT_EQ(std::tuple(bytes, result.consumed), std::tuple(std::string(expected), consumed)) << source;
  }
}

}  // namespace
}  // namespace torvi
