// A tab's life, its messages and its openers.
#include "browsing/tab.h"

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander.h"
#include "display/paint_device.h"
#include "display/views/display_window.h"
#include "document/document_profile.h"
#include "foundation/core/status_condition.h"
#include "images/image_loader.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {
namespace {

/// In MSG_ZOOM_STEP, this bit makes the low 16 bits a scale instead of a step.
constexpr MessageParam kAbsoluteZoom = 0x10000;

}  // namespace

/// Keeps the tab's view as large as the embedder's window.
class Tab::ViewListener final : public DisplayWindowListener {
 public:
  // The view keeps a raw pointer to this listener until the destructor clears it, so the listener
  // has to be destroyed while the view still exists.
  ViewListener(DisplayWindow& view, PaintDevice& device) : view_(view), device_(device) { view_.SetListener(this); }
  ~ViewListener() override { view_.SetListener(nullptr); }

  // The size is stored before the scrollbars are updated, so that the update works with the new
  // view size and not the previous one.
  void OnResized(Size size) override {
    device_.GetGeometry().SetViewSize(size);
    device_.GetScroller().UpdateScrollbars();
  }

 private:
  DisplayWindow& view_;
  PaintDevice& device_;
};

// The steps depend on each other. The preferences come first because show_scrollbars_ picks the
// scrolling mode of the paint device. The manager is made before the device, which takes a pointer
// to it, and is told of the device only at the end, once that exists.
Tab::Tab(int id, DisplayWindow& platform_view, WindowCommander& commander)
    : id_(id),
      platform_view_(platform_view),
      commander_(commander),
      message_handler_(std::make_unique<MessageHandler>(this)) {
  ReadPreferences();
  // This list and the switch in HandleCallback name the same eight messages; a new one has to be
  // added in both places to have an effect.
  message_handler_->SetCallBackList(this, 0,
                                    {MSG_LOADING_STARTED, MSG_LOADING_FINISHED, MSG_AUTO_SCROLL, MSG_CLOSE_WINDOW,
                                     MSG_MARK_URL_ACCESSED, MSG_UPDATE_TITLE, MSG_ZOOM_STEP, MSG_HISTORY_BACK});
  doc_manager_ = std::make_unique<DocumentManager>(*this, nullptr, nullptr);
  paint_device_ = PaintDevice::CreateForWindow(platform_view, doc_manager_.get(),
                                               show_scrollbars_ ? ScrollingMode::Automatic : ScrollingMode::Never);
  view_listener_ = std::make_unique<ViewListener>(platform_view, *paint_device_);
  doc_manager_->SetVisualDevice(paint_device_.get());
}

// Weak pointers are dropped first, so that the answer to an offline question, or a tab or open
// request that names this one as opener, finds null rather than a half-destroyed tab.
Tab::~Tab() {
  DropWeakPointers();
  loading_ = false;
  spatial_navigation_.reset();
  // The documents need the view to the last, and the view needs the manager.
  doc_manager_->Clear();
  // The manager holds a plain pointer to the device and outlives it by a step, so the pointer is
  // cleared before the device goes. The view listener goes before the device too, as it holds a
  // reference to it.
  doc_manager_->SetVisualDevice(nullptr);
  view_listener_.reset();
  paint_device_.reset();
  doc_manager_.reset();
}

void Tab::ReadPreferences() {
  const DisplayPrefs& display = DisplayPrefs::Get();
  limit_paragraph_width_ = display.Boolean(DisplayPref::LimitParagraphWidth);
  flex_root_max_width_ = display.Integer(DisplayPref::FlexRootMaxWidth);
  forced_encoding_ = display.Latin1(DisplayStringPref::ForceEncoding);
  // Only the value 1 selects the author's mode; any other number gives the user's.
  document_mode_ = display.Integer(DisplayPref::DocumentMode) == 1 ? DocumentViewMode::Author : DocumentViewMode::User;

  const DocPrefs& documents = DocPrefs::Get();
  show_scrollbars_ = documents.Boolean(DocPref::ShowScrollbars);
  image_mode_ = static_cast<ImageMode>(documents.Integer(DocPref::ShowImages));
  const int mode = documents.Integer(DocPref::RenderingMode);
  // A negative mode turns on automatic layout and leaves layout_mode_ as it was. Zero, or a number
  // above FitToWidth, changes neither the layout mode nor anything else, so the cast below sees
  // only numbers within the range.
  automatic_layout_mode_ = mode < 0;
  if (mode > 0 && mode <= static_cast<int>(LayoutMode::FitToWidth)) layout_mode_ = static_cast<LayoutMode>(mode);
}

WindowCommanderListener& Tab::GetListener() const { return commander_.GetWindowListener(); }
LoadingListener& Tab::GetLoadingListener() const { return commander_.GetLoadingListener(); }
// The manager is null early in the constructor and again while the destructor resets it, so a call
// that arrives at either time gets null.
FramesDocument* Tab::GetCurrentDocument() const { return doc_manager_ ? doc_manager_->GetCurrentDocument() : nullptr; }

