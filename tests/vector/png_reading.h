/*
 * Takes a PNG byte stream apart so that tests can check it: ReadChunks verifies the signature and
 * splits the rest into chunks, and Inflate joins their IDAT data and decompresses it into rows.
 * The checks are gtest expectations, so both are meant to run inside a test.
 */
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace torvi {

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

inline uint32_t ReadUint32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

/// The chunks of a PNG stream, each with its CRC checked.
inline std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<Chunk> chunks;
  EXPECT_TRUE(png.size() >= 8 && std::equal(kSignature, kSignature + 8, png.begin()));
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = ReadUint32(&png[at]);
    EXPECT_LE(at + 12 + length, png.size());
    const uint8_t* type = &png[at + 4];
    EXPECT_EQ(ReadUint32(type + 4 + length), crc32(0, type, 4 + length));
    chunks.push_back({std::string(type, type + 4), std::vector<uint8_t>(type + 4, type + 4 + length)});
    at += 12 + length;
  }
  return chunks;
}

inline std::vector<uint8_t> Inflate(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> compressed;
  for (const auto& chunk : chunks)
    if (chunk.type == "IDAT") compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
  std::vector<uint8_t> out(1 << 20);
  uLongf length = out.size();
  // A short buffer doubles and the decompression starts over; length is reset because uncompress
  // reads it as the capacity.
  while (uncompress(out.data(), &length, compressed.data(), compressed.size()) == Z_BUF_ERROR) {
    out.resize(out.size() * 2);
    length = out.size();
  }
  out.resize(length);
  return out;
}

}  // namespace torvi
