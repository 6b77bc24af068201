// The record layer, key derivation, handshake flow and name checks, without a peer.
#include <gmock/gmock.h>

#include "security/certificates/server_name_check.h"
#include "security/connection/server_record.h"
#include "security/connection/version_fallback.h"
#include "security/crypto/crypto_library.h"
#include "security/protocol/record.h"
#include "security/protocol/ssl2_record.h"
#include "security/protocol/version_handler.h"

namespace torvi {
namespace {

// Checks the parts of the SSL and TLS code that can run without a server: sealing and opening
// records, deriving keys, judging the order of handshake messages, mapping alerts, matching names,
// and choosing versions after a failure. The record tests take a writer and a reader with equal
// keys from StatePair and pass bytes from one to the other, so both must handle the same records
// in the same order. The flow and fallback tests feed events to the code and compare its verdicts.
// Times are plain arguments, so no test waits. The fallback tests use no cryptography and do
// without the fixture.
class ProtocolTest : public testing::Test {
 protected:
  // Runs before each test body, since the framework builds a new fixture for each test. EXPECT is
  // used because the ASSERT macros return from the function, which a constructor does not allow.
  ProtocolTest() { EXPECT_TRUE(EnsureCryptoLibrary()); }

  /// A matching pair of states for one direction of a suite.
  static std::pair<SslCipherState, SslCipherState> StatePair(uint16_t suite_id, ProtocolVersion version) {
    // The result is dereferenced unchecked, so a caller must pass the number of a suite that the
    // table holds.
    const SslCipherSuite& suite = *FindSuiteById(suite_id);
    SslCipherState writer(suite, version, true), reader(suite, version, false);
    // The first 20 bytes are the same for every suite, while the key and IV take their lengths
    // from the cipher. A stream cipher such as RC4 has no IV and gets an empty one.
    const DirectionKeys keys{ByteVector(20, 1), ByteVector(writer.Cipher().KeyLength(), 2),
                             ByteVector(writer.Cipher().IvLength(), 3)};
    writer.SetKeys(keys);
    reader.SetKeys(keys);
    // Callers unpack the pair by position: the writing state comes first, the reading state
    // second.
    return {std::move(writer), std::move(reader)};
  }
};

// One pair of states serves all five sizes of a combination, so this also tests that the sequence
// number and the cipher's state carry over from record to record on both sides.
TEST_F(ProtocolTest, RecordsRoundTripUnderEverySuiteAndVersion) {
  for (uint16_t suite : {0x0004, 0x0005, 0x000A, 0x002F, 0x0035, 0x0009})
    for (ProtocolVersion version : {kSsl30, kTls10, kTls11}) {
      auto [writer, reader] = StatePair(suite, version);
      // An empty record, a single byte, the two sides of the 16-byte AES block, and a fragment of
      // many blocks.
      for (size_t size : {0u, 1u, 15u, 16u, 1000u}) {
        SslRecord plain(RecordType::ApplicationData, version, ByteVector(size, 'd'));
        std::optional<SslRecord> sealed = plain.Protect(writer);
        ASSERT_TRUE(sealed);
        std::optional<SslRecord> opened = sealed->Unprotect(reader);
        ASSERT_TRUE(opened);
        // Unprotect hands back a record even when the check fails, so having a value is not
        // enough: HasError must be asked as well.
        EXPECT_FALSE(opened->HasError()) << suite;
        EXPECT_EQ(opened->Fragment(), plain.Fragment());
      }
      // One number is spent on each record, the empty one included: five sizes take the sequence
      // from 0 to 5.
      EXPECT_EQ(writer.Sequence(), 5u);
    }
}

TEST_F(ProtocolTest, PaddingIsAFullBlockWhenTheDataFillWholeBlocksAndTlsChecksEveryByte) {
  for (ProtocolVersion version : {kSsl30, kTls10, kTls11}) {
    auto [writer, reader] = StatePair(0x002F, version);
    // 12 bytes of data and 20 of MAC fill two AES blocks: a whole block of padding follows.
    SslRecord plain(RecordType::ApplicationData, version, ByteVector(12, 'x'));
    std::optional<SslRecord> sealed = plain.Protect(writer);
    ASSERT_TRUE(sealed);
    // 12 + 20 = 32 bytes fill two blocks exactly, and 16 of padding make 48. TLS 1.1 puts a
    // 16-byte IV in front, for 64 in all.
    EXPECT_EQ(sealed->Fragment().size(), (version.HasExplicitIv() ? 16u : 0u) + 48u);

    // Damage one padding byte (not the length byte) by re-encrypting a hand-made plaintext.
    auto [bad_writer, bad_reader] = StatePair(0x002F, version);
    // Where the version has an explicit IV, a block of zeros takes its place. Its content does not
    // matter, because the reader drops that block after decryption and the MAC below leaves it
    // out.
    ByteVector inner(version.HasExplicitIv() ? 16 : 0, 0);
    const ByteVector data(12, 'x');
    inner.insert(inner.end(), data.begin(), data.end());
    // Sequence number 0 fits because bad_reader has read nothing yet. The MAC is correct for the
    // data, so an error can come from the padding alone.
    const ByteVector mac = bad_writer.Mac().ComputeRecordMac(0, version, RecordType::ApplicationData, data);
    inner.insert(inner.end(), mac.begin(), mac.end());
    // The last byte counts the padding before it and not itself, so a block of 16 padding bytes is
    // filled with the value 15.
    inner.insert(inner.end(), 16, 15);
    // Without an IV the plaintext has 48 bytes, with padding at 32 to 47; index 43 changes from 15
    // to 7. The length byte at 47 stays whole, so the MAC is still found in its right place.
    inner[inner.size() - 5] = 7;
    SslRecord forged(RecordType::ApplicationData, version, bad_writer.Cipher().Encrypt(inner));
    std::optional<SslRecord> opened = forged.Unprotect(bad_reader);
    ASSERT_TRUE(opened);
    // SSL 3.0 leaves padding bytes free; TLS, 1.0 included, fixes every one of them.
    EXPECT_EQ(opened->HasError(), version.IsTls()) << int{version.minor};
    if (version.IsTls()) {
      // Bad padding gets the same alert as a bad MAC, so the answer does not tell the peer which
      // of the two checks failed.
      EXPECT_EQ(opened->Alert().description, AlertDescription::BadRecordMac);
    }
  }
}

TEST_F(ProtocolTest, ADamagedRecordFailsWithBadRecordMacAndAnOverlongOneIsRefused) {
  auto [writer, reader] = StatePair(0x0005, kTls10);
  std::optional<SslRecord> sealed = SslRecord(RecordType::ApplicationData, kTls10, ByteVector(40, 'a')).Protect(writer);
  // Suite 0x0005 uses RC4, a stream cipher: one flipped bit of ciphertext flips the same bit of
  // plaintext and disturbs nothing else. Only the MAC can notice it.
  sealed->Fragment()[3] ^= 1;
  std::optional<SslRecord> opened = sealed->Unprotect(reader);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Alert().description, AlertDescription::BadRecordMac);

