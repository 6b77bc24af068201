// XMLHttpRequest against a server whose whole answer, status line and headers included, is the input: a page of the
// same server reads every part of the response back, as text and as a document.
#include "served_page.h"

using namespace torvi;

namespace {

// Each request has an address of its own, so that no answer is taken from the cache. A small answer that keeps its
// connection open comes first, so that the input may arrive on a connection used before; the asynchronous request is
// sent next, so that the synchronous one is given a connection while the other is still open. The requests are kept
// until the next run, so that the collection after it goes through them.
constexpr std::string_view kPage =
    "<title>-</title><script>var out, runs = 0, kept;"
    "function read(x) { try { out.push(x.status, x.statusText, x.getAllResponseHeaders(),"
    "  x.getResponseHeader('Content-Type'), x.getResponseHeader(''), x.responseText.length);"
    "  out.push(new XMLSerializer().serializeToString(x.responseXML)); } catch (e) { out.push(e.code); } }"
    "function run(input, done) { out = []; var at = '/r?' + ++runs;"
    "  var k = new XMLHttpRequest(); k.open('GET', '/k?' + runs, false); k.send(null);"
    "  var y = new XMLHttpRequest(); y.onreadystatechange = function() { read(y);"
    "    if (y.readyState == 4) document.title = done; };"
    "  y.open('GET', at + 'a', true); y.send(null);"
    "  var x = new XMLHttpRequest(); x.open('GET', at, false);"
    "  try { x.send(null); } catch (e) { out.push(e); } read(x); kept = [x, y]; }</script>";

// The whole answer, status line and headers included, is the input; the small answer is a whole response that leaves
// the connection open.
void Answer(const LoopbackServer::Exchange& exchange, const std::string& input) {
  if (exchange.Path().starts_with("/k")) return exchange.Respond("k", "Cache-Control: no-store\r\n");
  static_cast<void>(exchange.Write(input));
  exchange.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ServedPage page(kPage, "/page.html", fuzz::kHtmlHeaders, Answer);
  page.Run(data, size);
  return 0;
}
