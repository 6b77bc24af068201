#include <gtest/gtest.h>

#include "network/blocked_ports.h"
#include "network/names/idna.h"
#include "network/names/unicode_normalize.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/load_test.h"
#include "url/search_engine_manager.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

using UrlNameTest = LoadTest;
using Cases = std::initializer_list<std::pair<const char*, const char*>>;

TEST_F(UrlNameTest, ResolvesTheExamplesOfRfc3986) {
  const Url base = UrlApi::GetUrl(u"http://a/b/c/d;p?q");
  for (const auto& [reference, expected] : Cases{{"g:h", "g:h"},
                                                 {"g", "http://a/b/c/g"},
                                                 {"./g", "http://a/b/c/g"},
                                                 {"g/", "http://a/b/c/g/"},
                                                 {"/g", "http://a/g"},
                                                 {"//g", "http://g/"},
                                                 {"?y", "http://a/b/c/d;p?y"},
                                                 {"#s", "http://a/b/c/d;p?q#s"},
                                                 {"g?y#s", "http://a/b/c/g?y#s"},
                                                 {";x", "http://a/b/c/;x"},
                                                 {"", "http://a/b/c/d;p?q"},
                                                 {".", "http://a/b/c/"},
                                                 {"..", "http://a/b/"},
                                                 {"../../g", "http://a/g"},
                                                 {"../../../../g", "http://a/g"},
                                                 {"/./g", "http://a/g"},
                                                 {"g..", "http://a/b/c/g.."},
                                                 {"./g/.", "http://a/b/c/g/"},
                                                 {"g;x=1/../y", "http://a/b/c/y"},
                                                 {"g?y/../x", "http://a/b/c/g?y/../x"},
                                                 {"g#s/../x", "http://a/b/c/g#s/../x"},
                                                 {"http:g", "http://a/b/c/g"}})
    EXPECT_EQ(UrlApi::GetRelativeUrlNarrow(base, reference).NameWithRelative(), expected) << reference;
}

TEST_F(UrlNameTest, GivesOneSpellingToEachResourceAndNoneToIllegalNames) {
  for (const auto& [written, expected] :
       Cases{{" HTTP://Example.COM:80\\a\\%2E%2e/b c\r\n?d\\é ", "http://example.com/b%20c?d\\%C3%A9"},
             {"https:example.com:443", "https://example.com/"},
             {"http://[0:0::1]:81", "http://[::1]:81/"},
             {"http://BÜCHER。de/", "http://xn--bcher-kva.de/"},
             {"http://a@b@c/", "http://a%40b@c/"},
             {"file:///a/../b.html", "file://localhost/b.html"},
             {"javascript:f('#a b')", "javascript:f('#a b')"},
             {"wtai://[a:b:/c", "wtai://[a%3Ab/c"},
             {"wtai:/.//a/../b", "wtai:/.//b"},
             {"about:blank", "about:blank"},
             {"http://", ""},
             {"http://a:65536/", ""},
             {"http://a:8x/", ""},
             {"http://a b/", ""},
             {"http://a%0d%0ab/", ""},
             {"http://a／b/", ""},
             {"page.html", ""}})
    EXPECT_EQ(UrlApi::GetUrlNarrow(written).Name(), expected) << written;
}

