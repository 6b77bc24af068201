// The window's methods other than timers, dialogs and open, and the set-up of the global names.
#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "dom/canvas/dom_canvas_pixels.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/dom_plugins.h"
#include "dom/environment/dom_module.h"
#include "dom/events/event_natives.h"
#include "dom/html/dom_css_style_declaration.h"
#include "dom/html/dom_html_element.h"
#include "dom/html/html_element_classes.h"
#include "dom/ls/dom_parser.h"
#include "dom/ls/ls_objects.h"
#include "dom/ls/ls_parser.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/range/dom_selection.h"
#include "dom/svg/dom_svg_element.h"
#include "dom/svg/dom_svg_value.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/terminating_actions.h"
#include "dom/window/dom_history.h"
#include "dom/window/dom_location.h"
#include "dom/window/dom_navigator.h"
#include "dom/window/dom_web_ui.h"
#include "dom/window/dom_window.h"
#include "dom/window/dom_window_natives.h"
#include "dom/window/window_collection.h"
#include "dom/window/window_ui_request.h"
#include "dom/xhr/xml_http_request.h"
#include "dom/xpath/dom_xpath.h"
#include "dom/xslt/dom_xslt_processor.h"
#include "foundation/arithmetic.h"
#include "prefs/collections/core_prefs.h"

namespace torvi {
namespace {

/// WRONG_THIS_ERR unless the caller may reach the window or the page that opened it.
DomResult<void> CheckReachable(DomWindow& window, const DomCall& call) {
  if (window.CanAccessAsOpener(call.Caller()) || DomObject::CheckRuntimeAccess(window, call.Caller())) return {};
  return DomFailure::Internal(InternalExceptionIndex::WrongThis);
}

/// WRONG_THIS_ERR unless the caller may reach the window itself.
DomResult<void> CheckAccess(DomWindow& window, const DomCall& call) {
  if (DomObject::CheckRuntimeAccess(window, call.Caller())) return {};
  return DomFailure::Internal(InternalExceptionIndex::WrongThis);
}

/// What a script that closes another window waits with: the window, and whether its close was dropped unsent.
class CloseWait final : public DomObject, public WeakTarget {
 public:
  explicit CloseWait(DomWindow& window) : window_(window) {}
  void GCTrace(EsHeap& heap) override { heap.Mark(window_.GetEngineObject()); }

  /// The window has gone, or will not go.
  bool IsOver() const { return dropped_ || !window_.GetDomEnvironment().GetDocumentParts(); }
  void Dropped() { dropped_ = true; }

 private:
  DomWindow& window_;
  bool dropped_ = false;
};

DomResult<void> ResumeClose(const DomCall&, CloseWait& wait) {
  if (wait.IsOver()) return {};
  return DomFailure::Suspend(*wait.GetEngineObject());
}

DomResult<void> Close(DomWindow& window, const DomCall& call) {
  DOM_RETURN_IF_FAILED(CheckReachable(window, call));
  FramesDocument* document = window.GetDomEnvironment().GetFramesDocument();
  if (!document || document->GetDocManager()->GetParentDocument()) return {};
  Tab& tab = *document->GetTab();
  // Only a window that a page opened may be closed by one.
  if (!tab.GetOpenerWindow()) return {};
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // A script that closes another window goes on once that window has gone; its own window goes after it ends.
  CloseWait* wait = nullptr;
  if (thread && call.Caller() != &window.GetDomEnvironment().GetRuntime()) {
    wait = DomObject::BindPlain(std::make_unique<CloseWait>(window), *call.Caller());
    if (!wait) return DomFailure::NoMemory();
  }
  auto done = [waiting = Weak<CloseWait>(wait)](bool sent) {
    if (waiting && !sent) waiting->Dropped();
  };
  // The window goes once the scripts queued before the call, and its unload handlers, have run; a window whose
  // scheduler takes no more actions is going already.
  DOM_RETURN_IF_FAILED(
      DomOnlyMemory(window.GetDomEnvironment().GetScheduler().AddTerminatingAction(
                        std::make_unique<EsCloseWindowAction>(tab.GetMessageHandler(), tab.GetId(), done), thread),
                    DomPassOver::NothingToDo));
  if (!wait || wait->IsOver()) return {};
  return DomFailure::Suspend(*wait->GetEngineObject());
}

DomResult<void> Stop(DomWindow& window, const DomCall& call) {
  DOM_RETURN_IF_FAILED(CheckAccess(window, call));
  FramesDocument* document = window.GetDomEnvironment().GetFramesDocument();
  if (!document) return {};
  DocumentProfile* profile = document->GetProfile();
  ScriptElementList* scripts = profile ? profile->scripts().elements() : nullptr;
  if (!scripts) {
    document->GetDocManager()->StopLoading();
    return {};
  }
  scripts->Stop(call.Caller() ? call.Caller()->GetCurrentThread() : nullptr);
  return {};
}

/// setDocument waits while the shown document's children are removed; `shown` is the document that takes their
/// place.
struct SetDocumentProgress {
  DomDocument* shown = nullptr;

