/*
 * Drives SELECT and OPTION objects through scripts and compares the text that comes back. The
 * fixture leaves one empty select in the global s, and the scripts of a test build on the list
 * that earlier ones left, so their order matters. Refusals are checked by exception code or
 * message. The last two tests repeat a chain of edits in a second run mode and let mutation
 * listeners change the list in the middle of an edit.
 */
#include "dom/html/dom_html_element.h"
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

class SelectOptionsTest : public NodeTest {
 protected:
  void SetUp() override {
    DomObject* window = DomObject::FromEngineObject(&runtime_->GetEngineRuntime());
    ASSERT_EQ(TrapFrame::Run([&] { DomHTMLElement::RegisterOptionConstructor(*window, *environment_); }), STATUS_OK);
    // An option with empty text prints as '-', so the blanks that pad a list stay visible in the
    // expected strings.
    ASSERT_EQ(Run(u"var html = document.appendChild(document.createElement('html'));"
                  u"var s = html.appendChild(document.createElement('select'));"
                  u"function texts(select) { var out = [];"
                  u"  for (var i = 0; i < select.length; i++) out.push(select[i].text || '-'); return out.join(); }"
                  u"'ok'"),
              "ok");
  }
};

TEST_F(SelectOptionsTest, AddRemoveAndLengthEditTheList) {
  // Adding 'far' at 6 to four options pads indexes 4 and 5 with blanks. The next script takes
  // those two out, one by index and one by option object, while -1 and 20 remove nothing.
  const ScriptCase cases[] = {
      {u"s.add(new Option('a', 'va')); s.add(new Option('c')); s.add(new Option('b'), s.options[1]); texts(s)",
       "a,b,c"},
      {u"s.add(new Option('first'), 0); s.add(new Option('far'), 6); texts(s)", "first,a,b,c,-,-,far"},
      {u"s.remove(4); s.remove(s.options[4]); s.remove(-1); s.remove(20); texts(s)", "first,a,b,c,far"},
      {u"s.length = 3; texts(s) + '|' + s.options.length", "first,a,b|3"},
      {u"s.length = 4; texts(s)", "first,a,b,-"},
      {u"s[3] = new Option('d'); s[5] = new Option('f'); texts(s)", "first,a,b,d,-,f"},
      {u"s[5] = null; s.item(1).text + ',' + String(s.item(9)) + ',' + s.options.item(0).index", "a,undefined,0"},
      // The options collection edits the list through the SELECT's own add and remove.
      {u"s.options.add(new Option('e')); s.options.add(new Option('z'), 0); s.options.remove(1);"
       u" s.options.remove(s.options[3]); texts(s)",
       "z,a,b,-,e"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The reference option belongs to another select, so there is no place in this list to insert
  // before.
  EXPECT_EQ(Code(u"s.add(new Option('x'), document.createElement('select').appendChild(new Option('y')))"), "8");
  EXPECT_EQ(Code(u"s.options = null"), "7");
  EXPECT_EQ(Code(u"s.type = 'x'"), "7");
  EXPECT_EQ(Run(u"try { s.add(document.createElement('div')) } catch (e) { e.code }"), "6");
  EXPECT_EQ(Run(u"try { s.options.add.call(s, new Option('x')) } catch (e) { e.message }"), "WRONG_THIS_ERR");
}

TEST_F(SelectOptionsTest, TheSelectionFollowsScripts) {
  // The first option added becomes the selection without being asked for. The variable chosen is
  // fetched once and stays live: after s.value = '3' the result "2,13" is index 2, then length 1
  // joined to the value '3'.
  const ScriptCase cases[] = {
      {u"s.add(new Option('one', '1')); s.add(new Option('  two\\n words ')); s.add(new Option('three', '3'));"
       u"s.selectedIndex + ',' + s.value + ',' + s.type",
       "0,1,select-one"},
      {u"s.selectedIndex = 1; s.value + ',' + s.options[1].selected + ',' + s.options[0].selected",
       "two words,true,false"},
      {u"var chosen = s.selectedOptions; chosen.length + chosen[0].text", "1two words"},
      {u"s.value = '3'; s.selectedIndex + ',' + chosen.length + chosen[0].value", "2,13"},
      {u"s[2] = new Option('new three'); s.selectedIndex + s.options[2].text", "2new three"},
      {u"s.value = 'none'; s.selectedIndex + ',' + s.value + '.' + chosen.length", "-1,.0"},
      {u"s.options[0].selected = true; s.selectedIndex + ',' + chosen[0].text", "0,one"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The fourth argument selects the option, and defaultSelected then reads true although the third
  // argument was false. An option outside a list has index 0.
  EXPECT_EQ(
      Run(u"var lone = new Option('t', 'v', false, true);"
          u"[lone.text, lone.value, lone.selected, lone.index, String(lone.length), lone.defaultSelected].join()"),
      "t,v,true,0,undefined,true");
  // Option also works without new; two empty strings joined to the boolean leave just "false".
  EXPECT_EQ(Run(u"var empty = Option(); empty.text + empty.value + empty.selected"), "false");
  // Selecting an option outside any list leaves its default alone, and the list it joins keeps the choice.
  EXPECT_EQ(Run(u"var free = new Option('f', 'fv'); free.selected = true;"
                u"var was = new Option('w', 'wv', true); was.selected = false;"
                u"[free.selected, free.defaultSelected, free.hasAttribute('selected'), was.selected,"
                u" was.defaultSelected].join()"),
            "true,false,false,false,true");
  // The variable free survives from the previous script. It joins at index 1 still selected, so it
  // takes the selection from 'a'.
  EXPECT_EQ(Run(u"var u = html.appendChild(document.createElement('select')); u.add(new Option('a')); u.add(free);"
                u"u.selectedIndex + u.value"),
            "1fv");
}

TEST_F(SelectOptionsTest, EditsUnderCollectionStress) {
  // The list goes b; a,b; a,b,-,-,z; a,b,-,-; a,B,-,-; and finally B,-,-. The two digits after it
  // are the selected index and the number of selected options, both 1.
  const char16_t* script =
      u"var t = html.appendChild(document.createElement('select')); t.add(new Option('b')); t.add(new Option('a'), 0);"
      u"t.add(new Option('z'), 4); t.length = 4; t[1] = new Option('B'); t.remove(0); t.selectedIndex = 1; "
      u"texts(t) + t.selectedIndex + t.selectedOptions.length";
  const std::string plain = Run(script);
  EXPECT_EQ(plain, "B,-,-11");
  // Takes the first select out of the document before the script builds another.
  ASSERT_EQ(Run(u"html.removeChild(t); 'ok'"), "ok");
  EXPECT_EQ(Run(script, true), plain);
}

// Listeners that edit the tree run while an option edit waits; the edit then finishes where it stood.
TEST_F(SelectOptionsTest, EditsResumeAfterListenersThatEditTheTree) {
  RunAsThread(
      u"var log = [];"
      u"s.addEventListener('DOMNodeInserted', function (e) {"
      u"  log.push('in ' + (e.target.text || e.target.nodeName));"
      u"  if (e.target.text == 'b') s.appendChild(new Option('by listener'));"
      u"}, false);"
      u"s.addEventListener('DOMNodeRemoved', function (e) { log.push('out ' + e.target.text); }, false);"
      u"s.add(new Option('a')); s.add(new Option('b'), 0); log.push(texts(s));"
      u"s.length = 1; log.push(texts(s)); s[2] = new Option('c'); log.push(texts(s));");
  // Adding 'b' fires the listener that appends a third option before add returns. Setting the
  // length to 1 then removes that one as well. Writing index 2 inserts a blank first, logged by
  // its node name because its text is empty.
  EXPECT_EQ(Run(u"log.join('|')"),
            "in a|in b|in by listener|b,a,by listener|out a|out by listener|b|in OPTION|in c|b,-,c");
}

}  // namespace
}  // namespace torvi
