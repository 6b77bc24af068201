// A rendered SVG picture written out as the smallest valid PNG: the header chunk, one data chunk and the end chunk.
#include <zlib.h>

#include <array>
#include <cstring>

#include "foundation/arithmetic.h"
#include "images/bitmap.h"
#include "svg/svg_engine.h"

namespace torvi {
namespace {

constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kCompressionLevel = 8;
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColorTypeRgba = 6;
constexpr uint8_t kNoFilter = 0;

void AppendUint32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

/// Length, type and data are in place from `start`; the CRC covers the type and the data.
void CloseChunk(std::vector<uint8_t>& out, size_t start) {
  const size_t data_length = out.size() - start - 8;
  for (int index = 0; index < 4; ++index) out[start + index] = static_cast<uint8_t>(data_length >> (24 - 8 * index));
  uLong crc = crc32(0, nullptr, 0);
  crc = crc32(crc, out.data() + start + 4, static_cast<uInt>(data_length + 4));
  AppendUint32(out, static_cast<uint32_t>(crc));
}

size_t OpenChunk(std::vector<uint8_t>& out, const char (&type)[5]) {
  const size_t start = out.size();
  AppendUint32(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

/// Filter type none, then red, green, blue and alpha for every pixel.
void ConvertRow(const Bitmap& bitmap, int y, std::vector<Pixel>& pixels, std::vector<uint8_t>& row) {
  bitmap.GetLine(pixels, y);
  row[0] = kNoFilter;
  uint8_t* out = row.data() + 1;
  for (const Pixel pixel : pixels) {
    *out++ = static_cast<uint8_t>(RedOf(pixel));
    *out++ = static_cast<uint8_t>(GreenOf(pixel));
    *out++ = static_cast<uint8_t>(BlueOf(pixel));
    *out++ = static_cast<uint8_t>(AlphaOf(pixel));
  }
}

}  // namespace

Status SvgEngine::EncodeBitmapAsPng(const Bitmap& bitmap, std::vector<uint8_t>& png) {
  png.clear();
  const auto width = static_cast<uint32_t>(bitmap.Width());
  const auto height = static_cast<uint32_t>(bitmap.Height());
  // The rows as deflate sees them, each with its filter byte. Deflate is given all the room that it can need, so
  // that a picture that does not compress still fits.
  const auto row_bytes = CheckedAdd(CheckedMultiply<uint64_t>(width, 4).value_or(UINT64_MAX), 1);
  const auto raw_bytes = row_bytes ? CheckedMultiply<uint64_t>(*row_bytes, height) : std::nullopt;
  if (!raw_bytes || *raw_bytes > UINT32_MAX / 2) return STATUS_NO_MEMORY;

  z_stream stream{};
  if (deflateInit(&stream, kCompressionLevel) != Z_OK) return STATUS_NO_MEMORY;
  const uLong room = deflateBound(&stream, static_cast<uLong>(*raw_bytes));
  std::vector<Pixel> pixels(width);
  std::vector<uint8_t> row(static_cast<size_t>(*row_bytes));
  std::vector<uint8_t> out;
  out.reserve(kSignature.size() + 25 + 12 + room + 12);
  out.assign(kSignature.begin(), kSignature.end());

  const size_t header = OpenChunk(out, "IHDR");
  AppendUint32(out, width);
  AppendUint32(out, height);
  out.insert(out.end(), {kBitDepth, kColorTypeRgba, 0, 0, 0});
  CloseChunk(out, header);

  const size_t data = OpenChunk(out, "IDAT");
  const size_t compressed_start = out.size();
  out.resize(compressed_start + room);
  stream.next_out = out.data() + compressed_start;
  stream.avail_out = static_cast<uInt>(room);
  int result = Z_OK;
  for (uint32_t y = 0; y < height && result == Z_OK; ++y) {
    ConvertRow(bitmap, static_cast<int>(y), pixels, row);
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    result = deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
  }
  if (height == 0) result = deflate(&stream, Z_FINISH);
  const size_t compressed = room - stream.avail_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return STATUS_ERROR;
  out.resize(compressed_start + compressed);
  CloseChunk(out, data);

  CloseChunk(out, OpenChunk(out, "IEND"));
  png = std::move(out);
  return STATUS_OK;
}

}  // namespace torvi
