// A page's scripts must give the same results when the collector runs as often as it can: every step of every
// script thread is a slice of its own, suspended and preceded by a full collection. Mutation listeners that edit
// the tree while innerHTML, splitText and select.add wait for them are where a node freed too early shows.
#include <gtest/gtest.h>

#include "script/es_engine.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class CollectionStressPageTest : public PageTest {
 protected:
  void TearDown() override { EsEngine::collect_every_step = false; }

  /// The page's title, which the script sets to its record.
  std::string Record(const std::string& script, bool stress) {
    EsEngine::collect_every_step = stress;
    LoadHtml(
        "<title>unfinished</title><body><div id=root></div><script>var log = [], root = "
        "document.getElementById('root');" +
        script + "document.title = log.join(', ');</script>");
    EsEngine::collect_every_step = false;
    return Title();
  }
};

TEST_F(CollectionStressPageTest, ListenersThatEditTheTreeGiveTheSameResults) {
  const struct {
    const char* script;
    const char* record;
  } cases[] = {
      {"root.addEventListener('DOMNodeInserted', function (e) {"
       "  log.push('in ' + e.target.nodeName);"
       "  if (e.target.nodeName != 'S') return;"
       "  var q = document.createElement('q'); q.innerHTML = '<i>z</i><b>w</b>';"
       "  root.insertBefore(q, root.firstChild); q.lastChild.innerHTML = 'v';"
       "}, false);"
       "root.innerHTML = '<b>x</b><u>y</u>'; root.appendChild(document.createElement('s'));"
       "root.lastChild.innerHTML = 'last'; log.push(root.innerHTML.toLowerCase());",
       "in B, in U, in S, in Q, in #text, in #text, <q><i>z</i><b>v</b></q><b>x</b><u>y</u><s>last</s>"},
      {"var t = root.appendChild(document.createTextNode('abcdefgh'));"
       "root.addEventListener('DOMNodeInserted', function (e) {"
       "  log.push('in ' + (e.target.data || e.target.nodeName));"
       "  if (e.target.data == 'efgh') root.insertBefore(document.createComment('c'), root.firstChild);"
       "}, false);"
       "root.addEventListener('DOMCharacterDataModified', function (e) { log.push('mod ' + e.target.data); }, false);"
       "var rest = t.splitText(4); rest.splitText(2);"
       "var out = []; for (var n = root.firstChild; n; n = n.nextSibling) out.push(n.nodeType + ':' + n.data);"
       "log.push(out.join());",
       "in efgh, in c, mod abcd, in gh, mod ef, 8:c,3:abcd,3:ef,3:gh"},
      {"var s = root.appendChild(document.createElement('select'));"
       "s.addEventListener('DOMNodeInserted', function (e) {"
       "  log.push('in ' + (e.target.text || e.target.nodeName));"
       "  if (e.target.text == 'b') s.appendChild(new Option('by listener'));"
       "}, false);"
       "s.addEventListener('DOMNodeRemoved', function (e) { log.push('out ' + e.target.text); }, false);"
       "s.add(new Option('a')); s.add(new Option('b'), 0); s.remove(1);"
       "var texts = []; for (var i = 0; i < s.length; i++) texts.push(s[i].text);"
       "log.push(texts.join() + ' ' + s.selectedIndex);",
       "in a, in b, in by listener, out a, b,by listener 0"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Record(each.script, false), each.record);
    EXPECT_EQ(Record(each.script, true), each.record) << "under collection stress";
  }
}

// The inner node was reached by the walks of the document's tree in earlier collections; once its tree is out of the
// document, only the inner node's object keeps the object of the tree's top, and through it the tree.
TEST_F(CollectionStressPageTest, ATreeTakenOutOfTheDocumentLivesForTheObjectOfAnInnerNode) {
  const std::string script =
      "root.innerHTML = '<p><b><i>x</i></b></p>'; var i = root.getElementsByTagName('i')[0]; i.title = 't';"
      "var p = root.firstChild; p.removeChild(p.firstChild); p = null;"
      "for (var k = 0; k < 3; k++) log.push(k);"
      "log.push(i.parentNode.nodeName + ' ' + i.parentNode.parentNode + ' ' + i.title + i.textContent);";
  EXPECT_EQ(Record(script, false), "0, 1, 2, B null tx");
  EXPECT_EQ(Record(script, true), "0, 1, 2, B null tx") << "under collection stress";
}

}  // namespace
}  // namespace torvi
