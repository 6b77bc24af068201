// The repetition model of forms as scripts drive it: the kind and index of templates and blocks, a block's template,
// and adding, moving and removing blocks.

#include "document/document_parts.h"
#include "document/html_element.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/html/dom_html_element.h"
#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_values.h"
#include "forms/form_elements.h"
#include "forms/repetition/repetition_templates.h"
#include "foundation/numbers/integer_text.h"

namespace torvi {
namespace {

/// What repetitionType reads as.
enum RepetitionType : int { kNone = 0, kTemplate = 1, kBlock = 2 };

// The template test runs first, so an element that passes both tests counts as a template. The
// type is worked out from the tree at each use and is not stored, so it follows a change to the
// element.
RepetitionType TypeOf(const HtmlElement& element) {
  if (ElementIsRepetitionTemplate(element)) return kTemplate;
  if (ElementIsRepetitionBlock(element)) return kBlock;
  return kNone;
}

/// The blocks that belong to one template, wherever they stand in the document.
class DomRepetitionBlocksFilter final : public DomCollectionFilter {
 public:
  explicit DomRepetitionBlocksFilter(const DomNode& repetition_template) : template_(repetition_template) {}

  // The template's tree element is looked up at each visit instead of being kept. Once the
  // template node has no tree element, nothing is included and the collection reads as empty.
  FilterVerdict Visit(const HtmlElement& element, LogicalDocument*) const override {
    const HtmlElement* repetition_template = template_.GetTreeElement();
    return {.include = repetition_template && RepetitionBlockBelongsTo(element, *repetition_template)};
  }
  // The copy refers to the same template node, so that node has to outlive the copy as well.
  std::unique_ptr<DomCollectionFilter> Clone() const override {
    return std::make_unique<DomRepetitionBlocksFilter>(template_);
  }
  FilterClass GetClass() const override { return FilterClass::RepetitionBlock; }

 private:
  // The filter does not keep this node alive itself. The collection that owns the filter marks it
  // for the heap.
  const DomNode& template_;
};

/// template.repetitionBlocks, over the template's document; a new one at every read. It keeps the template alive,
/// which its filter asks about.
class DomRepetitionBlocksCollection final : public DomHTMLCollection {
 public:
  static Status Make(DomRuntime& runtime, DomNode& repetition_template, DomNode* document,
                     DomHTMLCollection*& collection) {
    // Bind takes over the new object and fills in the collection, so the root can only be set
    // after it. On an error the macro returns before the pointer is used.
    RETURN_IF_ERROR(Bind(std::unique_ptr<DomHTMLCollection>(new DomRepetitionBlocksCollection(repetition_template)),
                         runtime, DomPrototype::HtmlCollection, collection));
    collection->SetRoot(document, false);
    return STATUS_OK;
  }

  // The base class marks what it holds, and the template is marked on top of that. Without the
  // second mark, a script holding only the collection could let the template be collected while
  // two references to it remain, here and in the filter.
  void GCTrace(EsHeap& heap) override {
    DomHTMLCollection::GCTrace(heap);
    heap.Mark(template_.GetEngineObject());
  }

 private:
  explicit DomRepetitionBlocksCollection(DomNode& repetition_template)
      : DomHTMLCollection(std::make_unique<DomRepetitionBlocksFilter>(repetition_template), kHtmlCollection),
        template_(repetition_template) {}

