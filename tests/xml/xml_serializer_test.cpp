/*
 * Checks the text that XmlSerializer writes and how XmlTreeFeeder stops and goes on when its
 * handler pauses, both over small trees built in memory. Element and Leaf build Tree values,
 * TreeWalker presents one as an XmlTreeWalker, and Serialize returns the output as UTF-8 or the
 * word "error" with its number. A walker keeps pointers into its Tree, so the Tree has to outlive
 * it and stay unchanged.
 */
#include "xml/output/xml_serializer.h"

#include <gtest/gtest.h>

#include "foundation/messages/message_handler.h"
#include "support/engine/engine_test.h"
#include "xml/content/xml_tree_feeder.h"

namespace torvi {
namespace {

using Kind = XmlTreeWalker::Kind;

struct Tree {
  XmlTreeWalker::Node node;
  std::vector<Tree> children;
};

Tree Element(XmlNameRef name, std::vector<XmlTokenAttribute> attributes = {}, std::vector<Tree> children = {}) {
  return {{.kind = Kind::Element, .name = name, .attributes = std::move(attributes)}, std::move(children)};
}

Tree Leaf(Kind kind, WideView text) { return {{.kind = kind, .name = {.local_part = u"t"}, .text = text}}; }

class TreeWalker final : public XmlTreeWalker {
 public:
  explicit TreeWalker(const Tree& start) : path_{&start} { node_ = start.node; }

  // path_ holds the chain from the start node to the current one. A move that cannot be made
  // returns false before path_ or node_ changes, and the start node has no parent or siblings
  // here.
  bool Move(Direction direction) override {
    if (direction == Direction::FirstChild) {
      if (path_.back()->children.empty()) return false;
      path_.push_back(&path_.back()->children.front());
    } else if (path_.size() == 1) {
      return false;
    } else if (direction == Direction::Parent) {
      path_.pop_back();
    } else {
      // Siblings lie side by side in the parent's vector, so the last is known by its address and
      // stepping the pointer reaches the next.
      if (path_.back() == &path_[path_.size() - 2]->children.back()) return false;
      ++path_.back();
    }
    node_ = path_.back()->node;
    return true;
  }

 private:
  std::vector<const Tree*> path_;
};

std::string Serialize(const Tree& tree, XmlSerializerConfig config = {}) {
  TreeWalker walker(tree);
  XmlSerializer serializer(std::move(config));
  WideString output;
  if (IsError(serializer.Serialize(walker, output)))
    return "error " + std::to_string(static_cast<int>(serializer.GetError()));
  return ToUtf8(output);
}

using XmlSerializerTest = EngineTest;

TEST_F(XmlSerializerTest, EscapesByContext) {
  // ISO-8859-1 has é but no euro sign. Text writes that sign as a character reference, a CDATA
  // section must close before one, and a comment, where references are not read, gets a question
  // mark.
  const std::tuple<Kind, WideView, std::string_view> kCases[] = {
      // The blanks after the last line break of a text are cut, with or without indentation.
      {Kind::Text, u"<&>]]>\u20AC\u00E9\n   ", "&lt;&amp;>]]&gt;&#x20ac;\u00E9\n"},
      {Kind::Text, u" \n a \r\n\t", " \n a \r"},
      {Kind::Text, u"\n  ", "\n  "},
      {Kind::Text, u"\f", "error 2"},
      {Kind::Cdata, u"a]]>\u20AC", "<![CDATA[a]]>]<![CDATA[]>]]>&#x20ac;"},
      {Kind::Comment, u"a--\u20AC-", "<!--a- -?- -->"},
      {Kind::ProcessingInstruction, u"?>", "error 4"},
  };
  for (const auto& [kind, text, expected] : kCases)
    EXPECT_EQ(Serialize(Leaf(kind, text), {.charset = "iso-8859-1"}), expected);
}

TEST_F(XmlSerializerTest, RepairsNamespaces) {
  // A default namespace does not apply to attributes, so b and c need a made prefix, NS1. The
  // child asks for NS1 itself, but that is bound to u by then, so v gets NS2.
  const Tree tree = Element({u"u", u"a"}, {{{u"", u"xmlns"}, u"wrong"}, {{u"u", u"b"}, u"\"\t"}, {{u"u", u"c"}}},
                            {Element({u"", u"d"}, {{{u"v", u"e", u"NS1"}}})});
  EXPECT_EQ(Serialize(tree), R"(<a NS1:b="&quot;&#x9;" NS1:c="" xmlns="u" xmlns:NS1="u">)"
                             R"(<d NS2:e="" xmlns="" xmlns:NS2="v"/></a>)");
}

TEST_F(XmlSerializerTest, PrettyPrintsExceptWhereSpaceIsPreserved) {
  const Tree kept = Element({u"", u"p"}, {{{kXmlNamespaceUri, u"space", u"xml"}, u"preserve"}}, {Element({u"", u"b"})});
  const Tree root =
      Element({u"", u"a"}, {{{u"", u"first"}, u"1"}, {{u"", u"second"}, u"2"}}, {Leaf(Kind::Text, u"x"), kept});
  // The start tag with its first attribute takes 12 columns; the second would bring it to 23, past
  // 16, so it wraps to stand beneath the first.
  const XmlSerializerConfig config{
      .document_info = {.has_xml_declaration = true}, .pretty_print = true, .line_width = 16};
  EXPECT_EQ(
      Serialize({{}, {root}}, config),
      "<?xml version=\"1.0\"?>\n<a first=\"1\"\n   second=\"2\">\n  x\n  <p xml:space=\"preserve\"><b/></p>\n</a>\n");
}

TEST_F(XmlSerializerTest, FeederWaitsWhileTheHandlerPauses) {
  struct Handler : XmlContentHandler {
    Status EndElement(Flow& flow) override {
      // The first end tag is that of b, so c and the end of a are still to come.
      if (++ended == 1) flow = Flow::Pause;
      return STATUS_OK;
    }
    using XmlContentHandler::GetResume;
    int ended = 0;
  } handler;
  const Tree tree = Element({u"", u"a"}, {}, {Element({u"", u"b"}), Element({u"", u"c"})});
  XmlTreeFeeder feeder(handler, *MainMessageHandler());
  std::optional<XmlOutcome> outcome;
  ASSERT_EQ(feeder.Feed(std::make_unique<TreeWalker>(tree), Url(), [&](XmlOutcome end) { outcome = end; }), STATUS_OK);
  // The first feed is paused, not finished, so a second one is refused.
  EXPECT_EQ(feeder.Feed(std::make_unique<TreeWalker>(tree), Url(), {}), STATUS_ERROR);
  EXPECT_EQ(handler.ended, 1);
  handler.GetResume()->Resume();
  ASSERT_TRUE(RunMessagesUntil([&] { return outcome == XmlOutcome::Done; }));
  EXPECT_EQ(handler.ended, 3);
}

}  // namespace
}  // namespace torvi
