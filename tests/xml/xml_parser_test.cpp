/*
 * Feeds XML to the parser and compares what comes out: the tokens written back as markup, their
 * locations, the error, or the log of a content handler. Text is either handed over in pieces with
 * Parse, where the flag says whether more follows, or read by Load from the address given to the
 * constructor. Loading, and work that is done in slices, goes on through messages, so those tests
 * run the message loop until the parser has finished or failed. The last two tests put an adapter
 * between parser and handler, which adds element and entity scopes.
 */
#include "xml/xml_parser.h"

#include <gmock/gmock.h>

#include "foundation/console/message_console.h"
#include "foundation/files/file_object.h"
#include "foundation/messages/message_handler.h"
#include "support/engine/engine_test.h"
#include "support/engine/loopback_server.h"
#include "url/url_api.h"
#include "xml/content/xml_content_handler.h"
#include "xml/output/xml_markup.h"

namespace torvi {
namespace {

using enum XmlErrorCode;

/// Writes down the tokens as markup, with each element's namespace, and their locations.
struct Recorder : XmlTokenHandler, XmlParserListener {
  // A doctype leaves no markup but its location is still recorded. A token named "pause" is
  // written down before it stops the parser, so it is the last one in the markup until Resume.
  XmlTokenResult HandleToken(const XmlToken& token) override {
    if (token.StartsElement() && !token.name.uri.empty()) markup += "{" + ToUtf8(token.name.uri) + "}";
    if (token.type != XmlToken::Type::Doctype) markup += ToUtf8(XmlTokenMarkup(token, XmlVersion::Xml10));
    locations.push_back(token.location);
    return token.name.local_part == u"pause" ? XmlTokenResult::Pause : XmlTokenResult::Continue;
  }
  bool operator==(const Recorder& other) const { return markup == other.markup && locations == other.locations; }

  std::string markup;
  std::vector<XmlRange> locations;
};

class XmlParserTest : public EngineTest {
 protected:
  struct Outcome {
    Recorder tokens;
    std::optional<XmlError> error;
  };

  // Pieces of chunk_size go in while more than that is left, and the remainder goes in as the
  // last: five characters cut by two give 2, 2 and 1. An empty text still makes the one closing
  // call. A malformed text does not make Parse return a failure; the error is read from the parser
  // afterwards, and copied because the parser ends with this function.
  static Outcome Parse(WideView text, size_t chunk_size = WideView::npos) {
    Outcome outcome;
    XmlParser parser(&outcome.tokens, nullptr, outcome.tokens, Url());
    for (; text.size() > chunk_size; text.remove_prefix(chunk_size))
      EXPECT_EQ(parser.Parse(text.substr(0, chunk_size), true), STATUS_OK);
    EXPECT_EQ(parser.Parse(text, false), STATUS_OK);
    // The two flags must differ: a closed text has either finished or failed.
    EXPECT_NE(parser.IsFinished(), parser.IsFailed());
    if (parser.GetError()) outcome.error = *parser.GetError();
    return outcome;
  }

