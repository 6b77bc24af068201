#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// The document methods that need the layout and the window of a shown page.
using DocumentMethodsOnAPageTest = PageTest;

TEST_F(DocumentMethodsOnAPageTest, GivesTheElementOnTopAtAPointOfTheDocument) {
  LoadHtml(
      "<title>-</title><body style='margin: 0'><div id=a style='width: 100px; height: 50px'>text</div>"
      "<div style='height: 50px'><span id=s>inner</span></div>"
      "<div id=over style='position: absolute; left: 200px; top: 0; width: 50px; height: 50px'></div>"
      "<script>function at(x, y) { var e = document.elementFromPoint(x, y); return e ? e.id || e.tagName : e; }"
      "var found = [at(10, 10), at(5.9, 55), at(300, 20), at(210, 10), at(10, 9000), at(-1e300, 5)];"
      "try { document.elementFromPoint('x', 1); } catch (e) { found.push(e.message); }"
      "document.title = found.join();</script>");
  // Text answers for its element; past the content nothing is hit, and coordinates far out are no failure.
  EXPECT_EQ(Title(), "a,s,BODY,over,,,NOT_SUPPORTED_ERR");
}

TEST_F(DocumentMethodsOnAPageTest, TheAddressKeepsItsFragmentAndNamedElementsAreEnumerated) {
  const std::string address =
      AddFile("named.html",
              "<title>-</title><p id=p name=no>p</p><img name=pic><form name=f></form><iframe name=fr></iframe><script>"
              "var seen = []; for (var name in document) if (/^(pic|f|fr|no|p)$/.test(name)) seen.push(name);"
              "document.title = document.URL.replace(/.*\\//, '') + ' ' + seen.sort().join();</script>");
  LoadUrl(address + "#there");
  EXPECT_EQ(Title(), "named.html#there f,fr,pic");
}

TEST_F(DocumentMethodsOnAPageTest, AnElementNamedAsAMethodHidesItForAsLongAsItCarriesTheName) {
  LoadHtml(
      "<title>-</title><form id=f><input name=submit></form><script>"
      "var seen = [typeof document.createEvent];"
      "var img = document.createElement('img'); img.name = 'createEvent'; document.body.appendChild(img);"
      "seen.push(document.createEvent == img); img.name = 'other'; seen.push(typeof document.createEvent);"
      "img.id = 'getElementById'; seen.push(document.getElementById == img); img.removeAttribute('id');"
      "seen.push(document.getElementById('f').submit.tagName);"
      "var event = document.createEvent('Events'); seen.push(typeof event.initEvent, typeof event.stopPropagation);"
      "document.onclick = function () {}; img.onclick = function () {};"
      "seen.push(typeof document.onclick, typeof img.onclick, typeof img.cloneNode);"
      "document.title = seen.join();</script>");
  // Methods are read from the prototypes whenever no element and no handler stands in their place.
  EXPECT_EQ(Title(), "function,true,function,true,INPUT,function,function,function,function,function");
}

// The document remembers a name that no element carries; an element that arrives with the name, or takes it on, must
// be found all the same.
TEST_F(DocumentMethodsOnAPageTest, ANameReadBeforeAnElementCarriesItFindsTheElementOnceOneDoes) {
  LoadHtml(
      "<title>-</title><body><script>"
      "var box = document.body.appendChild(document.createElement('div'));"
      "var seen = [typeof document.pic, typeof document.pic]; box.innerHTML = '<img name=pic>';"
      "var img = box.firstChild;"
      "seen.push(document.pic == img, typeof document.createEvent); img.name = 'createEvent';"
      "seen.push(document.createEvent == img); document.body.removeChild(box);"
      "seen.push(typeof document.createEvent, typeof document.pic); document.title = seen.join();</script>");
  EXPECT_EQ(Title(), "undefined,undefined,true,function,true,function,undefined");
}

