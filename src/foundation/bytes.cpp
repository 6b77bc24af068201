#include "foundation/bytes.h"

#include <string.h>

namespace torvi {

// The C library's wipe: every file read passes through one, so it must not need the cryptography library.
void WipeMemory(void* memory, size_t size) {
  if (size > 0) explicit_bzero(memory, size);
}

}  // namespace torvi
