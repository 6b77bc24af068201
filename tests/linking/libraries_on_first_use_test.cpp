// Links the window program's way of loading the cryptography and font libraries on first use into a test of its
// own: a library must not be loaded before the first call of one of its functions, and calls made through the jumps
// must reach it with their arguments whole, from several threads at once.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsLoaded(std::string_view library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

bool CryptoIsLoaded() { return IsLoaded("libcrypto.so"); }

std::string Sha256(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool done = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, text.data(), text.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest.data(), &size) == 1;
  EVP_MD_CTX_free(context);
  std::string hex;
  for (unsigned int i = 0; done && i < size; ++i) {
    constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

TEST(CryptoOnFirstUse, TheLibraryLoadsAtTheFirstCallAndEveryThreadGetsItsAnswer) {
  ASSERT_FALSE(CryptoIsLoaded());
  struct Answer {
    int differing = 0;
    int same = 1;
    std::string digest;
  };
  std::vector<Answer> answers(8);
  std::vector<std::thread> threads;
  // The first call of each thread takes arguments, so that those that meet the loading carry theirs through it.
  for (Answer& answer : answers) {
    threads.emplace_back([&answer] {
      answer.differing = CRYPTO_memcmp("abcd", "abce", 4);
      answer.same = CRYPTO_memcmp("abcd", "abce", 3);
      answer.digest = Sha256("abc");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Answer& answer : answers) {
    EXPECT_NE(answer.differing, 0);
    EXPECT_EQ(answer.same, 0);
    EXPECT_EQ(answer.digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
  EXPECT_TRUE(CryptoIsLoaded());
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Each library loads by itself: the first call into the glyph library leaves the configuration's unloaded (which
// needs the glyph library, and brings it along where it comes first).
TEST(LibrariesOnFirstUse, EachFontLibraryLoadsAtTheFirstCallOfOneOfItsOwnFunctions) {
  ASSERT_FALSE(IsLoaded("libfontconfig.so"));
  ASSERT_FALSE(IsLoaded("libfreetype.so"));
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_TRUE(IsLoaded("libfreetype.so"));
  EXPECT_FALSE(IsLoaded("libfontconfig.so"));
  FT_Face face = nullptr;
  EXPECT_NE(FT_New_Face(library, "/nonexistent.ttf", 0, &face), 0);
  EXPECT_EQ(FT_Done_FreeType(library), 0);

  EXPECT_EQ(FcGetVersion(), FC_VERSION);
  EXPECT_TRUE(IsLoaded("libfontconfig.so"));
}

}  // namespace