// A read of a method keeps where it found it, and the next read of the same object there goes straight to it; whatever
// comes to stand in the method's place must be found all the same.
TEST_F(DocumentMethodsOnAPageTest, AReadKeptFromTheLastTimeGivesWayToWhatNowStandsInThePlace) {
  LoadHtml(
      "<title>-</title><body><script>"
      "function method(object) { return object.createEvent; }"
      "function clone(object) { return object.cloneNode; }"
      "var seen = [], original = method(document);"
      "seen.push(method(document) === original);"
      "document.createEvent = 'own'; seen.push(method(document));"
      "delete document.createEvent; seen.push(method(document) === original);"
      "var img = document.body.appendChild(document.createElement('img')); img.name = 'createEvent';"
      "seen.push(method(document) === img); img.name = ''; seen.push(method(document) === original);"
      "HTMLDocument.prototype.createEvent = 'nearer'; seen.push(method(document));"
      "delete HTMLDocument.prototype.createEvent; seen.push(method(document) === original);"
      "var a = document.createElement('div'), b = document.createElement('div'), cloneNode = clone(a);"
      "seen.push(clone(b) === cloneNode); b.cloneNode = 'own'; seen.push(clone(a) === cloneNode, clone(b));"
      "Element.prototype.cloneNode = 'replaced'; seen.push(clone(a));"
      "seen.push(typeof method(document.createEvent('Events')));"
      "document.title = seen.join();</script>");
  EXPECT_EQ(Title(), "true,own,true,true,true,nearer,true,true,true,own,replaced,undefined");
}

// A read of a reflected attribute that an element answered keeps the element's getter for the next element read
// there; whatever answers first for that element, or any other object, must be found all the same.
TEST_F(DocumentMethodsOnAPageTest, AGetterKeptFromOneElementGivesWayForTheNextObject) {
  LoadHtml(
      "<title>page</title><body id=top><div id=a title=t></div><span id=b></span>"
      "<form id=f><input name=id><input name=title></form>"
      "<svg xmlns='http://www.w3.org/2000/svg'><circle id=c /></svg><script>"
      "function id(object) { return object.id; }"
      "function title(object) { return object.title; }"
      "var a = document.getElementById('a'), b = document.getElementById('b'), seen = [];"
      "seen.push(id(a), id(b), id(a), id(document.body));"
      "a.id = 'renamed'; seen.push(id(a));"
      "var form = document.forms[0]; seen.push(id(form).tagName, id(a));"
      "seen.push(id(document.getElementsByTagName('circle')[0]), id(document), id({id: 'plain'}));"
      "seen.push(title(a), title(document), title(form).name, title(a));"
      "document.title = seen.join();</script>");
  EXPECT_EQ(Title(), "a,b,a,top,renamed,INPUT,renamed,c,,plain,t,page,title,t");
}

TEST_F(DocumentMethodsOnAPageTest, TheFramesAreTheWindowsFrames) {
  LoadHtml(
      "<title>-</title><iframe name=inner src='about:blank'></iframe><script>"
      "var made = document.implementation.createHTMLDocument('made');"
      "document.title = [document.frames === window.frames, document.frames.length, typeof made.frames].join();"
      "</script>");
  EXPECT_EQ(Title(), "true,1,undefined");
}

// A drawing served as XHTML is an HTML document all the same, whose title is the drawing's own.
TEST_F(DocumentMethodsOnAPageTest, TheTitleOfADrawingServedAsXhtmlIsItsTitleElement) {
  LoadHtml(
      "<svg xmlns='http://www.w3.org/2000/svg'><title>Drawing</title><script>"
      "status = [String(document).indexOf('HTMLDocument') >= 0, document.title].join()</script></svg>",
      "xhtml");
  EXPECT_EQ(ScriptStatus(), "true,Drawing");
}

// The old title's text leaves first, and the new one comes once the removal's listeners have run, in the title
// element, where the tab reads it.
TEST_F(DocumentMethodsOnAPageTest, TheTitleIsSetWhileListenersHearItsOldTextLeave) {
  LoadHtml(
      "<title>-</title><script>var heard = [];"
      "document.addEventListener('DOMNodeRemoved', function (e) { heard.push(e.target.data); }, false);"
      "document.title = 'new';"
      "document.title = [heard.join(), document.getElementsByTagName('title')[0].text,"
      "                  document.hasOwnProperty('title')].join(' ');</script>");
  EXPECT_EQ(Title(), "- new false");
}

/// A site whose first page links to a page that shows the page it came from.
class ReferrerPageTest : public PageTest {
 protected:
  LoopbackServer site_{[](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond("<a id=next href=next>next</a>", "Content-Type: text/html\r\n");
    exchange.Respond("<title>-</title><script>document.title = '[' + document.referrer + ']'</script>",
                     "Content-Type: text/html\r\n");
  }};
};

