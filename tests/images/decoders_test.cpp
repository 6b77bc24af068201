#include <random>

#include "images/image_samples.h"
#include "images/store/decoded_picture.h"

namespace torvi {
namespace {

using enum ContentType;

struct Sample {
  const char* name;
  ContentType type;
  std::string command;
  std::string reference_input = "-";
};

const std::string kHole = "-alpha set -region 20x20+5+5 -alpha transparent +region ";
const std::string kFade = "-alpha set -channel A -fx i/w +channel ";
const std::string kCjpeg = kScene + "ppm:- | cjpeg ";

const Sample kSamples[] = {
    {"PngRgb", Png, kScene + "png24:-"},
    {"PngAlphaInterlaced", Png, kScene + kFade + "-interlace PNG png32:-"},
    {"PngPaletteInterlaced", Png, kScene + kHole + "-colors 13 -interlace PNG png8:-"},
    {"PngGrey", Png, kScene + "-colorspace gray -depth 2 png:-"},
    {"Gif", Gif, kScene + "gif87:-"},
    {"GifTransparentInterlaced", Gif, kScene + kHole + "-colors 30 -interlace GIF gif:-"},
    {"Bmp24", Bmp, kScene + "bmp3:-"},
    {"BmpCoreHeader", Bmp, kScene + "-colors 16 bmp2:-"},
    {"BmpRunsLongHeader", Bmp, kScene + "-colors 100 -compress RLE bmp:-"},
    {"BmpAlpha", Bmp, kScene + kFade + "bmp:-"},
    {"IconMasked", Icon, kScene + kHole + "-colors 16 -type PaletteBilevelAlpha ico:-", "ico:-"},
    {"IconAlpha", Icon, kScene + kFade + "ico:-", "ico:-"},
    {"Wbmp", Wbmp, kScene + "wbmp:-", "wbmp:- -transparent white"},
    {"Jpeg420", Jpeg, kCjpeg},
    {"Jpeg422", Jpeg, kCjpeg + "-sample 2x1"},
    {"Jpeg444", Jpeg, kCjpeg + "-sample 1x1 -quality 100"},
    {"Jpeg411", Jpeg, kCjpeg + "-sample 4x1"},
    {"JpegGrey", Jpeg, kCjpeg + "-grayscale -restart 3B"},
    {"JpegRgb", Jpeg, kCjpeg + "-rgb"},
    {"JpegCoarse", Jpeg, kCjpeg + "-quality 3 2>/dev/null"},
    {"JpegRestarts", Jpeg, kCjpeg + "-restart 2B -optimize"},
    {"JpegProgressive", Jpeg, kCjpeg + "-progressive"},
    {"JpegProgressiveRestarts", Jpeg, kCjpeg + "-progressive -sample 2x1 -restart 5B"},
    {"JpegScanPerComponent", Jpeg, "echo '0; 1; 2;' | { " + kCjpeg + "-restart 7B -scans /dev/fd/3; } 3<&0"},
    // DC scans may carry some of the components together.
    {"JpegProgressiveDcOfTwo", Jpeg,
     "echo '0,1: 0-0,0,0; 2: 0-0,0,0; 0: 1-63,0,0; 1: 1-63,0,0; 2: 1-63,0,0;' | { " + kCjpeg +
         "-scans /dev/fd/3; } 3<&0"},
    {"JpegCmyk", Jpeg, kScene + "-colorspace cmyk -sampling-factor 1x1 jpg:-"},
};

class DecoderTest : public testing::TestWithParam<Sample> {
 protected:
  const Sample& sample_ = GetParam();
  const FileBytes file_ = Shell(sample_.command);
};

TEST_P(DecoderTest, MatchesAnIndependentDecoder) {
  const ImageDecoderFactory* factory = nullptr;
  ASSERT_EQ(SniffType(file_, Png, factory), SniffResult::Yes);
  EXPECT_EQ(factory->type, sample_.type);
  Size size;
  EXPECT_EQ(factory->GetSize(file_, size), SniffResult::Yes);
  EXPECT_EQ(size, (Size{83, 61}));

  const bool lossy = sample_.type == Jpeg;
  const auto expected = ReferencePixels(sample_.command + (lossy ? " | djpeg" : ""), sample_.reference_input);
  const Decoded decoded = Decode(sample_.type, file_);
  ASSERT_EQ(decoded.status, STATUS_OK);
  ASSERT_EQ(decoded.pixels.size(), expected.size());
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    for (const auto channel : {RedOf, GreenOf, BlueOf, AlphaOf}) {
      worst = std::max(worst, std::abs(int(channel(decoded.pixels[i])) - int(channel(expected[i]))));
    }
  }
  EXPECT_LE(worst, lossy ? 4 : 0);
}

TEST_P(DecoderTest, AnyChunkingGivesTheSamePixels) {
  const Decoded whole = Decode(sample_.type, file_);
  for (const size_t chunk : {1, 7, 300}) {
    const Decoded pieces = Decode(sample_.type, file_, chunk);
    EXPECT_TRUE(pieces.pixels == whole.pixels) << chunk;
    EXPECT_EQ(pieces.times_finished, 1) << chunk;
  }
}

TEST_P(DecoderTest, ADamagedFileEitherFinishesOrFails) {
  EXPECT_EQ(Decode(sample_.type, std::span(file_).first(file_.size() * 9 / 10)).times_finished, 1);
  EXPECT_EQ(Decode(sample_.type, std::span(file_).first(3)).status, STATUS_ERROR);
  std::mt19937 random(1);
  for (int round = 0; round < 100; ++round) {
    FileBytes damaged = file_;
    for (int i = 0; i < 3; ++i) damaged[random() % (round % 2 ? damaged.size() : 300)] = static_cast<uint8_t>(random());
    const Decoded decoded = Decode(sample_.type, damaged, 1000);
    EXPECT_EQ(decoded.times_finished, IsOk(decoded.status) ? 1 : 0) << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, testing::ValuesIn(kSamples),
                         [](const auto& info) { return info.param.name; });

FileBytes Bitmap(int width, int height, int bits, int compression, const FileBytes& rest) {
  FileBytes file(54);
  const std::pair<int, int> fields[] = {{0, 'B'},     {1, 'M'},   {14, 40},          {18, width},
                                        {22, height}, {28, bits}, {30, compression}, {46, 2}};
  for (const auto& [offset, value] : fields) file[offset] = static_cast<uint8_t>(value);
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

TEST(BmpDecoderTest, FourthBytesAreAlphaOnlyWhenOneIsSet) {
  EXPECT_EQ(Decode(Bmp, Bitmap(1, 2, 32, 0, {1, 2, 3, 0, 4, 5, 6, 0})).pixels,
            (std::vector<Pixel>{0xFF060504, 0xFF030201}));
  EXPECT_EQ(Decode(Bmp, Bitmap(1, 2, 32, 0, {1, 2, 3, 0, 4, 5, 6, 9})).pixels, (std::vector<Pixel>{0x09060504, 0}));
}

TEST(BmpDecoderTest, ThePaletteFollowsTheWholeInformationHeader) {
  constexpr uint8_t kLongerHeader = 108;
  FileBytes file = Bitmap(1, 1, 8, 0, {/*palette*/ 1, 2, 3, 0, 4, 5, 6, 0, /*row*/ 1, 0, 0, 0});
  file[14] = kLongerHeader;
  file.insert(file.begin() + 54, kLongerHeader - 40, 0);
  EXPECT_EQ(Decode(Bmp, file).pixels, std::vector<Pixel>{0xFF060504});
}

TEST(BmpDecoderTest, ADeltaStaysInsideTheRow) {
  const FileBytes palette_and_runs = {1, 0, 0, 0, 2, 0, 0, 0, /*run*/ 1, 1, /*delta*/ 0, 2, 200, 0, 9, 1, 0, 1};
  EXPECT_EQ(Decode(Bmp, Bitmap(2, 1, 8, 1, palette_and_runs)).pixels, (std::vector<Pixel>{0xFF000002, 0xFF000001}));
}

TEST(IcoDecoderTest, ASideOfZeroInTheDirectoryIsTwoHundredAndFiftySix) {
  constexpr int kSide = 256;
  constexpr size_t kRowBytes = kSide / 8;
  constexpr uint8_t kImageOffset = 6 + 16;  // after the directory of one entry
  FileBytes icon = {0, 0, 1, 0, 1, 0, /*entry: 0 by 0, two colours, one plane, one bit*/ 0, 0, 2, 0, 1, 0, 1, 0};
  icon.resize(kImageOffset);
  icon[18] = kImageOffset;
  FileBytes header(40);
  const std::pair<int, int> fields[] = {{0, 40}, {5, kSide >> 8}, {9, 2 * kSide >> 8}, {12, 1}, {14, 1}};
  for (const auto& [offset, value] : fields) header[offset] = static_cast<uint8_t>(value);
  icon.insert(icon.end(), header.begin(), header.end());
  icon.insert(icon.end(), {3, 2, 1, 0, 9, 9, 9, 0});  // the palette
  icon.resize(icon.size() + 2 * kSide * kRowBytes);   // every pixel of the first colour, and none masked
  const size_t image_length = icon.size() - kImageOffset;
  for (size_t i = 0; i < 4; ++i) icon[14 + i] = static_cast<uint8_t>(image_length >> 8 * i);

  const Decoded decoded = Decode(Icon, icon);
  EXPECT_EQ(decoded.status, STATUS_OK);
  EXPECT_EQ(decoded.pixels, std::vector<Pixel>(kSide * kSide, 0xFF010203));
}

TEST(GifDecoderTest, AHugeScreenIsRefusedAndAFrameWithoutWidthIsHarmless) {
  const auto gif = [](uint8_t screen, uint8_t width) {
    return FileBytes{'G', 'I', 'F', '8', '9', 'a', screen, screen, screen, screen, 0x80, 0, 0, 0,    0,    0, 9,  9,
                     9,   ',', 0,   0,   0,   0,   width,  0,      1,      0,      0,    2, 2, 0x4C, 0x01, 0, ';'};
  };
  EXPECT_EQ(Decode(Gif, gif(1, 1)).pixels, std::vector<Pixel>{0xFF090909});
  DecodedPicture picture({1, 1});
  EXPECT_EQ(FindFactory(Gif)->CreateImageDecoder(picture)->DecodeData(gif(255, 1), false).status, STATUS_NO_MEMORY);
  EXPECT_EQ(Decode(Gif, gif(1, 0)).times_finished, 1);
}

TEST(GifDecoderTest, AFileWithoutImagesIsAnEmptyPictureOnlyWhenItsTrailerCame) {
  const FileBytes screen = {'G', 'I', 'F', '8', '9', 'a', 5, 0, 3, 0, 0, 0, 0};
  FileBytes with_trailer = screen;
  with_trailer.push_back(';');
  const Decoded finished = Decode(Gif, with_trailer);
  EXPECT_EQ(finished.status, STATUS_OK);
  EXPECT_EQ(finished.main_size, (Size{5, 3}));
  EXPECT_EQ(finished.times_finished, 1);
  EXPECT_EQ(Decode(Gif, screen).status, STATUS_ERROR);
  FileBytes no_screen = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 3, 0, 0, 0, 0, ';'};
  EXPECT_EQ(Decode(Gif, no_screen).status, STATUS_ERROR);
}

TEST(JpegDecoderTest, HeadersWithoutARowAreAFailure) {
  EXPECT_EQ(Decode(Jpeg, std::span<const uint8_t>(Shell(kCjpeg)).first(630)).status, STATUS_ERROR);
  EXPECT_EQ(Decode(Jpeg, Shell(kCjpeg + "-arithmetic")).status, STATUS_ERROR);
}

TEST(SniffTest, WaitsForTheLongestSignatureAhead) {
  const ImageDecoderFactory* factory = nullptr;
  EXPECT_EQ(SniffType(FileBytes{'B', 'M', 0, 0, 0, 0, 0}, Undetermined, factory), SniffResult::NeedMoreData);
  EXPECT_EQ(SniffType(FileBytes{'B', 'M'}, Bmp, factory), SniffResult::Yes);
  EXPECT_EQ(SniffType(FileBytes(8, 0), Gif, factory), SniffResult::No);
}

TEST(SniffTest, EachFormatKeepsToItsOwnSignature) {
  using enum SniffResult;
  const auto bytes = [](std::string_view text) { return FileBytes(text.begin(), text.end()); };
  const std::tuple<FileBytes, ContentType, SniffResult> kCases[] = {
      // GIF asks for two digits and a sixth byte from A to z; the decoder is stricter later.
      {bytes("GIF12Z"), Gif, Yes},
      {bytes("GIF00_"), Gif, Yes},
      {bytes("GIF8a9"), Gif, No},
      {bytes("GIF89{"), Gif, No},
      {bytes("GIF89"), Gif, NeedMoreData},
      {bytes("\x88PNG\r\n\x1A\n"), Png, No},
      // WBMP has no signature: a header with a real size behind it is needed.
      {FileBytes{0, 0, 5, 5, 0, 0, 0, 0}, Wbmp, Yes},
      {FileBytes{0, 0, 0, 5, 0, 0, 0, 0}, Wbmp, No},
      {FileBytes{0, 0, 1, 0, 0, 0, 0, 0}, Wbmp, No},
      {FileBytes{0, 0, 5, 5, 0, 0, 0}, Wbmp, NeedMoreData},
  };
  for (const auto& [data, type, expected] : kCases) {
    EXPECT_EQ(FindFactory(type)->CheckType(data), expected) << std::string(data.begin(), data.end());
  }
  // Five bytes of a GIF leave the type open; an icon header is known before WBMP is asked.
  const ImageDecoderFactory* factory = nullptr;
  EXPECT_EQ(SniffType(bytes("GIF89"), Undetermined, factory), NeedMoreData);
  EXPECT_EQ(SniffType(FileBytes{0, 0, 1, 0, 1, 0, 0, 0}, Undetermined, factory), Yes);
  EXPECT_EQ(factory->type, Icon);
}

TEST(SniffTest, SizesComeFromTheHeaderAlone) {
  using enum SniffResult;
  const auto size_of = [](ContentType type, const FileBytes& data) {
    Size size;
    const SniffResult result = FindFactory(type)->GetSize(data, size);
    return std::pair(result, result == Yes ? size : Size());
  };
  // A WBMP's sizes are numbers of seven bits a byte: a byte with its top bit set says that more follow.
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 3, 0x82}).first, NeedMoreData);
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 3, 2, 0xFF}), std::pair(Yes, Size{3, 2}));
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 0x81, 0, 2, 0}), std::pair(Yes, Size{128, 2}));
  // The old 12-byte header has 16-bit sizes; a negative height draws from the top down.
  FileBytes core(26, 0);
  core[0] = 'B', core[1] = 'M', core[14] = 12, core[18] = 7, core[20] = 4, core[22] = 1, core[24] = 24;
  EXPECT_EQ(size_of(Bmp, core), std::pair(Yes, Size{7, 4}));
  FileBytes info(54, 0);
  info[0] = 'B', info[1] = 'M', info[14] = 40, info[18] = 9;
  for (int i = 22; i < 26; ++i) info[i] = 0xFF;
  info[22] = 0xFA, info[26] = 1, info[28] = 24;
  EXPECT_EQ(size_of(Bmp, info), std::pair(Yes, Size{9, 6}));
}

}  // namespace
}  // namespace torvi
