// Handlers written in markup: an onclick attribute's text and an XML Events script's text, compiled and run by the
// events that reach them, on a small tree of no document.
#include "dom/events/test_environment.h"
#include "fuzz_support.h"

using namespace torvi;

namespace {

// Each run gets this long; a handler that loops for ever is cut off and cancelled.
constexpr int kRunMs = 300;

/// The event that the XML Events listener waits for, by the input's first byte.
constexpr std::u16string_view kEventNames[] = {u"click", u"mousedown", u"ping", u"DOMNodeInserted", u"load"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (size < 1) return 0;
  const std::u16string_view event_name = kEventNames[data[0] % std::size(kEventNames)];
  const WideString input = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  // The two handlers' texts are the input's halves, split at its first line feed.
  const size_t split = std::min(input.find(u'\n'), input.size());
  const WideString attribute_text = input.substr(0, split);
  const WideString script_text = input.substr(std::min(split + 1, input.size()));

  TestEnvironment environment;
  const HtmlTokenAttr attributes[] = {{.key = HtmlAttr::Onclick, .value = attribute_text}};
  auto root = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Root);
  HtmlElement* outer = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div, attributes).release();
  outer->AppendTo(*root);
  HtmlElement* inner = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span).release();
  inner->AppendTo(*outer);
  HtmlElement* script = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Script).release();
  script->AppendTo(*outer);
  HtmlElement::ConstructText(script_text).release()->AppendTo(*script);
  environment.SetListenerAttribute(*script, XmlEventsAttr::Event, event_name);
  environment.Expose(u"inner", *inner);

  static_cast<void>(environment.RunScript(
      Concat(u"function send(type) { var e = createEvent('MouseEvents'); e.initEvent(type, true, true);"
             u"  inner.dispatchEvent(e) }"
             u"send('click'); send('",
             event_name, u"'); inner.parentNode.appendChild(inner.cloneNode(true)); send('click')"),
      kRunMs));
  TestEnvironment::ReleaseNodes(*root);
  return 0;
}
