/*
 * Settles which address, type and behaviour an embedded element gets, and marks elements for
 * renewal when images or plug-ins are switched on or off. ResolveObjectContentType combines the
 * declared type, the load status of the address and the viewer settings into an element type. Its
 * answer is empty while markup or response is incomplete, so it must be asked for again later.
 * EmbeddedContentSettingChanged walks a subtree and uses the same answers to choose between a new
 * box and a new layout.
 */
#include "document/tree/embedded_objects.h"

#include "document/document_context.h"
#include "document/document_frame.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_script_host.h"
#include "document/element_box.h"
#include "document/element_script_environment.h"
#include "document/tree/element_range.h"
#include "document/tree/inline_image_ref.h"
#include "foundation/strings/ascii.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr int kFirstHttpError = 400;
constexpr WideView kPluginHelpAddress = u"torvi:plugins";

/// The element's own PARAM elements: not those of objects nested in it.
std::vector<const HtmlElement*> Params(const HtmlElement& element) {
  std::vector<const HtmlElement*> params;
  const HtmlElement* const stop = element.NextSibling();
  for (const HtmlElement* node = element.Next(); node != stop;
       node = node->IsAnyOf(Object, Applet) ? node->NextSibling() : node->Next())
    if (node->IsMatchingType(Param) && node->HasAttr(HtmlAttr::Name)) params.push_back(node);
  return params;
}

// The order of the PARAM elements decides, not that of the names: with SRC before MOVIE in the
// markup, SRC wins although "movie" stands earlier in the list.
std::optional<WideView> FindParam(const HtmlElement& element, std::initializer_list<std::string_view> names) {
  for (const HtmlElement* param : Params(element))
    for (std::string_view name : names)
      if (EqualsIgnoreCase(param->GetNameAttr(), name)) return param->GetTextAttr(HtmlAttr::Value);
  return std::nullopt;
}

bool IsForPlugin(const Url& url, std::string_view mime_type) {
  return ViewerManager::Get().GetActionForContentType(url, mime_type).action == ViewerAction::Plugin;
}

// Without a document, images count as shown. While they are off, SVG gives Object, so that the
// fallback content appears instead.
ElementType TypeForContent(ContentType content, const DocumentRendering* document) {
  switch (content) {
    case ContentType::Html:
    case ContentType::Xml:
    case ContentType::Wml:
    case ContentType::Text: return Iframe;
    case ContentType::Svg: return !document || document->GetDisplayMode().ShowsImages() ? Iframe : Object;
    case ContentType::Wav:
    case ContentType::Midi: return Embed;
    default: return IsImageContentType(content) ? Img : Object;
  }
}

/// Nothing while the response is still to come.
std::optional<bool> HasUsableData(const Url& url, bool type_declared) {
  const LoadStatus status = url.GetLoadStatus();
  // An error outranks the load status: a 404 page that is still being received is refused at once.
  if (status == LoadStatus::Failed || url.HttpResponseCode() >= kFirstHttpError) return false;
  if (status == LoadStatus::NotLoaded || status == LoadStatus::Unloaded) return std::nullopt;
  if (status != LoadStatus::Loading) return true;
  const bool is_http = url.GetScheme() == SchemeType::Http || url.GetScheme() == SchemeType::Https;
  // HTTP data must have a response code before they count. Without a declared type, data of any
  // scheme must also have a determined content type.
  const bool waiting =
      (is_http && url.HttpResponseCode() == 0) || (!type_declared && url.GetContentType() == ContentType::Undetermined);
  return waiting ? std::nullopt : std::optional(true);
}

/// The OBJECT of the parent document whose frame shows the drawing, which must fall back to what it holds when the
/// drawing may not be shown. The copy that layout makes of an OBJECT inside an EMBED is left to the EMBED.
void RestyleObjectShowingDrawing(const HtmlElement& svg, DocumentRendering& document) {
  DocumentRendering* const parent = document.GetParentDocument();
  const DocumentFrame* const frame = document.GetFrameElement();
  HtmlElement* const object = frame ? frame->GetElement() : nullptr;
  // Only the outermost SVG element of the framed document counts, not one nested in the drawing.
  // The OBJECT belongs to the parent document, so it is marked there.
  if (!parent || !object || !object->IsMatchingType(Object) || svg.parent() != document.GetDocRoot()) return;
  const bool is_copy =
      object->generated_role() != GeneratedRole::None && object->parent() && object->parent()->IsMatchingType(Embed);
  if (!is_copy) object->MarkPropsDirty(parent);
}

