/*
 * Checks the image decoders against pixels from independent tools, then tests particular edge
 * cases with files built by hand. The samples are made by shell commands as the tests run, and are
 * decoded whole, in chunks, cut short and damaged. Hand-written bytes take the same way through
 * the decoders, with a GifWriter and a GifRecord where the order and content of the GIF callbacks
 * matter. The JPEG transform and colour output are driven directly with small blocks and frames,
 * which pins down their rounding. The last tests cover type detection and size reading, which work
 * from a file's first bytes.
 */
#include <optional>
#include <random>

#include "images/decoders/jpeg_idct.h"
#include "images/decoders/jpeg_output.h"
#include "images/decoders/png_decoder.h"
#include "images/image_samples.h"
#include "images/store/decoded_picture.h"

namespace torvi {
namespace {

using enum ContentType;

// The command writes the file to its standard output. The reference input is how the independent
// tool is told to read those bytes: a prefix such as `ico:` names the format, and a plain `-`
// leaves it to be recognised.
struct Sample {
  const char* name;
  ContentType type;
  std::string command;
  std::string reference_input = "-";
};

// A square that is wholly transparent, for formats or palettes in which a pixel is either there or
// not.
const std::string kHole = "-alpha set -region 20x20+5+5 -alpha transparent +region ";
// Alpha grows with the column, from 0 at the left to 82/83 at the right, so partial values are
// covered.
const std::string kFade = "-alpha set -channel A -fx i/w +channel ";
// Ends in an open cjpeg command, so that a sample can append its options.
const std::string kCjpeg = kScene + "ppm:- | cjpeg ";

// The names become the test names, so they must be unique and made of letters, digits or
// underscores. Where a scan script is used, `3<&0` turns the echoed text into descriptor 3 for the
// group, because cjpeg's own standard input is already taken by the picture.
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

// The file is made from the sample's command, so `sample_` has to be declared before `file_`:
// members are initialized in order of declaration.
class DecoderTest : public testing::TestWithParam<Sample> {
 protected:
  const Sample& sample_ = GetParam();
  const FileBytes file_ = Shell(sample_.command);
};

TEST_P(DecoderTest, MatchesAnIndependentDecoder) {
  const ImageDecoderFactory* factory = nullptr;
  // Png is given as the type for all samples, so for the others this also checks that the content
  // wins over a wrong claim.
  ASSERT_EQ(SniffType(file_, Png, factory), SniffResult::Yes);
  EXPECT_EQ(factory->type, sample_.type);
  Size size;
  EXPECT_EQ(factory->GetSize(file_, size), SniffResult::Yes);
  // Neither side is a multiple of 8 (83 is 10 x 8 + 3, 61 is 7 x 8 + 5), so JPEG blocks and packed
  // rows end in a partly used piece.
  EXPECT_EQ(size, (Size{83, 61}));

  const bool lossy = sample_.type == Jpeg;
  // JPEG files go through djpeg first, so their reference comes from that decoder; the other
  // formats are read by the reference tool itself.
  const auto expected = ReferencePixels(sample_.command + (lossy ? " | djpeg" : ""), sample_.reference_input);
  const Decoded decoded = Decode(sample_.type, file_);
  ASSERT_EQ(decoded.status, STATUS_OK);
  // An ASSERT, because the loop below indexes both lists by the length of one.
  ASSERT_EQ(decoded.pixels.size(), expected.size());
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    for (const auto channel : {RedOf, GreenOf, BlueOf, AlphaOf}) {
      worst = std::max(worst, std::abs(int(channel(decoded.pixels[i])) - int(channel(expected[i]))));
    }
  }
  // The fast transform's 8-bit constants and the truncated colour offsets cost a few levels.
  EXPECT_LE(worst, lossy ? 8 : 0);
}

TEST_P(DecoderTest, AnyChunkingGivesTheSamePixels) {
  const Decoded whole = Decode(sample_.type, file_);
  // Chunks of one byte split each field that is longer than a byte, and 7 and 300 make the breaks
  // fall at changing places within the structures.
  for (const size_t chunk : {1, 7, 300}) {
    const Decoded pieces = Decode(sample_.type, file_, chunk);
    EXPECT_TRUE(pieces.pixels == whole.pixels) << chunk;
    // The end must be reported once in all, not once per chunk.
    EXPECT_EQ(pieces.times_finished, 1) << chunk;
  }
}

TEST_P(DecoderTest, ADamagedFileEitherFinishesOrFails) {
  // A picture cut short shows the rows that came, but an icon is decoded only once its whole image is there.
  const Decoded cut = Decode(sample_.type, std::span(file_).first(file_.size() * 9 / 10));
  EXPECT_EQ(cut.times_finished, sample_.type == Icon ? 0 : 1);
  if (sample_.type == Icon) {
    EXPECT_EQ(cut.status, STATUS_ERROR);
  }
  // Three bytes are too few for a header in any of the sampled formats.
  EXPECT_EQ(Decode(sample_.type, std::span(file_).first(3)).status, STATUS_ERROR);
  // A fixed seed repeats the same damage on each run, so a failing round can be reproduced by its
  // number.
  std::mt19937 random(1);
  for (int round = 0; round < 100; ++round) {
    FileBytes damaged = file_;
    // Even rounds damage only the first 300 bytes, where the headers and tables lie, and odd
    // rounds the whole file. The even rounds need samples of at least 300 bytes, or the index
    // would leave the buffer.
    for (int i = 0; i < 3; ++i) damaged[random() % (round % 2 ? damaged.size() : 300)] = static_cast<uint8_t>(random());
    const Decoded decoded = Decode(sample_.type, damaged, 1000);
    // Either outcome is accepted, but the two reports must agree: success finishes exactly once,
    // and failure does not finish at all.
    EXPECT_EQ(decoded.times_finished, IsOk(decoded.status) ? 1 : 0) << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, testing::ValuesIn(kSamples),
                         [](const auto& info) { return info.param.name; });

// Builds the 14-byte file header and the 40-byte information header, with `rest` as palette and
// pixels straight after them. Each field gets only its lowest byte, so a value must stay below
// 256. The 2 at offset 46 is the number of palette colours.
FileBytes Bitmap(int width, int height, int bits, int compression, const FileBytes& rest) {
  FileBytes file(54);
  const std::pair<int, int> fields[] = {{0, 'B'},     {1, 'M'},   {14, 40},          {18, width},
                                        {22, height}, {28, bits}, {30, compression}, {46, 2}};
  for (const auto& [offset, value] : fields) file[offset] = static_cast<uint8_t>(value);
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

// The size is told once the header's checksum and the next chunk's header have come as well: 41 bytes.
TEST(PngDecoderTest, TheSizeWaitsForTheHeadersChecksumAndTheNextChunksHeader) {
  const FileBytes file = Shell(kScene + "png24:-");
  // The sum is 8 bytes of signature, 8 of chunk header, 13 of header data, 4 of checksum and 8 of
  // the next chunk's header. The call says that more will come, so stopping at 40 is no failure,
  // only a size not yet told.
  for (const size_t arrived : {size_t{40}, size_t{41}}) {
    Decoded decoded;
    const auto decoder = FindFactory(Png)->CreateImageDecoder(decoded);
    EXPECT_EQ(decoder->DecodeData(std::span(file).first(arrived), true).status, STATUS_OK);
    EXPECT_EQ(decoded.main_size, (arrived == 41 ? Size{83, 61} : Size{})) << arrived;
  }
}

TEST(BmpDecoderTest, FourthBytesAreAlphaOnlyWhenOneIsSet) {
  // Pixels are stored blue, green, red, and rows from the bottom up, so 4, 5, 6 comes first as
  // 0xFF060504.
  EXPECT_EQ(Decode(Bmp, Bitmap(1, 2, 32, 0, {1, 2, 3, 0, 4, 5, 6, 0})).pixels,
            (std::vector<Pixel>{0xFF060504, 0xFF030201}));
  // One fourth byte that is not zero makes all of them alpha. The top pixel then has alpha 9, and
  // the lower one, with alpha 0, loses its colour as well.
  EXPECT_EQ(Decode(Bmp, Bitmap(1, 2, 32, 0, {1, 2, 3, 0, 4, 5, 6, 9})).pixels, (std::vector<Pixel>{0x09060504, 0}));
}

TEST(BmpDecoderTest, ThePaletteFollowsTheWholeInformationHeader) {
  constexpr uint8_t kLongerHeader = 108;
  FileBytes file = Bitmap(1, 1, 8, 0, {/*palette*/ 1, 2, 3, 0, 4, 5, 6, 0, /*row*/ 1, 0, 0, 0});
  file[14] = kLongerHeader;
  // The 68 extra header bytes are zeros and move the palette from 54 to 122. A palette read at 54
  // would be black, while index 1 of the real one is 4, 5, 6.
  file.insert(file.begin() + 54, kLongerHeader - 40, 0);
  EXPECT_EQ(Decode(Bmp, file).pixels, std::vector<Pixel>{0xFF060504});
}

TEST(BmpDecoderTest, ADeltaStaysInsideTheRow) {
  // The run paints one pixel with index 1, the delta asks to go 200 to the right in a row of two,
  // and nine more pixels follow. None of the nine may land, so the second pixel keeps index 0,
  // which is 0xFF000001.
  const FileBytes palette_and_runs = {1, 0, 0, 0, 2, 0, 0, 0, /*run*/ 1, 1, /*delta*/ 0, 2, 200, 0, 9, 1, 0, 1};
  EXPECT_EQ(Decode(Bmp, Bitmap(2, 1, 8, 1, palette_and_runs)).pixels, (std::vector<Pixel>{0xFF000002, 0xFF000001}));
}

TEST(IcoDecoderTest, ASideOfZeroInTheDirectoryIsTwoHundredAndFiftySix) {
  constexpr int kSide = 256;
  constexpr size_t kRowBytes = kSide / 8;
  constexpr uint8_t kImageOffset = 6 + 16;  // after the directory of one entry
  // The two zeros after the six-byte directory header are the width and height; a byte cannot hold
  // 256.
  FileBytes icon = {0, 0, 1, 0, 1, 0, /*entry: 0 by 0, two colours, one plane, one bit*/ 0, 0, 2, 0, 1, 0, 1, 0};
  icon.resize(kImageOffset);
  icon[18] = kImageOffset;
  FileBytes header(40);
  // The bitmap header gives the sides in full, in the second byte of each field: 1 is a width of
  // 256 and 2 a height of 512, because an icon's height counts the picture and its mask together.
  const std::pair<int, int> fields[] = {{0, 40}, {5, kSide >> 8}, {9, 2 * kSide >> 8}, {12, 1}, {14, 1}};
  for (const auto& [offset, value] : fields) header[offset] = static_cast<uint8_t>(value);
  icon.insert(icon.end(), header.begin(), header.end());
  icon.insert(icon.end(), {3, 2, 1, 0, 9, 9, 9, 0});  // the palette
  // Picture and mask take 256 rows of 32 bytes each, 16384 in all.
  icon.resize(icon.size() + 2 * kSide * kRowBytes);   // every pixel of the first colour, and none masked
  const size_t image_length = icon.size() - kImageOffset;
  // The length is written low byte first: 40 + 8 + 16384 is 16432, or 0x4030, giving 0x30, 0x40,
  // 0, 0.
  for (size_t i = 0; i < 4; ++i) icon[14 + i] = static_cast<uint8_t>(image_length >> 8 * i);

  const Decoded decoded = Decode(Icon, icon);
  EXPECT_EQ(decoded.status, STATUS_OK);
  EXPECT_EQ(decoded.pixels, std::vector<Pixel>(kSide * kSide, 0xFF010203));

  // An entry whose length leaves out its last row of mask is refused.
  icon.resize(icon.size() - kRowBytes);
  // The directory's length is lowered along with the file, to 16400, so the two still agree and
  // only the missing mask row can be the reason for refusal.
  for (size_t i = 0; i < 4; ++i) icon[14 + i] = static_cast<uint8_t>((image_length - kRowBytes) >> 8 * i);
  EXPECT_EQ(Decode(Icon, icon).status, STATUS_ERROR);
}

TEST(GifDecoderTest, AHugeScreenIsRefusedAndAFrameWithoutWidthIsHarmless) {
  // `screen` fills both bytes of both sides, so 1 means 257 by 257 and 255 means 65535 by 65535.
  // `width` is that of the only frame, whose data holds a single pixel of index 1.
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
  // A header and a 5 by 3 screen without a colour table, 13 bytes in all.
  const FileBytes screen = {'G', 'I', 'F', '8', '9', 'a', 5, 0, 3, 0, 0, 0, 0};
  FileBytes with_trailer = screen;
  with_trailer.push_back(';');
  const Decoded finished = Decode(Gif, with_trailer);
  EXPECT_EQ(finished.status, STATUS_OK);
  EXPECT_EQ(finished.main_size, (Size{5, 3}));
  EXPECT_EQ(finished.times_finished, 1);
  EXPECT_EQ(Decode(Gif, screen).status, STATUS_ERROR);
  // The trailer does not help when the screen's width is zero.
  FileBytes no_screen = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 3, 0, 0, 0, 0, ';'};
  EXPECT_EQ(Decode(Gif, no_screen).status, STATUS_ERROR);
}

/// Writes GIF files by hand. Each index is coded after a clear code, so that the code table never grows.
class GifWriter {
 public:
  GifWriter(int width, int height, std::string_view version = "GIF89a") : bytes_(version.begin(), version.end()) {
    Little16(width), Little16(height);
    // A global table of two colours.
    bytes_.insert(bytes_.end(), {0x80, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  }
  // Bit 0 of the flags marks the index as transparent, and bits 2 to 4 hold the disposal. It has
  // to be called before the image it is meant for.
  GifWriter& Control(uint8_t flags, int delay, uint8_t transparent_index) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, flags});
    Little16(delay);
    bytes_.insert(bytes_.end(), {transparent_index, 0});
    return *this;
  }
  GifWriter& Loop(uint8_t first, int count) {
    // The byte 0x0B is the length of the eleven-character name, and the final 3 that of the
    // sub-block made of `first` and the 16-bit count. The zero pushed last ends the extension.
    constexpr std::string_view kName = "\x21\xFF\x0BNETSCAPE2.0\x03";
    bytes_.insert(bytes_.end(), kName.begin(), kName.end());
    bytes_.push_back(first);
    Little16(count);
    bytes_.push_back(0);
    return *this;
  }
  // Indices must be 0 to 3, since a minimum code size of 2 makes 4 the clear code and 5 the end
  // code. Codes are three bits wide, packed from the low bit up: the single index 0 becomes 4, 0,
  // 5, which is 0x144 and so the bytes 0x44, 0x01.
  GifWriter& Image(Rect rect, std::vector<uint8_t> indices, bool interlaced = false) {
    bytes_.push_back(',');
    Little16(rect.x), Little16(rect.y), Little16(rect.width), Little16(rect.height);
    bytes_.insert(bytes_.end(), {static_cast<uint8_t>(interlaced ? 0x40 : 0), 2});
    constexpr int kClear = 4, kEnd = 5, kWidth = 3;
    FileBytes data;
    uint32_t bits = 0;
    int count = 0;
    const auto code = [&](int value) {
      bits |= value << count;
      for (count += kWidth; count >= 8; count -= 8, bits >>= 8) data.push_back(bits & 0xFF);
    };
    for (const uint8_t index : indices) code(kClear), code(index);
    code(kEnd);
    // The last bits rarely fill a byte; without this the end code could be lost.
    if (count) data.push_back(bits & 0xFF);
    // Data goes out in sub-blocks of at most 255 bytes, each after its length, and a zero length
    // ends them. A 100 by 100 image has 20001 codes, so 7501 bytes in 30 sub-blocks.
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t size = std::min<size_t>(255, data.size() - at);
      bytes_.push_back(static_cast<uint8_t>(size));
      bytes_.insert(bytes_.end(), data.begin() + at, data.begin() + at + size);
    }
    bytes_.push_back(0);
    return *this;
  }
  // Adds the trailer on each call, so it is called once, when the file is complete.
  FileBytes Done() {
    bytes_.push_back(';');
    return bytes_;
  }