TEST_F(UrlNameTest, KeepsPasswordsAndUntrustedHostsOutOfShownNames) {
  const Url url = UrlApi::GetUrl(u"http://me:secret@bücher.de:81/ü%20%E2%80%AE?x#top");
  EXPECT_EQ(url.Name(NameForm::WithPassword), "http://me:secret@xn--bcher-kva.de:81/%C3%BC%20%E2%80%AE?x");
  EXPECT_EQ(url.Name(NameForm::WithoutUserInfo), "http://xn--bcher-kva.de:81/%C3%BC%20%E2%80%AE?x");
  EXPECT_EQ(url.NameWithRelative(NameForm::Display), "http://me@bücher.de:81/ü%20%E2%80%AE?x#top");
  EXPECT_EQ(UrlApi::GetUrl(u"http://bücher.com/").Name(NameForm::Display), "http://xn--bcher-kva.com/");

  // An empty password is a login of its own, and is hidden like any other.
  const Url empty = UrlApi::GetUrl(u"ftp://me:@host/");
  EXPECT_TRUE(empty.HasPassword());
  EXPECT_NE(empty, UrlApi::GetUrl(u"ftp://me@host/"));
  EXPECT_EQ(empty.Name(NameForm::WithPassword), "ftp://me:@host/");
  EXPECT_EQ(empty.Name(), "ftp://me@host/");
  EXPECT_FALSE(UrlApi::GetUrl(u"ftp://me@host/").HasPassword());
  EXPECT_EQ(UrlApi::GetUrl(u"ftp://:@host/").Name(NameForm::WithPassword), "ftp://host/");
}

TEST_F(UrlNameTest, SharesRepresentationsExceptUniqueOnesAndThoseOfAnArchive) {
  const Url url = UrlApi::GetUrl(u"http://a/b#1");
  EXPECT_EQ(url, UrlApi::GetUrl(u"http://A/b#2"));
  const Url unique = UrlApi::GetUrl(u"http://a/b", true);
  EXPECT_NE(url, unique);
  EXPECT_EQ(UrlApi::GetRelativeUrl(unique, u"#top"), unique);

  UrlManager& manager = UrlManager::Get();
  const uint32_t archive = manager.NewContextId();
  const Url part = manager.LocateInContext(url.GetRep()->Name(), archive);
  const Url page = manager.LocateInContext(*UrlName::Resolve("http://a/page", nullptr), archive);
  EXPECT_EQ(UrlApi::GetRelativeUrl(page, u"b"), part);
  EXPECT_EQ(UrlApi::GetUrl(u"http://a/b"), url);

  // An escaped character that needs no escape names what the character does; an escaped slash does not.
  const Url tilde = UrlApi::GetUrl(u"http://a/a~b.png");
  EXPECT_EQ(UrlApi::GetUrl(u"http://a/a%7Eb.png"), tilde);
  EXPECT_EQ(UrlApi::GetUrl(u"http://a/a%7eb.png"), tilde);
  EXPECT_EQ(UrlApi::GetUrl(u"http://a/%62"), url);
  EXPECT_NE(UrlApi::GetUrl(u"http://a/x%2Fy"), UrlApi::GetUrl(u"http://a/x/y"));
}

// The fragment may come apart from the name; 8-bit texts must be UTF-8 to name anything.
TEST_F(UrlNameTest, TakesTheFragmentApartAndRefusesBytesThatAreNotUtf8) {
  const Url base = UrlApi::GetUrl(u"http://a/dir/page");
  const Url with_rel = UrlApi::GetUrlWithRel(u"http://a/b", u"top");
  EXPECT_EQ(with_rel, UrlApi::GetUrl(u"http://a/b"));
  EXPECT_EQ(with_rel.RelativeName(), u"top");
  EXPECT_EQ(UrlApi::GetUrlWithRel(u"http://a/b#own", u"").RelativeName(), u"own");
  const Url narrow = UrlApi::GetUrlWithRelNarrow("http://a/caf\xC3\xA9", "\xC3\xA9");
  EXPECT_EQ(narrow.UniNameWithRelative(), u"http://a/caf%C3%A9#\u00E9");
  const Url relative = UrlApi::GetRelativeUrlWithRelNarrow(base, "other", "end");
  EXPECT_EQ(relative.UniNameWithRelative(), u"http://a/dir/other#end");
  EXPECT_EQ(UrlApi::GetRelativeUrlWithRel(base, u"x", u"y").UniNameWithRelative(), u"http://a/dir/x#y");
  for (const auto& [name, relative] : {std::pair{"http://a/caf\xE9", ""},
                                       {"http://a/b", "\xE9"},
                                       {"http://a/\xC3", "top"},
                                       {"http://a/\xC0\xAF", ""}}) {
    EXPECT_TRUE(UrlApi::GetUrlWithRelNarrow(name, relative).IsEmpty()) << name;
    EXPECT_TRUE(UrlApi::GetRelativeUrlWithRelNarrow(base, name, relative).IsEmpty()) << name;
  }
}