  DomNode& template_;
};

}  // namespace

EsGetResult DomHTMLElement::GetRepetitionProperty(DomAtom atom, EsExportedValue* value) {
  // Other atoms leave here before the tree is looked at, so the default case of the switch below
  // is not reached through them.
  if (atom != DomAtom::RepetitionType && atom != DomAtom::RepetitionIndex && atom != DomAtom::RepetitionTemplate &&
      atom != DomAtom::RepetitionBlocks)
    return EsGetResult::NotFound;
  HtmlElement* element = GetTreeElement();
  if (!element) return EsGetResult::NotFound;
  const RepetitionType type = TypeOf(*element);
  switch (atom) {
    case DomAtom::RepetitionType: return FoundNumber(value, type);
    // Only a block reads its index. A template reads 0 even after a script has written its index,
    // because that write goes to the template's own counter.
    case DomAtom::RepetitionIndex: return FoundNumber(value, type == kBlock ? GetRepeatIndex(*element) : 0);
    case DomAtom::RepetitionTemplate: {
      DocumentParts* document = DomEnvironment::DocumentPartsOf(*this);
      return GetNodeResult(type == kBlock && document ? GetTemplateOfBlock(*document, *element) : nullptr, value);
    }
    case DomAtom::RepetitionBlocks: {
      if (type != kTemplate) return FoundNull(value);
      // A null value pointer asks only whether the property exists, so no collection is made for
      // it.
      if (!value) return EsGetResult::Found;
      DomRuntime* runtime = GetDomRuntime();
      DomHTMLCollection* blocks = nullptr;
      // A missing runtime and a failed Make are both answered as lack of memory.
      if (!runtime || IsError(DomRepetitionBlocksCollection::Make(*runtime, *this, GetOwnerDocument(), blocks)))
        return EsGetResult::NoMemory;
      return FoundObject(value, blocks->GetEngineObject());
    }
    default: return EsGetResult::NotFound;
  }
}

// An empty optional tells the caller that the write was not handled here, while a result, Done
// included, ends it.
std::optional<EsPutResult> DomHTMLElement::PutRepetitionProperty(DomAtom atom, EsExportedValue& value,
                                                                 const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (!element) return std::nullopt;
  DomRuntime* caller = DomCallerOf(access);
  const RepetitionType type = TypeOf(*element);
  switch (atom) {
    case DomAtom::RepetitionTemplate:
    // These two throw on every element that has a tree element, whatever its repetition type.
    case DomAtom::RepetitionBlocks: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::RepetitionType: {
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      // The number becomes a value for the repeat attribute: 0 removes it, 1 writes "template" and
      // 2 writes an index. Another number, such as 7, is accepted and changes nothing.
      const int wanted = SaturateCast<int>(*number);
      std::optional<WideString> repeat;
      if (wanted == kNone) {
        repeat.reset();
      } else if (wanted == kTemplate) {
        repeat = u"template";
      } else if (wanted == kBlock) {
        // A block that is made a block again keeps its index, so one at 5 gets "5" back. A
        // template or a plain element starts at "0".
        repeat = IntToUniStr(type == kBlock ? GetRepeatIndex(*element) : 0);
      } else {
        return EsPutResult::Done;
      }
      const Status status = SetOrRemoveAttribute(u"repeat", std::nullopt,
                                                 repeat ? std::optional<WideView>(*repeat) : std::nullopt, caller);
      // An element that has left its document changes nothing.
      return DomOnlyMemory(status, DomPassOver::NothingToDo).ok() ? EsPutResult::Done : EsPutResult::NoMemory;
    }
    case DomAtom::RepetitionIndex: {
      // A block's index is its repeat attribute, so the value is written there as a string.
      if (type == kBlock) return ReflectPutString(HtmlAttr::Repeat, value, caller);
      if (type != kTemplate) return std::nullopt;
      // A template's index is the lowest that its next new block may get.
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      RepetitionTemplateSetIndex(*element, SaturateCast<int>(*number));
      return EsPutResult::Done;
    }
    default: return std::nullopt;
  }
}

// The natives.

namespace {

// A null reference means that no place was given, and an empty index means that the caller named
// none. The reference is checked before the template, so a reference of the wrong kind is reported
// even when the object is no template.
DomResult<EsExportedValue> AddBlock(DomElement& object, EsObject* reference, std::optional<int> index) {
  HtmlElement* element = object.GetTreeElement();
  HtmlElement* after = nullptr;
  if (reference) {
    DomObject* dom = DomObject::FromEngineObject(reference);
    if (!dom || !dom->Is(DomKind::Element)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
    after = static_cast<DomNode*>(dom)->GetTreeElement();
  }
  if (!element || !ElementIsRepetitionTemplate(*element)) return DomExceptionCode::NotSupported;
  DocumentParts* document = DomEnvironment::DocumentPartsOf(object);
  // Without document parts the answer is null, not an exception.
  if (!document) return EsExportedValue(nullptr);
  HtmlElement* added = nullptr;
  // A template that makes no block, as one whose limit is reached, answers null.
  const Status status = AddRepetitionBlock(*document, *element, after, index, &added);
  // Only lack of memory fails the call. Any other error passes this line and becomes null on the
  // next.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::NothingToDo));
  if (IsError(status) || !added) return EsExportedValue(nullptr);
  EsExportedValue block;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(object.ObjectForElement(added, block)));
  return block;
}

// Whether a distance is present chooses the operation, not its value, so a distance of 0 is still
// a move and does not remove the block.
DomResult<void> ChangeBlock(DomElement& object, std::optional<double> move_to) {
  HtmlElement* element = object.GetTreeElement();
  if (!element || !ElementIsRepetitionBlock(*element)) return DomExceptionCode::NotSupported;
  DocumentParts* document = DomEnvironment::DocumentPartsOf(object);
  if (!document) return {};
  if (move_to)
    MoveRepetitionBlock(*document, *element, SaturateCast<int>(*move_to));
  else
    RemoveRepetitionBlockNow(*document, *element);
  return {};
}

}  // namespace

DomResult<EsExportedValue> DomAddRepetitionBlock(DomElement& element, EsObject* reference) {
  return AddBlock(element, reference, std::nullopt);
}

DomResult<EsExportedValue> DomAddRepetitionBlockByIndex(DomElement& element, EsObject* reference, double index) {
  // The cast clamps, so an index of 1e12 becomes 2147483647 instead of overflowing.
  return AddBlock(element, reference, SaturateCast<int>(index));
}

DomResult<void> DomMoveRepetitionBlock(DomElement& element, double distance) { return ChangeBlock(element, distance); }

DomResult<void> DomRemoveRepetitionBlock(DomElement& element) { return ChangeBlock(element, std::nullopt); }

void DomHTMLElement::RegisterRepetitionElement(DomObject& window) {
  class RepetitionElement final : public DomObject {};
  auto constants = std::make_unique<RepetitionElement>();
  // The reference is taken before the pointer is moved away, since the constants are added through
  // it once the window has the object.
  DomObject& bound = *constants;
  DomAddObject(window, "RepetitionElement", std::move(constants), "RepetitionElement", false, kEsHidden);
  DomAddIntegerConstant(bound, "REPETITION_NONE", kNone);
  DomAddIntegerConstant(bound, "REPETITION_TEMPLATE", kTemplate);
  DomAddIntegerConstant(bound, "REPETITION_BLOCK", kBlock);
}

}  // namespace torvi
