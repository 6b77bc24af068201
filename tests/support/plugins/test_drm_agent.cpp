// A stand-in for the device's DRM agent, which the tests install as both of its libraries. Its store entry writes
// down what it was given and answers with a stored path:
//   test_drm_record()  "file|type,type|count|length", empty before the first call

#include <cstdint>
#include <string>

namespace {

std::string record;
const char16_t kStoredPath[] = u"\\My Documents\\stored.dcf";

std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += static_cast<char>(*text < 0x80 ? *text : '?');
  return narrow;
}

}  // namespace

// The device's libraries export their entry points by number.
extern "C" {

__attribute__((visibility("default"))) int Client() __asm__("\"#221\"");
int Client() { return 0; }

__attribute__((visibility("default"))) int Store(void*, const char16_t*, const char* const*, int, uint64_t, int, int,
                                                 void*, uint32_t*) __asm__("\"#6\"");
int Store(void*, const char16_t* file, const char* const* types, int count, uint64_t length, int, int,
          void* result_block, uint32_t* flag) {
  std::string listed;
  for (int i = 0; i < count; ++i) listed += (i ? "," : "") + std::string(types[i]);
  record = Narrow(file) + "|" + listed + "|" + std::to_string(count) + "|" + std::to_string(length);
  *static_cast<const char16_t**>(result_block) = kStoredPath;
  *flag = 1;
  return 0;
}

__attribute__((visibility("default"))) const char* test_drm_record() { return record.c_str(); }

}  // extern "C"
