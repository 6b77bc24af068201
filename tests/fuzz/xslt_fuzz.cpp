// A stylesheet, read by the XML parser, compiled and run over a small fixed document into each serializer.
#include "fuzz_support.h"
#include "url/url_api.h"
#include "xml/xml_parser.h"
#include "xslt/engine/xslt_engine.h"

using namespace torvi;

namespace {

// Loops over the document cost its size to the power of their nesting, so stylesheets stay short.
constexpr size_t kLongestStylesheet = 2048;

/// A parse of `text` into a stored tree; null when it is not well-formed.
std::unique_ptr<StoredTree> Parse(WideView text, const Url& url) {
  auto tree = std::make_unique<StoredTree>();
  XmlParser parser(nullptr, static_cast<MessageHandler*>(nullptr), *tree, url);
  if (IsError(parser.Parse(text, false)) || !parser.IsFinished()) return nullptr;
  return tree;
}

/// The fixed document, for the source and for every document() and import the stylesheet names.
class Documents final : public XsltDocumentLoader {
 public:
  Documents()
      : url_(UrlApi::GetUrl(u"http://xslt.test/doc.xml")),
        tree_(Parse(u"<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r xmlns:p='urn:p' xml:lang='en'>"
                    u"<e id='a' n='2'> x <![CDATA[y]]><!--c--></e><p:e n='1'><?t d?><e id='b'>z</e></p:e> </r>",
                    url_)) {
    if (!tree_) __builtin_trap();
  }
  XmlTreeAccessor* LoadTree(XsltResource, const Url&) override { return tree_.get(); }
  XmlTreeAccessor& tree() { return *tree_; }
  const Url& url() const { return url_; }

 private:
  Url url_;
  std::unique_ptr<StoredTree> tree_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (size > kLongestStylesheet) return 0;
  static Documents documents;
  const Url url = UrlApi::GetUrl(u"http://xslt.test/sheet.xsl");
  const std::unique_ptr<StoredTree> sheet =
      Parse(FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)), url);
  if (!sheet) return 0;
  for (const XsltOutputMethod method : {XsltOutputMethod::Undecided, XsltOutputMethod::Html, XsltOutputMethod::Text}) {
    XsltEngine engine(documents);
    if (IsError(engine.Compile(*sheet, url))) return 0;
    XsltOutputSettings settings = engine.output();
    if (method != XsltOutputMethod::Undecided) settings.method = method;
    XsltSerializer serializer(settings);
    const XsltParameter parameters[] = {{{u"", u"p"}, XPathValue::String(u"1")}};
    IgnoreStatus(engine.Transform(documents.tree(), documents.url(), parameters, serializer));
  }
  return 0;
}
