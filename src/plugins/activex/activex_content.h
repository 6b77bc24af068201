// OBJECT and EMBED elements that an ActiveX control serves.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/containers/weak.h"
#include "layout/replaced/object_contents.h"
#include "layout/replaced/replaced_content.h"
#include "platform/kernel/message_window.h"
#include "plugins/activex/activex_params.h"
#include "plugins/activex/allowed_objects.h"
#include "prefs/input/input_context.h"

namespace torvi {

class ActiveXHost;
class ActiveXSite;
class ZupoHostWindowSink;
class PaintDevice;
class PluginWindow;
class DomRuntime;
class EsObject;
class HtmlDocument;
struct PointerEvent;
enum class DomEventType : uint8_t;

/// One embedded control: its parameters and, once made, the control.
class ActiveXEmbed {
 public:
  ActiveXEmbed();
  ActiveXEmbed(const ActiveXEmbed&) = delete;
  ~ActiveXEmbed();

  ActiveXParams& GetParams() { return params_; }
  /// Makes the control once to see that it can be made.
  Status Probe();
  /// Makes the control for `usage` and hands it its parameters: through its property bag loader when it has one,
  /// else as property puts. A control that is an embeddable object is then activated in place over `size` pixels.
  Status CreateControl(AllowFlags usage, FramesDocument& document, Size size);
  bool IsValid() const;
  /// Has the control draw itself over `area` of `device`; false when it does not draw itself.
  bool Draw(PaintDevice& device, const Rect& area);
  /// The pointer's `message` at `point`, in the control's pixels; true when the control took it.
  bool SendPointer(uint32_t message, Point point);
  /// The control's box has a new size.
  void Resize(Size size);
  /// Whether the control holds the pointer, wherever it goes.
  bool HasPointerCapture() const;
  /// The page gave the control the keyboard focus, or took it away.
  void OnFocusChanged(bool focused);
  /// A message of the keys for a control that has the focus; true when it took it.
  bool SendKey(uint32_t message, uintptr_t code);
  /// `invalidate` is called when the control asks to be drawn again.
  void SetInvalidator(std::function<void()> invalidate);
  /// The control's two windows in `device`'s view: the clipper, which covers only what the view leaves of the box, and
  /// the host window inside it at the box's place. Both wait out of sight until the box is painted.
  /// STATUS_NOT_SUPPORTED when the view cannot host them.
  Status CreateWindows(PaintDevice& device, Size size);
  /// The box lies at `rect` of `device`'s document: the windows go there and show, unless they are hidden. A paint of
  /// another device places nothing.
  void PlaceWindows(const PaintDevice& device, const Rect& rect, bool fixed);
  /// Hiding is counted: the windows show again only when every hide has had its show.
  void HideWindows();
  void ShowWindows();
  platform::WindowHandle GetHostWindow() const;
  /// The document of the page that the control is in; null before the control is made.
  FramesDocument* GetDocument() const;
  /// Places the windows for a control at (x, y) of the document, in pixels of its view, `width` by `height`: the
  /// clipper over what of it the view's clip rectangle shows, the host window inside it at the control's place, and
  /// the control drawn only where the view's excluded parts leave it, when that is no plain rectangle. Once a clip is
  /// set, the clipper takes its size and the host window its offset.
  void Move(const Rect& rect);
  /// The control shows through a clip of `size` at the view's clip rectangle, the host window at `offset` in it.
  void Clip(Point offset, Size size);
  /// The control goes, its windows, and what the parameters fetched for it.
  void Destroy();
  /// The control as scripts see it, when the allowed-objects list lets scripts call it; null otherwise.
  EsObject* GetScriptObject(DomRuntime& runtime);

 private:
  void ReleaseControl();
  /// The host window goes and tells the clipper to go, which it does when it hears it.
  void DestroyWindows();
  void DestroyClipper();
  intptr_t HostWindowProc(const platform::WindowMessage& message);
  /// What the control's windows show is laid over the box, as far as the clipper reaches, unless they are hidden.
  /// Windows that wait to paint do so first.
  bool DrawWindows(PaintDevice& device);

  /// Places the clipper over what of `rect` the view's clip rectangle shows, and the host window inside it where `rect`
  /// begins, moved by `offset`.
  void PlaceClipper(const Rect& rect, Point offset);
  /// Where `device`'s view shows its controls, with what they must leave uncovered.
  struct ViewPlace;
  ViewPlace LookUpViewPlace(const PaintDevice& device) const;

