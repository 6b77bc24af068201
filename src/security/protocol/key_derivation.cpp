/*
 * Turns the secrets agreed in the handshake into the master secret, each side's write keys, and
 * the hashes that Finished and CertificateVerify carry. The protocol version picks the path: TLS
 * goes through TlsPrf, SSL 3.0 through Ssl3Prf and its padded hashes. The output of
 * ComputeMasterSecret is the `master` that the later steps take. DeriveConnectionKeys cuts one
 * long PRF output into keys and, for export suites, passes the short ones on to be stretched.
 * Nothing is kept between calls, and the running handshake hashes are copied before use.
 */
#include "security/protocol/key_derivation.h"

#include <algorithm>

#include "security/protocol/ssl3_pads.h"
#include "security/protocol/wire.h"

namespace torvi {
namespace {

constexpr size_t kMasterSecretLength = 48;
constexpr size_t kTlsFinishedLength = 12;
/// Each round of the SSL 3.0 PRF salts with one more letter: "A", "BB", ... up to "Z" 26 times.
constexpr size_t kSsl3PrfRounds = 26;
// SSL 3.0 mixes the sender into Finished so that the two sides' hashes over the same messages
// differ; TLS does this with its PRF label.
constexpr std::string_view kClientSender = "CLNT";
constexpr std::string_view kServerSender = "SRVR";

ByteVector JoinBytes(ByteView a, ByteView b) {
  ByteVector joined(a.begin(), a.end());
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

/// P_hash of RFC 2246 §5.
ByteVector PHash(HashAlgorithm hmac, ByteView secret, std::string_view label, ByteView seed, size_t length) {
  HashHolder mac(hmac);
  // The key is set once and has to survive each Init() in the loop below.
  mac.SetKey(secret);
  mac.UpdateString(label);
  mac.Update(seed);
  // This is A(1), the keyed hash of label and seed. Each output block then hashes A(i), label and
  // seed together.
  ByteVector a = mac.Final();
  ByteVector out;
  // Whole blocks are added until there are enough. For 48 bytes, HMAC-MD5 makes three blocks of
  // 16, while HMAC-SHA1 makes three of 20 and loses the last 12 bytes.
  while (out.size() < length && mac.IsValid()) {
    mac.Init();
    mac.Update(a);
    mac.UpdateString(label);
    mac.Update(seed);
    const ByteVector block = mac.Final();
    out.insert(out.end(), block.begin(), block.end());
    a = mac.Digest(a);
  }
  Wipe(a);
  if (!mac.IsValid()) Wipe(out);
  // The minimum keeps a short result short instead of filling it with zeros, because TlsPrf
  // detects failure by the size.
  out.resize(std::min(out.size(), length));
  return out;
}

/// SSL 3.0's keyed hashes for Finished: hash(secret, pad_2, hash(messages, sender, secret, pad_1)).
ByteVector Ssl3FinishedHalf(const HashHolder& running, std::string_view sender, ByteView master) {
  // SSL 3.0 repeats the pad byte 48 times for MD5 and 40 times for SHA-1.
  const size_t pad = Ssl3PadLength(running.Algorithm());
  // Working on a copy lets the caller go on adding handshake messages to the running hash.
  HashHolder inner(running);
  inner.UpdateString(sender);
  inner.Update(master);
  inner.UpdateRepeated(kSsl3InnerPad, pad);
  ByteVector digest = inner.Final();
  HashHolder outer(running.Algorithm());
  outer.Update(master);
  outer.UpdateRepeated(kSsl3OuterPad, pad);
  outer.Update(digest);
  Wipe(digest);
  return outer.IsValid() && inner.IsValid() ? outer.Final() : ByteVector();
}

// Export keys are stretched from their few secret bytes, and their IVs come from the randoms alone.

/// RFC 2246 §6.3.
void StretchTlsExportKeys(ConnectionKeys& keys, size_t key_length, size_t iv_length, ByteView client_random,
                          ByteView server_random) {
  // The client's random comes first here, while the key block puts the server's first. Swapping
  // either gives keys the peer does not have.
  const ByteVector client_server = JoinBytes(client_random, server_random);
  // The few bytes cut from the key block serve as the PRF secret. With 5 secret bytes and a
  // 16-byte cipher key, each side gets 16 bytes under its own label.
  ByteVector client_key = TlsPrf(keys.client.key, "client write key", client_server, key_length);
  ByteVector server_key = TlsPrf(keys.server.key, "server write key", client_server, key_length);
  // The swap moves the short secrets into the locals, so the two wipes below clear them and not
  // the final keys.
  keys.client.key.swap(client_key);
  keys.server.key.swap(server_key);
  Wipe(client_key);
  Wipe(server_key);
  if (iv_length == 0) return;
  // One output serves both sides: with 8-byte IVs it is 16 bytes, the client's 8 and then the
  // server's 8.
  const ByteVector ivs = TlsPrf({}, "IV block", client_server, 2 * iv_length);
  // A failed PRF returns nothing, and the minimum keeps this range inside the empty vector. The
  // IVs then miss their length and DeriveConnectionKeys leaves `ok` false.
  keys.client.iv.assign(ivs.begin(), ivs.begin() + static_cast<ptrdiff_t>(std::min(ivs.size(), iv_length)));
  if (ivs.size() == 2 * iv_length) keys.server.iv.assign(ivs.begin() + static_cast<ptrdiff_t>(iv_length), ivs.end());
}

/// SSL 3.0: MD5 over the secret and the two randoms, the writer's first.
void StretchSsl3ExportKeys(ConnectionKeys& keys, size_t key_length, size_t iv_length, ByteView client_random,
                           ByteView server_random) {
  HashHolder md5(HashAlgorithm::Md5);
  const auto stretched = [&](ByteView secret, ByteView first, ByteView second, size_t length) {
    md5.Init();
    md5.Update(secret);
    md5.Update(first);
    md5.Update(second);
    ByteVector digest = md5.Final();
    // One MD5 gives 16 bytes at most. A longer request comes back short and is caught by the size
    // check in DeriveConnectionKeys.
    digest.resize(std::min(digest.size(), length));
    return digest;
  };
  ByteVector client_key = stretched(keys.client.key, client_random, server_random, key_length);
  ByteVector server_key = stretched(keys.server.key, server_random, client_random, key_length);
  keys.client.key.swap(client_key);
  keys.server.key.swap(server_key);
  Wipe(client_key);
  Wipe(server_key);
  if (iv_length == 0) return;
  keys.client.iv = stretched({}, client_random, server_random, iv_length);
  keys.server.iv = stretched({}, server_random, client_random, iv_length);
}

}  // namespace

// Round i gives the 16 bytes of MD5(secret, SHA1(letters, secret, seed)). The 48-byte master
// secret takes three rounds, salted "A", "BB" and "CCC".
ByteVector Ssl3Prf(ByteView secret, ByteView seed, size_t length) {
  ByteVector out;
  HashHolder sha1(HashAlgorithm::Sha1), md5(HashAlgorithm::Md5);
  for (size_t i = 0; out.size() < length; ++i) {
    // 26 rounds of 16 bytes give at most 416 bytes; a longer request returns empty.
    if (i >= kSsl3PrfRounds) return {};
    sha1.Init();
    sha1.UpdateRepeated(static_cast<uint8_t>('A' + i), i + 1);
    sha1.Update(secret);
    sha1.Update(seed);
    ByteVector inner = sha1.Final();
    md5.Init();
    md5.Update(secret);
    md5.Update(inner);
    Wipe(inner);
    const ByteVector block = md5.Final();
    if (!sha1.IsValid() || !md5.IsValid() || block.empty()) {
      Wipe(out);
      return {};
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(length);
  return out;
}

ByteVector TlsPrf(ByteView secret, std::string_view label, ByteView seed, size_t length) {
  // Rounding up makes the halves overlap for an odd length: a 5-byte secret gives bytes 0 to 2 and
  // 2 to 4, a 48-byte one two separate halves of 24.
  const size_t half = (secret.size() + 1) / 2;
  ByteVector out = PHash(HashAlgorithm::HmacMd5, secret.first(half), label, seed, length);
  const ByteVector other = PHash(HashAlgorithm::HmacSha1, secret.last(half), label, seed, length);
  // Both streams must have the full length before the XOR, which indexes them together.
  if (out.size() != length || other.size() != length) {
    Wipe(out);
    return {};
  }
  for (size_t i = 0; i < length; ++i) out[i] ^= other[i];
  return out;
}

ByteVector ComputeMasterSecret(ProtocolVersion version, ByteView pre_master, ByteView client_random,
                               ByteView server_random) {
  const ByteVector seed = JoinBytes(client_random, server_random);
  if (version.IsTls()) return TlsPrf(pre_master, "master secret", seed, kMasterSecretLength);
  return Ssl3Prf(pre_master, seed, kMasterSecretLength);
}

ConnectionKeys DeriveConnectionKeys(ProtocolVersion version, const SslCipherSuite& suite, size_t key_length,
                                    size_t iv_length, ByteView master, ByteView client_random, ByteView server_random) {
  // TLS runs the same hash inside HMAC, which does not change its length, so this serves both
  // versions.
  const size_t mac_length = HashHolder(suite.mac).DigestLength();
  // An export suite always makes its keys from its few secret bytes and its IVs from the randoms, even when the
  // export key is as long as the cipher's (56-bit DES): peers derive them so.
  const bool stretch = suite.IsExport();
  const size_t block_key = stretch ? suite.export_key_bytes : key_length;
  const size_t block_iv = stretch ? 0 : iv_length;
  // With SHA-1, a 16-byte key and a 16-byte IV this is 2 * (20 + 16 + 16) = 104 bytes. An export
  // suite with 5 secret bytes needs 2 * (20 + 5) = 50.
  const size_t block_length = 2 * (mac_length + block_key + block_iv);
  const ByteVector server_client = JoinBytes(server_random, client_random);
  ByteVector block = version.IsTls() ? TlsPrf(master, "key expansion", server_client, block_length)
                                     : Ssl3Prf(master, server_client, block_length);
  ConnectionKeys keys;
  // `ok` is still false here, so callers must test it before using the keys.
  if (block.size() != block_length) return keys;

  WireReader reader(block);
  const auto take = [&reader](size_t count) {
    const ByteView bytes = reader.Bytes(count);
    return ByteVector(bytes.begin(), bytes.end());
  };
  // The protocol fixes this order: both MAC secrets, both keys, both IVs, the client's first each
  // time. The peer cuts the same block, so every take() must stay in its place.
  keys.client.mac_secret = take(mac_length);
  keys.server.mac_secret = take(mac_length);
  keys.client.key = take(block_key);
  keys.server.key = take(block_key);
  keys.client.iv = take(block_iv);
  keys.server.iv = take(block_iv);
  Wipe(block);
  keys.ok = true;
  if (!stretch) return keys;

  if (version.IsTls())
    StretchTlsExportKeys(keys, key_length, iv_length, client_random, server_random);
  else
    StretchSsl3ExportKeys(keys, key_length, iv_length, client_random, server_random);
  // Stretching reports failure only through short results, so the sizes are checked again. Without
  // an IV both stay empty and match a length of 0.
  keys.ok = keys.client.key.size() == key_length && keys.server.key.size() == key_length &&
            keys.client.iv.size() == iv_length && keys.server.iv.size() == iv_length;
  return keys;
}

ByteVector FinishedHash(ProtocolVersion version, bool from_client, ByteView master, const HashHolder& md5,
                        const HashHolder& sha1) {
  if (version.IsTls()) {
    HashHolder md5_copy(md5), sha1_copy(sha1);
    // MD5's 16 bytes and SHA-1's 20 make the 36-byte seed of the PRF.
    const ByteVector hashes = JoinBytes(md5_copy.Final(), sha1_copy.Final());
    return TlsPrf(master, from_client ? "client finished" : "server finished", hashes, kTlsFinishedLength);
  }
  const std::string_view sender = from_client ? kClientSender : kServerSender;
  const ByteVector first = Ssl3FinishedHalf(md5, sender, master);
  const ByteVector second = Ssl3FinishedHalf(sha1, sender, master);
  // A missing half makes the whole result empty, so a caller never gets half a hash.
  if (first.empty() || second.empty()) return {};
  return JoinBytes(first, second);
}

ByteVector CertificateVerifyHash(ProtocolVersion version, ByteView master, const HashHolder& md5,
                                 const HashHolder& sha1) {
  if (version.IsTls()) {
    HashHolder md5_copy(md5), sha1_copy(sha1);
    return JoinBytes(md5_copy.Final(), sha1_copy.Final());
  }
  // The Finished construction without a sender.
  const ByteVector first = Ssl3FinishedHalf(md5, {}, master);
  const ByteVector second = Ssl3FinishedHalf(sha1, {}, master);
  if (first.empty() || second.empty()) return {};
  return JoinBytes(first, second);
}

}  // namespace torvi
