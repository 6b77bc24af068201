// XMLHttpRequest against a server whose whole answer, status line and headers included, is the input: a page of the
// same server reads every part of the response back, as text and as a document.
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
    "<title>-</title><script>var out = [];"
    "function read(x) { try { out.push(x.status, x.statusText, x.getAllResponseHeaders(),"
    "  x.getResponseHeader('Content-Type'), x.getResponseHeader(''), x.responseText.length);"
    "  out.push(new XMLSerializer().serializeToString(x.responseXML)); } catch (e) { out.push(e.code); } }"
    "var x = new XMLHttpRequest(); x.open('GET', '/r' + location.search, false);"
    "try { x.send(null); } catch (e) { out.push(e); } read(x);"
    "var y = new XMLHttpRequest(); y.onreadystatechange = function() { read(y);"
    "  if (y.readyState == 4) document.title = 'done'; };"
    "y.open('GET', '/r' + location.search + 'a', true); y.send(null);</script>";

std::mutex answer_mutex;
std::string answer;

void Serve(const LoopbackServer::Exchange& exchange) {
  if (exchange.Path().starts_with("/page.html")) {
    exchange.Respond(kPage, "Content-Type: text/html\r\nCache-Control: no-store\r\n");
    return;
  }
  std::string bytes;
  {
    std::lock_guard lock(answer_mutex);
    bytes = answer;
  }
  static_cast<void>(exchange.Write(bytes));
  exchange.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (!WindowCommanderManager::TryGet()) __builtin_trap();
  static LoopbackServer server(Serve);
  static TestTab tab;
  static int run = 0;
  {
    std::lock_guard lock(answer_mutex);
    answer.assign(reinterpret_cast<const char*>(data), size);
  }
  WindowCommander& commander = tab.Commander();
  if (!commander.OpenURL(FromUtf8(server.Address("/page.html?" + std::to_string(++run))))) return 0;
  static_cast<void>(tab.WaitUntilLoaded(kRunMs));
  static_cast<void>(RunMessagesUntil([&] { return commander.GetTitle() == u"done"; }, kRunMs));
  EsEngine::Get().RunCollection();
  return 0;
}
