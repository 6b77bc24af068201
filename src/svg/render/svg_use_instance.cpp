#include "svg/render/svg_use_instance.h"

#include <new>
#include <utility>
#include <vector>

#include "browsing/frames_document.h"
#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_render_job.h"
#include "svg/svg_dependency_table.h"
#include "svg/svg_document_manager.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_status.h"

namespace torvi {

namespace {

bool IsInstanceType(ElementType type) {
  const auto svg = static_cast<SvgElementType>(type);
  return svg == SvgInstanceCopy || svg == SvgInstanceRoot || svg == SvgUseInstanceRoot;
}

/// An element that the copying made: a text node keeps its own text, an element points at its source.
std::unique_ptr<HtmlElement> MakeInstanceElement(DocumentProfile* profile, HtmlElement& source, SvgElementType type) {
  try {
    if (source.IsText()) return HtmlElement::ConstructText(source.GetText(), {}, InsertionKind::SvgInternal);
    std::unique_ptr<HtmlElement> made = HtmlElement::Construct(
        profile, NamespaceIndex::Svg, static_cast<ElementType>(type), {}, InsertionKind::SvgInternal);
    made->SetAttr(SvgAttrUseSource, AttrValue::Pointer(&source));
    return made;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

/// Takes an instance element's subtree out of the dependency table and frees it, unless a script still holds it.
void FreeInstanceTree(SvgDocumentContext& document, HtmlElement& top) {
  SvgDependencyTable* table = document.GetDependencyTable();
  int count = 0;
  for (HtmlElement& node : Subtree(top)) {
    if (table) table->RemoveNode(node);
    if (node.IsText()) continue;
    ++count;
    // A copy that a script still holds outlives what it copied, and stands for nothing any more.
    node.RemoveAttr(SvgAttrUseSource);
  }
  document.CountInstanceElements(-count);
  LogicalDocument* tree = document.root().GetRootDocument();
  FramesDocument* frames = tree ? tree->profile().frames_document() : nullptr;
  if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) manager->ForgetSubtree(top);
  top.Unlink();
  const DocumentContext context = frames ? DocumentContext(frames) : DocumentContext(tree);
  top.ForgetSubtree(context);
  if (!top.IsHeldByScript()) top.Free();
}

}  // namespace

bool SvgIsUseInstance(const HtmlElement& element) { return element.IsSvg() && IsInstanceType(element.type()); }

HtmlElement& SvgGetSourceElement(HtmlElement& element) {
  if (!SvgIsUseInstance(element)) return element;
  auto* source = element.GetPointerAttr<HtmlElement>(SvgAttrUseSource);
  return source ? *source : element;
}

const HtmlElement& SvgGetSourceElement(const HtmlElement& element) {
  return SvgGetSourceElement(const_cast<HtmlElement&>(element));
}

HtmlElement* SvgGetCorrespondingUseElement(const HtmlElement& element) {
  if (!SvgIsUseInstance(element)) return nullptr;
  for (HtmlElement* node = element.parent(); node; node = node->parent())
    if (!SvgIsUseInstance(*node)) return node->IsMatchingType(SvgElementType::Use) ? node : nullptr;
  return nullptr;
}

bool SvgGetUseFlag(const HtmlElement& element, SvgUseFlag flag) {
  return (element.GetNumberAttr(AttrKey(SvgAttrUseFlags)) & static_cast<int32_t>(flag)) != 0;
}

void SvgSetUseFlag(HtmlElement& element, bool set, SvgUseFlag flag) {
  const int32_t flags = element.GetNumberAttr(AttrKey(SvgAttrUseFlags));
  const int32_t changed = set ? flags | static_cast<int32_t>(flag) : flags & ~static_cast<int32_t>(flag);
  if (changed == flags) return;
  if (changed == 0)
    element.RemoveAttr(AttrKey(SvgAttrUseFlags));
  else
    element.SetAttr(AttrKey(SvgAttrUseFlags), AttrValue::Number(changed));
}

Status SvgCopyUseSubtree(SvgDocumentContext* document, HtmlElement& source, HtmlElement& parent, bool is_root) {
  LogicalDocument* tree = parent.GetRootDocument();
  DocumentProfile* profile = tree ? &tree->profile() : nullptr;
  if (!profile) return STATUS_ERROR;
  // Copies are made with an explicit stack: the referenced subtree comes from the page and may be deep.
  struct Pending {
    HtmlElement* source;
    HtmlElement* parent;
  };
  std::vector<Pending> work;
  try {
    work.push_back({&source, &parent});
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  bool first = true;
  while (!work.empty()) {
    const Pending next = work.back();
    work.pop_back();
    const SvgElementType type = first ? (is_root ? SvgUseInstanceRoot : SvgInstanceRoot) : SvgInstanceCopy;
    first = false;
    if (!next.source->IsText() && document && !document->CountInstanceElements(1)) return SVG_STATUS_NOT_RENDERED;
    std::unique_ptr<HtmlElement> made = MakeInstanceElement(profile, *next.source, type);
    if (!made) return STATUS_NO_MEMORY;
    HtmlElement& copy = next.parent->AppendChild(std::move(made));
    if (copy.IsText()) continue;
    // Children are pushed last first, so that they are appended in order.
    try {
      for (HtmlElement* child = next.source->LastChildActual(); child; child = child->PrevSiblingActual())
        if (child->IsSvg() || child->IsText()) work.push_back({child, &copy});
    } catch (const std::bad_alloc&) {
      return STATUS_NO_MEMORY;
    }
  }
  return STATUS_OK;
}

Status SvgBuildUseInstance(SvgDocumentContext* document, HtmlElement& use, HtmlElement& parent) {
  bool had_reference = false;
  HtmlElement* target = SvgGetHrefTarget(document, use, &had_reference);
  if (!target || !target->IsSvg()) return STATUS_OK;
  int depth = 0;
  for (HtmlElement* node = &parent; node; node = node->parent()) {
    if (&SvgGetSourceElement(*node) == target) return SVG_STATUS_REFERENCE_CYCLE;
    if (node->IsMatchingType(SvgElementType::Use) || SvgGetSourceElement(*node).IsMatchingType(SvgElementType::Use))
      if (++depth > kMaxUseNesting) return SVG_STATUS_REFERENCE_CYCLE;
  }
  // The copy goes wherever the target changes: its uses hear of it through the table.
  if (document) {
    try {
      document->AddDependency(parent, *target);
    } catch (const std::bad_alloc&) {
      return STATUS_NO_MEMORY;
    }
  }
  const Status status = SvgCopyUseSubtree(document, *target, parent, true);
  // Beyond the document's limit the use draws nothing rather than part of its copy.
  if (status == SVG_STATUS_NOT_RENDERED && document) {
    for (HtmlElement* child = parent.first_child(); child;) {
      HtmlElement* next = child->next();
      if (SvgIsUseInstance(*child)) FreeInstanceTree(*document, *child);
      child = next;
    }
  }
  return status;
}

Status SvgInstantiateUse(HtmlElement& parent, HtmlElement& use, SvgDocumentContext* document) {
  if (SvgGetUseFlag(parent, SvgUseFlag::Built)) return STATUS_OK;
  const Status status = SvgBuildUseInstance(document, use, parent);
  // A use whose target is missing tries again at the next paint: an element may take the id meanwhile.
  bool built = IsError(status);
  for (HtmlElement* child = parent.first_child(); child && !built; child = child->next())
    built = SvgIsUseInstance(*child);
  if (built) SvgSetUseFlag(parent, true, SvgUseFlag::Built);
  return status;
}

void SvgDocumentContext::DropUseInstance(HtmlElement& parent) {
  if (walks_ > 0) {
    drop_instances_after_walks_ = true;
    return;
  }
  // A walk that waits for its next slice holds the instance nodes too.
  CancelRendering();
  SvgDocumentContext& document = *this;
  const bool had = SvgGetUseFlag(parent, SvgUseFlag::Built);
  SvgSetUseFlag(parent, false, SvgUseFlag::Built);
  for (HtmlElement* child = parent.first_child(); child;) {
    HtmlElement* next = child->next();
    if (SvgIsUseInstance(*child) || (child->IsText() && child->insertion_kind() == InsertionKind::SvgInternal))
      FreeInstanceTree(document, *child);
    child = next;
  }
  if (SvgDependencyTable* table = document.GetDependencyTable()) table->RemoveNode(parent);
  if (had) document.InvalidateElement(parent);
}

void SvgDocumentContext::RebuildUsesOf(HtmlElement& element) {
  SvgDocumentContext& document = *this;
  SvgDependencyTable* table = document.GetDependencyTable();
  if (!table) return;
  // The receivers to drop are gathered first: dropping changes the table.
  std::vector<HtmlElement*> receivers;
  SvgDependencyClosure closure(
      *table,
      [&receivers](HtmlElement& dependent) {
        if (dependent.IsMatchingType(SvgElementType::Use) || SvgIsUseInstance(dependent))
          receivers.push_back(&dependent);
      },
      true);
  for (HtmlElement* node = &element; node; node = node->parent()) closure.Add(SvgGetSourceElement(*node));
  closure.Run();
  // An inner receiver may lie in the instance of an outer one, which frees it: drop the outermost first and only
  // what is still in the table.
  for (HtmlElement* receiver : receivers) {
    if (table->GetReferences(*receiver).empty()) continue;
    document.DropUseInstance(*receiver);
  }
}

void SvgDocumentContext::DropAllUseInstances() {
  if (walks_ > 0) {
    drop_instances_after_walks_ = true;
    return;
  }
  HtmlElement& root = root_;
  std::vector<HtmlElement*> uses;
  const HtmlElement* last = root.LastDescendant();
  for (HtmlElement* node = &root; node; node = node == last ? nullptr : node->Next()) {
    if (SvgIsUseInstance(*node)) {
      node = node->LastDescendant();
      continue;
    }
    if (node->IsMatchingType(SvgElementType::Use)) uses.push_back(node);
  }
  for (HtmlElement* use : uses) DropUseInstance(*use);
}

void SvgDocumentContext::EndWalk() {
  if (--walks_ > 0 || !std::exchange(drop_instances_after_walks_, false)) return;
  // Which receivers were asked for is not kept: their copies are made again anyway when next drawn.
  DropAllUseInstances();
}

HtmlElement& SvgEngine::ResolveInstance(HtmlElement& element) { return SvgGetSourceElement(element); }

}  // namespace torvi
