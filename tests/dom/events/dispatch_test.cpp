// Listeners of a target outside the tree, and events that scripts make and dispatch.

#include "dom/events/dom_event.h"
#include "dom/events/event_test.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

using DispatchTest = EventTest;

TEST_F(DispatchTest, CapturingListenersHearFirstAndAListenerAddedAgainMovesToTheEnd) {
  // The capturing c comes first although it was added last. Adding a again puts it behind b, and
  // the removal with the other flag leaves b in place, so the first dispatch logs "c b a". Taking
  // b off and adding it again puts it last, so the same event then gives "c a b".
  EXPECT_EQ(Run(u"function a() { log('a') } function b() { log('b') } function c() { log('c') }"
                u"addEventListener('ping', a, false); addEventListener('ping', b, false);"
                u"addEventListener('ping', a, false);"  // still one a, now behind b
                u"addEventListener('ping', c, true);"
                u"removeEventListener('ping', b, true);"  // the other capture flag: another listener
                u"var e = createEvent('Events'); e.initEvent('ping', true, true); dispatchEvent(e);"
                u"removeEventListener('ping', b, false); addEventListener('ping', b, false); dispatchEvent(e)"),
            "c b a c a b");
}

TEST_F(DispatchTest, DispatchRunsTheListenersBeforeTheCallerGoesOnAndTellsWhetherTheDefaultWasPrevented) {
  // Phase 2 is the target itself. The first dispatch returns true as nobody prevented the default,
  // and currentTarget is null again once it is over. The event is then initialised anew as a
  // cancelable "stop", whose listener prevents the default, so dispatchEvent returns false.
  EXPECT_EQ(Run(u"addEventListener('ping', function (e) { log('heard ' + e.type + ' ' + e.eventPhase) }, false);"
                u"addEventListener('stop', function (e) { e.preventDefault() }, false);"
                u"var e = createEvent('Events'); e.initEvent('ping', false, true);"
                u"log('first'); var free = dispatchEvent(e); log('then ' + free + ' ' + e.currentTarget);"
                u"e.initEvent('stop', false, true); log('stop ' + dispatchEvent(e))"),
            "first heard ping 2 then true null stop false");
}

TEST_F(DispatchTest, EventsThatCannotBeDispatchedRaiseEventExceptions) {
  // Code 0 stands for an event without a type, 1 for one that is still being dispatched, and 6 for
  // an argument that is no event. The 1 is logged from inside the listener, while the outer
  // dispatch goes on undisturbed.
  EXPECT_EQ(Run(u"function code(f) { try { f(); return 'none' } catch (x) { return x.code } }"
                u"var e = createEvent('Events');"
                u"log(code(function () { dispatchEvent(e) }));"  // never initialised
                u"e.initEvent('ping', false, false);"
                u"addEventListener('ping', function (x) { log(code(function () { dispatchEvent(x) })) }, false);"
                u"dispatchEvent(e);"  // once more from its own listener
                u"log(code(function () { dispatchEvent({}) }))"),
            "0 1 6");
}

TEST_F(DispatchTest, AListenerRemovedBeforeItsTurnIsPassedOverAndOneAddedWaitsForTheNextEvent) {
  // The first listener takes second off before its turn, so second never logs. It also adds late,
  // which is heard from the next dispatch on. The flag keeps late from being added once more in
  // that second round.
  EXPECT_EQ(Run(u"function late() { log('late') }"
                u"function second() { log('second') }"
                u"var added = false;"
                u"addEventListener('ping', function () { log('first'); removeEventListener('ping', second, false);"
                u"  if (!added) addEventListener('ping', late, false); added = true }, false);"
                u"addEventListener('ping', second, false);"
                u"var e = createEvent('Events'); e.initEvent('ping', false, false); dispatchEvent(e);"
                u"log('again'); dispatchEvent(e)"),
            "first again first late");
}

