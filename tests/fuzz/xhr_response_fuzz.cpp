// XMLHttpRequest against a server whose whole answer, status line and headers included, is the input: a page of the
// same server reads every part of the response back, as text and as a document.
#include "served_page.h"

using namespace torvi;

namespace {

// Each request has an address of its own, so that no answer is taken from the cache. The requests are kept until the
// next run, so that the collection after it goes through them.
constexpr std::string_view kPage =
    "<title>-</title><script>var out, runs = 0, kept;"
    "function read(x) { try { out.push(x.status, x.statusText, x.getAllResponseHeaders(),"
    "  x.getResponseHeader('Content-Type'), x.getResponseHeader(''), x.responseText.length);"
    "  out.push(new XMLSerializer().serializeToString(x.responseXML)); } catch (e) { out.push(e.code); } }"
    "function run(input, done) { out = []; var at = '/r?' + ++runs;"
    "  var x = new XMLHttpRequest(); x.open('GET', at, false);"
    "  try { x.send(null); } catch (e) { out.push(e); } read(x);"
    "  var y = new XMLHttpRequest(); y.onreadystatechange = function() { read(y);"
    "    if (y.readyState == 4) document.title = done; };"
    "  y.open('GET', at + 'a', true); y.send(null); kept = [x, y]; }</script>";

// The whole answer, status line and headers included, is the input.
void Answer(const LoopbackServer::Exchange& exchange, const std::string& input) {
  static_cast<void>(exchange.Write(input));
  exchange.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ServedPage page(kPage, "/page.html", fuzz::kHtmlHeaders, Answer);
  page.Run(data, size);
  return 0;
}
