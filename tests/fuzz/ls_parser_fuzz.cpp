// Load and save from a page's script. The input's first byte chooses how a filter answers and where parseWithContext
// puts the nodes; the rest is XML, which a loopback server gives as Latin-1 text. It is parsed from a string and from
// its address, into new documents and into the page, with and without the filter, and written back out.
#include "served_page.h"

using namespace torvi;

namespace {

// What a run made is kept until the next, so that the collection after it goes through it. `answer()` takes the
// filter's next answer from the choice byte, which it turns as it goes.
constexpr std::string_view kPage =
    "<title>-</title><body><div id=c></div><script>"
    "var impl = document.implementation, out, choice, text, turn, runs = 0, kept;"
    "function answer() { turn = (turn * 7 + 3) % 251; return turn % 5; }"
    "function input() { var i = impl.createLSInput(); i.stringData = text; return i; }"
    "var filter = { startElement: function(e) { if (answer() == 4) throw 'no'; return answer(); },"
    "  acceptNode: function(n) { if (n.parentNode) out.push(n.parentNode.nodeName); return answer(); } };"
    "function write(n) { out.push(impl.createLSSerializer().writeToString(n)); }"
    "function once(p, at) {"
    "  try { write(p.parse(input())); } catch (e) { out.push(e.code); }"
    "  try { write(p.parseURI(at)); } catch (e) { out.push(e.code); }"
    "  try { p.parseWithContext(input(), document.getElementById('c').firstChild, 1 + choice % 5); }"
    "  catch (e) { out.push(e.code); } }"
    "function run(whole, done) { out = []; choice = whole.charCodeAt(0) || 0; text = whole.substring(1);"
    "  turn = choice; filter.whatToShow = choice & 1 ? 0xFFFFFFFF : 0x85;"
    "  document.getElementById('c').innerHTML = '<p>x<b>y</b></p>';"
    "  var at = '/input?' + ++runs + 'skip';"
    "  var plain = impl.createLSParser(1, null); once(plain, at);"
    "  var filtered = impl.createLSParser(1, null); filtered.filter = filter; once(filtered, at);"
    "  var later = impl.createLSParser(2, null); later.filter = filter;"
    "  later.domConfig.setParameter('error-handler', function() { document.title = done; });"
    "  later.addEventListener('load', function(e) { write(e.newDocument); document.title = done; }, false);"
    "  try { later.parseURI(at); } catch (e) { document.title = done; }"
    "  var d = new DOMParser().parseFromString(text, 'text/xml'); kept = [plain, filtered, later, d];"
    "  out.push(new XMLSerializer().serializeToString(d), new XMLSerializer().serializeToString(document.body)); }"
    "</script>";

// The parser's own load gets the text without the choice byte.
void Answer(const LoopbackServer::Exchange& exchange, const std::string& input) {
  const bool skip = exchange.Path().ends_with("skip") && !input.empty();
  exchange.Respond(skip ? input.substr(1) : input, fuzz::kTextHeaders);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ServedPage page(kPage, "/page.html", fuzz::kHtmlHeaders, Answer);
  page.Run(data, size);
  return 0;
}