 private:
  void Little16(int value) {
    bytes_.insert(bytes_.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  }

  FileBytes bytes_;
};

/// Everything a GIF decoder reports, in the order it came.
struct GifRecord final : ImageDecoderListener {
  struct Row {
    int line, lines;
    FileBytes indices;
    bool operator==(const Row&) const = default;
  };
  bool OnInitMainFrame(Size size) override {
    main_size = size;
    return true;
  }
  void OnNewFrame(const ImageFrameData& frame) override { frames.push_back(frame); }
  // The row is only borrowed for the call, so its indices are copied.
  void OnIndexedLineReady(std::span<const uint8_t> row, int line, int lines) override {
    rows.push_back({line, lines, FileBytes(row.begin(), row.end())});
  }
  void OnAnimationInfo(int loop_count) override { loops.push_back(loop_count); }
  void OnDecodingFinished() override { ++times_finished; }

  Size main_size;
  std::vector<ImageFrameData> frames;
  std::vector<Row> rows;
  std::vector<int> loops;
  int times_finished = 0;
};

// Gives the whole file in one call with nothing more to come, so an unfinished file shows up as an
// error status.
GifRecord DecodeGif(std::span<const uint8_t> file, Status expected = STATUS_OK) {
  GifRecord record;
  EXPECT_EQ(FindFactory(Gif)->CreateImageDecoder(record)->DecodeData(file, false).status, expected);
  return record;
}

TEST(GifDecoderTest, AControlExtensionAppliesToTheNextImageOnly) {
  using enum FrameDisposal;
  const Rect pixel{0, 0, 1, 1};
  const GifRecord record = DecodeGif(GifWriter(1, 1)
                                         .Control(0x10, 0, 0)  // A disposal field of 4 is unknown.
                                         .Image(pixel, {0})
                                         .Control(0x09, 1, 1)
                                         .Image(pixel, {0})
                                         .Control(0x0C, 2, 0)
                                         .Image(pixel, {0})
                                         .Image(pixel, {0})
                                         .Done());
  struct Expected {
    int duration;
    FrameDisposal disposal;
    bool transparent;
  };
  // The disposal is the flags shifted right by two: 0x10 gives 4, taken as Keep, 0x09 gives 2 and
  // 0x0C gives 3. Delays of 0 and 1 are raised to 10, but 2 stands. The fourth image has no
  // control of its own and gets the defaults, not the third one's values.
  const Expected expected[] = {
      {10, Keep, false}, {10, RestoreBackground, true}, {2, RestorePrevious, false}, {10, Keep, false}};
  ASSERT_EQ(record.frames.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.frames[i].duration, expected[i].duration);
    EXPECT_EQ(record.frames[i].disposal, expected[i].disposal);
    EXPECT_EQ(record.frames[i].transparent, expected[i].transparent);
  }
  EXPECT_EQ(record.times_finished, 1);
  for (const std::string_view version : {"GIF87a", "GIF89a"})
    EXPECT_EQ(DecodeGif(GifWriter(1, 1, version).Image(pixel, {0}).Done()).frames.size(), 1);
  for (const std::string_view version : {"GIF89b", "GIF90a"})
    DecodeGif(GifWriter(1, 1, version).Image(pixel, {0}).Done(), STATUS_ERROR);
}