  static void WriteFile(WideView path, std::string_view content) {
    FileObject file(path);
    ASSERT_EQ(file.Open(FILE_WRITE), STATUS_OK);
    ASSERT_EQ(file.WriteText(content), STATUS_OK);
  }
};

TEST_F(XmlParserTest, GivesTheSameTokensHoweverTheTextIsCut) {
  // In the attribute, a CR LF pair and a tab become one space each, while the line feed written as
  // a reference survives. Of two declarations of f the first counts, so the second case reads 0, 1
  // in b, 1, 2. The NMTOKENS value is trimmed and its spaces collapsed, but the CDATA default
  // keeps its own. In XML 1.1 a CR with a following NEL is one line end, and LS is another. An
  // entity that an unread DTD might declare is dropped without an error.
  const std::pair<WideView, std::string_view> kCases[] = {
      {u"<a b='1\r\n\t&lt;&#10;'>x\r\ny]]z&#x1F600;\U0001F600<![CDATA[<]]><!--c--><?p d?></a> ",
       "<a b=\"1  &lt;&#xa;\">x\ny]]z\U0001F600\U0001F600<![CDATA[<]]><!--c--><?p d?></a>"},
      {u"<!DOCTYPE a [<!ENTITY e '<b>&f;</b>'><!ENTITY f '1'><!ENTITY f '2'>]><a>0&e;&f;2</a>", "<a>0<b>1</b>12</a>"},
      {u"<!DOCTYPE a [<!ENTITY % p '<!ATTLIST a t NMTOKENS #IMPLIED d CDATA \" x \">'>%p;]><a t=' 1  2 '/>",
       "<a t=\"1 2\" d=\" x \"/>"},
      {u"<a xmlns='u' xmlns:p='v'><p:b/><c xmlns=''/></a>",
       "{u}<a xmlns=\"u\" xmlns:p=\"v\">{v}<p:b/><c xmlns=\"\"/></a>"},
      {u"<?xml version='1.1'?><a>\r\u0085\u2028</a>", "<?xml version=\"1.1\"?><a>\n\n</a>"},
      {u"<!DOCTYPE a SYSTEM 'unread.dtd'><a>&unknown;</a>", "<a></a>"},
      {u"<a>&lt;b&gt;&amp;]]&gt;<![CDATA[]]]]><![CDATA[>]]></a>",
       "<a>&lt;b>&amp;]]&gt;<![CDATA[]]]]><![CDATA[>]]></a>"},
      {u"<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.1//EN' 'x'><html>&nbsp;</html>",
       "{http://www.w3.org/1999/xhtml}<html xmlns=\"http://www.w3.org/1999/xhtml\">\u00A0</html>"},
  };
  for (const auto& [text, expected] : kCases) {
    const Outcome whole = Parse(text);
    EXPECT_EQ(whole.tokens.markup, expected);
    EXPECT_FALSE(whole.error) << expected;
    // The comparison covers the locations as well as the markup. Pieces of one code unit cut
    // through every construct, even between the two halves of U+1F600.
    for (size_t chunk_size : {1, 2, 7}) EXPECT_TRUE(Parse(text, chunk_size).tokens == whole.tokens) << expected;
  }
}

TEST_F(XmlParserTest, PlacesErrorsHoweverTheTextIsCut) {
  const std::tuple<WideView, XmlErrorCode, XmlLocation> kCases[] = {
      {u"", MissingRootElement, {0, 0}},
      {u"<a>\r\n  </b>", MismatchedEndTag, {1, 2}},
      {u"<a>\n\x01</a>", InvalidCharacter, {1, 0}},
      // XML 1.1 makes NEL and LS line ends of the text, but a location counts only the line ends written as such.
      {u"<?xml version='1.1'?><a>\x85\r\x85\u2028 </b>", MismatchedEndTag, {1, 2}},
      {u"<a>]]></a>", CdataEndInText, {0, 5}},
      {u"<a b='<'/>", LessThanInAttribute, {0, 6}},
      {u"<a xmlns:p='u' xmlns:q='u' p:b='' q:b=''/>", DuplicateAttribute, {0, 34}},
      // The first attribute in error, in the tag's order, is the one reported.
      {u"<a x='' y='' y='' x=''/>", DuplicateAttribute, {0, 13}},
      {u"<a b='' b='' p:c=''/>", DuplicateAttribute, {0, 8}},
      {u"<a p:c='' b='' b=''/>", UndeclaredPrefix, {0, 3}},
      {u"<p:a/>", UndeclaredPrefix, {0, 0}},
      {u"<a>&b;</a>", UndeclaredEntity, {0, 4}},
      {u"<a>&#xD800;</a>", InvalidCharacterReference, {0, 3}},
      {u"<a/><b/>", SecondRootElement, {0, 4}},
      {u" <?xml version='1.0'?><a/>", MisplacedXmlDeclaration, {0, 3}},
      // The end of the text inside a construct is placed on the name that it cut off or that began the unfinished part.
      {u"<a><b", UnexpectedEnd, {0, 4}},
      {u"<a b='1'\n c='2", UnexpectedEnd, {1, 1}},
      {u"<a><!-- x", UnexpectedEnd, {0, 9}},
      {u"<!DOCTYPE a [<!ENTITY e '&e;'>]><a>&e;</a>", RecursiveEntity, {0, 38}},
      {u"<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</b></a>", UnbalancedEntity, {0, 38}},
      {u"<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>", MixedSeparators, {0, 29}},
  };
  for (const auto& [text, code, location] : kCases) {
    // For the empty text the second size is 0, which is harmless because the loop in Parse then
    // has nothing to cut.
    for (size_t chunk_size : {size_t{1}, text.size()}) {
      const std::optional<XmlError> error = Parse(text, chunk_size).error;
      ASSERT_TRUE(error) << ToUtf8(text);
      EXPECT_EQ(error->code, code) << ToUtf8(text);
      EXPECT_EQ(error->location.start, location) << ToUtf8(text);
    }
  }
}

TEST_F(XmlParserTest, RefusesEntitiesThatExplodeOrNestTooDeeply) {
  // Each doubles the one before; and a chain in which each holds the next once.
  for (const int references : {2, 1}) {
    WideString subset = u"<!DOCTYPE a [<!ENTITY e0 'x'>";
    // With two references, level n stands for 2^n characters: e10 gives 1024, which is allowed,
    // and e100 gives 2^100. With one reference e100 is still a single character, so there it is
    // the depth of 100 that must hit the limit. Both are tried in text and in an attribute value.
    for (int level = 1; level <= 100; ++level) {
      const WideString reference = u"&e" + ToWideString(level - 1) + u';';
      subset += Concat(u"<!ENTITY e", ToWideString(level), u" '", reference, references == 2 ? reference : u"", u"'>");
    }
    for (const char16_t* root : {u"]><a>&e100;</a>", u"]><a b='&e100;'/>"})
      EXPECT_EQ(Parse(subset + root).error.value().code, ExpansionLimit) << references << ToUtf8(root);
    EXPECT_FALSE(Parse(subset + u"]><a b='&e10;'>&e10;</a>").error) << references;
  }
}

TEST_F(XmlParserTest, InsertedTokensReadAsTheyWereMade) {
  Recorder tokens;
  XmlParser parser(nullptr, nullptr, tokens, Url());
  ASSERT_EQ(parser.Parse(u"<a>", true), STATUS_OK);
  // The text is taken as characters, not as markup: its "&amp;" is written back as "&amp;amp;" and
  // no element b arises. The parser accepts tokens here because the call before said that more
  // text follows.
  ASSERT_EQ(parser.InsertToken({.type = XmlToken::Type::Text, .text = u"<b/>&amp;]]>"}), STATUS_OK);
  ASSERT_EQ(
      parser.InsertToken({.type = XmlToken::Type::ProcessingInstruction, .name = {.local_part = u"p"}, .text = u"d"}),
      STATUS_OK);
  ASSERT_EQ(parser.Parse(u"</a>", false), STATUS_OK);
  EXPECT_TRUE(parser.IsFinished());
  EXPECT_EQ(tokens.markup, "<a>&lt;b/>&amp;amp;]]&gt;<?p d?></a>");
}

TEST_F(XmlParserTest, AHandlerThatPausesOnTheEndOfTheDocumentHoldsTheEndBack) {
  struct Handler : XmlTokenHandler {
    XmlTokenResult HandleToken(const XmlToken& token) override {
      ends += token.type == XmlToken::Type::EndOfDocument;
      return ends > 0 ? XmlTokenResult::Pause : XmlTokenResult::Continue;
    }
    int ends = 0;
  } handler;
  XmlParser parser(nullptr, nullptr, handler, Url());
  ASSERT_EQ(parser.Parse(u"<a/>", false), STATUS_OK);
  EXPECT_TRUE(parser.IsPaused());
  EXPECT_FALSE(parser.IsFinished());
  // Resume completes the document without handing out the end token a second time, so the count
  // stays at 1.
  parser.Resume();
  EXPECT_TRUE(parser.IsFinished());
  EXPECT_EQ(handler.ends, 1);
}

TEST_F(XmlParserTest, KeepsTextWhilePausedAndWorksInSlices) {
  Recorder tokens;
  XmlParser parser(nullptr, MainMessageHandler(), tokens, Url(), {.token_budget = 2});
  ASSERT_EQ(parser.Parse(u"<a><pause/><b/>", true), STATUS_OK);
  // The parser is paused, so this text, which also closes the input, is kept and gives no tokens
  // yet.
  ASSERT_EQ(parser.Parse(u"<c/><d/></a>", false), STATUS_OK);
  EXPECT_EQ(tokens.markup, "<a><pause/>");
  parser.Resume();
  ASSERT_TRUE(RunMessagesUntil([&] { return parser.IsFinished(); }));
  EXPECT_EQ(tokens.markup, "<a><pause/><b/><c/><d/></a>");
}

TEST_F(XmlParserTest, MarksBothTagsInTheExcerpt) {
  Recorder tokens;
  XmlParser parser(nullptr, nullptr, tokens, Url(), {.keep_error_excerpt = true, .excerpt_lines = 1});
  ASSERT_EQ(parser.Parse(u" <a>\nfar\nx</b>y", false), STATUS_OK);
  std::string shown;
  // The kind of an item picks the character written behind its text. Square brackets enclose the
  // end tag in error, braces the start tag that it fails to match, "|" follows plain text and "$"
  // ends a line. The line "far" between the two tags is left out.
  for (const auto& item : parser.GetErrorExcerpt().items)
    shown += ToUtf8(item.text) + "[]{}|$"[static_cast<int>(item.kind)];
  EXPECT_EQ(shown, " |{<a>|}$x|[</b>|]y$");
}

TEST_F(XmlParserTest, LoadsExternalEntitiesOnlyWhenAllowed) {
  // The byte E9 reads as é only if the encoding declaration is obeyed, and the entity exists only
  // if %on; opens the conditional section.
  WriteFile(u"\\Temp\\a.dtd", "<?xml encoding='iso-8859-1'?><!ENTITY % on 'INCLUDE'><![%on;[<!ENTITY e '\xE9'>]]>");
  WriteFile(u"\\Temp\\a.xml", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>");
  using enum XmlParserConfig::ExternalEntities;
  for (const auto& [policy, expected] : {std::pair{Load, "<a>\u00E9</a>"}, {ByPreference, "<a></a>"}}) {
    Recorder tokens;
    XmlParser parser(&tokens, MainMessageHandler(), tokens, UrlApi::GetFileUrl(u"\\Temp\\a.xml"), {policy});
    ASSERT_EQ(parser.Load(Url()), STATUS_OK);
    ASSERT_TRUE(RunMessagesUntil([&] { return parser.IsFinished(); }));
    EXPECT_EQ(tokens.markup, expected);
  }
}

TEST_F(XmlParserTest, NamesTheExternalEntityOfAWarningOnlyWhenItCameFromOne) {
  // Both references bring in a tag b that takes its namespace from the fixed default here. The
  // text of inner stands in the DTD, which does not count as an external entity; outer has its
  // text in a file of its own.
  WriteFile(u"\\Temp\\n.dtd",
            "<!ATTLIST b xmlns CDATA #FIXED 'u'><!ENTITY inner '<b/>'><!ENTITY outer SYSTEM 'n.ent'>");
  WriteFile(u"\\Temp\\n.ent", "<b/>");
  const Url document = UrlApi::GetFileUrl(u"\\Temp\\n.xml");
  const std::pair<std::string_view, std::string> kCases[] = {
      {"&inner;", "Tag at line 1, column "},
      {"&outer;",
       "External entity: " + ToUtf8(UrlApi::GetFileUrl(u"\\Temp\\n.ent").UniName()) + "; ; Tag at line 1, column "},
  };
  for (const auto& [reference, context] : kCases) {
    WriteFile(u"\\Temp\\n.xml", "<!DOCTYPE a SYSTEM 'n.dtd'><a>" + std::string(reference) + "</a>");
    const uint32_t before = MessageConsole::Get().LastId();
    Recorder tokens;
    XmlParser parser(&tokens, MainMessageHandler(), tokens, document, {XmlParserConfig::ExternalEntities::Load});
    ASSERT_EQ(parser.Load(Url()), STATUS_OK);
    ASSERT_TRUE(RunMessagesUntil([&] { return parser.IsFinished() || parser.IsFailed(); }));
    std::vector<std::string> contexts;
    // Ids after the last one seen before the parse belong to this case, and exactly one message is
    // expected.
    for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id)
      contexts.push_back(ToUtf8(MessageConsole::Get().GetMessage(id)->context));
    EXPECT_THAT(contexts, testing::ElementsAre(testing::StartsWith(context))) << reference;
  }
}

TEST_F(XmlParserTest, GivesANetworkDocumentNoLocalFile) {
  WriteFile(u"\\Temp\\secret.txt", "secret");
  Recorder tokens;
  XmlParser parser(&tokens, MainMessageHandler(), tokens, UrlApi::GetUrl(u"http://localhost/a.xml"),
                   {XmlParserConfig::ExternalEntities::Load});
  const WideString address = UrlApi::GetFileUrl(u"\\Temp\\secret.txt").UniName();
  // The text is handed over directly, so the network address serves just as the document's origin.
  // The refused entity leaves nothing behind and is no error.
  ASSERT_EQ(parser.Parse(u"<!DOCTYPE a [<!ENTITY e SYSTEM '" + address + u"'>]><a>&e;</a>", false), STATUS_OK);
  EXPECT_EQ(tokens.markup, "<a></a>");
}

TEST_F(XmlParserTest, RefusesAnEntityThatIsRedirectedToAnotherServer) {
  // The same server under another name counts as another server.
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    const std::string port = exchange.Header("Host").substr(exchange.Header("Host").find(':'));
    if (exchange.Path() == "/a.xml")
      return exchange.Respond("<!DOCTYPE a [<!ENTITY near SYSTEM 'near'><!ENTITY far SYSTEM 'far'>]><a>&near;&far;</a>",
                              "Content-Type: text/xml\r\n");
    if (exchange.Path() == "/far")
      return exchange.Respond("", "Location: http://localhost" + port + "/secret\r\n", "302 Found");
    // Any path but /near answers "secret", so a redirect that was followed would show up in the
    // markup. The port taken from the Host header includes its colon.
    exchange.Respond(exchange.Path() == "/near" ? "near" : "secret", "Content-Type: text/plain\r\n");
  });
  Recorder tokens;
  XmlParser parser(&tokens, MainMessageHandler(), tokens, UrlApi::GetUrlNarrow(server.Address("/a.xml")),
                   {XmlParserConfig::ExternalEntities::Load});
  ASSERT_EQ(parser.Load(Url()), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return parser.IsFinished() || parser.IsFailed(); }, 10'000));
  EXPECT_EQ(tokens.markup, "<a>near</a>");
}

