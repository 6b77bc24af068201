/*
 * Drives the XML parser, tree builder and tree feeder directly, without going through LoadData.
 * Text passes through XmlParser into an XmlSourceTokenHandler, which fills a document or, when
 * given a listener and an id, hands over just the element with that id; the fixture is that
 * listener. The feeder test goes the other way, walking a finished tree and replaying it as calls
 * on a handler that logs them.
 */
#include <gtest/gtest.h>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/parser/xml_source_token_handler.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "foundation/messages/message_handler.h"
#include "support/engine/engine_test.h"
#include "xml/content/xml_tree_feeder.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

class XmlTreeBuilderTest : public EngineTest, public XmlFragmentListener {
 protected:
  // A failed ASSERT leaves only this function, not the calling test, which goes on with whatever
  // was built.
  static void Parse(XmlSourceTokenHandler builder, WideView text) {
    XmlParser parser(nullptr, nullptr, builder, Url());
    // The parser may return with work left over, so the loop calls it again with empty text until
    // none remains.
    ASSERT_EQ(parser.Parse(text, false), STATUS_OK);
    while (parser.HasMoreWork()) ASSERT_EQ(parser.Parse(u"", false), STATUS_OK);
    ASSERT_TRUE(parser.IsFinished());
  }

  // Uses a document of its own, so one text's feed state cannot carry over to the next.
  static FeedState FeedStateOf(WideView text) {
    LogicalDocument document(nullptr);
    Parse(XmlSourceTokenHandler(document), text);
    return document.feed_state();
  }

  void Done(std::unique_ptr<HtmlElement> root) override { fragment_ = std::move(root); }
  void NotFound() override { fragment_.reset(); }

  LogicalDocument document_{nullptr};
  std::unique_ptr<HtmlElement> fragment_;
};

// The outer p has no namespace and stays Unknown, while the inner one is a real P whose title can
// be read as an HTML attribute.
TEST_F(XmlTreeBuilderTest, TheNamespaceDecidesAnElementsType) {
  Parse(XmlSourceTokenHandler(document_),
        u"<p><p xmlns='http://www.w3.org/1999/xhtml' title='t'>a<![CDATA[<b>]]></p></p>");
  const HtmlElement& outer = *document_.root()->first_child();
  EXPECT_EQ(outer.html_type(), ElementType::Unknown);
  EXPECT_EQ(outer.first_child()->html_type(), ElementType::P);
  EXPECT_EQ(outer.first_child()->GetTextAttr(HtmlAttr::Title), u"t");
  EXPECT_EQ(outer.GetTextContent(), u"a<b>");
}

// The element goes to the listener with its whole subtree, hence "23", and the document's own tree
// stays empty.
TEST_F(XmlTreeBuilderTest, BuildsOnlyTheElementWithTheWantedId) {
  constexpr WideView kText = u"<a>1<b xml:id='x'>2<c>3</c></b>4</a>";
  Parse(XmlSourceTokenHandler(document_, *this, u"x"), kText);
  ASSERT_TRUE(fragment_);
  EXPECT_EQ(fragment_->GetTextContent(), u"23");
  EXPECT_FALSE(document_.root()->first_child());

  // `fragment_` still holds the element found above, so it is null afterwards only if NotFound was
  // called.
  Parse(XmlSourceTokenHandler(document_, *this, u"y"), kText);
  EXPECT_FALSE(fragment_);
}

// `depth` counts the steps from the root down through first children. The 400 elements would give
// more than 400 steps, so 257 shows that nesting stops at a limit, while the text inside is kept.
TEST_F(XmlTreeBuilderTest, DeepNestingIsFlattened) {
  WideString text = u"x";
  for (int i = 0; i < 400; ++i) text = u"<a>" + text + u"</a>";
  Parse(XmlSourceTokenHandler(document_), text);

  int depth = 0;
  for (const HtmlElement* node = document_.root(); node->first_child(); node = node->first_child()) ++depth;
  EXPECT_EQ(depth, 257);
  EXPECT_EQ(document_.root()->GetTextContent(), u"x");
}