TEST_F(ReferrerPageTest, IsThePageThatLedHereOrEmpty) {
  LoadUrl(site_.Address("/next"));
  EXPECT_EQ(Title(), "[]");
  LoadUrl(site_.Address("/"));
  Click("next");
  ASSERT_TRUE(RunMessagesUntil([&] { return Title().starts_with("[h"); }));
  EXPECT_EQ(Title(), "[" + site_.Address("/") + "]");
}

// A page from a server tells the date as the server wrote it; a file, its own time in the one form.
TEST_F(DocumentMethodsOnAPageTest, TheLastModificationIsTheServersTextOrTheFilesTime) {
  LoopbackServer site{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<title>-</title><script>document.title = document.lastModified</script>",
                     "Content-Type: text/html\r\nLast-Modified: Sunday, 06-Nov-94 08:49:37 GMT\r\n");
  }};
  LoadUrl(site.Address("/"));
  EXPECT_EQ(Title(), "Sunday, 06-Nov-94 08:49:37 GMT");
  LoadHtml("<title>-</title><script>document.title = document.lastModified</script>");
  EXPECT_THAT(Title(), testing::MatchesRegex("[A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] 2[0-9]{3} [0-9:]{8} GMT"));
}

TEST_F(DocumentMethodsOnAPageTest, MovingTheFocusStepsThroughTheLinksAsTheKeysWould) {
  LoadHtml(
      "<title>-</title><body onload=go()><a href=#1>one</a><br><a href=#2>two</a><script>function go() {"
      "  var moved = [document.moveFocusDown(), document.moveFocusDown(), document.moveFocusDown(),"
      "               document.moveFocusUp(), typeof document.createElement('p').moveFocusDown];"
      "  try { document.moveFocusLeft.call(document.body); } catch (e) { moved.push(e.message); }"
      "  document.title = moved.join(); }</script>");
  EXPECT_EQ(Title(), "true,true,false,true,undefined,WRONG_THIS_ERR");
}

// A document that a script made is shown nowhere: it has no layout to hit, no focus to move and no selection.
TEST_F(DocumentMethodsOnAPageTest, TheShownPagesMethodsDoNothingOnAMadeDocument) {
  LoadHtml(
      "<title>-</title><body style='margin: 0'><a href=#1 style='display: block; height: 50px'>one</a><script>"
      "var made = document.implementation.createHTMLDocument('made');"
      "document.title = [typeof made.elementFromPoint(10, 10), typeof made.moveFocusDown(),"
      "  typeof made.getSelection(), document.elementFromPoint(10, 10).tagName].join();</script>");
  EXPECT_EQ(Title(), "undefined,undefined,undefined,A");
}

TEST_F(DocumentMethodsOnAPageTest, SetFocusMovesTheFocusAndRefusesWhatCannotTakeIt) {
  LoadHtml(
      "<title>-</title><a id=link href=#1 onfocus=\"log.push('focus')\">one</a><p id=p>text</p><script>"
      "var log = [document.getCurrentFocusedObject() == document];"
      "document.setFocus(document.getElementById('link')); log.push(document.getCurrentFocusedObject().id);"
      "function attempt(argument) { try { document.setFocus(argument); } catch (e) { log.push(e.message); } }"
      "attempt(document.getElementById('p')); attempt({}); log.push(document.getCurrentFocusedObject().id);"
      "document.title = log.join();</script>");
  EXPECT_EQ(Title(), "true,focus,link,NOT_SUPPORTED_ERR,NOT_SUPPORTED_ERR,link");
}

// The message is handled after the script that posted it, with what the posting document tells of itself.
TEST_F(DocumentMethodsOnAPageTest, APostedMessageReachesTheDocumentsListenersFromItsSender) {
  AddFile("inner.html", "<script>parent.document.postMessage('from inner')</script>");
  LoadHtml(
      "<title>-</title><script>var log = [];"
      "document.addEventListener('message', function (e) { log.push(e.data, e.type, e.bubbles,"
      "  e.source == frames[0].document, /inner.html$/.test(e.uri), e.domain == document.domain);"
      "  document.title = log.join(); }, false);"
      "try { document.implementation.createHTMLDocument('t').postMessage('x') } catch (e) { log.push(e.message) }"
      "</script><iframe src=inner.html></iframe>");
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(Title(), "NOT_SUPPORTED_ERR,from inner,message,true,true,true,true");
}