TEST_F(XmlParserTest, AdapterFindsTheFragmentRootAndSkipsSubtrees) {
  struct Handler : XmlContentHandler {
    // The scope opened here is closed in EndElement, so the two calls must stay paired. The
    // skipped element still gets its EndElement, which gives "skip()" with nothing of b. The d
    // inside c inherits "en"; the text after c has no language again and logs "?".
    Status StartElement(const XmlNameRef& name, bool fragment_root, bool& skip) override {
      StartElementScope();
      log += ToUtf8(name.local_part) + (fragment_root ? "!(" : "(");
      skip = name.local_part == u"skip";
      return STATUS_OK;
    }
    Status Attribute(const XmlTokenAttribute& attribute) override { return HandleScopeAttribute(attribute); }
    Status Text(TextKind, WideView) override {
      log += ToUtf8(XmlLang().value_or(u"?"));
      return STATUS_OK;
    }
    Status EndElement(Flow&) override {
      EndElementScope();
      log += ")";
      return STATUS_OK;
    }
    std::string log;
  } handler;
  XmlContentAdapter adapter(handler, u"x");
  XmlParser parser(nullptr, nullptr, adapter, Url());
  ASSERT_EQ(parser.Parse(u"<a><skip><b>t</b><b/></skip><c xml:id='x' xml:lang='en'><d>t</d></c>t</a>", false),
            STATUS_OK);
  EXPECT_EQ(handler.log, "a(skip()c!(d(en))?)");
}

