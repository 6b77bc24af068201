// XML Events handlers that come from another document: the input is that document, which an XHTML page's listeners
// name by id. Events are sent while it is on its way, so that their calls wait for it, and again once it is in.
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

std::mutex input_mutex;
std::string input;

void Serve(const LoopbackServer::Exchange& exchange) {
  const std::string path = exchange.Path();
  if (path.starts_with("/page.xhtml")) {
    exchange.Respond(kPage, "Content-Type: application/xhtml+xml\r\nCache-Control: no-store\r\n");
    return;
  }
  if (!path.starts_with("/handlers.xml")) return exchange.Respond("", {}, "404 Not Found");
  std::string body;
  {
    std::lock_guard lock(input_mutex);
    body = input;
  }
  exchange.Respond(body, "Content-Type: application/xml\r\nCache-Control: no-store\r\n");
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
  if (!commander.OpenURL(FromUtf8(server.Address("/page.xhtml?" + std::to_string(++run))))) return 0;
  static_cast<void>(tab.WaitUntilLoaded(kRunMs));
  static_cast<void>(RunMessagesUntil([&] { return commander.GetTitle() == u"done"; }, kRunMs));
  EsEngine::Get().RunCollection();
  return 0;
}