  // The length field says 0x4001, or 16385, one byte above the 16384 that a plain fragment may
  // have. The body is supplied in full, so the refusal cannot be mistaken for waiting for more
  // input.
  ByteVector header = {23, 3, 1, 0x40, 0x01};
  header.resize(header.size() + 0x4001);
  ByteView plain_input(header);
  SslRecordReader plain_reader;
  EXPECT_FALSE(plain_reader.Next(plain_input, false));
  EXPECT_EQ(plain_reader.Alert().description, AlertDescription::IllegalParameter);
  // Next moves the view it is given, so the second reader gets a fresh view of the same bytes.
  // Here the flag is true: a protected record may exceed the plain limit, to leave room for its
  // MAC and padding.
  ByteView protected_input(header);
  SslRecordReader protected_reader;
  EXPECT_TRUE(protected_reader.Next(protected_input, true));
  // The whole record, header and body, has been taken from the input.
  EXPECT_TRUE(protected_input.empty());
}

TEST_F(ProtocolTest, KeyBlocksHaveTheLengthsOfTheirSuites) {
  struct Case {
    uint16_t suite;
    size_t key, iv;
  };
  // Export suites 0x0008 and 0x0003 also yield keys of the cipher's full length, 8 and 16 bytes,
  // although only 40 bits of them are secret. The RC4 suites ask for no IV.
  for (const Case& c :
       {Case{0x000A, 24, 8}, Case{0x0035, 32, 16}, Case{0x0004, 16, 0}, Case{0x0008, 8, 8}, Case{0x0003, 16, 0}}) {
    for (ProtocolVersion version : {kSsl30, kTls10}) {
      const ConnectionKeys keys = DeriveConnectionKeys(version, *FindSuiteById(c.suite), c.key, c.iv, ByteVector(48, 9),
                                                       ByteVector(32, 1), ByteVector(32, 2));
      ASSERT_TRUE(keys.ok) << c.suite;
      EXPECT_EQ(keys.client.key.size(), c.key);
      EXPECT_EQ(keys.server.iv.size(), c.iv);
      // Both keys come from the same secret and randoms, so handing the same stretch of key
      // material to both directions would show up here.
      EXPECT_NE(keys.client.key, keys.server.key);
    }
  }
  // An export suite makes its IVs from the randoms alone, even when its export key is as long as the cipher's
  // (the 56-bit DES suite): they never come from the key block.
  const ByteVector client_random(32, 1), server_random(32, 2);
  // The order matters: the client's IV is made from the client random followed by the server
  // random, in SSL 3.0 and TLS alike.
  ByteVector randoms = client_random;
  randoms.insert(randoms.end(), server_random.begin(), server_random.end());
  HashHolder md5(HashAlgorithm::Md5);
  md5.Update(randoms);
  ByteVector ssl3_iv = md5.Final();
  // MD5 gives 16 bytes, of which DES takes the first 8 as its IV.
  ssl3_iv.resize(8);
  // The secret is empty because these IVs depend on public values alone. The 16 bytes hold the
  // client's IV and then the server's, so cutting to 8 keeps the client's.
  ByteVector tls_iv = TlsPrf({}, "IV block", randoms, 16);
  tls_iv.resize(8);
  for (const auto& [version, iv] : {std::pair{kSsl30, ssl3_iv}, std::pair{kTls10, tls_iv}}) {
    const ConnectionKeys keys =
        DeriveConnectionKeys(version, *FindSuiteById(0x0062), 8, 8, ByteVector(48, 9), client_random, server_random);
    ASSERT_TRUE(keys.ok);
    EXPECT_EQ(keys.client.key.size(), 8u);
    EXPECT_EQ(keys.client.iv, iv) << version.minor;
  }
  // An odd secret shares its middle byte between the two halves.
  const ByteVector secret = {1, 2, 3};
  // The halves of {1, 2, 3} are {1, 2} and {2, 3}. Changing the middle byte to 9 alters both, and
  // the output on the next line must differ.
  EXPECT_EQ(TlsPrf(secret, "test", {}, 20).size(), 20u);
  EXPECT_NE(TlsPrf(secret, "test", {}, 20), TlsPrf(ByteVector{1, 9, 3}, "test", {}, 20));
  // Each round of the SSL 3.0 function yields one MD5 hash of 16 bytes. 104 is no multiple of
  // that, so seven rounds make 112 and the last one is cut.
  EXPECT_EQ(Ssl3Prf(secret, {}, 104).size(), 104u);
}

// ExpectMessage both judges a message and records it, so a second call with the same type can get
// another answer. Each scenario therefore starts with its own handler. The stage does not move by
// itself: the caller sets it with EnterStage.
TEST_F(ProtocolTest, TheFlowRefusesMessagesOutOfOrder) {
  SslVersionHandler early(kTls10);
  EXPECT_EQ(early.ExpectMessage(HandshakeType::ServerHello), IncomingVerdict::Handle);
  early.EnterStage(HandshakeStage::ServerCertificate);
  // The certificate is required before anything else.
  EXPECT_EQ(early.ExpectMessage(HandshakeType::ServerKeyExchange), IncomingVerdict::Unexpected);

  SslVersionHandler handler(kTls10);
  // During a handshake a HelloRequest is dropped without using up the turn of the ServerHello,
  // which is still accepted next.
  EXPECT_EQ(handler.ExpectMessage(HandshakeType::HelloRequest), IncomingVerdict::Ignore);
  EXPECT_EQ(handler.ExpectMessage(HandshakeType::ServerHello), IncomingVerdict::Handle);
  EXPECT_EQ(handler.ExpectMessage(HandshakeType::ServerHello), IncomingVerdict::Unexpected);

  SslVersionHandler full(kTls10);
  // Called for its effect: the handler must have seen the ServerHello before the later stages make
  // sense.
  full.ExpectMessage(HandshakeType::ServerHello);
  full.EnterStage(HandshakeStage::ServerCertificate);
  EXPECT_EQ(full.ExpectMessage(HandshakeType::Certificate), IncomingVerdict::Handle);
  // ServerKeyExchange and CertificateRequest are optional, so ServerHelloDone may follow the
  // certificate directly.
  EXPECT_EQ(full.ExpectMessage(HandshakeType::ServerHelloDone), IncomingVerdict::Handle);
  // The server's switch to new keys is refused here. It is accepted below, once the client's whole
  // reply has been handed out, and then a single time.
  EXPECT_FALSE(full.AcceptChangeCipherSpec());
  full.EnterStage(HandshakeStage::ClientReply);
  EXPECT_EQ(full.ExpectMessage(HandshakeType::CertificateRequest), IncomingVerdict::Unexpected);
  // NextAction fills this in, and it is read here only after the answer SendMessage. Calls must
  // follow one another, as each hands out the next step of the reply.
  HandshakeType type;
  EXPECT_EQ(full.NextAction(type), ClientAction::SendMessage);
  EXPECT_EQ(type, HandshakeType::ClientKeyExchange);
  EXPECT_EQ(full.NextAction(type), ClientAction::SendChangeCipherSpec);
  EXPECT_EQ(full.NextAction(type), ClientAction::SendMessage);
  EXPECT_EQ(type, HandshakeType::Finished);
  EXPECT_EQ(full.NextAction(type), ClientAction::None);
  EXPECT_TRUE(full.AcceptChangeCipherSpec());
  EXPECT_FALSE(full.AcceptChangeCipherSpec());
  full.EnterStage(HandshakeStage::ServerFinished);
  EXPECT_EQ(full.ExpectMessage(HandshakeType::Finished), IncomingVerdict::Handle);
  full.EnterStage(HandshakeStage::Complete);
  EXPECT_EQ(full.NextAction(type), ClientAction::Complete);
  // The same message that was ignored during the handshake asks for a new one after it is
  // complete.
  EXPECT_EQ(full.ExpectMessage(HandshakeType::HelloRequest), IncomingVerdict::Renegotiate);

  // SSL 2.0: the master key, the switch to the new keys and CLIENT-FINISHED, then the server's proofs.
  SslVersionHandler ssl2(kSsl20);
  EXPECT_EQ(ssl2.ExpectMessage(HandshakeType::Ssl2ServerVerify), IncomingVerdict::Unexpected);
  SslVersionHandler two(kSsl20);
  EXPECT_EQ(two.ExpectMessage(HandshakeType::Ssl2ServerHello), IncomingVerdict::Handle);
  two.EnterStage(HandshakeStage::ServerCertificate);
  EXPECT_EQ(two.NextAction(type), ClientAction::SendMessage);
  EXPECT_EQ(type, HandshakeType::Ssl2ClientMasterKey);
  // SSL 2.0 has no change_cipher_spec message. The client changes keys on its own side and sends
  // nothing for it, so that CLIENT-FINISHED already goes out encrypted.
  EXPECT_EQ(two.NextAction(type), ClientAction::SwitchCiphers);
  EXPECT_EQ(two.NextAction(type), ClientAction::SendMessage);
  EXPECT_EQ(type, HandshakeType::Ssl2ClientFinished);
  EXPECT_EQ(two.NextAction(type), ClientAction::None);
  two.EnterStage(HandshakeStage::ServerFinished);
  EXPECT_EQ(two.ExpectMessage(HandshakeType::Ssl2ServerVerify), IncomingVerdict::Handle);
  EXPECT_EQ(two.ExpectMessage(HandshakeType::Ssl2ServerVerify), IncomingVerdict::Unexpected);
  EXPECT_FALSE(two.SupportsAlerts());
}

TEST_F(ProtocolTest, RefusingAnUnencryptedConnectionIsToldToTheServer) {
  // SSL 3.0 has no user_canceled and says handshake_failure; TLS sends user_canceled.
  SslAlert ssl3{AlertLevel::Fatal, AlertDescription::NoEncryption};
  // MapAlert rewrites the alert in place and returns whether it is to be sent.
  EXPECT_TRUE(SslVersionHandler(kSsl30).MapAlert(ssl3, false));
  EXPECT_EQ(ssl3.description, AlertDescription::HandshakeFailure);
  SslAlert tls{AlertLevel::Warning, AlertDescription::NoEncryption};
  EXPECT_TRUE(SslVersionHandler(kTls10).MapAlert(tls, false));
  EXPECT_EQ(tls.level, AlertLevel::Fatal);
  EXPECT_EQ(tls.WireDescription(), static_cast<uint8_t>(AlertDescription::UserCanceled));
}

// Each row gives an alert as raised and what MapAlert must leave in it. For SSL 3.0 a warning of
// DecryptionFailed becomes a fatal BadRecordMac. The last two columns are compared even when
// nothing is sent: UserCanceled then leaves a fatal IllegalParameter behind.
TEST_F(ProtocolTest, EachVersionSendsOnlyTheAlertsItKnows) {
  using D = AlertDescription;
  struct Case {
    ProtocolVersion version;
    AlertLevel level;
    AlertDescription description;
    bool sent;
    AlertLevel sent_level;
    AlertDescription sent_description;
  };
  constexpr AlertLevel kInternal = AlertLevel::Internal, kFatal = AlertLevel::Fatal, kWarning = AlertLevel::Warning;
  const Case cases[] = {
      {kSsl30, kInternal, D::CloseNotify, true, kFatal, D::CloseNotify},
      {kSsl30, kFatal, D::UnknownCa, true, kFatal, D::CertificateUnknown},
      {kSsl30, kWarning, D::CertificateNotYetValid, true, kWarning, D::CertificateExpired},
      {kSsl30, kWarning, D::DecryptionFailed, true, kFatal, D::BadRecordMac},
      {kSsl30, kFatal, D::DecryptError, true, kFatal, D::BadCertificate},
      {kSsl30, kFatal, D::WeakServerKey, true, kFatal, D::HandshakeFailure},
      // SSL 3.0 has neither user_canceled nor internal_error.
      {kSsl30, kFatal, D::UserCanceled, false, kFatal, D::IllegalParameter},
      {kSsl30, kFatal, D::InternalError, false, kFatal, D::IllegalParameter},
      {kTls10, kInternal, D::HandshakeFailed, true, kFatal, D::HandshakeFailure},
      {kTls10, kInternal, D::OutOfMemory, true, kFatal, D::InternalError},
      {kTls10, kWarning, D::UserCanceled, true, kWarning, D::UserCanceled},
      {kTls10, kFatal, D::WeakServerKey, true, kFatal, D::WeakServerKey},
      {kTls10, kWarning, D::CertificateSignatureFailed, false, kFatal, D::CertificateSignatureFailed},
  };
  for (const Case& c : cases) {
    SslAlert alert{c.level, c.description};
    EXPECT_EQ(SslVersionHandler(c.version).MapAlert(alert, true), c.sent) << static_cast<int>(c.description);
    EXPECT_EQ(alert.level, c.sent_level) << static_cast<int>(c.description);
    EXPECT_EQ(alert.description, c.sent_description) << static_cast<int>(c.description);
  }
}

TEST_F(ProtocolTest, ServerNamesMatchByLabelsAndAddressesByOctets) {
  struct Case {
    std::string pattern, host;
    bool matches;
  };
  // A star stands for exactly one whole label at the front, with more than one label after it. So
  // *.example.com takes a.example.com, but not a.b.example.com, which has a label too many, nor
  // example.com, which has one too few. Case and a final dot do not count.
  const Case cases[] = {
      {"www.example.com", "WWW.Example.com", true},
      {"*.example.com", "a.example.com", true},
      {"*.example.com", "a.b.example.com", false},
      {"*.example.com", "example.com", false},
      {"*.com", "example.com", false},
      {"a*.example.com", "ab.example.com", false},
      {"*", "localhost", false},
      {"example.com.", "example.com", true},
      {"*.example.com", "127.0.0.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SslCheckServerName(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;

  CertificateNames names;
  // Addresses are held as raw octets: 4 for IPv4, 16 for IPv6. Sixteen zeros are the address
  // written [::] in a URL.
  names.ip_addresses = {{127, 0, 0, 1}, ByteVector(16, 0)};
  // The explicit length, 12 + 1 + 5 = 18, keeps the zero byte inside the name. Without it the
  // string would end at bank.example and the last check would match. An address listed as a DNS
  // name does not count as an address either.
  names.dns_names = {"127.0.0.2", std::string("bank.example\0.evil", 18)};
  EXPECT_TRUE(SslCheckServerNames(names, "127.0.0.1"));
  EXPECT_TRUE(SslCheckServerNames(names, "[::]"));
  EXPECT_FALSE(SslCheckServerNames(names, "127.0.0.2"));
  EXPECT_FALSE(SslCheckServerNames(names, "bank.example"));
}

TEST_F(ProtocolTest, InvalidatingKeepsSessionsInUseAliveButNotResumable) {
  SslServerRecord record;
  auto used = std::make_shared<SslSession>();
  // Stands for a connection that still uses the session. Invalidating must leave the object to its
  // holder and only stop new connections from picking it.
  used->use_count = 1;
  record.AddSession(used);
  EXPECT_EQ(record.PickSession(), used);
  record.InvalidateSessions();
  EXPECT_FALSE(used->resumable);
  EXPECT_EQ(record.PickSession(), nullptr);
  // A second session leaves only the new one resumable.
  auto first = std::make_shared<SslSession>(), second = std::make_shared<SslSession>();
  record.AddSession(first);
  record.AddSession(second);
  EXPECT_FALSE(first->resumable);
  EXPECT_EQ(record.PickSession(), second);
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

// The arguments run from the oldest protocol to the newest.
SslOptions Versions(bool ssl2, bool ssl3, bool tls10, bool tls11) {
  return {.ssl2 = ssl2, .ssl3 = ssl3, .tls10 = tls10, .tls11 = tls11};
}

TEST(VersionFallbackTest, EachStateOffersItsVersionsAndNeverOneSwitchedOff) {
  using enum FallbackState;
  struct Case {
    FallbackState state;
    SslOptions options;
    ServerVersionFacts facts;
    std::optional<HelloVersions> expected;
  };
  // Besides SSL 3.0, no_ssl3 switches off SSL 2.0, so these rows have no older protocol to turn
  // to.
  const SslOptions all = Versions(true, true, true, true), no_ssl3 = Versions(false, false, true, true);
  const Case cases[] = {
      {Unknown, all, {}, HelloVersions{kTls10, kTls10, false}},
      {Unknown, Versions(false, true, false, true), {}, HelloVersions{kTls10, kTls11, false}},
      {ProbeExtensionsTls11, all, {}, HelloVersions{kTls10, kTls11, true}},
      {Tls10InSsl30Record, all, {}, HelloVersions{kSsl30, kTls10, false}},
      {Ssl2Hello, all, {}, HelloVersions{kSsl20, kTls10, false}},
      // Once the server has answered an SSL 3.0 record, the SSL 2.0 form is not needed.
      {Ssl2Hello, all, {.answered_ssl3 = true}, HelloVersions{kTls10, kTls10, false}},
      {Tls11Extensions, all, {}, HelloVersions{kTls11, kTls11, true}},
      // Without TLS 1.1 its states fall back to TLS 1.0's.
      {Tls11Extensions, Versions(false, true, true, false), {}, HelloVersions{kTls10, kTls10, true}},
      {Tls10, all, {.ssl3_only = true}, HelloVersions{kSsl30, kSsl30, false}},
      // SSL 3.0 switched off: where only it would be offered, nothing is.
      {Ssl30, no_ssl3, {.ssl3_only = true}, std::nullopt},
      {Ssl30Probe, no_ssl3, {}, std::nullopt},
      {Tls10, Versions(false, true, false, false), {}, HelloVersions{kSsl30, kSsl30, false}},
      {Tls10, Versions(true, false, false, false), {}, HelloVersions{kSsl20, kSsl20, false}},
  };
  for (const Case& c : cases) {
    const std::optional<HelloVersions> got = ChooseHelloVersions(c.state, c.options, c.facts, std::nullopt);
    // Compared before either value is read; when both are empty there is nothing more to check in
    // the row.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << int(c.state);
    if (!got) continue;
    EXPECT_EQ(got->record, c.expected->record) << int(c.state);
    EXPECT_EQ(got->hello, c.expected->hello) << int(c.state);
    EXPECT_EQ(got->extensions, c.expected->extensions) << int(c.state);
  }
  // A resumed session is offered at its own version.
  EXPECT_EQ(ChooseHelloVersions(Tls11, all, {}, kTls10)->hello, kTls10);
}

TEST(VersionFallbackTest, ProbingAHostNameSettlesOnItsBestVersion) {
  using enum FallbackState;
  const SslOptions tls10_only = Versions(false, true, true, false), with_tls11 = Versions(false, true, true, true);
  // TLS 1.0 answers a hello without extensions; the next connection sends them, and that is kept.
  FallbackStep step = AfterServerHello(Probe, kTls10, true, false, tls10_only);
  EXPECT_EQ(step.next, ProbeExtensions);
  EXPECT_TRUE(step.reconnect);
  // What follows a completed handshake depends on the options: without TLS 1.1 the state settles
  // here, with it the same call asks for one more connection.
  EXPECT_EQ(AfterCompletion(ProbeExtensions, kTls10, tls10_only).next, Tls10Extensions);
  // With TLS 1.1 on, the handshake with extensions is followed by one of TLS 1.1.
  step = AfterCompletion(ProbeExtensions, kTls10, with_tls11);
  EXPECT_EQ(step.next, ProbeExtensionsTls11);
  EXPECT_TRUE(step.reconnect);
  EXPECT_EQ(AfterCompletion(ProbeExtensionsTls11, kTls11, with_tls11).next, Tls11Extensions);
  // A server that answers the TLS 1.1 probe with TLS 1.0 is remembered at 1.0, still with
  // extensions.
  EXPECT_EQ(AfterCompletion(ProbeExtensionsTls11, kTls10, with_tls11).next, Tls10Extensions);
  // An address gets no server_name and is not asked again.
  step = AfterServerHello(Probe, kTls10, false, false, tls10_only);
  EXPECT_EQ(step.next, Tls10);
  EXPECT_FALSE(step.reconnect);
  // SSL 3.0 answering a TLS hello.
  EXPECT_EQ(AfterServerHello(ProbeExtensions, kSsl30, true, false, tls10_only).next, Tls10);
  // A server of TLS 1.1 alone refuses the first hello's version.
  step = AfterFatalAlert(Probe, std::nullopt, true, with_tls11);
  EXPECT_EQ(step.next, ProbeExtensionsTls11);
  EXPECT_TRUE(step.reconnect);
  // The same alert with the third argument false brings no new connection.
  EXPECT_FALSE(AfterFatalAlert(Probe, std::nullopt, false, with_tls11).reconnect);
}

TEST(VersionFallbackTest, AServerThatHangsUpIsTriedWithOlderFormsUntilNoneIsLeft) {
  using enum FallbackState;
  const SslOptions all = Versions(true, true, true, false);
  FallbackState state = Probe;
  std::vector<FallbackState> path;
  // Each hang-up is fed back in as the starting state of the next, until no reconnection is
  // wanted. The loop relies on the fallback path having an end.
  for (FallbackStep step = AfterHangUp(state, true, std::nullopt, all); step.reconnect;
       step = AfterHangUp(state, true, std::nullopt, all)) {
    state = step.next;
    path.push_back(state);
  }
  EXPECT_EQ(path, (std::vector{Tls10InSsl30Record, Ssl30Probe, Ssl2Hello}));
  EXPECT_TRUE(AfterHangUp(Ssl2Hello, true, std::nullopt, all).fail);
  // A server that agreed on SSL 3.0 and then hung up is pinned to it.
  const FallbackStep pinned = AfterHangUp(ProbeExtensions, true, kSsl30, all);
  EXPECT_EQ(pinned.next, Ssl30);
  // With this fact set, ChooseHelloVersions offers SSL 3.0 even in the Tls10 state, as the table
  // above shows.
  EXPECT_TRUE(pinned.ssl3_only);
}

TEST_F(ProtocolTest, AClientCertificateChoiceStandsFiveMinutesFromItsLastUse) {
  SslServerRecord record;
  record.SetClientCertificateChoice({.name = u"me", .chain = {ByteVector{1, 2}}}, 1000);
  // Set at 1000, the choice holds up to 1000 + 300 = 1300. Asking for it does not extend it: at
  // 1301 it is refused despite this look.
  EXPECT_TRUE(record.ClientCertificateChoice(1300));
  record.ExpireClientCertificateChoices(1300);
  EXPECT_TRUE(record.ClientCertificateChoice(1300)) << "five minutes to the second";
  EXPECT_FALSE(record.ClientCertificateChoice(1301));

  // Sending it starts the five minutes again.
  ASSERT_TRUE(record.UseClientCertificateChoice(1200));
  // 1200 + 300 = 1500. A use at 1501 comes too late and renews nothing.
  EXPECT_TRUE(record.ClientCertificateChoice(1500));
  EXPECT_FALSE(record.UseClientCertificateChoice(1501));
  // The next check asks for 1200, a time at which the choice would still stand, so it can fail
  // only because the entry itself has been removed.
  record.ExpireClientCertificateChoices(1501);
  EXPECT_FALSE(record.ClientCertificateChoice(1200)) << "an expired choice is gone for good";
}

// An SSL 2.0 record pads its data to the cipher's block with bytes that hold the padding count, which its header
// carries too, and the MAC covers them.
TEST_F(ProtocolTest, AnSsl20RecordPadsWithItsPaddingCount) {
  const SslCipherSuite& suite = *FindSuiteByKind(0x060040);
  const ByteVector key(8, 5), iv(8, 6);
  // Decrypting a record moves the cipher's chaining on. The raw look at the plaintext and the real
  // Open therefore need a reading state each, both starting from the same key and IV.
  Ssl2CipherState writer(suite, true, key, iv), reader(suite, false, key, iv), opener(suite, false, key, iv);
  Ssl2RecordLayer out, in;
  // 16 bytes of MAC and 5 of data leave 3 to the next 8-byte block.
  const ByteVector wire = out.Seal(&writer, ByteVector(5, 'm'));
  ByteView input(wire);
  const std::optional<Ssl2Record> record = in.Read(input);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->padding, 3);
  // Decrypts directly, without the MAC check, to make the padding visible: 16 + 5 + 3 = 24 bytes,
  // the last three each holding 3.
  const ByteVector plain = reader.Cipher().Decrypt(record->body);
  ASSERT_EQ(plain.size(), 24u);
  EXPECT_EQ(ByteVector(plain.end() - 3, plain.end()), ByteVector(3, 3));
  // Open removes the MAC and the padding and leaves the 5 bytes that were sealed.
  EXPECT_EQ(in.Open(&opener, *record), ByteVector(5, 'm'));
}

}  // namespace
}  // namespace torvi
