/*
 * Passes the fuzzer's bytes to the shared image decoder as BMP.
 */
#include "image_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return torvi::fuzz::DecodeImage(torvi::ContentType::Bmp, data, size);
}