TEST_F(DispatchTest, ObjectsListenThroughHandleEventAndOnlyHandlersPreventByReturningFalse) {
  // The test adds handlers to the target from outside any script, so the target has to be created
  // before it is fetched.
  DomEventTarget& target = [&]() -> DomEventTarget& {
    TestGlobal& global = environment_->global();
    EXPECT_EQ(global.CreateEventTarget(), STATUS_OK);
    return *global.GetEventTarget();
  }();
  target.AddListener(DomEventListener::FromHandlerText(
      DomEventType::Custom, u"log('handler ' + event.type); return false", environment_->global().GetEngineObject()));
  // The listener object returns false as well, but a return value counts only for handlers, so the
  // default is not prevented and dispatchEvent gives true.
  EXPECT_EQ(
      Run(u"addEventListener('ping', {handleEvent: function (e) { log('object ' + e.type); return false }}, false);"
          u"var e = createEvent('Events'); e.initEvent('ping', false, true); log('' + dispatchEvent(e))"),
      "object ping true");
  // The handler of a custom type listens to its name only; "ping" is not it.
  target.RemoveHandler(DomEventType::Custom);
  target.AddListener(DomEventListener::FromHandlerText(
      DomEventType::Click, u"log('handler ' + event.type); return false", environment_->global().GetEngineObject()));
  // "CLICK" is matched to the known type and reads back in lower case. The event is cancelable, so
  // the handler's false prevents the default and dispatchEvent gives false.
  EXPECT_EQ(Run(u"var e = createEvent('MouseEvents'); e.initEvent('CLICK', false, true); log('' + dispatchEvent(e))"),
            "handler click false");
}

TEST_F(DispatchTest, CustomTypesMatchListenersInAnyCaseButAreRemovedOnlyAsWritten) {
  // The event keeps the spelling it was initialised with, so "MYEVENT" is logged. Removing under
  // that spelling does not match the listener added as "myevent", which is heard a second time;
  // removing it as written silences the third dispatch.
  EXPECT_EQ(Run(u"function f(e) { log(e.type) }"
                u"addEventListener('myevent', f, false);"
                u"var e = createEvent('Events'); e.initEvent('MYEVENT', false, false); dispatchEvent(e);"
                u"removeEventListener('MYEVENT', f, false); dispatchEvent(e);"
                u"removeEventListener('myevent', f, false); dispatchEvent(e); log('end')"),
            "MYEVENT MYEVENT end");
}

TEST_F(DispatchTest, AttachEventDropsTheOnAndNeverCaptures) {
  // "onPing" is stored without its first two letters and matches "ping" in another case. "ONPing"
  // takes it off again, so the prefix is dropped in either case.
  EXPECT_EQ(Run(u"function f(e) { log(e.type + ' ' + e.eventPhase) }"
                u"attachEvent('onPing', f);"
                u"var e = createEvent('Events'); e.initEvent('ping', false, false); dispatchEvent(e);"
                u"detachEvent('ONPing', f); dispatchEvent(e); log('end')"),
            "ping 2 end");
}

TEST_F(DispatchTest, EventPropertiesAsScriptsReadAndWriteThem) {
  // An event not yet initialised has an empty type, and returnValue is not among its properties
  // until a script writes it; the 0 then reads back as false, as 'yes' reads back as true in
  // cancelBubble. Writing type, target and eventPhase raises nothing and changes nothing: the
  // phase stays 1. A property of the script's own is kept, and "Click" becomes "click".
  EXPECT_EQ(
      Run(u"var e = createEvent('Events');"
          u"log(e.type === '' ? 'empty' : e.type); log('' + ('returnValue' in e));"
          u"e.initEvent('Click', true, false); log(e.type + ' ' + e.bubbles + ' ' + e.cancelable);"
          u"e.returnValue = 0; log(e.returnValue + ' ' + ('returnValue' in e));"
          u"e.cancelBubble = 'yes'; log('' + e.cancelBubble);"
          u"try { e.type = 'x'; e.target = this; e.eventPhase = 9; log(e.type + ' ' + e.target + ' ' + e.eventPhase) }"
          u"catch (x) { log('code ' + x.code) }"
          u"e.own = 1; log('' + e.own);"
          u"e.initEvent('abc', false, false); log(e.type);"
          u"log([e.CAPTURING_PHASE, e.AT_TARGET, e.BUBBLING_PHASE, createEvent('MutationEvents').REMOVAL].join())"),
      "empty false click true false false true true click null 1 1 abc 1,2,3,3");
}

