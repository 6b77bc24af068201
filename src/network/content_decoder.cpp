/*
 * Inflates gzip, zlib and raw deflate data piece by piece into one fixed buffer that is handed to
 * the sink whenever it has been filled or the input runs out. Decode holds back input until two
 * bytes are there to choose the format, then passes everything through Inflate.
 */
#include "network/content_decoder.h"

#define ZLIB_CONST
#include <zlib.h>

#include "foundation/status.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr size_t kOutputSize = 32 * 1024;
constexpr uint8_t kGzipMagic[] = {0x1F, 0x8B};
constexpr int kGzipWindowBits = MAX_WBITS + 16;

/// Servers mix up the three wrappings of deflate data, so the first two bytes decide.
int WindowBitsFor(uint8_t first, uint8_t second) {
  if (first == kGzipMagic[0] && second == kGzipMagic[1]) return kGzipWindowBits;
  // For 0x78 0x9C the low four bits are 8, deflate, and 0x789C is 30876, a multiple of 31, so it
  // is a zlib header.
  const bool has_zlib_header = (first & 0x0F) == Z_DEFLATED && (first << 8 | second) % 31 == 0;  // RFC 1950 §2.2
  // Negative window bits tell zlib to expect raw deflate without header or checksum.
  return has_zlib_header ? MAX_WBITS : -MAX_WBITS;
}

}  // namespace

std::unique_ptr<ContentDecoder> ContentDecoder::Create(std::string_view coding) {
  if (StartsWithIgnoreCase(coding, "x-")) coding.remove_prefix(2);
  if (!EqualsIgnoreCase(coding, "gzip") && !EqualsIgnoreCase(coding, "deflate")) return nullptr;
  return std::make_unique<ContentDecoder>();
}

// make_unique zeroes the z_stream, as inflateInit2 needs: null allocators select zlib's own.
ContentDecoder::ContentDecoder() : stream_(std::make_unique<z_stream>()), output_(kOutputSize) {}

ContentDecoder::~ContentDecoder() {
  if (started_) inflateEnd(stream_.get());
}

bool ContentDecoder::Decode(ByteView input, const Sink& sink) {
  if (started_) return Inflate(input, sink);
  first_bytes_.insert(first_bytes_.end(), input.begin(), input.end());
  // One byte cannot decide the format, so it waits for the next call.
  if (first_bytes_.size() < 2) return true;
  const int window_bits = WindowBitsFor(first_bytes_[0], first_bytes_[1]);
  if (inflateInit2(stream_.get(), window_bits) != Z_OK) RaiseOutOfMemory();
  started_ = true;
  is_gzip_ = window_bits == kGzipWindowBits;
  return Inflate(std::exchange(first_bytes_, {}), sink);
}

bool ContentDecoder::Inflate(ByteView input, const Sink& sink) {
  z_stream& stream = *stream_;
  stream.next_in = input.data();
  stream.avail_in = static_cast<uInt>(input.size());
  do {
    if (ended_) {
      // A gzip file may be a series of members (RFC 1952 §2.2).
      is_gzip_ = is_gzip_ && (stream.avail_in == 0 || *stream.next_in == kGzipMagic[0]);
      // When the input ends exactly with a member, the gzip flag stays set, and the next call
      // looks at its first byte. Other trailing bytes clear the flag, and all later input is
      // ignored.
      if (!is_gzip_ || stream.avail_in == 0) return true;
      inflateReset(&stream);
    }
    stream.next_out = output_.data();
    stream.avail_out = kOutputSize;
    const int result = inflate(&stream, Z_NO_FLUSH);
    ended_ = result == Z_STREAM_END;
    // The output is passed on before the result is judged, so what was decoded ahead of damaged
    // data still arrives.
    if (stream.avail_out < kOutputSize && !sink(ByteView(output_).first(kOutputSize - stream.avail_out))) return false;
    // Z_BUF_ERROR only says that no progress was possible, as when the last round filled the
    // buffer exactly and no input was left.
    if (result != Z_OK && result != Z_BUF_ERROR && !ended_) return false;
  } while (stream.avail_in > 0 || stream.avail_out == 0);
  return true;
}

}  // namespace torvi