  ActiveXParams params_;
  /// Places the windows when the control asks its host to.
  struct HostPlacement;
  std::unique_ptr<HostPlacement> placement_;
  /// The two values of each message that the host window has been told of place and clip.
  struct Pair {
    intptr_t first = 0;
    intptr_t second = 0;
  };
  Pair move_position_, move_size_, clip_offset_, clip_size_;
  /// The last place that the host window was told to take, and that the paint of the box asked for.
  Rect last_move_;
  std::optional<Rect> asked_move_;
  std::optional<std::pair<Point, Size>> clip_;
  /// Where the control is drawn, in pixels of the view; empty for all of its box.
  std::vector<Rect> shown_region_;
  /// Tells the host window what the window that shows the page hears.
  std::unique_ptr<PluginWindow> window_reports_;
  /// The clipper and host window that the device's view holds for the control, and the device.
  PluginWindow* clipper_ = nullptr;
  Weak<PaintDevice> window_device_;
  /// Where the host window hears the messages of the control's element and of the window that shows the page. It
  /// lies in the clipper's window.
  std::unique_ptr<platform::MessageWindow> host_window_;
  std::unique_ptr<platform::MessageWindow> clipper_window_;
  int hide_count_ = 0;
  ActiveXSite* site_ = nullptr;
  ActiveXHost* host_ = nullptr;
  /// The embed that the host window serves, as it was last told; it speaks for that embed's document.
  ActiveXEmbed* attached_ = nullptr;
  std::function<void()> invalidate_;
};

/// The content of an element that a control serves: the control while it runs, a placeholder otherwise. A control
/// that the stylus pressed takes the keyboard focus, and its keys and typed text while it keeps it.
class ActiveXContent final : public ReplacedContent, public InputContext {
 public:
  /// The class id of the control that serves the element: an OBJECT's "CLSID:" class id; else that of the allowed
  /// control that the viewers give the element's data to, or that is bound to its type; else an EMBED's "CLSID:"
  /// class id. Nullopt when no control does.
  static std::optional<WideString> ChooseClassId(const HtmlElement& element);

  ~ActiveXContent() override;

  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  void Hide(DocumentRendering& document, HtmlElement& element) override;
  bool HandlePointer(DomEventType type, const PointerEvent& event) override;

  WideView GetInputContextName() const override { return u"ActiveX Control"; }
  bool OnInputAction(InputAction& action) override;
  void OnFocus(bool focused, FocusReason reason) override;
  InputMethodRequest BeginInputMethod(ImeString& composition, ImeComposition) override;
  void InputMethodCommitted() override;
  void StopInputMethod(bool) override { composition_ = nullptr; }
  InputMethodRequest GetInputMethodRequest() override;

  ActiveXEmbed* GetEmbed() { return embed_ ? &*embed_ : nullptr; }
  /// The control could not be made.
  bool HasFailedStart() const override { return tried_ && !embed_; }

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  /// A page may size a control to nothing; it then waits for a size before it is made.
  bool AllowsZeroSize() const override { return true; }
  void OnSized(LayoutContext& context, Size unfitted) override;
  Status Init(FramesDocument& frames_doc);
  void SetParameters(FramesDocument& frames_doc, WideView class_id);
  /// The control's box in the document.
  Rect ShownRect() const;
  void ReleasePointerCapture();
  /// The window that shows the page reports to the control's host window from now on.
  void AttachHostWindowSink(FramesDocument& frames_doc);
  void DetachHostWindowSink();

  std::optional<ActiveXEmbed> embed_;
  std::unique_ptr<ZupoHostWindowSink> sink_;
  FramesDocument* document_ = nullptr;
  /// The page's interaction while the control holds the pointer there.
  Weak<HtmlDocument> capture_;
  /// The text of the running input-method composition, which the view's window owns.
  ImeString* composition_ = nullptr;
  bool tried_ = false;
  /// Where the control was last drawn in the document.
  Point shown_at_;
  /// The size that the control was last told.
  Size made_size_;
};

/// The controls as layout asks for them; the ActiveX module keeps one while it runs.
class ActiveXControls final : public EmbeddedControls {
 public:
  bool ServesElement(const HtmlElement& element, const DocumentParts& document) const override;
  std::unique_ptr<ReplacedContent> CreateContent() const override;
  bool IsControlContent(const LayoutContent& content) const override;
};

/// The script object of the control that serves an OBJECT or EMBED element; null when there is none.
EsObject* ActiveXScriptObjectFor(const HtmlElement& element, DomRuntime& runtime);

}  // namespace torvi