TEST_F(DispatchTest, MouseEventsReportButtonsAndCheckTheirRelatedTarget) {
  // 40.9 is cut to 40, and which is the button plus one, so button 2 gives 3. The two empty places
  // are relatedTarget and view, which join as nothing. A related target that is no node raises
  // code 6.
  EXPECT_EQ(Run(u"var e = createEvent('MouseEvents');"
                u"e.initMouseEvent('mousedown', true, true, this, 3, 10, 20, 30, 40.9, true, false, true, false, 2,"
                u"  null);"
                u"log([e.detail, e.screenX, e.clientY, e.ctrlKey, e.shiftKey, e.button, e.which, e.keyCode,"
                u"  e.relatedTarget, e.view, 'wheelDelta' in e, 'fromElement' in e].join());"
                u"try { e.initMouseEvent('click', true, true, null, 0, 0, 0, 0, 0, false, false, false, false, 0, {}) }"
                u"catch (x) { log(x.code) }"),
            "3,10,40,true,true,2,3,0,,,false,false 6");
}

TEST_F(DispatchTest, MutationEventsKeepARefusedRelatedNode) {
  // 2.9 is cut to 2, while 5 is out of range and gives 1. The refused {} raises code 6 but stays
  // as relatedNode, and the other values of that call are not taken: attrChange is still 1 and
  // prevValue still "a". With a type that is no mutation event, only the type changes.
  EXPECT_EQ(Run(u"var e = createEvent('MutationEvents');"
                u"e.initMutationEvent('DOMAttrModified', true, false, null, 'a', 'b', 'id', 2.9);"
                u"log([e.attrChange, e.prevValue, e.newValue, e.attrName, e.relatedNode].join());"
                u"e.initMutationEvent('DOMAttrModified', true, false, null, 'a', 'b', 'id', 5); log(e.attrChange);"
                u"try { e.initMutationEvent('DOMAttrModified', true, false, {}, 'c', 'd', 'x', 3) }"
                u"catch (x) { log(x.code) }"
                u"log(e.relatedNode + ' ' + e.attrChange + ' ' + e.prevValue);"
                u"e.initMutationEvent('click', true, true, null, 'p', 'q', 'r', 3);"
                u"log(e.type + ' ' + e.prevValue + ' ' + e.attrChange)"),
            "2,a,b,id, 1 6 [object Object] 1 a click a 1");
}

TEST_F(DispatchTest, CreateEventKnowsModuleNamesInAnyCaseAndInterfaceNamesExactly) {
  // The mouse method is asked for first because a mouse event is a UI event too and would
  // otherwise be reported as 'ui'. 'mouseevents' is found in lower case, being a module name,
  // while 'mouseevent' is not, as interface names must match exactly.
  EXPECT_EQ(
      Run(u"function kind(name) { try { var e = createEvent(name); return 'initMouseEvent' in e ? 'mouse' :"
          u"  'initUIEvent' in e ? 'ui' : 'initMutationEvent' in e ? 'mutation' : 'event' } catch (x) {"
          u"  return 'none' } }"
          u"var names = ['mouseevents', 'MouseEvent', 'mouseevent', 'UIEvent', 'MUTATIONEVENTS', 'HTMLEvents', 'Event',"
          u"  'events', 'KeyEvents'];"
          u"for (var i = 0; i < names.length; ++i) log(kind(names[i]))"),
      "mouse mouse none ui mutation event event event none");
}

// The event alone holds the object it refused, through collections and the objects made after them.
TEST_F(DispatchTest, ARefusedRelatedObjectLivesAsLongAsItsEvent) {
  EXPECT_EQ(Run(u"var e = createEvent('MutationEvents');"
                u"try { e.initMutationEvent('DOMAttrModified', true, false, {tag: 'kept'}, 'a', 'b', 'id', 1) }"
                u"catch (x) { log(x.code) }"),
            "6");
  EsEngine::Get().RunCollection();
  // The variable e lives on from the program before. The 5000 new objects are there to take over
  // freed memory, so an object wrongly collected would no longer read as "kept".
  EXPECT_EQ(Run(u"var made = []; for (var i = 0; i < 5000; i++) made.push({tag: 'other' + i});"
                u"log(e.relatedNode.tag)"),
            "kept");
}

}  // namespace
}  // namespace torvi
