#include "svg/svg_engine.h"

#include <new>
#include <vector>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/tree/element_range.h"
#include "document/tree/markup_text.h"
#include "images/bitmap.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_document_image.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_image_element.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_render_job.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_css_picture.h"
#include "svg/svg_dependency_table.h"
#include "svg/svg_document_manager.h"
#include "svg/text/svg_text_selection.h"
#include "svg/values/svg_attribute.h"

namespace torvi {

namespace {

/// The outermost svg of an SVG fragment: its parent lies outside SVG.
bool IsOutermostSvg(const HtmlElement& element) {
  return element.IsMatchingType(SvgElementType::Svg) && (!element.parent() || !element.parent()->IsSvg());
}

constexpr int kTitleChildLimit = 20;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

SvgEngine::SvgEngine() = default;
SvgEngine::~SvgEngine() = default;

void SvgEngine::OnAccessKey(FramesDocument& document, HtmlElement& element, char16_t key) {
  IgnoreStatus(NotifyTimedElements(document, element, key));
}

bool SvgEngine::ServeCssPicture(ImageLoader& loader, const FramesDocument& document) {
  return SvgCssPicture::Serve(loader, &document);
}

SvgModule::SvgModule() : engine_(std::make_unique<SvgEngine>()) {}
SvgModule::~SvgModule() = default;
// Rendered pictures are dropped only when memory is wanted badly: each costs a whole render to make again.
bool SvgModule::FreeCachedData(bool aggressive) { return aggressive && engine_->FreeCachedData(); }

bool SvgEngine::FreeCachedData() {
  const bool had = !image_cache_.IsEmpty();
  image_cache_.Clear();
  return had;
}

Bitmap* SvgEngine::EnsureRenderBitmap(Size size) {
  if (render_bitmap_ && render_bitmap_->Width() >= size.width && render_bitmap_->Height() >= size.height)
    return render_bitmap_.get();
  std::unique_ptr<Bitmap> bitmap = Bitmap::Create(size);
  if (!bitmap) return nullptr;
  render_bitmap_ = std::move(bitmap);
  return render_bitmap_.get();
}

SvgRenderJob* SvgEngine::FindRenderJob(const SvgDocumentContext& document) const { return image_cache_.Peek(document); }

void SvgEngine::ImageCacheRemove(const SvgDocumentContext& document) { image_cache_.Remove(document); }

SvgRenderJob* SvgEngine::GetRenderJob(SvgDocumentContext& document, int width, int height, float scale, bool* changed) {
  if (changed) *changed = false;
  bool resized = false;
  if (SvgRenderJob* kept = image_cache_.Find(document)) {
    if (kept->size() == Size{width, height} && kept->scale() == scale) return kept;
    resized = kept->size() != Size{width, height};
    if (changed) *changed = resized;
    kept->Stop();
    ImageCacheRemove(document);
    // What was selected was laid out at the old size.
    if (SvgTextSelection* selection = resized ? document.text_selection() : nullptr) selection->Clear();
    document.InvalidateAll();
  }
  std::unique_ptr<SvgRenderJob> job(new (std::nothrow) SvgRenderJob);
  if (!job || IsError(job->Init(&document, width, height, scale))) return nullptr;
  SvgRenderJob* stored = image_cache_.Store(document, std::move(job));
  // The drawing's scripts hear that it is shown at another size; the event runs after this paint.
  LogicalDocument* tree = resized ? document.logical_document() : nullptr;
  if (FramesDocument* frames = tree ? tree->frames_document() : nullptr)
    frames->HandleEvent(DomEventType::SvgResize, document.root());
  return stored;
}

void SvgEngine::CreateDocumentContext(HtmlElement& svg, LogicalDocument* document) {
  if (SvgElementContext::Get(svg) || !IsOutermostSvg(svg)) return;
  IgnoreStatus(SvgDocumentContext::Create(svg, document) ? STATUS_OK : STATUS_NO_MEMORY);
}

void SvgEngine::MoveToDocument(HtmlElement& svg, LogicalDocument* document) {
  SvgElementContext* context = SvgElementContext::Get(svg);
  if (!context) return CreateDocumentContext(svg, document);
  if (SvgDocumentContext* drawing = context->AsDocumentContext()) drawing->MoveToDocument(document);
}

SvgDocumentManagerPtr SvgEngine::CreateDocumentManager(DocumentParts* document) {
  return {new SvgDocumentManager(document ? &document->GetFramesDocument() : nullptr),
          [](SvgDocumentManager* manager) { delete manager; }};
}

SvgImage* SvgEngine::GetSvgImage(HtmlElement& root) {
  if (!IsOutermostSvg(root)) return nullptr;
  SvgElementContext* context = SvgElementContext::Get(root);
  SvgDocumentContext* document = context ? context->AsDocumentContext() : nullptr;
  if (!document) {
    if (context) return nullptr;
    document = SvgDocumentContext::Create(root, root.GetRootDocument());
    if (!document) return nullptr;
  }
  if (!document->image()) document->SetImage(std::make_unique<SvgDocumentImage>(*document));
  return document->image();
}

SvgImage* SvgEngine::GetEmbeddedSvgImage(const DocumentRendering& document, const HtmlElement& content) {
  const DocumentFrame* frame = document.FindFrameByElement(content);
  const DocumentParts* shown = frame && frame->IsInReplacedContent() ? frame->GetCurrentParts() : nullptr;
  HtmlElement* root = shown && shown->GetLogicalDocument() ? shown->GetLogicalDocument()->document_element() : nullptr;
  return root && root->IsMatchingType(SvgElementType::Svg) ? GetSvgImage(*root) : nullptr;
}

WideView SvgEngine::GetClassName(const HtmlElement& element) {
  const auto* name = SvgGetValue<SvgStringValue>(element, SvgAttr::Class);
  return name ? WideView(name->text) : WideView();
}
Url SvgEngine::GetHrefUrl(const HtmlElement& element) {
  const auto* href = SvgGetValue<SvgUrlValue>(element, XLinkAttr::Href);
  return href ? element.ResolveUrlAttr(href->text, XLinkAttr::Href) : Url();
}

namespace {

/// The text of the element's first child of that type, trimmed.
WideString ChildText(const HtmlElement& element, SvgElementType type) {
  int seen = 0;
  for (const HtmlElement* child = element.first_child(); child && seen < kTitleChildLimit;
       child = child->next(), ++seen) {
    if (!child->IsMatchingType(type)) continue;
    WideString text;
    for (const HtmlElement& node : Subtree(*child))
      if (node.IsText()) text += node.GetText();
    size_t start = 0, end = text.size();
    while (start < end && IsSpace(text[start])) ++start;
    while (end > start && IsSpace(text[end - 1])) --end;
    return text.substr(start, end - start);
  }
  return {};
}

/// The text that the element shows, without what its titles, descriptions, styles and scripts hold.
WideString ShownText(const HtmlElement& element) {
  constexpr size_t kLongest = 60;
  WideString text;
  for (const HtmlElement& node : Subtree(element)) {
    if (!node.IsText() || node.GetText().empty()) continue;
    bool hidden = false;
    for (const HtmlElement* above = node.parent(); above && above != element.parent(); above = above->parent())
      hidden |=
          above->IsAnyOf(SvgElementType::Title, SvgElementType::Desc, SvgElementType::Style, SvgElementType::Script);
    if (!hidden) text.append(node.GetText()).push_back(u' ');
    if (text.size() > kLongest) break;
  }
  text = CollapseWhitespace(text);
  if (text.size() > kLongest) text.resize(kLongest);
  return text;
}

WideString TitleOf(const HtmlElement& copy) {
  const HtmlElement& element = SvgGetSourceElement(copy);
  if (element.IsMatchingType(SvgElementType::Svg)) return {};
  return ChildText(element, SvgElementType::Title);
}

}  // namespace

WideString SvgEngine::GetTitle(const HtmlElement& copy) { return TitleOf(copy); }

WideString SvgEngine::DescribeAccessKeyTarget(HtmlElement& element) {
  if (WideString title = TitleOf(element); !title.empty()) return title;
  SvgAnimationInfo animation;
  const HtmlElement& target = IsOk(SvgReadAnimationInfo(element, animation)) ? *animation.target : element;
  if (WideString title = TitleOf(target); !title.empty()) return title;
  if (WideString desc = ChildText(target, SvgElementType::Desc); !desc.empty()) return desc;
  return ShownText(target);
}

namespace {

/// Whether the element defines, or lies in, a font or font face of the document.
bool InsideFont(const HtmlElement& element) {
  for (const HtmlElement* node = &element; node && (node->IsSvg() || node->IsText()); node = node->parent())
    if (node->IsAnyOf(SvgElementType::Font, SvgElementType::FontFace)) return true;
  return false;
}

/// Whether what the element draws may show elsewhere too: it lies in a resource (gradient, pattern, marker,
/// symbol, filter) or, in a document with use elements, a use may copy it. Its change then redraws the document.
bool MayShowElsewhere(const HtmlElement& element, const SvgDocumentContext& document) {
  for (const HtmlElement* node = &element; node && node->IsSvg(); node = node->parent()) {
    if (node->IsAnyOf(SvgElementType::Defs, SvgElementType::LinearGradient, SvgElementType::RadialGradient,
                      SvgElementType::Stop, SvgElementType::Pattern, SvgElementType::Marker, SvgElementType::Symbol,
                      SvgElementType::Filter, SvgElementType::ClipPath, SvgElementType::Mask))
      return true;
    if (document.HasFlag(SvgDocumentFlag::HasUse) && node->HasAttr(SvgAttr::Id)) return true;
  }
  return false;
}

/// A removed subtree neither refers nor is referred to: the uses of what it holds lose their copies, and the uses
/// it holds lose theirs, which are made again if it comes back.
void ForgetRemovedUses(SvgDocumentContext& document, HtmlElement& removed) {
  SvgDependencyTable* table = document.GetDependencyTable();
  if (!table) return;
  std::vector<HtmlElement*> targets, uses;
  const HtmlElement* last = removed.LastDescendant();
  for (HtmlElement* node = &removed; node; node = node == last ? nullptr : node->Next()) {
    if (SvgIsUseInstance(*node)) {
      node = node->LastDescendant();
      continue;
    }
    if (!table->GetDependents(*node).empty()) targets.push_back(node);
    if (node->IsMatchingType(SvgElementType::Use)) uses.push_back(node);
  }
  for (HtmlElement* target : targets) {
    document.RebuildUsesOf(*target);
    table->ForgetTarget(*target);
  }
  for (HtmlElement* use : uses) document.DropUseInstance(*use);
}

}  // namespace

void SvgEngine::OnSubtreeChanged(HtmlElement& parent, HtmlElement& child, bool inserted) {
  HtmlElement& svg_side = parent.IsSvg() ? parent : child;
  if (!svg_side.IsSvg()) return;
  SvgDocumentContext* document = SvgDocumentContext::Find(parent.IsSvg() ? parent : child);
  if (!document) return;
  document->CancelRendering();
  if (!inserted)
    if (SvgTextSelection* selection = document->text_selection()) selection->OnNodeRemoved(child);
  if (InsideFont(parent) || InsideFont(child)) document->DropFontRegistry();
  if (inserted) document->ForgetResourceRequirements();
  // The copies of what changed are made again when next drawn.
  document->RebuildUsesOf(parent);
  if (!inserted) ForgetRemovedUses(*document, child);
  if (MayShowElsewhere(parent, *document) || MayShowElsewhere(child, *document)) {
    document->InvalidateAll();
    return;
  }
  if (inserted) {
    document->InvalidateElement(child.IsSvg() ? child : parent);
    // Timed content starts the document's frames, also before the drawing was first drawn, when no repaint of it
    // would come.
    LogicalDocument* tree = child.IsSvg() && SvgHasAnimations(child) ? child.GetRootDocument() : nullptr;
    if (SvgDocumentManager* manager = tree ? tree->svg_manager() : nullptr) manager->ScheduleRepaint(0);
  } else {
    // The removed subtree's area is drawn again through its parent.
    if (SvgElementContext* context = SvgElementContext::Get(child); context && context->IsScreenRectValid())
      if (SvgRenderJob* job = document->GetRenderJob())
        IgnoreStatus(job->invalid_area().AddInvalidAndUnion(context->screen_rect()));
    document->InvalidateElement(parent.IsSvg() ? parent : child);
  }
}

void SvgEngine::OnAttributeChanged(DocumentParts*, HtmlElement& element, AttrKey key) {
  if (!element.IsSvg()) return;
  SvgElementContext* context = SvgElementContext::Get(element);
  if (context && key.vocabulary == NamespaceType::Svg &&
      (key == AttrKey(SvgAttr::RequiredFeatures) || key == AttrKey(SvgAttr::RequiredExtensions) ||
       key == AttrKey(SvgAttr::SystemLanguage)))
    context->ForgetExclusion();
  if (key == AttrKey(XLinkAttr::Href) && element.IsMatchingType(SvgElementType::Image) && element.IsClosed())
    SvgLoadImageElement(element);
  SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!document) return;
  document->CancelRendering();
  if (InsideFont(element)) document->DropFontRegistry();
  if (key == AttrKey(SvgAttr::ExternalResourcesRequired)) document->NoteResourceRequirements();
  // Any reference may find another element once an id changed; a use that names another element copies that one.
  if (key == AttrKey(SvgAttr::Id) || key == AttrKey(XmlAttr::Id)) {
    document->DropAllUseInstances();
  } else if (key == AttrKey(XLinkAttr::Href) && element.IsMatchingType(SvgElementType::Use)) {
    document->DropUseInstance(element);
    document->RebuildUsesOf(element);
  } else if (context && (key == AttrKey(SvgAttr::RequiredFeatures) || key == AttrKey(SvgAttr::RequiredExtensions) ||
                         key == AttrKey(SvgAttr::SystemLanguage))) {
    // The copies keep what conditional processing found for them.
    document->RebuildUsesOf(element);
  }
  // What refers to the element (a gradient's users, a use's copy) is not known here: draw everything again. A view
  // draws nothing itself but sets how the whole drawing is shown when the address names it.
  if (MayShowElsewhere(element, *document) || key == AttrKey(SvgAttr::Id) ||
      element.IsAnyOf(SvgElementType::Svg, SvgElementType::View)) {
    document->InvalidateAll();
    return;
  }
  // A switch chooses its child again: one that it left out so far may be the one it draws now.
  if (HtmlElement* parent = element.parent(); parent && parent->IsMatchingType(SvgElementType::Switch))
    document->InvalidateElement(*parent);
  document->InvalidateElement(element);
}

void SvgEngine::OnElementRestyled(DocumentParts* document, HtmlElement& element) {
  OnAttributeChanged(document, element, AttrKey(SvgAttr::X));
}

void SvgEngine::OnElementParsed(HtmlElement& element) {
  SvgLoadElementResources(element);
  if (SvgDocumentContext* document = SvgDocumentContext::Find(element)) document->ForgetResourceRequirements();
  if (element.IsMatchingType(SvgElementType::Image)) SvgLoadImageElement(element);
  // A whole drawing is there: its animations show their state at the start, or at the time a test asks for.
  if (IsOutermostSvg(element)) IgnoreStatus(SvgApplyAnimationsAt(element, SvgGetForcedAnimationTime().value_or(0)));
}

void SvgEngine::OnContentChanged(HtmlElement& element) {
  SvgDocumentContext* document = SvgDocumentContext::Find(element);
  if (!document) return;
  // Copied text holds its own characters.
  document->RebuildUsesOf(element);
  if (MayShowElsewhere(element, *document))
    document->InvalidateAll();
  else
    document->InvalidateElement(element);
}

void SvgEngine::OnResourceChanged(HtmlElement& element) {
  // A load may let a whole group that waited for it be drawn.
  if (SvgDocumentContext* document = SvgDocumentContext::Find(element);
      document && document->HasResourceRequirements()) {
    document->InvalidateAll();
    return;
  }
  OnContentChanged(element);
}

void SvgEngine::OnForeignContentChanged(HtmlElement& foreign_object) {
  if (SvgDocumentContext* document = SvgDocumentContext::Find(foreign_object))
    document->InvalidateElement(foreign_object);
}

Size SvgEngine::GetForeignObjectSize(HtmlElement& foreign_object) { return SvgForeignObjectLayoutSize(foreign_object); }

std::optional<Point> SvgEngine::MapForeignContentPoint(const HtmlElement& foreign_object, Point point) {
  return SvgMapForeignContentPoint(foreign_object, point);
}

std::optional<Rect> SvgEngine::MapForeignContentRect(const HtmlElement& foreign_object, const Rect& rect) {
  return SvgMapForeignContentRect(foreign_object, rect);
}

std::optional<Point> SvgEngine::MapDocumentPointToForeignContent(const HtmlElement& foreign_object, Point point) {
  return SvgMapDocumentPointToForeignContent(foreign_object, point);
}

void SvgEngine::NavigateToFragment(HtmlElement& svg, WideView fragment) {
  SvgElementContext* context = SvgElementContext::Get(svg);
  SvgDocumentContext* document = context ? context->AsDocumentContext() : nullptr;
  if (!document) return;
  document->SetViewFragment(fragment);
  document->InvalidateAll();
  if (SvgImage* image = document->image()) image->Repaint();
}

}  // namespace torvi
