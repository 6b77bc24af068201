// Where elements are laid out, as scripts read it: offsets, client and scroll boxes, scrolling, and rectangles.

#include <optional>
#include <utility>

#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/inlines/style_waiter.h"
#include "document/html_element.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/html/dom_geometry.h"
#include "dom/html/text_rectangle_list.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_thread.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_property_table.h"

namespace torvi {
namespace {

/// The box that each property reads, and which of its numbers.
std::optional<std::pair<RectKind, int>> GeometryOf(DomAtom atom) {
  // The second number of each pair is an index that RectComponent turns back into a field, so
  // OffsetHeight gives {Offset, 3} and reads rect.height. OffsetParent is absent because its
  // answer is a node, not a number; GetGeometry tests for it separately.
  switch (atom) {
    case DomAtom::OffsetLeft: return std::pair{RectKind::Offset, 0};
    case DomAtom::OffsetTop: return std::pair{RectKind::Offset, 1};
    case DomAtom::OffsetWidth: return std::pair{RectKind::Offset, 2};
    case DomAtom::OffsetHeight: return std::pair{RectKind::Offset, 3};
    case DomAtom::ClientLeft: return std::pair{RectKind::Client, 0};
    case DomAtom::ClientTop: return std::pair{RectKind::Client, 1};
    case DomAtom::ClientWidth: return std::pair{RectKind::Client, 2};
    case DomAtom::ClientHeight: return std::pair{RectKind::Client, 3};
    case DomAtom::ScrollLeft: return std::pair{RectKind::Scroll, 0};
    case DomAtom::ScrollTop: return std::pair{RectKind::Scroll, 1};
    case DomAtom::ScrollWidth: return std::pair{RectKind::Scroll, 2};
    case DomAtom::ScrollHeight: return std::pair{RectKind::Scroll, 3};
    default: return std::nullopt;
  }
}

// The order must match the indexes in GeometryOf: 0 is x, 1 is y, 2 is width, and whatever else
// comes reads the height.
int RectComponent(const Rect& rect, int which) {
  switch (which) {
    case 0: return rect.x;
    case 1: return rect.y;
    case 2: return rect.width;
    default: return rect.height;
  }
}

/// Holds back a script thread that read layout while style sheets were still keeping the document's layout back,
/// until they are all in or stop holding it. The thread owns it; the document's loader lists it until it is told.
class GeometryWaiter final : public StyleWaiter, public EsThreadListener {
 public:
  explicit GeometryWaiter(EsThread& thread) : thread_(&thread) {}

  // The pointer is cleared before the thread is unblocked, so a second call finds null and does
  // nothing. A thread that is no longer blocked on an external operation is left alone, since this
  // waiter did not cause that state.
  void OnStylesArrived() override {
    EsThread* thread = std::exchange(thread_, nullptr);
    if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
      IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
  }
  // A notice leaves the wait as it is. At any other signal the thread is forgotten and the waiter
  // leaves the loader's list, so that the loader cannot call a waiter whose thread has ended.
  Status OnSignal(EsThread&, int signal) override {
    if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
    thread_ = nullptr;
    StyleWaiter::Unlink();
    return STATUS_OK;
  }

