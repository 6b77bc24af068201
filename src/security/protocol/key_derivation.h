#pragma once

#include <string_view>

#include "security/crypto/cipher_suites.h"
#include "security/crypto/hash_holder.h"
#include "security/protocol/protocol_version.h"

namespace torvi {

/// Empty when a hash fails.
ByteVector Ssl3Prf(ByteView secret, ByteView seed, size_t length);
/// RFC 2246 §5: P_MD5 over the first half of the secret XOR P_SHA1 over the second; halves share an odd middle byte.
ByteVector TlsPrf(ByteView secret, std::string_view label, ByteView seed, size_t length);

/// The 48-byte master secret from the pre-master secret; empty on failure.
ByteVector ComputeMasterSecret(ProtocolVersion version, ByteView pre_master, ByteView client_random,
                               ByteView server_random);

/// What one side writes with: its MAC secret, key and IV.
struct DirectionKeys {
  ByteVector mac_secret;
  ByteVector key;
  ByteVector iv;

  void Wipe() {
    torvi::Wipe(mac_secret);
    torvi::Wipe(key);
    torvi::Wipe(iv);
  }
};

struct ConnectionKeys {
  DirectionKeys client;
  DirectionKeys server;
  bool ok = false;
};

/// Cuts the key block into both directions' keys; export suites stretch their short keys and make their IVs.
/// `key_length` and `iv_length` are the cipher's.
ConnectionKeys DeriveConnectionKeys(ProtocolVersion version, const SslCipherSuite& suite, size_t key_length,
                                    size_t iv_length, ByteView master, ByteView client_random, ByteView server_random);

/// The Finished verify data: 36 bytes for SSL 3.0, 12 for TLS. `md5` and `sha1` hold the handshake so far and are
/// not changed.
ByteVector FinishedHash(ProtocolVersion version, bool from_client, ByteView master, const HashHolder& md5,
                        const HashHolder& sha1);

/// What a client's CertificateVerify signs: the MD5 and then the SHA-1 hash of the handshake so far, 36 bytes.
/// SSL 3.0 keys them with the master secret as it does the Finished hashes; TLS takes them as they are.
ByteVector CertificateVerifyHash(ProtocolVersion version, ByteView master, const HashHolder& md5,
                                 const HashHolder& sha1);

}  // namespace torvi
