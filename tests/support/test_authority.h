#pragma once

#include <string>

namespace torvi {

/// Writes a self-signed certification authority of that common name to `out`, in PEM, with openssl; the browser reads
/// every key type that this makes. False when openssl could not make it.
bool MakeTestAuthority(const std::string& common_name, const std::string& out);

}  // namespace torvi