/// Whether an OBJECT that shows what it holds would now show its data.
bool ShowsContentWhenResolvedAgain(const HtmlElement& object, bool parsing, const DocumentRendering& document) {
  const Url url = GetEmbeddedUrl(object);
  // No answer yet counts as yes. Among the Iframe results only SVG matters, since TypeForContent
  // lets no other document type depend on whether images are shown.
  const std::optional<ElementType> type = ResolveObjectContentType(object, url, parsing, &document);
  if (!type || *type == Img || *type == Embed) return true;
  return *type == Iframe && url.Final().GetContentType() == ContentType::Svg;
}

/// An IMG or EMBED with SVG data is shown as a document only while images are, so its box is made anew.
bool ShowsDrawingAsDocument(const HtmlElement& element, bool shown) {
  if (element.IsMatchingType(Img)) return ReplacedContentType(element, element.GetImageUrl()) == Iframe;
  return shown && element.IsMatchingType(Embed) && ReplacedContentType(element, GetEmbeddedUrl(element)) == Iframe;
}

}  // namespace

// The attributes come first, then the PARAM elements, then a closing pluginspace entry. Elements
// other than OBJECT and APPLET get the attributes alone.
std::vector<PluginArgument> GetPluginArguments(const HtmlElement& element) {
  std::vector<PluginArgument> arguments;
  if (const auto* attributes = element.GetObjectAttr<PluginAttributes>(InternalAttr::PluginAttributes))
    arguments = attributes->arguments;
  if (!element.IsAnyOf(Object, Applet)) return arguments;
  for (const HtmlElement* param : Params(element))
    arguments.push_back({WideString(param->GetNameAttr()), WideString(param->GetTextAttr(HtmlAttr::Value))});
  arguments.push_back({u"pluginspace", WideString(kPluginHelpAddress)});
  return arguments;
}

// An empty value passes on to the next place: with an empty TYPE and a CODETYPE of image/png, the
// result is image/png.
NarrowString DeclaredType(const HtmlElement& object) {
  WideView type = object.GetTextAttr(HtmlAttr::Type);
  if (type.empty()) type = object.GetTextAttr(HtmlAttr::Codetype);
  if (type.empty()) type = FindParam(object, {"type"}).value_or(u"");
  if (type.empty()) type = FindParam(object, {"codetype"}).value_or(u"");
  return ToLatin1(type);
}

std::optional<WideView> FindMovieParam(const HtmlElement& element) {
  return FindParam(element, {"filename", "movie", "src", "url"});
}

Url GetEmbeddedUrl(const HtmlElement& element) {
  const bool is_embed = element.IsMatchingType(Embed);
  // An address of its own wins. Otherwise an EMBED borrows from an OBJECT that is its direct
  // parent, while an OBJECT with an EMBED inside gives an empty address and leaves the data to
  // that EMBED.
  if (Url own = is_embed ? element.GetEmbedUrl() : element.GetImageUrl(); !own.IsEmpty()) return own;
  if (is_embed && !element.parent()->IsMatchingType(Object)) return {};
  if (!is_embed && element.FindFirst(Embed)) return {};

  const HtmlElement& object = is_embed ? *element.parent() : element;
  // The presence of a DATA attribute alone keeps the PARAM elements out of use. An address from a
  // PARAM is resolved as though it stood in DATA.
  const std::optional<WideView> movie = object.HasAttr(HtmlAttr::Data) ? std::nullopt : FindMovieParam(object);
  return movie ? object.ResolveUrlAttr(*movie, HtmlAttr::Data) : object.GetImageUrl();
}

NarrowString GetEmbeddedType(const HtmlElement& element, const Url& url) {
  const NarrowString declared = DeclaredType(element);
  return declared.empty() ? NarrowString(url.MimeType()) : declared;
}

