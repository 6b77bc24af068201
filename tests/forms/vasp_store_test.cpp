/*
 * Drives the password store from its cipher down to the bytes and permissions of its files. Tests
 * write a store with one manager, let that manager go, and open another on the same path and key,
 * so what the second one sees has come through the file. The fixture gives each test a fresh
 * folder on a temporary device. Old, damaged and protected stores are made by patching the bytes
 * of a valid one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "forms/vasp/vasp_cipher.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/format.h"
#include "support/temporary_device.h"

namespace torvi {
namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr WideView kServer = u"intranet.example:8080";
constexpr WideView kUser = u"ülrike";
constexpr WideView kPassword = u"s3cret-pässwörd";

// Gives the bytes the text would have in a file, as UTF-8 or as UTF-16 with the low byte first,
// with no terminator: ü (U+00FC) becomes C3 BC, or FC 00 when wide.
std::string Bytes(WideView text, bool wide) {
  if (!wide) return ToUtf8(text);
  std::string bytes;
  for (const char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

class VaspStore : public testing::Test {
 protected:
  // Tests write files here directly, and std::ofstream creates no folders. The device is a member,
  // so it is already built when this body asks for its root.
  VaspStore() { std::filesystem::create_directories(Folder()); }

  std::string Folder() const { return device_.Root() + "/vault"; }
  std::string HostPath() const { return Folder() + "/vasp.dat"; }
  WideString Path() const { return FromUtf8(HostPath()); }
  std::unique_ptr<VaspManager> Open() const { return std::make_unique<VaspManager>(Path(), NarrowString(kKey)); }

  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& path, std::string_view content) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }
  std::vector<std::string> FilesBeside() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to make lists comparable.
    std::ranges::sort(names);
    return names;
  }
  /// A store with one login, written by a manager that has since gone.
  std::string StoreOneLogin() const {
    // The manager is a temporary that is destroyed within this statement, so the file is read
    // after its destructor has run.
    EXPECT_EQ(Open()->StoreLogin(kServer, kUser, kPassword), STATUS_OK);
    return Read(HostPath());
  }

  const TemporaryDevice device_;
};

// Stored passwords stay readable: the sealed form of a known password under a known key does not change.
TEST(VaspCipher, SealsAKnownPasswordAsStoredFilesHoldIt) {
  // The word "secret" in UTF-16, low byte first, with a two-byte terminator: 14 bytes.
  const ByteVector plain = {'s', 0, 'e', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0, 0, 0};
  const auto blob = SecurityEncrypt(plain, "device key");
  ASSERT_TRUE(blob);
  std::string hex;
  for (uint8_t byte : *blob) hex += Format("%02x", byte);
  EXPECT_EQ(hex, "00000008c6e2c1b70d90eedd00000010d728ebbc385096c3e48f461eb73ff00f");
  EXPECT_EQ(SecurityDecrypt(*blob, "device key"), plain);
}

TEST(VaspCipher, IsDeterministicAndDetectsDamageAndTheWrongKey) {
  const ByteVector plain = ToUtf16LeBytes(kPassword, true);
  const auto blob = SecurityEncrypt(plain, kKey);
  ASSERT_TRUE(blob);
  EXPECT_EQ(SecurityEncrypt(plain, kKey), blob);
  EXPECT_EQ(SecurityDecrypt(*blob, kKey), plain);
  EXPECT_FALSE(SecurityDecrypt(*blob, "another key"));
  // The label has to match as well: the right key under another label opens nothing.
  EXPECT_FALSE(SecurityDecrypt(*blob, kKey, CipherLabel::ClientCertificatePassword));
  ByteVector damaged = *blob;
  damaged.back() ^= 1;
  EXPECT_FALSE(SecurityDecrypt(damaged, kKey));
  damaged = *blob;
  damaged.pop_back();
  EXPECT_FALSE(SecurityDecrypt(damaged, kKey));
  EXPECT_FALSE(SecurityEncrypt({}, kKey));
  EXPECT_FALSE(SecurityEncrypt(plain, ""));
}

TEST_F(VaspStore, KeepsLoginsAcrossARestartForTheirServerOnly) {
  {
    auto manager = Open();
    ASSERT_EQ(manager->StoreLogin(kServer, kUser, u"first"), STATUS_OK);
    ASSERT_EQ(manager->StoreLogin(kServer, u"bob", u"bobs"), STATUS_OK);
    ASSERT_EQ(manager->StoreLogin(kServer, kUser, kPassword), STATUS_OK);  // replaces the first
  }
  auto manager = Open();
  // Three calls leave two logins. The second password for kUser takes the place of the first, so
  // kUser stays at index 0, bob is at 1, and index 2 is past the end and finds nothing.
  ASSERT_EQ(manager->Logins().size(), 2u);
  const VaspLogin* first = manager->FindLogin(kServer, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->user_name, kUser);
  EXPECT_EQ(manager->GetLoginPassword(*first), WideString(kPassword));
  ASSERT_TRUE(manager->FindLogin(kServer, 1));
  EXPECT_EQ(manager->FindLogin(kServer, 1)->user_name, u"bob");
  EXPECT_FALSE(manager->FindLogin(kServer, 2));
  // The port is part of the server's name: the host without :8080 does not match, nor does another
  // host with the same port.
  EXPECT_FALSE(manager->FindLogin(u"intranet.example", 0));
  EXPECT_FALSE(manager->FindLogin(u"elsewhere.example:8080", 0));

  ASSERT_EQ(manager->DeleteLogin(kServer, kUser), STATUS_OK);
  manager.reset();
  EXPECT_EQ(Open()->Logins().size(), 1u);
}

TEST_F(VaspStore, WritesNothingInTheClearAndNothingThatOthersCanRead) {
  const std::string file = StoreOneLogin();
  for (const WideView secret : {kPassword, kUser, kServer}) {
    for (const bool wide : {false, true}) EXPECT_EQ(file.find(Bytes(secret, wide)), std::string::npos);
  }
  // The same store under another key gives up nothing.
  VaspManager other(Path(), NarrowString(kKey.size(), 'f'));
  // Either outcome is accepted: no logins at all, or logins that do not answer for this server.
  EXPECT_TRUE(other.Logins().empty() || !other.FindLogin(kServer, 0));

  struct stat status {};
  ASSERT_EQ(stat(HostPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // The other manager is still open here, so this also shows that opening under a different key
  // neither renames the store nor adds a file.
  EXPECT_EQ(FilesBeside(), std::vector<std::string>{"vasp.dat"});  // no temporary file is left
}

TEST_F(VaspStore, SetsAsideAStoreThatItCannotReadAndNeverWritesOverIt) {
  const std::string whole = StoreOneLogin();
  // The length is passed because the literal starts with zero bytes, at which a C string would
  // end. The rest of the valid file follows, so the version word is all that differs.
  const std::string version_six = std::string("\0\0\0\6", 4) + whole.substr(4);
  // The three cases are a file cut five bytes short, one of three bytes that cannot hold even the
  // four-byte version, and one of full length with version 6.
  for (const std::string& damaged : {whole.substr(0, whole.size() - 5), whole.substr(0, 3), version_six}) {
    SCOPED_TRACE(damaged.size());
    // Each round needs an empty folder, or the set-aside file of the round before would show up in
    // the listing.
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    Write(HostPath(), damaged);
    auto manager = Open();
    EXPECT_TRUE(manager->Logins().empty());
    EXPECT_EQ(FilesBeside(), (std::vector<std::string>{"vasp.dat.unread"}));  // loading saved nothing
    ASSERT_EQ(manager->StoreLogin(u"other.example", u"me", u"mine"), STATUS_OK);
    manager.reset();
    // Saving the new login made a fresh vasp.dat; the file set aside must still hold the damaged
    // bytes unchanged.
    EXPECT_EQ(Read(HostPath() + ".unread"), damaged);
    EXPECT_EQ(Open()->Logins().size(), 1u);
  }
}

TEST_F(VaspStore, ReadsAStoreWrittenBeforeTheHeaderHadReservedWords) {
  const std::string whole = StoreOneLogin();
  // Nine words lead a store of today: version, protection, a reserved word, the current profile, four reserved
  // words and the profile count. The version before had the count ahead of the current profile, and nothing else.
  constexpr size_t kWord = 4;
  // Built from words 0 (now 4), 1, 8, 3 and then all from word 9 on. The profile count at byte 32
  // thus moves ahead of the current profile at byte 12, and words 2 and 4 to 7 drop out.
  const std::string older = std::string("\0\0\0\4", kWord) + whole.substr(kWord, kWord) +
                            whole.substr(8 * kWord, kWord) + whole.substr(3 * kWord, kWord) + whole.substr(9 * kWord);
  Write(HostPath(), older);
  auto manager = Open();
  ASSERT_EQ(manager->Logins().size(), 1u);
  EXPECT_EQ(manager->GetLoginPassword(manager->Logins().front()), WideString(kPassword));
  // The older store is read where it lies and not set aside as unreadable.
  EXPECT_EQ(FilesBeside(), std::vector<std::string>{"vasp.dat"});
}

TEST_F(VaspStore, UnderMasterPasswordProtectionStoresNothingAndSaysSo) {
  std::string file = StoreOneLogin();
  // The protection word takes bytes 4 to 7 with its high byte first, so setting byte 7 makes its
  // value 1.
  file[7] = 1;  // the protection flag of the header
  Write(HostPath(), file);
  // Declared before the manager, and locals are destroyed in reverse order, so the listener
  // outlives the manager it is added to.
  struct Refusals : VaspListener {
    void OnStoreRefused() override { ++count; }
    int count = 0;
  } refusals;
  auto manager = Open();
  manager->AddListener(refusals);
  EXPECT_EQ(manager->StoreLogin(u"other.example", u"me", u"mine"), STATUS_ACCESS_DENIED);
  EXPECT_EQ(refusals.count, 1);
  EXPECT_EQ(Read(HostPath()), file);
  // The login can still be found under protection; it is its password that is not given out.
  ASSERT_TRUE(manager->FindLogin(kServer, 0));
  EXPECT_FALSE(manager->GetLoginPassword(*manager->FindLogin(kServer, 0)));
}

TEST_F(VaspStore, KeepsNeverEntriesOfPagesWithoutTheirFields) {
  {
    auto manager = Open();
    VaspPageEntry entry{.page_url = u"http://site.example/login", .flags = VaspEntryFlag::AutosubmitAllowed};
    entry.fields.push_back({.name = u"user", .value = u"anna", .typed = true});
    entry.fields.push_back({.name = u"pass", .is_password = true});
    ASSERT_EQ(manager->StoreEntry(entry, {WideString(kPassword)}), STATUS_OK);
    entry.flags = VaspEntryFlag::NeverStore;
    entry.page_url = u"http://site.example/other";
    // The same fields and password are handed in again, so it is the flag alone that must keep
    // them out of the store.
    ASSERT_EQ(manager->StoreEntry(entry, {WideString(kPassword)}), STATUS_OK);
  }
  EXPECT_EQ(Read(HostPath()).find(Bytes(kPassword, true)), std::string::npos);
  auto manager = Open();
  const auto& entries = manager->LogProfile().entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].page_url, u"http://site.example/login");
  ASSERT_EQ(entries[0].fields.size(), 2u);
  EXPECT_EQ(entries[0].fields[0].value, u"anna");
  EXPECT_EQ(manager->GetFieldPassword(entries[0].fields[1]), WideString(kPassword));
  EXPECT_TRUE(entries[1].IsNever());
  EXPECT_TRUE(entries[1].fields.empty());
}

TEST_F(VaspStore, MakesOneKeyForEachDataFolderForItsUserAlone) {
  const WideString path = FromUtf8(device_.Root() + "/vaspkey.dat");
  const NarrowString key = VaspDataFolderKey(path);
  EXPECT_EQ(key.size(), 64u);
  // The first call made the file; this one must return the key kept there, not a new one.
  EXPECT_EQ(VaspDataFolderKey(path), key);
  struct stat status {};
  ASSERT_EQ(stat((device_.Root() + "/vaspkey.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const TemporaryDevice other;
  EXPECT_NE(VaspDataFolderKey(FromUtf8(other.Root() + "/vaspkey.dat")), key);
  Write(device_.Root() + "/vaspkey.dat", "damaged");
  EXPECT_EQ(VaspDataFolderKey(path), "");
  // A damaged key file is left as it was, with no new key written over it.
  EXPECT_EQ(Read(device_.Root() + "/vaspkey.dat"), "damaged");
}

}  // namespace
}  // namespace torvi