// An rss root is only a possible feed until a channel is found in it. A feed root needs the Atom
// namespace, and an rss element below another root does not count.
TEST_F(XmlTreeBuilderTest, NoticesWebFeeds) {
  EXPECT_EQ(FeedStateOf(u"<rss><channel/></rss>"), FeedState::Feed);
  EXPECT_EQ(FeedStateOf(u"<feed xmlns='http://www.w3.org/2005/Atom'/>"), FeedState::Feed);
  EXPECT_EQ(FeedStateOf(u"<rss/>"), FeedState::Possibly);
  EXPECT_EQ(FeedStateOf(u"<feed/>"), FeedState::NotFeed);
  EXPECT_EQ(FeedStateOf(u"<a><rss><channel/></rss></a>"), FeedState::NotFeed);
}

TEST_F(XmlTreeBuilderTest, FeederReplaysTheSubtreeOfAnElement) {
  // The element's siblings and the document around it are left out, a long text comes as one piece, and a handler
  // that skips an element hears only its start and end.
  struct Handler : XmlContentHandler {
    Status StartEntity(const Url&, const XmlDocumentInfo&, bool) override { return Log("{"); }
    Status StartElement(const XmlNameRef& name, bool fragment_root, bool& skip) override {
      skip = name.local_part == u"b";
      return Log(ToUtf8(name.local_part) + (fragment_root ? "!" : ""));
    }
    Status Attribute(const XmlTokenAttribute& attribute) override {
      return Log("@" + ToUtf8(attribute.name.local_part));
    }
    Status StartElementDone() override { return Log("."); }
    Status Text(TextKind kind, WideView text) override {
      // The kind is used as an index into these letters, so the order of the TextKind values
      // matters here.
      return Log("TWC"[static_cast<int>(kind)] + std::to_string(text.size()));
    }
    Status ProcessingInstruction(WideView target, WideView) override { return Log("?" + ToUtf8(target)); }
    Status EndElement(Flow& flow) override {
      if (stop_at_first_end) flow = Flow::Stop;
      return Log(")");
    }
    Status EndEntity() override { return Log("}"); }
    Status Log(const std::string& event) {
      log += event;
      return STATUS_OK;
    }
    bool stop_at_first_end = false;
    std::string log;
  };
  // Ten characters over the limit, so a single T event with the full length shows that the limit
  // does not cut up the replay.
  const WideString long_text(HtmlElement::kMaxTextLength + 10, u'x');
  Parse(XmlSourceTokenHandler(document_),
        u"<r><?p d?><a id='s' n='1'><!--c--><b k='v'><x/></b><![CDATA[cd]]><?q e?>" + long_text + u"</a><z/></r>");
  // The first child of r is the instruction p, so the element a comes next.
  const HtmlElement& start = *document_.root()->first_child()->first_child()->next();
  ASSERT_EQ(start.GetName(), u"a");
  const auto feed = [&](Handler& handler) {
    XmlTreeFeeder feeder(handler, *MainMessageHandler());
    std::optional<XmlOutcome> outcome;
    EXPECT_EQ(feeder.Feed(std::make_unique<XmlLogicalTreeWalker>(start), Url(), [&](XmlOutcome end) { outcome = end; }),
              STATUS_OK);
    // `outcome` is empty until the callback runs, so this also requires the feeding to have ended
    // by the time Feed returns.
    EXPECT_EQ(outcome, XmlOutcome::Done);
    return handler.log;
  };
  Handler whole;
  // The skipped b logs only its name and ")", with no sign of its attribute k or its child x, and
  // the comment logs nothing. "C2" is the CDATA section with its two characters.
  EXPECT_EQ(feed(whole), "{a!@id@n.b)C2?qT" + std::to_string(long_text.size()) + ")}");
  Handler stopping;
  stopping.stop_at_first_end = true;
  // The first end is that of b. Stopping there drops the rest, even the end of a and the closing
  // "}", yet the outcome is still Done.
  EXPECT_EQ(feed(stopping), "{a!@id@n.b)");
}

}  // namespace
}  // namespace torvi
