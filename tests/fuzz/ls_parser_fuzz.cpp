// Load and save from a page's script. The input's first byte chooses how a filter answers and where parseWithContext
// puts the nodes; the rest is XML, which a loopback server gives as Latin-1 text. It is parsed from a string and from
// its address, into new documents and into the page, with and without the filter, and written back out.
#include <mutex>

#include "browsing/tabs/window_commander_manager.h"
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "script/es_engine.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

using namespace torvi;

namespace {

constexpr int kRunMs = 3'000;

// `answer()` takes the filter's next answer from the choice byte, which it turns as it goes.
constexpr std::string_view kPage =
    "<title>-</title><body><div id=c><p>x<b>y</b></p></div><script>"
    "var impl = document.implementation, out = [];"
    "var x = new XMLHttpRequest(); x.open('GET', '/input', false); x.send(null);"
    "var choice = x.responseText.charCodeAt(0) || 0, text = x.responseText.substring(1), turn = choice;"
    "function answer() { turn = (turn * 7 + 3) % 251; return turn % 5; }"
    "function input() { var i = impl.createLSInput(); i.stringData = text; return i; }"
    "var filter = { whatToShow: choice & 1 ? 0xFFFFFFFF : 0x85,"
    "  startElement: function(e) { if (answer() == 4) throw 'no'; return answer(); },"
    "  acceptNode: function(n) { if (n.parentNode) out.push(n.parentNode.nodeName); return answer(); } };"
    "function write(n) { out.push(impl.createLSSerializer().writeToString(n)); }"
    "function run(p) {"
    "  try { write(p.parse(input())); } catch (e) { out.push(e.code); }"
    "  try { write(p.parseURI('/input?skip')); } catch (e) { out.push(e.code); }"
    "  try { p.parseWithContext(input(), document.getElementById('c').firstChild, 1 + choice % 5); }"
    "  catch (e) { out.push(e.code); } }"
    "run(impl.createLSParser(1, null));"
    "var filtered = impl.createLSParser(1, null); filtered.filter = filter; run(filtered);"
    "var later = impl.createLSParser(2, null); later.filter = filter;"
    "later.domConfig.setParameter('error-handler', function() { document.title = 'done'; });"
    "later.addEventListener('load', function(e) { write(e.newDocument); document.title = 'done'; }, false);"
    "try { later.parseURI('/input?skip'); } catch (e) { document.title = 'done'; }"
    "var d = new DOMParser().parseFromString(text, 'text/xml');"
    "out.push(new XMLSerializer().serializeToString(d), new XMLSerializer().serializeToString(document.body));"
    "</script>";

std::mutex input_mutex;
std::string input;

void Serve(const LoopbackServer::Exchange& exchange) {
  const std::string path = exchange.Path();
  if (path.starts_with("/page.html")) {
    exchange.Respond(kPage, "Content-Type: text/html\r\nCache-Control: no-store\r\n");
    return;
  }
  std::string body;
  {
    std::lock_guard lock(input_mutex);
    // The parser's own load gets the text without the choice byte.
    body = path.ends_with("skip") && !input.empty() ? input.substr(1) : input;
  }
  exchange.Respond(body, "Content-Type: text/plain; charset=iso-8859-1\r\nCache-Control: no-store\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (!WindowCommanderManager::TryGet()) __builtin_trap();
  static LoopbackServer server(Serve);
  static TestTab tab;
  static int run = 0;
  {
    std::lock_guard lock(input_mutex);
    input.assign(reinterpret_cast<const char*>(data), size);
  }
  WindowCommander& commander = tab.Commander();
  if (!commander.OpenURL(FromUtf8(server.Address("/page.html?" + std::to_string(++run))))) return 0;
  static_cast<void>(tab.WaitUntilLoaded(kRunMs));
  static_cast<void>(RunMessagesUntil([&] { return commander.GetTitle() == u"done"; }, kRunMs));
  EsEngine::Get().RunCollection();
  return 0;
}