TEST_F(UrlNameTest, CompletesTypedAddressesAndSearchKeys) {
  for (const auto& [typed, expected] :
       Cases{{" example.com/a ", "http://example.com/a"},
             {"localhost:8080", "http://localhost:8080"},
             {"ftp.example.com", "ftp://ftp.example.com"},
             {"me:pw@host.org", "http://me:pw@host.org"},
             {"tel:110", "tel:110"},
             {"\\My Documents\\a#1.html", "file://localhost/My%20Documents/a%231.html"}})
    EXPECT_EQ(ToUtf8(*UrlApi::ResolveTypedAddress(FromUtf8(typed), false)), expected);

  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkStringPref::HostNameExpansionPostfix, u"no,com"), STATUS_OK);
  Url tried = UrlApi::GetUrl(*UrlApi::ResolveTypedAddress(u"word/a", true));
  for (const char* next : {"http://www.word.no/a", "http://www.word.com/a", ""})
    EXPECT_EQ((tried = UrlManager::Get().TypedAddresses().NextCandidate(tried)).Name(), next);

  const SearchEngine* engine = SearchEngineManager::Get().FindByKey(u'W');
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->MakeSearchAddress(u"a&b é")->ends_with(u"=a%26b+%C3%A9"));
}

TEST_F(UrlNameTest, BlocksThePortsOfOtherServicesUnlessPermitted) {
  EXPECT_EQ(Fetch("http://127.0.0.1:25/"), Failure(UrlError::BlockedPort));
  EXPECT_FALSE(IsPortBlocked({}, 443, SchemeType::Http));
  EXPECT_TRUE(IsPortBlocked({}, 80, SchemeType::Https));
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkStringPref::PermittedPorts, u"22, 25"), STATUS_OK);
  EXPECT_FALSE(IsPortBlocked({}, 25, SchemeType::Http));
}

TEST(IdnaTest, DecodesOnlyLabelsThatEncodeBack) {
  EXPECT_EQ(CanonicalHostName("他们为什么不说中文.cn"), "xn--ihqwcrb4cv8a8dqg056pqjye.cn");
  EXPECT_EQ(IdnaToUnicode("me@XN--IHQWCRB4CV8A8DQG056PQJYE.cn"), u"me@他们为什么不说中文.cn");
  for (const char* label : {"xn--abc-", "xn--99999999999999999", "xn--", "xn--wca"})
    EXPECT_EQ(IdnaToUnicode(label), FromLatin1(label));
}

TEST(UnicodeNormalizeTest, DecomposesReordersAndComposes) {
  EXPECT_EQ(UnicodeNormalize(u"\u00C5", NormalForm::Nfd), u"A\u030A");
  EXPECT_EQ(UnicodeNormalize(u"\u212B", NormalForm::Nfc), u"\u00C5");
  EXPECT_EQ(UnicodeNormalize(u"\u1E9B\u0323", NormalForm::Nfkc), u"\u1E69");
  EXPECT_EQ(UnicodeNormalize(u"\u3300", NormalForm::Nfkd), u"\u30A2\u30CF\u309A\u30FC\u30C8");
  EXPECT_EQ(UnicodeNormalize(u"\u1100\u1161\u11A8\uAC00\u11A7", NormalForm::Nfc), u"\uAC01\uAC00\u11A7");
  EXPECT_EQ(UnicodeNormalize(WideString{0xD800, 0xF400}, NormalForm::Nfc), u"\uFFFD\uF400");
}

}  // namespace
}  // namespace torvi
