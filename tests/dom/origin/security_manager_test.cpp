/*
 * Pins down three decisions: whether CheckSecurity lets one address touch another, what
 * RelaxedDomain makes of a requested domain, and which loaded documents AreRelatedDocuments
 * accepts. Most address cases go through Allows, which turns two strings into a source and a
 * target context and asks for one kind of check. The last test loads real pages in two tabs
 * instead, because a frame without a host takes its origin from its parent, which two bare
 * addresses cannot express.
 */
#include "dom/origin/security_manager.h"

#include <gtest/gtest.h>

#include "browsing/documents/document_origin.h"
#include "browsing/frames/frame_tree.h"
#include "dom/origin/document_domain.h"
#include "support/engine/engine_test.h"
#include "support/engine/page_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using SecurityManagerTest = EngineTest;

// The source is given the charset utf-8 every time; the target's stays empty unless a case names
// one, which only the CharsetInheritance cases do.
bool Allows(SecurityCheck check, WideView source, WideView target, std::string_view target_charset = "") {
  return CheckSecurity(check, SecurityCheckContext::FromUrlAndCharset(UrlApi::GetUrl(source), "utf-8"),
                       SecurityCheckContext::FromUrlAndCharset(UrlApi::GetUrl(target), target_charset));
}

TEST_F(SecurityManagerTest, AnOriginIsSchemeHostAndPort) {
  constexpr auto kCheck = SecurityCheck::DomOrigin;
  // Port 80 is the default of http, so writing it out changes nothing. The next line shows the
  // same for 443 and https, and that the case of a host does not count.
  EXPECT_TRUE(Allows(kCheck, u"http://a.test/1", u"http://a.test:80/2"));
  EXPECT_TRUE(Allows(kCheck, u"https://a.test:443/", u"https://A.test/"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test:81/"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"https://a.test/"));
  // The host must match as a whole: b.a.test ends in a.test and is still another origin.
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://b.a.test/"));
  EXPECT_FALSE(Allows(kCheck, u"http://localhost/", u"file://localhost/c/a"));
  // Two contexts without any URL are equal but do not share an origin, so missing information
  // gives a refusal.
  EXPECT_FALSE(CheckSecurity(kCheck, {}, {}));
}

TEST_F(SecurityManagerTest, DocumentsWithoutAHostShareNoOrigin) {
  constexpr auto kCheck = SecurityCheck::DomOrigin;
  EXPECT_FALSE(Allows(kCheck, u"about:blank", u"torvi:config"));
  // Even the very same address is refused here and for data: below, as it does not say which page
  // made the document.
  EXPECT_FALSE(Allows(kCheck, u"about:blank", u"about:blank"));
  EXPECT_FALSE(Allows(kCheck, u"data:text/html,a", u"data:text/html,b"));
  EXPECT_FALSE(Allows(kCheck, u"data:text/html,a", u"data:text/html,a"));
  EXPECT_FALSE(Allows(kCheck, u"torvi:history", u"torvi:config"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"torvi:config"));
  // For this scheme the page counts: torvi:config matches itself, while torvi:history against
  // torvi:config is refused above.
  EXPECT_TRUE(Allows(kCheck, u"torvi:config", u"torvi:config"));
  EXPECT_TRUE(Allows(kCheck, u"file:///a/1.html", u"file:///b/2.html"));
}

TEST_F(SecurityManagerTest, APluginRunsOnlyALocationQueryInAForeignFrame) {
  const auto allows = [](WideView plugin_page, WideView frame, WideView script) {
    // The script travels in the target's context beside the frame's URL, and the verdict depends
    // on both.
    SecurityCheckContext target = SecurityCheckContext::FromUrl(UrlApi::GetUrl(frame));
    target.script_text = script;
    return CheckSecurity(SecurityCheck::PluginScriptUrl, SecurityCheckContext::FromUrl(UrlApi::GetUrl(plugin_page)),
                         target);
  };
  // In a foreign frame the whole text must be one of the accepted location queries. Blanks and a
  // closing semicolon are tolerated, but an assignment, a second statement or the prefix self.
  // turns the answer to no.
  const struct {
    std::u16string_view script;
    bool allowed;
  } kForeignFrame[] = {
      {u"javascript:location.href", true},
      {u"javascript: window.location ;  ", true},
      {u"javascript:top.location.href+\"__flashplugin_unique__\"", true},
      {u"javascript:document.location;", true},
      {u"javascript:location.href=1", false},
      {u"javascript:self.location", false},
      {u"javascript:alert(document.cookie)", false},
      {u"javascript:location.href;alert(1)", false},
      {u"", false},
  };
  for (const auto& [script, allowed] : kForeignFrame)
    EXPECT_EQ(allows(u"http://a.test/", u"http://b.test/", script), allowed) << ToUtf8(script);
  // Within the plugin page's own origin the script refused above is allowed; an empty script is
  // refused even there.
  EXPECT_TRUE(allows(u"http://a.test/", u"http://a.test/f", u"javascript:alert(document.cookie)"));
  EXPECT_FALSE(allows(u"http://a.test/", u"http://a.test/f", u""));
}

TEST_F(SecurityManagerTest, ResourcesComeFromTheSameOriginOrFromData) {
  // The data address shares no origin with a.test, as the tests above show, so it passes by a rule
  // of its own.
  EXPECT_TRUE(Allows(SecurityCheck::StylesheetLoad, u"http://a.test/", u"data:text/xml,<a/>"));
  EXPECT_FALSE(Allows(SecurityCheck::StylesheetLoad, u"http://a.test/", u"http://b.test/s.xsl"));
}

TEST_F(SecurityManagerTest, OnlyAKnownHarmlessCharsetIsInherited) {
  constexpr auto kCheck = SecurityCheck::CharsetInheritance;
  // Two conditions must hold together: the same origin and an acceptable charset. Each refusal
  // below breaks just one of them.
  EXPECT_TRUE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "latin1"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://b.test/", "latin1"));
  // UTF-7 can spell markup in plain ASCII characters, so it is not inherited even within one
  // origin.
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "UTF-7"));
  EXPECT_FALSE(Allows(kCheck, u"http://a.test/", u"http://a.test/2", "no-such-charset"));
}

