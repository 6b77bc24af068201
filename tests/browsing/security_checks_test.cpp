/*
 * Asks CheckSecurity about pairs of addresses and expects a yes or a no from three of its checks:
 * the origin of a document, the loading of a stylesheet and the inheritance of a charset. Nearly
 * every case goes through Allows, which turns both addresses into contexts and gives the source
 * utf-8, so that a test varies only the charset of the target.
 */
#include <gtest/gtest.h>

#include "dom/origin/security_manager.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using SecurityChecksTest = EngineTest;

bool Allows(SecurityCheck check, WideView source, WideView target, std::string_view target_charset = "") {
  return CheckSecurity(check, SecurityCheckContext::FromUrlAndCharset(UrlApi::GetUrl(source), "utf-8"),
                       SecurityCheckContext::FromUrlAndCharset(UrlApi::GetUrl(target), target_charset));
}

TEST_F(SecurityChecksTest, AnOriginIsSchemeHostAndPort) {
  constexpr auto kCheck = SecurityCheck::DomOrigin;
  // Port 80 is the default of http, so it names the same origin written out or left out, and the
  // path does not count.
  EXPECT_TRUE(Allows(kCheck, u"http://a.test/1", u"http://a.test:80/2"));
  EXPECT_TRUE(Allows(kCheck, u"https://a.test:443/", u"https://A.test/"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test:81/"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"https://a.test/"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://b.a.test/"));
  EXPECT_FALSE(Allows(kCheck, u"http://localhost/", u"file://localhost/c/a"));
  // Two empty contexts equal each other and are refused all the same.
  EXPECT_FALSE(CheckSecurity(kCheck, {}, {}));
}

TEST_F(SecurityChecksTest, ResourcesComeFromTheSameOriginOrFromData) {
  EXPECT_TRUE(Allows(SecurityCheck::StylesheetLoad, u"http://a.test/", u"data:text/xml,<a/>"));
  EXPECT_FALSE(Allows(SecurityCheck::StylesheetLoad, u"http://a.test/", u"http://b.test/s.xsl"));
}

TEST_F(SecurityChecksTest, OnlyAKnownHarmlessCharsetIsInherited) {
  constexpr auto kCheck = SecurityCheck::CharsetInheritance;
  EXPECT_TRUE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "latin1"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://b.test/", "latin1"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "UTF-7"));
  // A charset nobody knows is refused even within one origin.
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "no-such-charset"));
}

}  // namespace
}  // namespace torvi
