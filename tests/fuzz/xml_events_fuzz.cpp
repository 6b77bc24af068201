// XML Events handlers that come from another document: the input is that document, which an XHTML page's listeners
// name by id. Events are sent while it is on its way, so that their calls wait for it, and again once it is in.
#include "served_page.h"

using namespace torvi;

namespace {

constexpr std::string_view kPage =
    "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:ev='http://www.w3.org/2001/xml-events'>"
    "<head><title>-</title></head><body>"
    "<p id='p' ev:event='click' ev:handler='handlers.xml#h'><b id='b'/></p>"
    "<p id='s' ev:event='click' ev:handler='handlers.xml#svg' ev:propagate='stop' ev:defaultAction='cancel'/>"
    "<div id='o'><i id='t'/></div>"
    "<span ev:event='ping' ev:observer='o' ev:target='t' ev:handler='handlers.xml#a' ev:phase='capture'/>"
    "<span ev:event='ping' ev:observer='o' ev:handler='handlers.xml#b'/>"
    "<script>var log = [];"
    " function send(type, id) { var e = document.createEvent('MouseEvents'); e.initEvent(type, true, true);"
    "   var n = document.getElementById(id); if (n) n.dispatchEvent(e); log.push(type + id) }"
    " send('click', 'b'); send('click', 's'); send('ping', 't');"
    " setTimeout(function() { send('click', 'p'); send('ping', 'o'); send('click', 's');"
    "   document.title = 'done' }, 1)</script>"
    "</body></html>";

void Answer(const LoopbackServer::Exchange& exchange, const std::string& input) {
  if (!exchange.Path().starts_with("/handlers.xml")) return exchange.Respond("", {}, "404 Not Found");
  exchange.Respond(input, "Content-Type: application/xml\r\nCache-Control: no-store\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ServedPage page(kPage, "/page.xhtml",
                               "Content-Type: application/xhtml+xml\r\nCache-Control: no-store\r\n", Answer);
  page.Run(data, size);
  return 0;
}
