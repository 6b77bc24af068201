/*
 * Loads XHTML pages that bind listeners through attributes naming an event, a handler and an
 * observer, and compares the order of the log. Scripts dispatch the events themselves and publish
 * the joined log through `status`, which the tests read. One test holds back the handlers'
 * document with a gate to show that a dispatch waits for it. The others need no server and change
 * the page or the spelling of the names instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// An XHTML page whose listeners take their handlers from another document, which is slow to come.
class XmlEventsPageTest : public PageTest {
 protected:
  // A test that stops early may leave the server waiting at the gate, so it is opened before the
  // members are destroyed.
  ~XmlEventsPageTest() override { handlers_on_their_way_.Open(); }

  // Declared before the server, which uses it, and therefore destroyed after it.
  Gate handlers_on_their_way_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond(kPage, "Content-Type: application/xhtml+xml\r\n");
    // This is also the answer for gone.xml, which makes the load for 'm' fail.
    if (exchange.Path() != "/handlers.xml") return exchange.Respond("", {}, "404 Not Found");
    handlers_on_their_way_.Pass();
    exchange.Respond(kHandlers, "Content-Type: application/xml\r\n");
  }};

  // Each 'sent' is logged after its dispatch returns, so its place in the log shows whether the
  // dispatch waited for the handler.
  static constexpr const char* kPage =
      "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:ev='http://www.w3.org/2001/xml-events'><body>"
      "<p id='p' ev:event='click' ev:handler='handlers.xml#h'/>"
      "<p id='s' ev:event='click' ev:handler='handlers.xml#svg'/>"
      "<p id='x' ev:event='click' ev:handler='handlers.xml#plain'/>"
      "<p id='m' ev:event='click' ev:handler='gone.xml#h'/>"
      "<script>var log = []; status = 'sending';"
      " function click(id) { var e = document.createEvent('MouseEvents'); e.initEvent('click', true, true);"
      "   document.getElementById(id).dispatchEvent(e); log.push('sent ' + id) }"
      " click('x'); click('m'); click('p'); click('s'); status = log.join()</script>"
      "</body></html>";
  // The two real handlers differ in the name of their event: `evt` in the SVG one, `event` in the
  // script, where `evt` is undefined.
  static constexpr const char* kHandlers =
      "<root xmlns:h='http://www.w3.org/1999/xhtml'><div xmlns='http://www.w3.org/2000/svg'>"
      "<handler id='svg'>log.push('svg ' + evt.target.id)</handler></div>"
      "<h:script id='h'>log.push('script ' + event.target.id + ' ' + typeof evt)</h:script>"
      "<h:div id='plain'>log.push('plain')</h:div></root>";
};

TEST_F(XmlEventsPageTest, AHandlerFromAnotherDocumentRunsOnceItHasComeAndOnlyWhenItIsOne) {
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address())));
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() == "sending" && server_.WasAskedFor("/handlers.xml"); }));
  // Gives a dispatch that failed to wait the chance to finish and change the status before it is
  // checked.
  RunDueMessages();
  // The dispatch waits for the handler; an element that is no handler, or a load that fails, handles nothing.
  EXPECT_EQ(ScriptStatus(), "sending");
  handlers_on_their_way_.Open();
  EXPECT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "sending"; }));
  // 'x' names a plain div and 'm' a missing file, so only their 'sent' appears; 'p' and 's' log
  // their handler first.
  EXPECT_EQ(ScriptStatus(), "sent x,sent m,script p undefined,sent p,svg s,sent s");
  WaitUntilLoaded();
}

// The observer is the first element of its id in document order, also when one is inserted before it.
using XmlEventsObserverTest = PageTest;

// Each ping goes to every paragraph without bubbling, so only the observer's title is logged. It
// is 'a' at first, then 'c', inserted with the id already set, then 'd', which gets the id only
// once in the tree. Removing 'd' makes 'c' the observer again.
TEST_F(XmlEventsObserverTest, AnElementOfTheIdInsertedBeforeTheObserverTakesItsPlace) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:ev='http://www.w3.org/2001/xml-events'><body>"
      "<script>var log = []</script>"
      "<script ev:event='ping' ev:observer='o'>log.push(event.currentTarget.title)</script>"
      "<p id='o' title='a'/><p id='o' title='b'/>"
      "<script>function ping() { var all = document.getElementsByTagName('p');"
      "   for (var i = 0; i &lt; all.length; ++i) { var e = document.createEvent('Events'); e.initEvent('ping', false, "
      "true);"
      "     all[i].dispatchEvent(e) } log.push('|') }"
      " ping(); var c = document.createElement('p'); c.id = 'o'; c.title = 'c';"
      " document.body.insertBefore(c, document.getElementsByTagName('p')[0]); ping();"
      " var d = document.createElement('p'); d.title = 'd'; document.body.insertBefore(d, c); d.id = 'o'; ping();"
      " d.parentNode.removeChild(d); ping(); status = log.join('')</script>"
      "</body></html>",
      "xhtml");
  EXPECT_EQ(ScriptStatus(), "a|c|d|c|");
}

// A built-in event is named in any case; an event of the page's own is named exactly.
TEST_F(XmlEventsObserverTest, BuiltInEventNamesAreMatchedInAnyCase) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml' xmlns:ev='http://www.w3.org/2001/xml-events'><body>"
      "<script>var log = []</script>"
      "<p id='o'/><script ev:event='CLICK' ev:observer='o'>log.push('CLICK')</script>"
      "<script ev:event='Click' ev:observer='o'>log.push('Click')</script>"
      "<script ev:event='Ping' ev:observer='o'>log.push('Ping')</script>"
      "<script>function send(type) { var e = document.createEvent('Events'); e.initEvent(type, false, true);"
      "   document.getElementById('o').dispatchEvent(e) }"
      " log = []; send('click'); send('ping'); status = log.join()</script>"
      "</body></html>",
      "xhtml");
  // One click runs both spellings in document order, while 'ping' does not reach the listener for
  // 'Ping'.
  EXPECT_EQ(ScriptStatus(), "CLICK,Click");
}

}  // namespace
}  // namespace torvi
