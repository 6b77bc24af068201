// What the engine reports reaching the listeners: which events are worth building, and what they carry.

#include "document/html_element.h"
#include "dom/events/event_test.h"
#include "foundation/core/message_loop.h"

namespace torvi {
namespace {

/// div > span#inner > text, with listeners that scripts add.
class EventEntryTest : public EventTest {
 protected:
  EventEntryTest() {
    outer_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div);
    // Once appended, inner_ and text_ belong to the tree, so they are released from their pointers
    // and kept as plain ones; outer_ alone owns the tree.
    inner_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span).release();
    inner_->AppendTo(*outer_);
    text_ = HtmlElement::ConstructText(u"text").release();
    text_->AppendTo(*inner_);
    Expose(u"inner", *inner_);
  }
  // This runs in the destructor's body, while outer_ and the rest of the tree still exist.
  ~EventEntryTest() override { ReleaseNodes(*outer_); }

  /// The record's result, and what the listeners logged once their threads ran.
  std::pair<Status, std::string> Send(DomEventData data) {
    log_.clear();
    const Status status = environment_->GetEvents().HandleEvent(data, nullptr);
    // HandleEvent leaves the listeners to threads of the scheduler, so the log is complete only
    // when none is left to run. The status was taken before that and tells whether anything was
    // queued.
    EXPECT_TRUE(RunMessagesUntil([&] { return !environment_->GetScheduler().HasRunnable(); }));
    std::string joined;
    for (const std::string& entry : log_) joined += (joined.empty() ? "" : " ") + entry;
    return {status, joined};
  }

  std::unique_ptr<HtmlElement> outer_;
  HtmlElement* inner_;
  HtmlElement* text_;
};

TEST_F(EventEntryTest, AnEventNobodyHearsIsNotBuiltUnlessItsPartnerIsHeard) {
  Run(u"inner.addEventListener('mousedown', function (e) { log(e.type) }, false);"
      u"inner.addEventListener('keyup', function (e) { log(e.type) }, false);"
      u"function moved(e) { log(e.type) }"
      u"inner.addEventListener('mousemove', moved, false); inner.addEventListener('mousemove', moved, false);");
  // The status shows whether the event was built, and heard shows whether a listener of that very
  // type ran. The two differ for MouseUp and KeyPress: each is queued on account of a listener for
  // its partner, mousedown and keyup, yet logs nothing.
  const struct {
    DomEventType type;
    Status status;
    std::string heard;
  } cases[] = {
      {DomEventType::Click, STATUS_SCRIPT_NOT_STARTED, ""},
      {DomEventType::MouseUp, STATUS_SCRIPT_QUEUED, ""},  // built, since its mousedown was heard
      {DomEventType::KeyPress, STATUS_SCRIPT_QUEUED, ""},
      {DomEventType::KeyUp, STATUS_SCRIPT_QUEUED, "keyup"},
      {DomEventType::MouseMove, STATUS_SCRIPT_QUEUED, "mousemove"},
      {DomEventType::MouseOut, STATUS_SCRIPT_NOT_STARTED, ""},
      {DomEventType::Focus, STATUS_SCRIPT_NOT_STARTED, ""},  // nor is its DOMFocusIn
  };
  for (const auto& c : cases) {
    const auto [status, heard] = Send({.type = c.type, .target = inner_});
    EXPECT_EQ(status, c.status) << static_cast<int>(c.type);
    EXPECT_EQ(heard, c.heard) << static_cast<int>(c.type);
  }
  // The one listener added twice is counted once.
  Run(u"inner.removeEventListener('mousemove', moved, false)");
  // One removal takes the count from 1 to 0, and the event is no longer built. Had the second
  // adding been counted, 1 would be left and the event queued for nobody.
  EXPECT_EQ(Send({.type = DomEventType::MouseMove, .target = inner_}).first, STATUS_SCRIPT_NOT_STARTED);
}

TEST_F(EventEntryTest, MouseEventsCarryTheRecordAndWheelVariantsReadAsTheWheel) {
  Run(u"function show(e) { log([e.type, e.detail, e.screenX, e.clientY, e.offsetX, e.button, e.ctrlKey, e.shiftKey,"
      u"  e.wheelDelta, e.target == inner].join()) }"
      u"inner.addEventListener('mousewheel', show, false); inner.addEventListener('mousedown', show, false)");
  // The record names the text node, but e.target is the span that holds it. The empty place before
  // the last value is wheelDelta, which a mousedown does not have.
  EXPECT_EQ(Send({.type = DomEventType::MouseDown,
                  .target = text_,
                  .modifiers = KeyModifier::Shift,
                  .detail = 2,
                  .screen = {5, 6},
                  .client = {7, 8},
                  .offset = {9, 10},
                  .button = 1})
                .second,
            "mousedown,2,5,8,9,1,false,true,,true");
  // The vertical variant reaches listeners of "mousewheel", and a detail of -3 reads as a
  // wheelDelta of 120, with the opposite sign.
  EXPECT_EQ(Send({.type = DomEventType::MouseWheelVertical, .target = inner_, .detail = -3}).second,
            "mousewheel,-3,0,0,0,0,false,false,120,true");
}

TEST_F(EventEntryTest, KeyEventsReportTheKeysThatPagesTestFor) {
  Run(u"function show(e) { log(e.type + ' ' + e.keyCode + ' ' + e.which + ' ' + e.ctrlKey) }"
      u"inner.addEventListener('keydown', show, false); inner.addEventListener('keypress', show, false)");
  EXPECT_EQ(
      Send({.type = DomEventType::KeyDown, .target = inner_, .modifiers = KeyModifier::Ctrl, .key = Key::F1}).second,
      "keydown 112 112 true");
  // F1 types no character, so its keypress has 0 in which while keyCode stays 112. The letter
  // below has its character code, 97, in both.
  EXPECT_EQ(Send({.type = DomEventType::KeyPress, .target = inner_, .key = Key::F1}).second, "keypress 112 0 false");
  EXPECT_EQ(Send({.type = DomEventType::KeyPress, .target = inner_, .key = static_cast<Key>(u'a')}).second,
            "keypress 97 97 false");
}

TEST_F(EventEntryTest, FocusIsFollowedByDomFocusIn) {
  Run(u"inner.addEventListener('focus', function (e) { log(e.type) }, false);"
      u"inner.addEventListener('DOMFocusIn', function (e) { log(e.type + ' ' + e.detail) }, false);");
  // One record makes two events, and the second follows the first in the same call, with a detail
  // of 0.
  const auto [status, heard] = Send({.type = DomEventType::Focus, .target = inner_});
  EXPECT_EQ(status, STATUS_SCRIPT_QUEUED);
  EXPECT_EQ(heard, "focus DOMFocusIn 0");
}

}  // namespace
}  // namespace torvi