std::optional<ElementType> ResolveObjectContentType(const HtmlElement& object, const Url& url, bool parsing,
                                                    const DocumentRendering* document) {
  // Until the end tag is parsed, more PARAM or EMBED children may follow. Answers passed through
  // when_complete are held back until then; the others are given at once, so an image can show
  // before its OBJECT is closed.
  const bool incomplete = parsing && !object.IsClosed();
  const auto when_complete = [incomplete](ElementType type) { return incomplete ? std::nullopt : std::optional(type); };
  if (object.GetTextAttr(HtmlAttr::Classid) == kInlineFrameClassId) return when_complete(Iframe);
  if (url.GetScheme() == SchemeType::Tv) return Img;

  const NarrowString declared = DeclaredType(object);
  if (declared.empty() && incomplete) return std::nullopt;
  // Without an address only a declared type can call for a plug-in. An EMBED inside rules that
  // out, since it belongs to the content that Object shows.
  if (url.IsEmpty())
    return when_complete(!declared.empty() && !object.FindFirst(Embed) && IsForPlugin(url, declared) ? Embed : Object);

  const Url data = url.Final();
  const std::optional<bool> usable = HasUsableData(data, !declared.empty());
  // An empty value also differs from true, so two cases end here: unusable data give Object, and
  // undecided data give no answer.
  if (usable != true) return usable ? std::optional(Object) : std::nullopt;
  // The type that came with the data outranks the declared one, unlike in GetEmbeddedType. The
  // plug-in test precedes the content type, so an image type assigned to a plug-in gives Embed,
  // not Img.
  const std::string_view mime_type = data.MimeType().empty() ? declared : data.MimeType();
  if (IsForPlugin(data, mime_type)) return when_complete(Embed);
  // An undetermined content type is replaced by that of the viewer for the MIME type; without a
  // viewer the result is Object.
  if (data.GetContentType() != ContentType::Undetermined) return TypeForContent(data.GetContentType(), document);
  const Viewer* viewer = ViewerManager::Get().FindViewerForContentType(mime_type);
  return viewer ? TypeForContent(viewer->content_type, document) : Object;
}

ElementType ReplacedContentType(const HtmlElement& element, const Url& url) {
  return url.Final().GetContentType() == ContentType::Svg ? Iframe : element.html_type();
}

bool IsJsPluginObject(const HtmlElement& element, DocumentParts& document) {
  const WideView type = element.IsMatchingType(Object) ? element.GetTextAttr(HtmlAttr::Type) : WideView();
  DocumentScriptHost& scripts = *DocumentContext(&document).scripts;
  // An empty type, which stands for every element but an OBJECT too, returns before a script
  // environment is constructed. The environment is fetched only after that construction has
  // succeeded.
  if (type.empty() || IsError(scripts.ConstructScriptEnvironment())) return false;
  const ElementScriptEnvironment* environment = DocumentContext(&document).environment;
  return environment && environment->IsEnabled() && environment->ClaimsPluginType(type);
}

bool ImageLoadPending(const HtmlElement& element) {
  const InlineImageRef* record = element.GetLoadRecord();
  return !record || !record->GetImage().ImageDecoded();
}

void EmbeddedContentSettingChanged(HtmlElement& top, DocumentParts& parts) {
  DocumentRendering& document = *DocumentContext(&parts).rendering;
  const bool shown = document.GetDisplayMode().ShowsImages();
  const bool plugins = document.GetProfile()->IsEnabled(DocumentFeature::Plugins);
  const bool parsing = !document.GetProfile()->IsTreeComplete();
  const HtmlElement* const stop = top.NextSibling();
  for (HtmlElement* element = &top; element != stop;) {
    // Each path through the loop body must call this once, since nothing else advances the walk.
    const auto go_on = [&](bool into_children) { element = into_children ? element->Next() : element->NextSibling(); };
    ElementBox* const box = element->element_box();
    if (!box) {
      go_on(true);
      continue;
    }
    // No skip follows, so the SVG element itself still goes through the tests below.
    if (element->IsMatchingType(SvgElementType::Svg) && !shown) RestyleObjectShowingDrawing(*element, document);
    const bool replaced = box->IsReplacedContent();
    if (element->IsMatchingType(Object) && replaced) {
      // A plug-in that may no longer run goes as well, so that the OBJECT shows what it holds instead.
      if (!shown || !plugins)
        element->MarkPropsDirty(&document);
      else
        element->MarkDirty(&document);
      go_on(false);
      continue;
    }
    // This OBJECT shows its fallback content. If its data would now appear instead, it is made
    // anew whole and its descendants need no visit.
    if (element->IsMatchingType(Object) && shown && ShowsContentWhenResolvedAgain(*element, parsing, document)) {
      element->MarkPropsDirty(&document);
      go_on(false);
      continue;
    }
    if (element->HasAttr(HtmlAttr::Usemap)) {
      element->MarkPropsDirty(&document);
      go_on(false);
      continue;
    }
    if (!replaced) {
      if (box->RecheckLayout(document)) element->MarkDirty(&document);
      go_on(true);
      continue;
    }
    // An IMG with SVG data needs a new box in both directions, an EMBED only when images come on.
    if (ShowsDrawingAsDocument(*element, shown))
      element->MarkPropsDirty(&document);
    else
      element->MarkDirty(&document);
    go_on(false);
  }
}

}  // namespace torvi
