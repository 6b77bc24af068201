#include "foundation/bytes.h"

#include <openssl/crypto.h>

namespace torvi {

void WipeMemory(void* memory, size_t size) {
  if (size > 0) OPENSSL_cleanse(memory, size);
}

}  // namespace torvi