TEST(GifDecoderTest, IndicesPastTheColourTableTakeTheControlsIndex) {
  const Rect row{0, 0, 3, 1};
  struct Case {
    const char* name;
    std::optional<std::pair<uint8_t, uint8_t>> control;  // Flags and index.
    FileBytes indices, expected;
  };
  // The table has two colours, so indices 2 and 3 lie past it. They become 0 without a control and
  // the control's index with one, whether or not that is marked transparent. In the last case the
  // replacement, 3, is itself past the table and is kept, while 0 stays as it is.
  const Case cases[] = {
      {"no control", {}, {3, 1, 2}, {0, 1, 0}},
      {"opaque control", {{0, 1}}, {3, 1, 2}, {1, 1, 1}},
      {"transparent index past the table", {{1, 3}}, {2, 0, 3}, {3, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifWriter writer(3, 1);
    if (c.control) writer.Control(c.control->first, 0, c.control->second);
    const GifRecord record = DecodeGif(writer.Image(row, c.indices).Done());
    ASSERT_EQ(record.rows.size(), 1);
    EXPECT_EQ(record.rows[0].indices, c.expected);
  }
}

TEST(GifDecoderTest, InterlacedRowsComeInFourPasses) {
  using Row = GifRecord::Row;
  struct Case {
    int height;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {3, {{0, 8, {0}}, {2, 2, {1}}, {1, 1, {0}}}},
      {5, {{0, 8, {0}}, {4, 4, {1}}, {2, 2, {0}}, {1, 1, {1}}, {3, 1, {0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    FileBytes indices;
    for (int i = 0; i < c.height + 2; ++i) indices.push_back(i % 2);  // Two too many, which are dropped.
    EXPECT_EQ(DecodeGif(GifWriter(1, c.height).Image({0, 0, 1, c.height}, indices, true).Done()).rows, c.rows);
  }
}

TEST(GifDecoderTest, TheLoopExtensionCountsOnlyWithItsLoopSubBlock) {
  const auto loops = [](uint8_t first, int count) {
    return DecodeGif(GifWriter(1, 1).Loop(first, count).Image({0, 0, 1, 1}, {0}).Done()).loops;
  };
  EXPECT_EQ(loops(1, 0), std::vector<int>{0});
  // 300 needs both bytes of the count, 0x2C and 0x01.
  EXPECT_EQ(loops(1, 300), std::vector<int>{300});
  // A sub-block that begins with something other than 1 reports no loop count at all.
  EXPECT_EQ(loops(2, 5), std::vector<int>{});
}

TEST(GifDecoderTest, TheFirstImageSettlesTheSizeOfThePicture) {
  struct Case {
    std::string_view version;
    Size screen;
    Rect image;
    Size main_size;
    Point placed;
  };
  // In the GIF87a cases the picture takes the image's size and the offset is dropped. In the
  // GIF89a cases the screen's size stands, unless the image is larger, as 100 by 100 is on 50 by
  // 50. An image of exactly the screen's size is moved to the corner, so its offset of 7, 3 is
  // lost.
  const Case cases[] = {
      {"GIF89a", {50, 50}, {10, 10, 100, 100}, {100, 100}, {10, 10}},
      {"GIF89a", {50, 50}, {7, 3, 50, 50}, {50, 50}, {0, 0}},
      {"GIF87a", {50, 50}, {0, 0, 20, 10}, {20, 10}, {0, 0}},
      {"GIF89a", {50, 50}, {0, 0, 20, 10}, {50, 50}, {0, 0}},
      {"GIF87a", {50, 50}, {30, 40, 20, 10}, {20, 10}, {0, 0}},
      {"GIF89a", {50, 50}, {30, 40, 20, 10}, {50, 50}, {30, 40}},
      {"GIF89a", {50, 50}, {5, 5, 10, 10}, {50, 50}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.image.x << "," << c.image.y);
    // The image data must hold all its pixels, or the decode would be cut short before the sizes
    // are compared.
    const FileBytes pixels(c.image.width * c.image.height, 1);
    const GifRecord record =
        DecodeGif(GifWriter(c.screen.width, c.screen.height, c.version).Image(c.image, pixels).Done());
    EXPECT_EQ(record.main_size, c.main_size);
    ASSERT_EQ(record.frames.size(), 1);
    EXPECT_EQ(record.frames[0].rect.x, c.placed.x);
    EXPECT_EQ(record.frames[0].rect.y, c.placed.y);
  }
}

TEST(GifDecoderTest, ACallDecodesThePixelsOfOneImageWhileMoreIsToCome) {
  constexpr int kFrames = 10;
  GifWriter writer(2, 1);
  for (int i = 0; i < kFrames; ++i) writer.Control(0, 5, 0).Image({0, 0, 2, 1}, {1, 0});
  const FileBytes file = writer.Done();
  GifRecord record;
  const auto decoder = FindFactory(Gif)->CreateImageDecoder(record);
  std::span<const uint8_t> rest(file);
  for (int call = 1; call < kFrames; ++call) {
    SCOPED_TRACE(call);
    const DecodeResult result = decoder->DecodeData(rest, true);
    ASSERT_EQ(result.status, STATUS_OK);
    ASSERT_GT(result.unconsumed, 0);
    // What a call leaves unconsumed has to be offered again, so the next call starts at the tail
    // of the same buffer.
    rest = rest.last(result.unconsumed);
    EXPECT_EQ(record.frames.size(), call + 1);  // The next image's description comes before its pixels.
    EXPECT_EQ(record.rows.size(), call);
  }
  // After nine calls ten frames have been described but only nine rows decoded; this last call
  // brings the tenth row and the end.
  EXPECT_EQ(decoder->DecodeData(rest, false).status, STATUS_OK);
  EXPECT_EQ(record.rows.size(), kFrames);
  EXPECT_EQ(record.times_finished, 1);
}

TEST(JpegDecoderTest, HeadersWithoutARowAreAFailure) {
  // The cut at 630 bytes leaves the file's headers without a decoded row. Unlike other shortened
  // pictures, which finish with the rows that came, this one must fail.
  EXPECT_EQ(Decode(Jpeg, std::span<const uint8_t>(Shell(kCjpeg)).first(630)).status, STATUS_ERROR);
  EXPECT_EQ(Decode(Jpeg, Shell(kCjpeg + "-arithmetic")).status, STATUS_ERROR);
}

// The transform works in whole numbers with 8-bit constants, each product taken after the value has lost its eight
// fraction bits; a table that a picture never defines holds ones without the scale factors.
TEST(JpegQuantTableTest, TransformsInWholeNumbersWithEightBitConstants) {
  // Coefficients not listed are zero, and the stride of one block side packs the result into 64
  // samples.
  const auto transform = [](const JpegQuantTable& table, const std::vector<std::pair<int, int16_t>>& coefficients) {
    JpegBlock block{};
    for (const auto& [position, value] : coefficients) block[position] = value;
    std::vector<uint8_t> samples(kJpegBlockSize);
    table.InverseTransform(block, samples.data(), kJpegBlockSide);
    return samples;
  };
  JpegQuantTable ones;
  for (int position = 0; position < static_cast<int>(kJpegBlockSize); ++position) ones.Set(position, 1);
  // A lone first coefficient of 8 adds 8 / 8 = 1 to the middle level of 128 in all samples. The
  // table that was never set loses it, which leaves 128.
  EXPECT_EQ(transform(ones, {{0, 8}}), std::vector<uint8_t>(kJpegBlockSize, 129));
  EXPECT_EQ(transform(JpegQuantTable(), {{0, 8}}), std::vector<uint8_t>(kJpegBlockSize, 128));
  const std::vector<uint8_t> expected = {
      135, 135, 136, 136, 138, 139, 141, 142, 134, 134, 135, 135, 137, 139, 141, 142, 133, 133, 134, 135, 136, 138,
      140, 141, 131, 131, 132, 133, 135, 137, 139, 141, 129, 129, 130, 132, 134, 137, 139, 140, 127, 127, 129, 130,
      133, 135, 138, 139, 126, 126, 128, 129, 132, 135, 137, 139, 125, 125, 127, 128, 131, 134, 137, 138};
  // Positions count along the rows: 1 is the slowest change across and 8 the slowest change down.
  // The negative value at 1 makes the samples rise to the right, from 135 to 142 in the first row,
  // and the positive one at 8 makes them fall downwards, from 135 to 125.
  EXPECT_EQ(transform(ones, {{0, 50}, {1, -30}, {8, 20}, {9, 7}, {2, 5}}), expected);
}

// Colours are converted in whole numbers with each offset truncated, and chroma that is only halved across is
// smoothed with each of its two weighed samples rounded on its own.
TEST(JpegOutputTest, ChromaIsResampledAndConvertedInWholeNumbers) {
  const auto component = [](int horizontal, Size size, std::vector<uint8_t> samples) {
    return JpegComponent{.horizontal = horizontal, .size = size, .blocks_across = 1, .samples = std::move(samples)};
  };
  const struct {
    int luma_horizontal;
    std::vector<uint8_t> blue_and_red;
    std::vector<Pixel> expected;
  } cases[] = {
      {1, {130}, {PackPixel(102, 98, 103)}},
      {1, {255}, {PackPixel(255, 121, 255)}},
      {2, {130, 130}, {PackPixel(102, 98, 103), PackPixel(104, 97, 105), PackPixel(104, 97, 105)}},
  };
  for (const auto& each : cases) {
    const int width = static_cast<int>(each.expected.size());
    const uint8_t luma = each.blue_and_red[0] == 255 ? 255 : 100;
    JpegFrame frame{.size = {width, 1}, .color_space = JpegColorSpace::YCbCr, .max_horizontal = each.luma_horizontal};
    std::vector<uint8_t> chroma = each.blue_and_red;
    // The samples are stored as whole blocks, so the one or two that count are padded with zeros.
    chroma.resize(kJpegBlockSize);
    frame.components = {component(each.luma_horizontal, {width, 1}, std::vector<uint8_t>(2 * kJpegBlockSize, luma)),
                        component(1, {static_cast<int>(each.blue_and_red.size()), 1}, chroma),
                        component(1, {static_cast<int>(each.blue_and_red.size()), 1}, chroma)};
    std::vector<Pixel> row;
    JpegOutput output(frame, [&](std::span<const uint32_t> pixels, int) { row.assign(pixels.begin(), pixels.end()); });
    output.OutputBand(0);
    EXPECT_EQ(row, each.expected) << width;
  }

  // Other factors take the nearest sample by steps of 11 fraction bits: line 3 of three luma rows to a chroma row is
  // 3 x 682 / 2048, still in the first chroma row.
  std::vector<uint8_t> chroma(2 * kJpegBlockSize, 200);
  std::fill_n(chroma.begin(), kJpegBlockSide, 130);
  JpegFrame frame{.size = {1, 4}, .color_space = JpegColorSpace::YCbCr, .max_vertical = 3};
  frame.components = {component(1, {1, 4}, std::vector<uint8_t>(3 * kJpegBlockSize, 100)), component(1, {1, 2}, chroma),
                      component(1, {1, 2}, chroma)};
  // The helper sets only the horizontal factor, so the vertical one is given here, before the
  // output is made.
  frame.components[0].vertical = 3;
  std::vector<Pixel> lines;
  JpegOutput output(frame, [&](std::span<const uint32_t> pixels, int) { lines.push_back(pixels[0]); });
  output.OutputBand(0);
  EXPECT_EQ(lines, std::vector<Pixel>(4, PackPixel(102, 98, 103)));
}

// Chroma halved both ways is smoothed towards the nearer of its other rows, which may lie in the padding below a
// picture's foot; only the top line, and a foot that ends its band, are smoothed along alone.
TEST(JpegOutputTest, HalvedChromaAtThePicturesFootTakesTheRowBelow) {
  JpegFrame frame{.size = {2, 2}, .color_space = JpegColorSpace::YCbCr, .max_horizontal = 2, .max_vertical = 2};
  // The component is one sample high, so the 200s from its second row on are padding. They must
  // nevertheless affect the second line. Red difference and luma stay at 128, which leaves blue as
  // the only channel worth recording.
  std::vector<uint8_t> blue_difference(kJpegBlockSize, 200);
  std::fill_n(blue_difference.begin(), kJpegBlockSide, 100);
  frame.components = {{.horizontal = 2,
                       .vertical = 2,
                       .size = {2, 2},
                       .blocks_across = 2,
                       .samples = std::vector<uint8_t>(4 * kJpegBlockSize, 128)},
                      {.size = {1, 1}, .blocks_across = 1, .samples = blue_difference},
                      {.size = {1, 1}, .blocks_across = 1, .samples = std::vector<uint8_t>(kJpegBlockSize, 128)}};
  std::vector<int> blues;
  JpegOutput output(frame, [&](std::span<const uint32_t> pixels, int) { blues.push_back(BlueOf(pixels[0])); });
  output.OutputBand(0);
  // 128 + (100 - 128) x 3629 / 2048, and (3 x 100 + 200 + 2) / 4 = 125 for the second line.
  EXPECT_EQ(blues, (std::vector<int>{79, 123}));
}

TEST(SniffTest, WaitsForTheLongestSignatureAhead) {
  const ImageDecoderFactory* factory = nullptr;
  // Seven bytes are one short of PNG's eight-byte signature, so with no type given the answer
  // waits even though BM is already there. With Bmp given, as below, two bytes are enough.
  EXPECT_EQ(SniffType(FileBytes{'B', 'M', 0, 0, 0, 0, 0}, Undetermined, factory), SniffResult::NeedMoreData);
  EXPECT_EQ(SniffType(FileBytes{'B', 'M'}, Bmp, factory), SniffResult::Yes);
  EXPECT_EQ(SniffType(FileBytes(8, 0), Gif, factory), SniffResult::No);
}

TEST(SniffTest, EachFormatKeepsToItsOwnSignature) {
  using enum SniffResult;
  // A view made from a literal ends at its first zero byte, so the cases that contain zeros are
  // written as FileBytes instead.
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
  // The size counts only with a Yes, so for the other results an empty one is returned in its
  // place.
  const auto size_of = [](ContentType type, const FileBytes& data) {
    Size size;
    const SniffResult result = FindFactory(type)->GetSize(data, size);
    return std::pair(result, result == Yes ? size : Size());
  };
  // A WBMP's sizes are numbers of seven bits a byte: a byte with its top bit set says that more follow.
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 3, 0x82}).first, NeedMoreData);
  // Both sizes are complete here, but a byte of picture data has to follow before they are
  // believed.
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 3, 2}).first, NeedMoreData);
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 3, 2, 0xFF}), std::pair(Yes, Size{3, 2}));
  // 0x81 carries 1 and says that another byte follows: 1 x 128 + 0 is 128.
  EXPECT_EQ(size_of(Wbmp, FileBytes{0, 0, 0x81, 0, 2, 0}), std::pair(Yes, Size{128, 2}));
  // A PNG's size is read from its header chunk as soon as both fields are there, and must be positive.
  FileBytes png(24, 0);
  std::ranges::copy(kPngSignature, png.begin());
  // Both fields are four bytes with the high byte first, the width at 16 to 19 and the height at
  // 20 to 23, so the last bytes hold the small numbers.
  png[19] = 5, png[23] = 3;
  EXPECT_EQ(size_of(Png, png), std::pair(Yes, Size{5, 3}));
  EXPECT_EQ(size_of(Png, FileBytes(png.begin(), png.end() - 1)).first, NeedMoreData);
  // The top bit of the width makes it negative as a signed number.
  png[16] = 0x80;
  EXPECT_EQ(size_of(Png, png).first, No);
  // The old 12-byte header has 16-bit sizes; a negative height draws from the top down.
  FileBytes core(26, 0);
  core[0] = 'B', core[1] = 'M', core[14] = 12, core[18] = 7, core[20] = 4, core[22] = 1, core[24] = 24;
  EXPECT_EQ(size_of(Bmp, core), std::pair(Yes, Size{7, 4}));
  FileBytes info(54, 0);
  info[0] = 'B', info[1] = 'M', info[14] = 40, info[18] = 9;
  for (int i = 22; i < 26; ++i) info[i] = 0xFF;
  // The height's bytes become FA FF FF FF, low byte first, which is -6, and its absolute value is
  // reported.
  info[22] = 0xFA, info[26] = 1, info[28] = 24;
  EXPECT_EQ(size_of(Bmp, info), std::pair(Yes, Size{9, 6}));
  // A GIF takes its logical screen's size until a frame says otherwise, even when what follows does not decode.
  FileBytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  for (uint8_t byte : {20, 0, 10, 0, 0, 0, 0}) gif.push_back(byte);
  // Nine bytes end in the middle of the height, which takes up offsets 8 and 9.
  EXPECT_EQ(size_of(Gif, FileBytes(gif.begin(), gif.begin() + 9)).first, NeedMoreData);
  EXPECT_EQ(size_of(Gif, gif), std::pair(Yes, Size{20, 10}));
  gif.push_back('!'), gif.push_back(0x99);
  EXPECT_EQ(size_of(Gif, gif), std::pair(Yes, Size{20, 10}));
}

}  // namespace
}  // namespace torvi
