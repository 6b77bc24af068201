// The DOM through scripts: a fixed script makes random changes of a small tree, each choice taken from the input, with
// collections as the engine needs them and one after each run, and reads the tree back.
#include "dom/events/test_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_implementation.h"
#include "fuzz_support.h"
#include "script/es_engine.h"

using namespace torvi;

namespace {

// Each step uses at least one input byte, so the loop ends by itself, but its steps can get slow:
// cloning a subtree and appending the clone inside it can double the tree again and again. The cap
// of 30 on `pool` limits the references kept, not the size of the tree, so the time limit is what
// bounds a run.
constexpr int kRunMs = 500;

// `choice(n)` reads the next input byte; the run ends when they are used up.
constexpr std::u16string_view kChanges =
    u"var at = 0; function choice(n) { if (at >= input.length) throw 'done'; return input.charCodeAt(at++) % n; }"
    u"var html = document.appendChild(document.createElement('html'));"
    u"var pool = [html]; var lists = [document.getElementsByTagName('*'), html.childNodes];"
    u"function any() { return pool[choice(pool.length)]; }"
    u"function make() { switch (choice(5)) {"
    u"  case 0: return document.createTextNode('t' + choice(10));"
    u"  case 1: return document.createComment('c');"
    u"  case 2: var f = document.createDocumentFragment(); f.appendChild(document.createElement('f'));"
    u"          f.appendChild(document.createTextNode('ft')); return f;"
    u"  case 3: return document.createAttribute('a' + choice(3));"
    u"  default: return document.createElement(['a', 'b', 'p'][choice(3)]); } }"
    u"function range() { var r = document.createRange(); var s = any(), e = any();"
    u"  r.setStart(s, choice(3)); r.setEnd(e, choice(3)); return r; }"
    u"var names = ['d', 'a:b', ':x', 'a:', '1', 'x y', 'html', 'a:b:c'];"
    u"function step() { var n = any(); switch (choice(19)) {"
    u"  case 0: case 1: var m = make(); n.appendChild(m); if (m.nodeType != 11) pool.push(m); break;"
    u"  case 2: n.insertBefore(make(), any()); break;"
    u"  case 3: if (n.parentNode) n.parentNode.removeChild(n); break;"
    u"  case 4: any().replaceChild(make(), n); break;"
    u"  case 5: pool.push(n.splitText(choice(4))); break;"
    u"  case 6: n.normalize(); break;"
    u"  case 7: n.setAttribute('x' + choice(3), 'v'); break;"
    u"  case 8: pool.push(n.cloneNode(choice(2) == 1)); break;"
    u"  case 9: any().appendChild(n); break;"
    u"  case 10: var l = lists[choice(lists.length)]; for (var j = l.length - 1; j >= 0; j--) l[j]; "
    u"lists.push(n.childNodes);"
    u"           break;"
    u"  case 11: n.textContent = 'x' + choice(10); break;"
    u"  case 12: var a = any(); n.setAttributeNode(a); break;"
    u"  case 13: n.attributes.removeNamedItem('x' + choice(3)); break;"
    u"  case 14: n.compareDocumentPosition(any()); n.replaceWholeText(choice(2) ? '' : 'w'); break;"
    u"  case 15: var m = make(); range().insertNode(m); if (m.nodeType != 11) pool.push(m); break;"
    u"  case 16: var w = document.createElement('w'); range().surroundContents(w); pool.push(w); break;"
    u"  case 17: var t = document.implementation.createDocumentType(names[choice(names.length)], '', '');"
    u"           n.appendChild(t); pool.push(t); break;"
    u"  default: document.adoptNode(n); break; } }"
    u"while (true) { try { step(); } catch (e) { if (e == 'done') break; }"
    u"  if (pool.length > 30) pool.splice(choice(pool.length), 1); }"
    u"function dump(n) { var s = n.nodeName; for (var c = n.firstChild; c; c = c.nextSibling) s += dump(c); return s; }"
    u"dump(html)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  // Made anew for each input and destroyed on return, while the engine itself stays up for the
  // whole process.
  TestEnvironment environment;
  DomRuntime& runtime = environment.GetRuntime();
  DomDOMImplementation* implementation = nullptr;
  DomDocument* document = nullptr;
  // The order matters: the document is made from the implementation, and the script needs the
  // global `document` from its second statement on. The first failure skips the rest and ends the
  // run without a script.
  if (IsError(DomDOMImplementation::Make(runtime, implementation)) ||
      IsError(DomDocument::Make(runtime, implementation, {.make_root = true}, document)) ||
      IsError(runtime.GetEngineRuntime().PutName(u"document", document->GetEngineObject())))
    return 0;
  // Each input byte is one character of the script's input text.
  WideString input(size, u'\0');
  // Bytes are widened one by one, not decoded as UTF-8, so that `charCodeAt` gives back exactly
  // the byte, 0 to 255, and one choice costs one byte. The input 0, 7, 5 picks `html` (0 % 1),
  // then case 7 (7 % 19), then 5 % 3 = 2, and so sets the attribute `x2`. The next choice throws
  // 'done'.
  std::copy(data, data + size, input.begin());
  // Has to be set before the script runs, as `choice` reads `input.length` at once. The string is
  // moved out here and is not to be used afterwards.
  if (IsError(runtime.GetEngineRuntime().PutName(u"input", EsExportedValue(std::move(input))))) return 0;
  // The result is dropped because running out of time or ending with an exception is an ordinary
  // outcome for random changes.
  static_cast<void>(environment.RunScript(kChanges, kRunMs));
  // Runs while `environment` is still alive, so the collector meets the tree as the script left
  // it, with nodes that were removed or never inserted.
  EsEngine::Get().RunCollection();
  return 0;
}