TEST_F(XmlParserTest, AdapterKeepsScopesPerElementAndPerEntity) {
  // Each element shows its language, whether it keeps white space, and its default namespace; each href attribute
  // shows the base it is resolved against.
  struct Handler : XmlContentHandler {
    Status StartEntity(const Url& url, const XmlDocumentInfo& info, bool nested) override {
      // The document itself is the outer entity, with nested false; s.ent comes as a nested one,
      // and EndEntity has to pop what is pushed here.
      PushEntityScope(url, info, nested);
      log += nested ? "{n " : "{ ";
      return STATUS_OK;
    }
    Status StartElement(const XmlNameRef& name, bool fragment_root, bool&) override {
      StartElementScope();
      log += ToUtf8(name.local_part) + (fragment_root ? "!" : "");
      return STATUS_OK;
    }
    Status Attribute(const XmlTokenAttribute& attribute) override {
      // The scope has to see the attribute first, since xml:base, xml:lang and xml:space take
      // effect through this call.
      RETURN_IF_ERROR(HandleScopeAttribute(attribute));
      if (attribute.name.local_part == u"href") log += "@" + ToUtf8(BaseUrl().UniName());
      return STATUS_OK;
    }
    Status StartElementDone() override {
      log += "[" + ToUtf8(XmlLang().value_or(u"-")) + (XmlSpacePreserve() ? " p " : " d ") +
             ToUtf8(CurrentNamespaceDeclarations().UriForPrefix(u"")) + "]";
      return STATUS_OK;
    }
    Status Text(TextKind kind, WideView) override {
      log += kind == TextKind::Whitespace ? "_" : "t";
      return STATUS_OK;
    }
    Status EndElement(Flow&) override {
      EndElementScope();
      log += ")";
      return STATUS_OK;
    }
    Status EndEntity() override {
      PopEntityScope();
      log += "} ";
      return STATUS_OK;
    }
    std::string log;
  } handler;
  WriteFile(u"\\Temp\\s.ent", "<d href='z'/>");
  WriteFile(u"\\Temp\\s.xml",
            "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY ext SYSTEM 's.ent'>]>\n"
            "<a xmlns='urn:a' xml:lang='en' xml:space='preserve' xml:base='http://h/d/'> "
            "<b xml:space='PRESERVE' xml:base='e/' href='x'/>&ext;<c xml:space='default' href='y'/></a>");
  XmlContentAdapter adapter(handler, u"nope");
  XmlParserListener listener;  // Without one no external entity is read.
  XmlParser parser(&listener, MainMessageHandler(), adapter, UrlApi::GetFileUrl(u"\\Temp\\s.xml"),
                   {XmlParserConfig::ExternalEntities::Load});
  ASSERT_EQ(parser.Load(Url()), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return parser.IsFinished() || parser.IsFailed(); }));
  const std::string entity_base = ToUtf8(UrlApi::GetFileUrl(u"\\Temp\\s.ent").UniName());
  EXPECT_EQ(handler.log, "{ a[en p urn:a]_b@http://h/d/e/[en p urn:a]){n d@" + entity_base +
                             "[- d urn:a])} c@http://h/d/[en d urn:a]))} ");
}

}  // namespace
}  // namespace torvi