  auto HeldNodes() const { return std::array{Const(shown)}; }
};
using SetDocumentState = DomRestartOf<SetDocumentProgress>;

/// The children of the window's document leave it, with the mutation events that this sends, and `shown`'s children
/// move into the frame's tree; `shown`'s own, now empty, tree is freed. `state` is null on the first call.
DomResult<void> ShowDocument(DomWindow& window, const DomCall& call, DomDocument& shown, SetDocumentState* state) {
  DomEnvironment& environment = window.GetDomEnvironment();
  LogicalDocument* logical = environment.GetLogicalDocument();
  if (!logical || !logical->root()) return {};
  // A window whose runtime is not ready has no document to replace yet.
  if (const Status made = environment.EnsureDocument(); IsError(made))
    return DomOnlyMemory(made, DomPassOver::NothingToDo);
  DomDocument& current = *environment.GetDocument();

  EsExportedValue answer;
  const EsCallResult removed =
      current.RemoveAllChildren(call, answer, state ? state->TakeNested<DomRestartState>() : nullptr);
  // A removal listener runs first; the call goes on from here, and must know the document once more.
  if (removed == EsCallResult::Restart) return DomSuspend(call, state, {&shown}, &answer);
  DOM_RETURN_IF_FAILED(DomFromAnswer(removed, answer));

  std::vector<DomNode*> children;
  if (HtmlElement* own_root = shown.GetRootElement()) {
    for (HtmlElement* child = own_root->FirstChildActual(); child; child = child->NextSiblingActual()) {
      DomNode* node = nullptr;
      if (RanOutOfMemory(shown.NodeForElement(*child, node))) return DomFailure::NoMemory();
      if (node) children.push_back(node);
    }
  }
  for (DomNode* child : children) {
    if (RanOutOfMemory(shown.RemoveFromTree(*child, call.Caller()))) return DomFailure::NoMemory();
  }
  if (RanOutOfMemory(environment.SetDocumentObject(shown))) return DomFailure::NoMemory();
  current.ClearRootElement();
  if (RanOutOfMemory(shown.SetRootElement(logical->root()))) return DomFailure::NoMemory();
  for (DomNode* child : children) {
    if (RanOutOfMemory(shown.InsertIntoTree(*child, nullptr, call.Caller()))) return DomFailure::NoMemory();
  }
  return {};
}

/// setDocument: the frame shows a document that a script of the window made, in place of its own. Anything else
/// does nothing, and so does a call with scripting off or from a caller that may not reach the window.
DomResult<void> SetDocument(DomWindow& window, const DomCall& call, DomIfKind<DomDocument> document) {
  DomEnvironment& environment = window.GetDomEnvironment();
  if (!environment.IsEnabled() || !DomObject::CheckRuntimeAccess(window, call.Caller())) return {};
  DomDocument* shown = document.object;
  if (!shown || shown->GetEnvironment() != &environment || shown == environment.GetDocument()) return {};
  return ShowDocument(window, call, *shown, nullptr);
}

DomResult<void> ResumeSetDocument(DomWindow& window, const DomCall& call, SetDocumentState& state) {
  return ShowDocument(window, call, *state.progress.shown, &state);
}

DomResult<void> Home(DomWindow& window, const DomCall& call) {
  DOM_RETURN_IF_FAILED(CheckReachable(window, call));
  FramesDocument* document = window.GetDomEnvironment().GetFramesDocument();
  const WideString home = CorePrefs::Get().String(CoreStringPref::HomeUrl);
  // The tab refuses what it cannot open, and the page stays.
  if (document && !home.empty()) IgnoreStatus(document->GetTab()->OpenURL(home, NavigationOptions{}));
  return {};
}

/// focus raises the tab and gives its view the focus; blur lowers it.
DomResult<void> Focus(DomWindow& window, const DomCall& call) {
  DOM_RETURN_IF_FAILED(CheckReachable(window, call));
  if (FramesDocument* document = window.GetDomEnvironment().GetFramesDocument()) {
    document->GetTab()->RaiseWindow();
    document->GetTab()->GetCommander().FocusView();
  }
  return {};
}

DomResult<void> Blur(DomWindow& window, const DomCall& call) {
  DOM_RETURN_IF_FAILED(CheckReachable(window, call));
  if (FramesDocument* document = window.GetDomEnvironment().GetFramesDocument()) document->GetTab()->LowerWindow();
  return {};
}

/// moveTo, moveBy, resizeTo, resizeBy, scrollTo and scrollBy; the script yields after each, so that the move shows.
enum class WindowMove { MoveTo, MoveBy, ResizeTo, ResizeBy, ScrollTo, ScrollBy };

/// A call with one argument moves along x only; with none it moves nowhere.
template <WindowMove move>
DomResult<DomYield> MoveResizeScroll(DomWindow& window, std::optional<double> x, std::optional<double> y) {
  FramesDocument* document = window.GetDomEnvironment().GetFramesDocument();
  if (!document) return DomYield();
  Tab& tab = *document->GetTab();
  const bool by = move == WindowMove::MoveBy || move == WindowMove::ResizeBy || move == WindowMove::ScrollBy;
  const bool moves = move == WindowMove::MoveTo || move == WindowMove::MoveBy;
  const bool resizes = move == WindowMove::ResizeTo || move == WindowMove::ResizeBy;
  Point current = moves     ? tab.QueryOuterGeometry()
                  : resizes ? Point{tab.GetOuterSize().width, tab.GetOuterSize().height}
                            : document->GetScrollPosition();
  const auto apply = [&](std::optional<double> number, int& coordinate) {
    if (!number) return;
    const int given = SaturateCast<int>(*number);
    coordinate = by ? SaturatingAdd(coordinate, given) : given;
  };
  apply(x, current.x);
  apply(y, current.y);
  if (moves) {
    tab.SetOuterPosition(current);
  } else if (resizes) {
    tab.SetOuterSize({current.x, current.y});
  } else {
    if (RanOutOfMemory(document->Reflow())) return DomFailure::NoMemory();
    document->GetViewPosition().ScrollTo(current.x, current.y);
  }
  return DomYield();
}

/// The row of a move: the caller's reach is checked before the arguments, and each argument given must be a finite
/// number.
template <WindowMove move>
consteval DomMethod MoveRow(std::string_view name) {
  return DomBind<&MoveResizeScroll<move>, "nn-", "nn", DomOrigin::Unchecked, nullptr, nullptr,
                 DomCheckRule{.check_as_given = true}, &CheckReachable>(name);
}

/// A new computed-style declaration for an element of this window's document, and an optional pseudo-element name.
/// Anything but an element is refused as a wrong this, as the declaration's element stands for it.
DomResult<EsExportedValue> GetComputedStyle(DomWindow& window, const DomCall& call,
                                            const EsExportedValue& element_value, std::optional<WideView> pseudo) {
  DomObject* object = DomObject::FromEngineObject(AsObject(element_value));
  if (!object || !object->Is(DomKind::Element)) return DomFailure::Internal(InternalExceptionIndex::WrongThis);
  if (!DomObject::CheckRuntimeAccess(window, call.Caller()) || !DomObject::CheckRuntimeAccess(*object, call.Caller()))
    return DomFailure::Failed();
  DomEnvironment* environment = window.GetEnvironment();
  auto* element = dynamic_cast<DomElement*>(object);
  if (!element || !environment || element->GetOwnerDocument() != environment->GetDocument()) return EsExportedValue();
  DomCSSStyleDeclaration* style =
      DomCSSStyleDeclaration::Make(*element, DomCSSStyleDeclaration::Type::Computed, pseudo.value_or(WideView()));
  if (!style) return DomFailure::NoMemory();
  return EsExportedValue(style->GetEngineObject());
}

/// print, captureEvents and releaseEvents, which mean nothing on this device but still answer only for a window.
DomResult<void> DoNothing(DomWindow&) { return {}; }

// But for getSelection and the methods that do nothing, the methods check the caller's reach themselves: some answer
// the page that opened the window too, and a refusal is a wrong this.
constexpr DomMethod kMethods[] = {
    DomBind<&GetComputedStyle, "-s-", "", DomOrigin::Unchecked>("getComputedStyle"),
    DomBind<&Close, "", "", DomOrigin::Unchecked, &ResumeClose>("!close"),
    DomBind<&DoNothing, "", "">("print"),
    DomBind<&SetDocument, "", "", DomOrigin::Unchecked, &ResumeSetDocument>("setDocument"),
    DomBind<&DomWindowGetSelection, "", "", DomOrigin::Checked, nullptr, DomKind::Window>("getSelection"),
    DomBind<&Stop, "", "", DomOrigin::Unchecked>("stop"),
    DomBind<&Home, "", "", DomOrigin::Unchecked>("!home"),
    DomBind<&DomOpenWindow, "sssb-", "", DomOrigin::Unchecked, &DomWindowResumeOpen>("open"),
    DomBind<&DoNothing, "n-", "">("releaseEvents"),
    DomBind<&DoNothing, "n-", "">("captureEvents"),
    DomBind<&DomWindowClearTimer, "n-", "", DomOrigin::Unchecked>("clearInterval"),
    DomBind<&DomWindowClearTimer, "n-", "", DomOrigin::Unchecked>("clearTimeout"),
    DomBind<&DomWindowAlert, "s-", "", DomOrigin::Unchecked, &DomWindowResumeDialog>("alert"),
    DomBind<&DomWindowConfirm, "s-", "", DomOrigin::Unchecked, &DomWindowResumeDialog>("confirm"),
    DomBind<&DomWindowPrompt, "ss-", "", DomOrigin::Unchecked, &DomWindowResumeDialog>("prompt"),
    DomBind<&Focus, "", "", DomOrigin::Unchecked>("!focus"),
    DomBind<&Blur, "", "", DomOrigin::Unchecked>("!blur"),
    DomBind<&DomWindowSetTimeout, "-n-", "", DomOrigin::Unchecked>("setTimeout"),
    DomBind<&DomWindowSetInterval, "-n-", "", DomOrigin::Unchecked>("setInterval"),
    DomBind<&DomLocation::NavigateWindow, "s-", "s", DomOrigin::Unchecked>("navigate"),
    MoveRow<WindowMove::MoveTo>("!moveTo"),
    MoveRow<WindowMove::MoveBy>("!moveBy"),
    MoveRow<WindowMove::ResizeTo>("!resizeTo"),
    MoveRow<WindowMove::ResizeBy>("!resizeBy"),
    MoveRow<WindowMove::ScrollTo>("!scroll"),
    MoveRow<WindowMove::ScrollTo>("!scrollTo"),
    MoveRow<WindowMove::ScrollBy>("!scrollBy"),
};

/// The constructors of the DOM classes, by the prototype that scripts reach through them, in the order they appear.
constexpr std::pair<std::string_view, DomPrototype> kConstructors[] = {
    {"Node", DomPrototype::Node},
    {"Element", DomPrototype::Element},
    {"Document", DomPrototype::Document},
    {"DocumentFragment", DomPrototype::DocumentFragment},
    {"Attr", DomPrototype::Attr},
    {"Text", DomPrototype::Text},
    {"Comment", DomPrototype::Comment},
    {"CDATASection", DomPrototype::CdataSection},
    {"DocumentType", DomPrototype::DocumentType},
    {"Notation", DomPrototype::Notation},
    {"Entity", DomPrototype::Entity},
    {"EntityReference", DomPrototype::EntityReference},
    {"ProcessingInstruction", DomPrototype::ProcessingInstruction},
    {"NodeList", DomPrototype::NodeList},
    {"NamedNodeMap", DomPrototype::NamedNodeMap},
    {"XMLDocument", DomPrototype::XmlDocument},
    {"HTMLCollection", DomPrototype::HtmlCollection},
    {"HTMLOptionsCollection", DomPrototype::HtmlOptionsCollection},
    {"HTMLDocument", DomPrototype::HtmlDocument},
    {"HTMLElement", DomPrototype::HtmlElement},
    {"CSSStyleDeclaration", DomPrototype::CssStyleDeclaration},
    {"CSSRule", DomPrototype::CssRule},
    {"CSSStyleSheet", DomPrototype::CssStyleSheet},
    {"CSSRuleList", DomPrototype::CssRuleList},
    {"CSSMediaRule", DomPrototype::CssMediaRule},
    {"StyleSheetList", DomPrototype::StyleSheetList},
    {"MediaList", DomPrototype::MediaList},
    {"XPathExpression", DomPrototype::XPathExpression},
    {"XPathNSResolver", DomPrototype::XPathNsResolver},
    {"RepetitionEvent", DomPrototype::RepetitionEvent},
    {"SVGDocument", DomPrototype::SvgDocument},
    {"Event", DomPrototype::Event},
    {"MutationEvent", DomPrototype::MutationEvent},
    {"NodeFilter", DomPrototype::NodeFilter},
    {"NodeIterator", DomPrototype::NodeIterator},
    {"Range", DomPrototype::Range},
    {"RangeException", DomPrototype::RangeException},
    {"TreeWalker", DomPrototype::TreeWalker},
    {"CanvasRenderingContext2D", DomPrototype::CanvasRenderingContext2d},
    {"CanvasRenderingContext2DGame", DomPrototype::CanvasRenderingContext2dGame},
    {"CanvasGradient", DomPrototype::CanvasGradient},
    {"CanvasPattern", DomPrototype::CanvasPattern},
};

constexpr DomIntegerConstant kEventExceptionCodes[] = {
    DomCodeConstant("UNSPECIFIED_EVENT_TYPE_ERR", EventExceptionCode::UnspecifiedEventType)};

}  // namespace

void DomWindow::Initialize(EsHostRuntime& runtime) {
  for (const DomMethod& method : kMethods) DomAddFunction(*this, method.routine, method.name, method.signature);
  for (const DomMethod& method : kDomEventTargetMethods)
    DomAddFunction(*this, method.routine, method.name, method.signature);
  for (const auto& [name, prototype] : kConstructors) DomAddConstructor(*this, name, prototype);
  for (const HtmlElementClass& element_class : HtmlElementClasses())
    DomAddHtmlElementConstructor(*this, element_class.name, element_class.index);
  DomAddExceptionConstructor(*this, DomExceptionClass::Event, kEventExceptionCodes);
  DomInstallLoadAndSaveGlobals(*this);
  DomLSParser::InstallGlobals(*this);
  DomInstallParserConstructors(*this, environment_);
  DomXMLHttpRequest::InstallConstructor(*this, environment_);
  DomXPathEvaluator::InstallGlobals(*this, environment_);
  if (DomPlugins* plugins = DomPlugins::TryGet()) plugins->InstallWindowGlobals(*this, environment_);
  DomImageData::InstallConstructor(*this);
  DomSVGElement::DefineConstructors(*this);
  DomSvgValue::InstallGlobals(*this);
  DomXSLTProcessor::InstallConstructor(*this, environment_);
  for (int list = 0; list < DomModule::kGlobalFunctionLists; ++list) DomModule::InstallGlobalFunctions(list, *this);

  DomRuntime& dom_runtime = *DomRuntime::From(&runtime);
  DomLocation& location = DomObject::BindOrRaise(std::make_unique<DomLocation>(*this), dom_runtime,
                                                 dom_runtime.GetPrototype(DomPrototype::Location), "Location");
  DomAddPrivateObject(*this, DomPrivateSlot::Location, location);
  DomHTMLElement::RegisterOptionConstructor(*this, environment_);
  DomHTMLElement::RegisterRepetitionElement(*this);
  DomInstallNavigator(*this, dom_runtime);
  DomHistory& history = DomObject::BindOrRaise(std::make_unique<DomHistory>(*this), dom_runtime,
                                               dom_runtime.GetPrototype(DomPrototype::History), "History");
  DomAddPrivateObject(*this, DomPrivateSlot::History, history);
  DomAddPrivateObject(*this, DomPrivateSlot::Frames, WindowCollection::Make(*this, dom_runtime));

  const FramesDocument* document = environment_.GetFramesDocument();
  const Tab* tab = document ? document->GetTab() : nullptr;
  DomInstallBrowserObject(*this, dom_runtime, tab && tab->GetType() == WindowType::Embedded);
}

}  // namespace torvi