TEST(DocumentDomainTest, OnlyATailWithADotOfItsOwnMayBeTaken) {
  const struct {
    std::u16string_view current, requested;
    std::optional<std::u16string_view> result;
  } kCases[] = {
      {u"a.b.example.com", u"example.com", u"example.com"},
      {u"a.b.example.com", u"B.Example.COM", u"b.example.com"},
      {u"www.example.com", u"WWW.example.com", u"www.example.com"},
      {u"www.example.com", u"com", std::nullopt},
      {u"www.example.com", u".com", std::nullopt},
      {u"www.example.com", u"ample.com", std::nullopt},
      {u"www.example.com", u"other.com", std::nullopt},
      {u"example.com", u"www.example.com", std::nullopt},
      {u"192.168.0.1", u"168.0.1", std::nullopt},
      {u"", u"example.com", std::nullopt},
  };
  for (const auto& [current, requested, result] : kCases) {
    const std::optional<WideView> relaxed = RelaxedDomain(current, requested);
    EXPECT_EQ(relaxed, result) << ToUtf8(current) << " to " << ToUtf8(requested);
  }
}

using SecurityManagerPageTest = PageTest;

// Frames without a host take their origin from the page around them; two such frames of unrelated pages do not meet.
TEST_F(SecurityManagerPageTest, BlankAndDataFramesInheritFromTheirParent) {
  LoadUrl("data:text/html,<iframe src='about:blank'></iframe><iframe src='data:text/html,y'></iframe>");
  FramesDocument& top = Doc();
  const std::vector<FramesDocument*> frames = top.GetFrameTree().GetDocuments();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(AreRelatedDocuments(frames[0], &top));
  EXPECT_TRUE(AreRelatedDocuments(&top, frames[1]));
  // The siblings meet through their common parent, although an about:blank and a data: address
  // never match by themselves.
  EXPECT_TRUE(AreRelatedDocuments(frames[0], frames[1]));

  TestTab other;
  ASSERT_TRUE(other.Commander().OpenURL(u"data:text/html,<iframe src='data:text/html,x'></iframe>"));
  ASSERT_TRUE(other.WaitUntilLoaded());
  FramesDocument& data_top = *other.Commander().GetTab()->GetCurrentDocument();
  const std::vector<FramesDocument*> others = data_top.GetFrameTree().GetDocuments();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_TRUE(AreRelatedDocuments(others[0], &data_top));
  EXPECT_FALSE(AreRelatedDocuments(others[0], frames[1]));
  EXPECT_FALSE(AreRelatedDocuments(&data_top, frames[1]));
  // Both are top documents from data: addresses with no parent to inherit from, so nothing
  // connects them.
  EXPECT_FALSE(AreRelatedDocuments(&data_top, &top));
}

}  // namespace
}  // namespace torvi