 private:
  EsThread* thread_;  ///< Null once it has been let go, or has ended.
};

/// Blocks the calling script until the style sheets that the document's inline loads are fetching no longer hold its
/// layout back; nullopt when the layout may be read now.
std::optional<EsGetResult> WaitForLayout(InlineLoader* loads, const EsHostAccess& access, EsExportedValue& value) {
  // There is nothing to wait with or for when the document has no loader, no script thread is
  // running, or the sheets hold nothing back; the caller then reads layout at once.
  DomRuntime* caller = DomCallerOf(access);
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  if (!loads || !thread || !loads->AreStylesBlocking()) return std::nullopt;
  auto* waiter = new (std::nothrow) GeometryWaiter(*thread);
  if (!waiter) return EsGetResult::NoMemory;
  thread->AddListener(*waiter);
  loads->AddStyleWaiter(*waiter);
  thread->Block(EsThread::BlockType::ExternalOperation);
  // The value stays empty because there is no answer yet. Suspend stops the script here, and when
  // the read is made again with a restart value, GetGeometry skips this wait and measures.
  value = std::monostate();
  return EsGetResult::Suspend;
}

class DomTextRectangle final : public DomObject {};

/// A TextRectangle: four read-only numbers.
Status MakeTextRectangle(DomRuntime& runtime, const Rect& rect, EsObject*& object) {
  // The out pointer is null from the start and is set as the last step inside the trap frame, so a
  // failure while the constants are added leaves the caller with null and not a half-filled
  // rectangle.
  object = nullptr;
  DomObject* rectangle =
      DomObject::Bind(std::make_unique<DomTextRectangle>(), runtime,
                      runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "TextRectangle");
  if (!rectangle) return STATUS_NO_MEMORY;
  return TrapFrame::Run([&] {
    const EsPropertyAttributes read_only = EsPropertyAttribute::ReadOnly;
    DomAddConstant(*rectangle, "left", static_cast<double>(rect.x), read_only);
    DomAddConstant(*rectangle, "top", static_cast<double>(rect.y), read_only);
    // The sum is made in double, so a large x plus a width cannot overflow int. With x 10 and
    // width 200, right reads 210.
    DomAddConstant(*rectangle, "right", static_cast<double>(rect.x) + rect.width, read_only);
    DomAddConstant(*rectangle, "bottom", static_cast<double>(rect.y) + rect.height, read_only);
    object = rectangle->GetEngineObject();
  });
}

}  // namespace

EsGetResult DomTextRectangleList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(rects_.size()));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomTextRectangleList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // The length follows the rectangles that were measured, so a write to it is not taken here.
  if (atom == DomAtom::Length) return EsPutResult::NotHandled;
  return DomObject::PutByAtom(atom, value, access);
}

// The TextRectangle for an index is made when it is first read and kept in objects_, so later
// reads give the same object. A null value only asks whether the index exists, and makes nothing.
// objects_ is indexed like rects_ and has to be as long.
EsGetResult DomTextRectangleList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  if (index >= rects_.size()) return EsGetResult::NotFound;
  if (!value) return EsGetResult::Found;
  if (!objects_[index]) {
    DomRuntime* runtime = GetDomRuntime();
    if (!runtime || IsError(MakeTextRectangle(*runtime, rects_[index], objects_[index]))) return EsGetResult::NoMemory;
  }
  return FoundObject(value, objects_[index]);
}

