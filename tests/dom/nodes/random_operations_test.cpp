/*
 * Puts the tree under stress together with the garbage collector. One test lets a script make
 * random edits from a fixed seed, runs it once normally and once with a collection before every
 * slice of execution, and demands the same final text from both runs. The other checks that a live
 * list is enough to keep the tree it looks at alive.
 */
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

using RandomOperationsTest = NodeTest;

// Random changes of a small tree, with references dropped and kept at random and a collection after every step:
// whatever the sequence, the tree stays whole and every node that scripts hold still answers.
TEST_F(RandomOperationsTest, KeepTheTreeWholeUnderCollections) {
  // The script carries its own generator with the fixed seed 7, so both runs make the same
  // choices. `pool` holds nodes for later steps and loses a random one when it exceeds 40, which
  // leaves some nodes held by the tree alone or by nothing. `lists` keeps at most six live lists,
  // and case 10 reads every entry of them. Exceptions with a numeric code count as expected
  // refusals; others are thrown again and spoil the result.
  const char16_t* script =
      u"var seed = 7; function rnd(n) { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; }"
      u"var html = document.appendChild(document.createElement('html'));"
      u"var pool = [html]; var lists = [document.getElementsByTagName('*'), html.childNodes];"
      u"function any() { return pool[rnd(pool.length)]; }"
      u"function make() { switch (rnd(4)) {"
      u"  case 0: return document.createTextNode('t' + rnd(100));"
      u"  case 1: return document.createComment('c');"
      u"  case 2: var f = document.createDocumentFragment(); f.appendChild(document.createElement('f'));"
      u"          f.appendChild(document.createTextNode('ft')); return f;"
      u"  default: return document.createElement(['a', 'b', 'p'][rnd(3)]); } }"
      u"var errors = 0;"
      u"for (var step = 0; step < 300; step++) {"
      u"  try { var n = any(); switch (rnd(12)) {"
      u"    case 0: case 1: var m = make(); n.appendChild(m); if (m.nodeType != 11) pool.push(m); break;"
      u"    case 2: n.insertBefore(make(), n.firstChild); break;"
      u"    case 3: if (n.parentNode) n.parentNode.removeChild(n); break;"
      u"    case 4: if (n.parentNode) n.parentNode.replaceChild(make(), n); break;"
      u"    case 5: if (n.nodeType == 3 && n.length) pool.push(n.splitText(rnd(n.length + 1))); break;"
      u"    case 6: n.normalize(); break;"
      u"    case 7: if (n.nodeType == 1) { n.setAttribute('x' + rnd(3), 'v'); var a = n.getAttributeNode('x0');"
      u"            if (a && rnd(2)) n.removeAttributeNode(a); } break;"
      u"    case 8: pool.push(n.cloneNode(rnd(2) == 1)); break;"
      u"    case 9: any().appendChild(n); break;"
      u"    case 10: for (var i = 0; i < lists.length; i++) { var l = lists[i]; for (var j = l.length - 1; j >= 0; "
      u"j--) l[j]; }"
      u"             lists.push(n.childNodes); if (lists.length > 6) lists.shift(); break;"
      u"    default: n.textContent = 'x' + rnd(10); break; }"
      u"  } catch (e) { if (typeof e.code != 'number') throw e; errors++; }"
      u"  if (pool.length > 40) pool.splice(rnd(pool.length), 1);"
      u"}"
      u"var count = 0; for (var k = 0; k < pool.length; k++) if (pool[k].nodeType > 0) count++;"
      u"function dump(n) { var s = n.nodeName + (n.nodeType == 3 ? '=' + n.data : '');"
      u"  if (n.nodeType == 1) for (var i = 0; i < n.attributes.length; i++) s += ' ' + n.attributes[i].name;"
      u"  if (n.firstChild) { s += '('; for (var c = n.firstChild; c; c = c.nextSibling) s += dump(c) + ' '; s += ')'; "
      u"}"
      u"  return s; }"
      u"[count == pool.length, html.ownerDocument == document, errors, dump(html)].join()";
  const std::string plain = Run(script);
  // The first two fields say that every node left in the pool still answers and that html still
  // belongs to its document.
  EXPECT_EQ(plain.substr(0, 10), "true,true,");
  // The leading fields take little more than ten characters, so this length requires a dump with
  // several nodes in it.
  EXPECT_GT(plain.size(), 40u);
  // The first run left a root element in the old document, and a document accepts only one, so the
  // second run needs a new one. The script sets all its variables again, the seed included.
  MakeDocument(false);
  EXPECT_EQ(Run(script, true), plain);
}

// A list alone keeps its root, and so the root's tree, alive.
TEST_F(RandomOperationsTest, ListsKeepTheirRootAlive) {
  // `d` is local to list(), so after the return only the live list leads to the div. The 50
  // dropped elements add garbage while collections run between the steps, after which the p, its
  // text and its parent must still be reachable.
  EXPECT_EQ(Run(u"function list() { var d = document.createElement('div');"
                u"  d.appendChild(document.createElement('p')).appendChild(document.createTextNode('kept'));"
                u"  return d.getElementsByTagName('p'); }"
                u"var l = list(); for (var i = 0; i < 50; i++) document.createElement('x');"
                u"[l.length, l[0].textContent, l[0].parentNode.nodeName].join()",
                true),
            "1,kept,DIV");
}

}  // namespace
}  // namespace torvi