// Libraries read the address of a script or image that they made from markup before they insert it.
TEST_F(DocumentMethodsOnAPageTest, ElementsOutsideTheTreeResolveTheirAddressesAgainstTheirDocument) {
  LoadHtml(
      "<title>-</title><script id=in src=sub/a.js></script><img id=pic src=i.png><a id=link href=b.html#x>b</a>"
      "<script>function same(made, id, name) { return made[name] != '' && made[name] == "
      "document.getElementById(id)[name] }"
      "var script = document.createElement('script'); script.setAttribute('src', 'sub/a.js');"
      "var img = document.createElement('img'); img.src = 'i.png';"
      "var holder = document.createElement('div'); holder.innerHTML = '<a href=\"b.html#x\">b</a>';"
      "var a = holder.firstChild;"
      "var found = [same(script, 'in', 'src'), same(img, 'pic', 'src'), same(a, 'link', 'href'), a.hash,"
      "             String(a) == a.href];"
      "document.body.appendChild(script); found.push(same(script, 'in', 'src'));"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "true,true,true,#x,true,true");
}

// Ids and names are looked up in a table that must follow every insertion, removal and change of an id or a name,
// however many elements share a chain of it. (A search by name finds ids too, so "e11" still finds the 12th.)
TEST_F(DocumentMethodsOnAPageTest, LookupsByIdAndNameFollowTheTree) {
  LoadHtml(
      "<title>-</title><body><div id=host></div><script>"
      "var host = document.getElementById('host'), all = [], bad = [];"
      "for (var i = 0; i < 600; i++) { var e = document.createElement(i % 7 ? 'span' : 'a');"
      "  e.setAttribute('id', 'e' + i); if (i % 5 == 0) e.setAttribute('name', 'e' + (i + 1));"
      "  all.push(host.appendChild(e)); }"
      "function check(i, expected) { if (document.getElementById('e' + i) !== expected) bad.push(i); }"
      "for (var i = 0; i < 600; i++) check(i, all[i]);"
      "for (var i = 0; i < 600; i += 3) host.removeChild(all[i]);"
      "for (var i = 1; i < 600; i += 3) all[i].id = 'x' + i;"
      "for (var i = 0; i < 600; i++) check(i, i % 3 == 2 ? all[i] : null);"
      "for (var i = 1; i < 600; i += 3) if (document.getElementById('x' + i) !== all[i]) bad.push('x' + i);"
      "var twin = host.insertBefore(document.createElement('b'), host.firstChild); twin.id = 'e2';"
      "var found = [document.getElementById('e2') === twin];"
      "host.removeChild(twin); found.push(document.getElementById('e2') === all[2]);"
      "found.push(document.getElementsByName('e6')[0] === all[5], document.getElementsByName('e11')[0] === all[10]);"
      "all[10].removeAttribute('name'); var named = document.getElementsByName('e11');"
      "found.push(named.length == 1 && named[0] === all[11]);"
      "host.appendChild(all[0]); found.push(document.getElementById('e0') === all[0]);"
      "document.title = bad.join(' ') + '|' + found.join();</script>");
  EXPECT_EQ(Title(), "|true,true,true,true,true,true");
}

// A form, image or embedded object answers to its name or id on the document, before the document's own properties,
// from the moment it is in the tree until it leaves it or loses the name.
TEST_F(DocumentMethodsOnAPageTest, NamedElementsOfTheShownDocumentComeAndGo) {
  LoadHtml(
      "<title>-</title><body><script>var log = [typeof document.f, typeof document.title];"
      "var form = document.createElement('form'); form.setAttribute('name', 'f'); document.body.appendChild(form);"
      "log.push(document.f === form);"
      "var image = document.createElement('img'); image.id = 'title'; document.body.appendChild(image);"
      "log.push(document.title === image); image.id = 'other'; log.push(typeof document.title, document.other === "
      "image);"
      "var div = document.createElement('div'); div.setAttribute('name', 'd'); document.body.appendChild(div);"
      "log.push(typeof document.d); document.body.removeChild(form); log.push(typeof document.f);"
      "document.title = log.join();</script>");
  EXPECT_EQ(Title(), "undefined,string,true,true,string,true,undefined,undefined");
}

}  // namespace
}  // namespace torvi
