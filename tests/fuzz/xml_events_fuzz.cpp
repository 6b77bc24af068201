// XML Events handlers that come from another document: the input is that document, which an XHTML page's listeners
// name by id. Events are sent while it is on its way, so that their calls wait for it, and again once it is in.
#include "served_page.h"

using namespace torvi;

namespace {

// The listeners are made again for each run, put into the page together, and name the other document by an address
// of their own, so that it is loaded for them anew. Besides the events that the script sends itself, a link's click()
// has the document send one, as a user's click would.
constexpr std::string_view kPage =
    "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>-</title><script><![CDATA[var runs = 0;"
    " function send(type, id) { var e = document.createEvent('MouseEvents'); e.initEvent(type, true, true);"
    "   var n = document.getElementById(id); if (n) n.dispatchEvent(e); }"
    " function click(id) { var e = document.getElementById(id); if (e && e.click) e.click(); }"
    " function add(parent, name, id, listens) {"
    "   var e = document.createElementNS('http://www.w3.org/1999/xhtml', name); if (id) e.setAttribute('id', id);"
    "   for (var k in listens) e.setAttributeNS('http://www.w3.org/2001/xml-events', 'ev:' + k, listens[k]);"
    "   return parent.appendChild(e); }"
    " function listeners(h) { var d = document.createElementNS('http://www.w3.org/1999/xhtml', 'div');"
    "   var p = add(d, 'p', 'p', { event: 'click', handler: h + '#h' }); add(p, 'b', 'b'); add(p, 'a', 'k');"
    "   add(d, 'p', 's', { event: 'click', handler: h + '#svg', propagate: 'stop', defaultAction: 'cancel' });"
    "   add(add(d, 'div', 'o'), 'i', 't');"
    "   add(d, 'span', '', { event: 'ping', observer: 'o', target: 't', handler: h + '#a', phase: 'capture' });"
    "   add(d, 'span', '', { event: 'ping', observer: 'o', handler: h + '#b' }); return d; }"
    " function run(input, done) { var body = document.body; while (body.firstChild) body.removeChild(body.firstChild);"
    "   body.appendChild(listeners('handlers.xml?' + ++runs));"
    "   send('click', 'b'); send('click', 's'); send('ping', 't'); click('k');"
    "   setTimeout(function() { send('click', 'p'); send('ping', 'o'); send('click', 's'); click('k');"
    "     document.title = done }, 1) }]]></script></head><body/></html>";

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