std::vector<uint32_t> DomTextRectangleList::GetIndexes(EsHostRuntime&) {
  std::vector<uint32_t> indexes(rects_.size());
  for (uint32_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  return indexes;
}

// Only the slots already read hold an object. Without these marks the collector could free a
// rectangle that the list would hand out again.
void DomTextRectangleList::GCTrace(EsHeap& heap) {
  for (EsObject* object : objects_)
    if (object) heap.Mark(object);
}

DomResult<EsExportedValue> DomTextRectangleList::item(const DomCall& call, double index) {
  // The index arrives as a double so that bad ones can be refused before the cast. In a list of
  // two, 0 and 1 pass, while -1, 1.5, 2 and NaN, which differs from its own truncation, raise
  // IndexSize.
  if (index < 0 || index != std::trunc(index) || index >= static_cast<double>(rects_.size()))
    return DomExceptionCode::IndexSize;
  EsExportedValue rectangle;
  const EsHostAccess access{*call.EngineCaller(), *GetEngineObject()};
  if (GetIndex(static_cast<uint32_t>(index), &rectangle, access) == EsGetResult::NoMemory)
    return DomFailure::NoMemory();
  return rectangle;
}

// Answers every layout property, offsetParent included. Another atom is NotFound, and a null value
// only asks whether the property exists, so neither of them waits for style sheets.
EsGetResult DomElement::GetGeometry(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const std::optional<std::pair<RectKind, int>> geometry = GeometryOf(atom);
  if (!geometry && atom != DomAtom::OffsetParent) return EsGetResult::NotFound;
  if (!value) return EsGetResult::Found;
  HtmlElement* element = GetTreeElement();
  // A restart means that this read has already waited once; it goes on to measure instead of
  // suspending the script again.
  if (element && !access.restart) {
    FramesDocument* document = GetFramesDocument();
    InlineLoader* loads = document ? &document->GetInlineLoader() : nullptr;
    if (const std::optional<EsGetResult> waiting = WaitForLayout(loads, access, *value)) return *waiting;
  }
  // Without a tree element, offsetParent reads null and the numbers below read 0.
  if (atom == DomAtom::OffsetParent)
    return GetNodeResult(element ? DomGetOffsetParent(*element, GetDocumentContext()) : nullptr, value);
  if (!element) return FoundNumber(value, 0);
  return FoundNumber(value,
                     RectComponent(DomGetGeometry(*element, GetDocumentContext(), geometry->first), geometry->second));
}

// Only scrollLeft and scrollTop can be written; nullopt leaves every other atom to the caller.
std::optional<EsPutResult> DomElement::PutGeometry(DomAtom atom, EsExportedValue& value) {
  if (atom != DomAtom::ScrollLeft && atom != DomAtom::ScrollTop) return std::nullopt;
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  HtmlElement* element = GetTreeElement();
  if (!element) return EsPutResult::Done;
  // The number is clamped to the range of int, so 1e12 becomes the largest int. The axis that was
  // not written is passed as nullopt, which tells DomSetScroll apart from a request for position
  // 0.
  const int position = SaturateCast<int>(*number);
  DomSetScroll(*element, GetDocumentContext(), atom == DomAtom::ScrollLeft ? std::optional(position) : std::nullopt,
               atom == DomAtom::ScrollTop ? std::optional(position) : std::nullopt);
  return EsPutResult::Done;
}

// A call without an argument aligns to the top, and an element with no tree element does nothing.
DomResult<void> DomElement::scrollIntoView(std::optional<bool> align_to_top) {
  if (HtmlElement* element = GetTreeElement())
    DomScrollIntoView(*element, GetDocumentContext(), align_to_top.value_or(true));
  return {};
}

// A node that has no box answers an empty rectangle, as the CSSOM View module has it.
DomResult<EsObject*> DomElement::getBoundingClientRect() {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  HtmlElement* element = GetTreeElement();
  EsObject* rectangle = nullptr;
  // The box is read as it stands, without the wait that GetGeometry makes. The result is a
  // snapshot: its four numbers do not follow later layout.
  const Rect rect = element ? DomGetGeometry(*element, GetDocumentContext(), RectKind::Bounding) : Rect();
  if (IsError(MakeTextRectangle(*runtime, rect, rectangle))) return DomFailure::NoMemory();
  return rectangle;
}

DomResult<DomObject*> DomElement::getClientRects() {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  HtmlElement* element = GetTreeElement();
  const DocumentContext context = GetDocumentContext();
  std::vector<Rect> rects = element ? DomGetClientRects(*element, context) : std::vector<Rect>();
  // An element that yields no rectangles is given its bounding one, so its list has at least one
  // entry. The list is empty only when there is no tree element.
  if (rects.empty() && element) rects.push_back(DomGetGeometry(*element, context, RectKind::Bounding));
  auto* list = DomObject::Bind(std::make_unique<DomTextRectangleList>(std::move(rects)), *runtime,
                               runtime->GetPrototype(DomPrototype::TextRectangleList), "TextRectangleList");
  if (!list) return DomFailure::NoMemory();
  return static_cast<DomObject*>(list);
}

}  // namespace torvi