// A negative id means the window's top frame. Other ids are searched for and may give null when
// the frame is gone, which callers test for.
DocumentManager* Tab::GetDocumentManagerById(int frame_id) const {
  return frame_id < 0 ? doc_manager_.get() : doc_manager_->FindManagerById(frame_id);
}

FramesDocument* Tab::GetActiveFrameDocument() const {
  return GetCurrentDocument() ? GetCurrentDocument()->GetActiveDocument() : nullptr;
}

// Before the first history element exists there is no shown page, so the address being loaded
// stands in for it.
Url Tab::GetCurrentUrl() const {
  return doc_manager_->GetCurrentElement() ? doc_manager_->GetShownUrl() : doc_manager_->GetLoadingUrl();
}

void Tab::HandleCallback(MessageId message, MessageParam par1, MessageParam par2) {
  // Settled before the message is looked at, so that whatever handles it works with current
  // history numbers.
  if (history_range_dirty_) SyncHistoryRange();
  switch (message) {
    case MSG_HISTORY_BACK: return Back();
    case MSG_LOADING_STARTED: return GetLoadingListener().OnLoadingStarted(commander_);
    case MSG_LOADING_FINISHED: return OnLoadingFinishedMessage(static_cast<LoadResult>(par1));
    case MSG_AUTO_SCROLL: return AutoScroll();
    case MSG_MARK_URL_ACCESSED: return MarkCurrentUrlAccessed(GetCurrentUrl());
    // The flag is cleared before the update, so a title change made during UpdateTitle does not
    // find an update still marked as posted.
    case MSG_UPDATE_TITLE: title_update_posted_ = false; return UpdateTitle(false);
    // The low 16 bits are read as a signed number. With a scale of 100, 10 gives 110 and 0xFFF6,
    // which reads as -10, gives 90. 0x10096 has the absolute bit set, so its low bits, 150, become
    // the scale whatever it was before.
    case MSG_ZOOM_STEP: return SetScale(static_cast<int16_t>(par2) + (par2 >= kAbsoluteZoom ? 0 : scale_));
    // Passed on by id to the main handler, where TabManager looks the tab up again and calls
    // Close. The close so runs outside this tab's own handler, and a tab that has gone by then is
    // simply not found.
    case MSG_CLOSE_WINDOW: PostDelayedMessage(MainMessageHandler(), MSG_CLOSE_WINDOW, id_); return;
    default: return;
  }
}

// The qualifier reaches the free function; without it the call would find this method and recurse
// without end.
void Tab::RecordStatusCondition(Status status) { torvi::RecordStatusCondition(status); }

// Destroys nothing itself: the listener hears of the closing first, and then the embedder is asked
// to close its window.
void Tab::Close() {
  GetListener().OnClosing(commander_);
  WindowCommanderManager::Get().GetUiWindowListener().CloseUiWindow(commander_);
}

// Suspending only sets the flag. Resuming clears it first and then posts a run message to the
// script threads of each document in the tree, the top one included, so that waiting scripts get
// going again.
void Tab::SetScriptsSuspended(bool suspended) {
  scripts_suspended_ = suspended;
  if (suspended) return;
  for (DocumentTreeIterator each = DocumentTreeIterator(*this).IncludeStart(); each.Next();) {
    if (DocumentScriptThreads* scheduler = each.GetDocument()->GetScripts().GetScriptThreads())
      IgnoreStatus(scheduler->PostRunMessage());
  }
}

void Tab::SetOpener(Tab* opener) { opener_ = opener; }

Tab* Tab::GetOpenerWindow() const { return opener_.get(); }

// The opener and frame id must be stored before the look-up, which reads them. The look-up passes
// false because the opener's address, which true would demand, is only being set here. A null
// opener leaves that address empty.
void Tab::SetOpenerFrame(Tab* opener, int frame_id, bool take_document_url) {
  opener_of_frame_ = opener;
  opener_frame_id_ = frame_id;
  const FramesDocument* document = take_document_url ? GetTopDocumentOfOpener(false) : nullptr;
  opener_document_url_ = document ? document->GetUrl() : Url();
}

// With require_document, the answer is null unless SetOpenerFrame recorded a document address. If
// the opening frame has since gone, the opener's top document takes its place.
FramesDocument* Tab::GetTopDocumentOfOpener(bool require_document) const {
  if (!opener_of_frame_ || (require_document && opener_document_url_.IsEmpty())) return nullptr;
  const DocumentManager* frame = opener_of_frame_->GetDocumentManagerById(opener_frame_id_);
  return frame ? frame->GetCurrentDocument() : opener_of_frame_->GetCurrentDocument();
}

}  // namespace torvi
