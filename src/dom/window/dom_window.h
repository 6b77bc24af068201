// The global object of a document's scripts: the window with its frames, timers, dialogs and new windows.
#pragma once

#include <memory>

#include "dom/core/dom_object.h"
#include "dom/window/magic_names.h"
#include "dom/window/window_features.h"

namespace torvi {

class DocumentManager;
class DomEventTarget;
class DomHTMLCollection;
class EsThread;
class FrameElement;
class FramesDocument;
class Tab;
struct EsThreadInfo;

/// Where the caller stands towards a window: it may reach it, may not, or may not yet know (the window's document is
/// still blank or a page of the browser's own).
enum class DomCallerStanding { Allowed, Undetermined, Refused };

class DomWindow final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::Window;

  explicit DomWindow(DomEnvironment& environment);
  ~DomWindow() override;

  /// Installs the window's methods and every global constructor and constant object. Raises its failure.
  void Initialize(EsHostRuntime& runtime) override;
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;
  bool CanAccess(EsHostRuntime& caller) override;
  /// Declarations may not hide the names by which scripts find the window's relatives.
  bool AllowOverride(WideView name) override;
  /// A page that declares a global function onload means the window's load handler, and so for the other events
  /// of the window.
  std::span<const WideView> GetWatchedGlobalNames() const override;

  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  /// The document, for the window's own scripts, when nothing that GetName asks first takes its name.
  EsObject* GetGlobalAtOnce(EsAtom& name, EsHostRuntime& caller, bool& keep) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;

  bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  Status EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) override;

  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

  DomEnvironment& GetDomEnvironment() const { return environment_; }
  /// The handler attributes of the body or frameset belong to the window; they become its listeners once, before
  /// its handler properties are first used or an event is first sent to it.
  void AttachBodyHandlers();
  /// Whether the window has taken them: the body's object must then not register them again.
  bool HasBodyHandlers() const { return handlers_attached_; }
  DomCallerStanding GetStanding(DomRuntime* caller) const;
  /// The caller may reach this window, or the document that opened it.
  bool CanAccessAsOpener(DomRuntime* caller) const;

  // Frames.
  /// The frames of the document in order: the frameset's, else the inline frames.
  std::vector<FrameElement*> GetFrames() const;
  /// The frames that count for "length": those that the parser put into the document.
  uint32_t CountFrames() const;
  /// The window proxy of the frame, with a blank document given to a frame that has none. Null when there is none.
  Status GetFrameProxy(FrameElement& frame, EsExportedValue& value);
  FrameElement* FindFrameByName(WideView name) const;

  // Timers, dialogs and new windows.
  /// How the thread that calls open came about: whether the user asked for what it does.
  static bool IsUnrequested(const EsThread* thread);
  /// Whether the preferences for the host of the opener's address keep the window from opening.
  static bool IsPopupBlocked(const Url& opener, const EsThread* thread, bool unrequested);
  static bool OpenInBackground(const EsThread* thread);
  /// Makes the tab and starts its load. Null when none was made.
  static Tab* OpenNewWindow(DomWindow* opener, const Url& url, const Url& referrer, WideView name,
                            const WindowFeatures* features, bool background);
  /// Writes `text` into the window's document as a script would, and closes the document.
  static Status WriteIntoWindow(Tab& tab, WideView text);

  /// The functions and variables that user scripts defined on the window.
  DomMagicNames& magic_names() { return magic_names_; }

  /// Keeps an object alive for as long as the window; gives the slot, which ReleaseKeepAlive frees.
  Status KeepAlive(EsObject& object, int& slot);
  void ReleaseKeepAlive(int slot);

 private:
  EsGetResult GetWindowProxyOf(DocumentManager* manager, EsExportedValue* value);
  EsGetResult GetHandlerProperty(WideView name, EsExportedValue* value, DomRuntime* caller);
  EsPutResult PutHandlerProperty(WideView name, EsExportedValue& value, DomRuntime* caller);
  /// The object that holds the handler of an event type: the window, or the document node.
  DomObject* HandlerTargetFor(WideView name);
  /// An element of the document that carries the name as its name or id; a collection when several do.
  EsGetResult GetNamedElement(WideView name, EsExportedValue* value, const EsHostAccess& access);
  /// The collection of the document's elements that global names find, made on first use.
  Status GetNamedElements(DomHTMLCollection*& named);
  /// The globals of the script plug-in libraries that the document sees.
  EsGetResult GetPluginGlobal(WideView name, EsExportedValue* value);
  EsGetResult GetEventObject(EsExportedValue* value, DomRuntime* caller);
  // Steps of GetByAtom; nothing when the atom is not theirs.
  /// self, window, frames, parent, top, opener and frameElement: the windows of the frame's relatives.
  std::optional<EsGetResult> GetRelatedWindow(DomAtom atom, EsExportedValue* value, DocumentManager& manager,
                                              const EsHostAccess& access);
  EsGetResult GetFrameElement(DocumentManager& manager, EsExportedValue* value, DomRuntime* caller);
  /// The inner and outer sizes, the scroll offsets and the positions on the screen.
  std::optional<EsGetResult> GetGeometry(DomAtom atom, EsExportedValue* value, FramesDocument& document);

  DomEnvironment& environment_;
  std::unique_ptr<DomEventTarget> event_target_;
  DomMagicNames magic_names_;
  bool handlers_attached_ = false;
  int next_keep_alive_slot_ = static_cast<int>(DomPrivateSlot::FirstKeepAlive);
};

}  // namespace torvi
