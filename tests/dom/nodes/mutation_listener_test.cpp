#include <string>

#include "dom/nodes/node_test.h"
#include "foundation/console/message_console.h"

namespace torvi {
namespace {

class MutationListenerTest : public NodeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run(u"var html = document.appendChild(document.createElement('html'));"
                  u"var body = html.appendChild(document.createElement('body')); 'ok'"),
              "ok");
  }
};

// A listener whose insertion sends its event again nests without end unless it is cut, as a script's own calls are at
// the same depth: the whole chain then ends, and the console hears of it once.
TEST_F(MutationListenerTest, ListenersThatInsertWithoutEndAreCutAsCallsThatNestTooDeep) {
  const uint32_t first = MessageConsole::Get().LastId();
  RunAsThread(
      u"var depth = 0, after = 'nobody went on';"
      u"body.addEventListener('DOMNodeInserted', function () {"
      u"  if (++depth < 20000) body.appendChild(document.createElement('b'));"
      u"  after = 'a listener went on';"
      u"}, false);"
      u"body.appendChild(document.createElement('b'));"
      u"after = 'the first script went on';");
  EXPECT_EQ(Run(u"after"), "nobody went on");
  const int depth = std::stoi(Run(u"depth"));
  EXPECT_GT(depth, 1000);
  EXPECT_LT(depth, 10000);
  int overflows = 0;
  for (uint32_t id = first + 1; id <= MessageConsole::Get().LastId(); ++id)
    if (const ConsoleMessage* message = MessageConsole::Get().GetMessage(id))
      overflows += message->message == u"Abort (control stack overflow).\r\nScript terminated.";
  EXPECT_EQ(overflows, 1);
  // The document takes listeners and scripts as before.
  RunAsThread(u"depth = 20000; body.appendChild(document.createElement('i')); after = 'went on';");
  EXPECT_EQ(Run(u"after + ' ' + depth"), "went on 20001");
}

// Splitting texts in a loop that drops its references, with a collection after every step, keeps the tree whole.
TEST_F(MutationListenerTest, SplitTextUnderCollectionStress) {
  const char16_t* script =
      u"var t = body.appendChild(document.createTextNode('abcdefgh'));"
      u"for (var i = 0; i < 3; i++) { t = t.splitText(1); t.parentNode.insertBefore(document.createComment(i), t); }"
      u"var out = []; for (var n = body.firstChild; n; n = n.nextSibling) out.push(n.nodeType + ':' + n.data);"
      u"out.join()";
  const std::string plain = Run(script);
  EXPECT_EQ(plain, "3:a,8:0,3:b,8:1,3:c,8:2,3:defgh");
  ASSERT_EQ(Run(u"while (body.firstChild) body.removeChild(body.firstChild); 'ok'"), "ok");
  EXPECT_EQ(Run(script, true), plain);
}

// Listeners that edit the tree run before the suspended insertion finishes; the methods finish on their restart.
TEST_F(MutationListenerTest, ListenersThatEditTheTreeRunBeforeTheCallerGoesOn) {
  RunAsThread(
      u"var log = [];"
      u"body.addEventListener('DOMNodeInserted', function (e) {"
      u"  log.push('inserted ' + e.target.nodeName + (e.target.data ? ' ' + e.target.data : ''));"
      u"  if (e.target.data == 'fgh') body.appendChild(document.createComment('by listener'));"
      u"}, false);"
      u"var t = body.appendChild(document.createTextNode('abcdefgh'));"
      u"var rest = t.splitText(5);"
      u"log.push('split ' + t.data + '|' + rest.data);"
      u"var c = body.removeChild(body.lastChild);"
      u"log.push('removed ' + c.nodeName);");
  EXPECT_EQ(
      Run(u"log.join(', ')"),
      "inserted #text abcdefgh, inserted #text fgh, inserted #comment by listener, split abcde|fgh, removed #comment");
  EXPECT_EQ(Run(u"body.childNodes.length + ' ' + body.textContent"), "2 abcdefgh");
}

// A data listener makes the caller wait after the text is stored; the methods still answer what they would
// without one.
TEST_F(MutationListenerTest, TextMethodsAnswerTheSameWhenADataListenerMakesThemWait) {
  RunAsThread(
      u"var log = [];"
      u"body.addEventListener('DOMCharacterDataModified', function (e) {"
      u"  log.push(e.prevValue + '>' + e.newValue); }, false);"
      u"var a = body.appendChild(document.createTextNode('ab'));"
      u"body.appendChild(document.createTextNode('cd'));"
      u"var kept = a.replaceWholeText('xy');"
      u"log.push(kept == a, body.childNodes.length);"
      u"var rest = a.splitText(1);"
      u"log.push(rest.data, a.nextSibling == rest);"
      u"a.appendData('!'); log.push(a.data);");
  EXPECT_EQ(Run(u"log.join(', ')"), "ab>xy, true, 1, xy>x, y, true, x>x!, x!");
}

// A listener of the removal that insertBefore makes first may move the reference node away: the insertion is then
// refused, rather than made beside the reference node in its new place. A removal whose node a listener moved is
// refused in the same way.
TEST_F(MutationListenerTest, ChecksHoldAgainWhenListenersHaveMovedTheNodes) {
  RunAsThread(
      u"var log = [];"
      u"var ref = body.appendChild(document.createElement('ref'));"
      u"var other = html.appendChild(document.createElement('other'));"
      u"var moved = other.appendChild(document.createElement('moved'));"
      u"var gone = body.appendChild(document.createElement('gone'));"
      u"html.addEventListener('DOMNodeRemoved', function (e) {"
      u"  if (e.target == moved) other.appendChild(ref);"
      // Moving the removed node fires its removal again: only the first one moves it.
      u"  if (e.target == gone && log.length == 1) { log.push('moving'); other.appendChild(gone); }"
      u"}, false);"
      u"try { body.insertBefore(moved, ref); log.push('inserted'); } catch (e) { log.push(e.code); }"
      u"try { body.removeChild(gone); log.push('removed'); } catch (e) { log.push(e.code); }");
  EXPECT_EQ(Run(u"log.join()"), "8,moving,8");
  EXPECT_EQ(Run(u"[moved.parentNode, ref.parentNode == other, gone.parentNode == other].join()"), ",true,true");
}

// Every change below a node tells it once it is made: the listener sees the tree as the change left it.
TEST_F(MutationListenerTest, SubtreeModifiedComesAfterEachChange) {
  RunAsThread(
      u"var log = [];"
      u"html.addEventListener('DOMSubtreeModified', function (e) {"
      u"  log.push(e.target.nodeName + ':' + body.childNodes.length + (e.target.data ? ':' + e.target.data : ''));"
      u"}, false);"
      u"var t = body.appendChild(document.createTextNode('a'));"
      u"t.data = 'b';"
      u"body.setAttribute('k', 'v');"
      u"body.removeChild(t);"
      u"var outside = document.createElement('p'); outside.appendChild(document.createTextNode('x'));");
  EXPECT_EQ(Run(u"log.join()"), "BODY:1,#text:1:b,BODY:1,BODY:0");
}

}  // namespace
}  // namespace torvi
