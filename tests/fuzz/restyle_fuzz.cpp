// Restyling after tree changes: a page whose style sheet hangs on siblings, emptiness and the state of controls, and a
// script that makes its tree again from markup and changes it at random, each choice taken from the input, laying the
// page out between its steps. Each run also fills a second sheet with rules of its own, whose selectors the input
// puts together, so that rules are parsed anew and what the sheets match changes with the input.
#include "served_page.h"

using namespace torvi;

namespace {

// `choice(n)` reads the next input character; the run ends when they are used up. Reading offsetHeight lays the page
// out, so the restyle of what a step changed runs before the next step. The run's own rules go into the second sheet
// through insertRule, as rewriting a sheet's text would make each run half as long again. They take their choices
// from the input read backwards, with `back(n)`, so that they leave the choices of the steps alone; a rule whose
// selector has a pseudo-element before its end is refused, as a page's would be.
constexpr std::string_view kPage =
    "<!DOCTYPE html><title>-</title><style>"
    "p:last-child { color: red } p:first-child { margin-left: 3px } :empty { border: 1px solid }"
    "b:only-child { display: block } input:checked + span { font-weight: bold } input:checked ~ p { float: left }"
    "a + b { display: inline-block } p:nth-child(2n+1) { padding: 2px } b:nth-last-of-type(2) { position: relative }"
    "i:first-of-type { display: list-item } div:empty + p { height: 3px } input:disabled { width: 10px }"
    "option:checked { color: blue } [x] { font-size: 20px } .c > :last-child { display: none }"
    "span:not(:empty)::after { content: 'x' } li:only-of-type::before { content: counter(n) }"
    "p::first-line { color: green } ul > li:nth-last-child(odd) { float: right } #k ~ * { display: table-cell }"
    "div > :first-child + * { position: absolute } :checked { outline: 1px solid } b:empty ~ i { display: none }"
    "</style><style id=t></style><script>"
    "var own = document.getElementById('t').sheet;"
    "var tags = ['p', 'b', 'i', 'a', 'li', 'ul', 'div', 'span', 'input', 'option', 'select', '*'];"
    "var tests = ['', '', ':empty', ':checked', ':disabled', ':enabled', ':first-child', ':last-child', ':only-child',"
    "  ':first-of-type', ':last-of-type', ':only-of-type', ':nth-child(2n+1)', ':nth-child(-n+2)', ':nth-of-type(odd)',"
    "  ':nth-last-child(3)', ':nth-last-of-type(even)', ':not(:empty)', ':not(.c)', ':root', '[x]', '[x=\"\"]',"
    "  '[type~=radio]', '[name|=g]', '.c', '#k', '::first-line', '::first-letter', '::before', '::after'];"
    "var joins = [' ', ' > ', ' + ', ' ~ ', ', '];"
    "var sets = ['color: red', 'display: none', 'display: block', 'display: inline', 'display: table-row',"
    "  'display: list-item', 'display: inline-block', 'float: left', 'clear: both', 'position: absolute',"
    "  'position: relative', 'content: \"x\" counter(n)', 'counter-increment: n', 'padding: 2px',"
    "  'font-size: 2em', 'border: 1px solid', 'height: 3px', 'width: 50%', 'visibility: hidden', 'white-space: pre'];"
    "function back(n) { if (end <= 0) throw 'done'; return input.charCodeAt(--end) % n; }"
    "function pick(list) { return list[back(list.length)]; }"
    "function selector() { var s = pick(tags) + pick(tests);"
    "  for (var n = back(4); n > 0; n--) s += pick(joins) + pick(tags) + pick(tests); return s; }"
    "function rules() { end = input.length; while (own.cssRules.length) own.deleteRule(0);"
    "  try { for (var n = back(5); n > 0; n--) {"
    "    var rule = selector() + ' { ' + pick(sets) + ' }'; try { own.insertRule(rule, 0); } catch (e) {} } }"
    "  catch (e) {} }"
    "var start = '<div id=r><p>a</p><input type=checkbox><span>s</span><select><option>1<option>2</select>'"
    "  + '<ul><li>l</ul></div>';"
    "var input, at, end, r, pool;"
    "function choice(n) { if (at >= input.length) throw 'done'; return input.charCodeAt(at++) % n; }"
    "function any() { return pool[choice(pool.length)]; }"
    "var snippets = ['', '<p></p><p>q</p>', '<b></b><i>i</i>', '<input type=radio name=g checked><span></span>',"
    "  '<li>a<li>b', '<option selected>o'];"
    "function make() { var k = choice(12); switch (k) {"
    "  case 0: return document.createTextNode(choice(2) ? '' : 't');"
    "  case 1: case 2: var c = document.createElement('input'); c.type = k == 1 ? 'checkbox' : 'radio';"
    "          c.name = 'g'; c.checked = choice(2) == 1; return c;"
    "  case 3: return document.createElement('option');"
    "  default: return document.createElement(['p', 'b', 'a', 'i', 'div', 'span', 'li', 'ul'][k - 4]); } }"
    "function step() { var n = any(); switch (choice(16)) {"
    "  case 0: case 1: var m = make(); n.appendChild(m); if (m.nodeType == 1) pool.push(m); break;"
    "  case 2: var m = make(); n.insertBefore(m, n.firstChild); if (m.nodeType == 1) pool.push(m); break;"
    "  case 3: if (n != r && n.parentNode) n.parentNode.removeChild(n); break;"
    "  case 4: n.checked = !n.checked; break;"
    "  case 5: n.disabled = !n.disabled; break;"
    "  case 6: n.className = choice(2) ? 'c' : ''; break;"
    "  case 7: n.id = choice(2) ? 'k' : ''; break;"
    "  case 8: n.textContent = choice(2) ? '' : 't'; break;"
    "  case 9: if (n != r) n.innerHTML = snippets[choice(snippets.length)]; break;"
    "  case 10: if (choice(2)) n.setAttribute('x', ''); else n.removeAttribute('x'); break;"
    "  case 11: var p = any(); if (p != n && !(n.compareDocumentPosition(p) & 16)) p.appendChild(n); break;"
    "  case 12: n.selectedIndex = choice(3) - 1; break;"
    "  case 13: n.style.display = ['none', '', 'inline', 'table'][choice(4)]; break;"
    "  case 14: var c = n.firstChild; if (c) n.removeChild(c); break;"
    "  default: n.parentNode && n.parentNode.insertBefore(make(), n.nextSibling); break; }"
    "  if (choice(4)) r.offsetHeight; }"
    "function run(text, done) { input = text; at = 0; rules(); document.body.innerHTML = start;"
    "  r = document.getElementById('r'); pool = [r];"
    "  for (var e = r.getElementsByTagName('*'), i = 0; i < e.length; i++) pool.push(e[i]);"
    "  while (true) { try { step(); } catch (e) { if (e == 'done') break; }"
    "    if (pool.length > 40) pool.splice(1 + choice(pool.length - 1), 1); }"
    "  document.title = done; }</script><body>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ServedPage page(kPage, "/page.html", fuzz::kHtmlHeaders, fuzz::AnswerWithInput(fuzz::kTextHeaders));
  page.Run(data, size);
  return 0;
}
