/*
 * Picks what a replaced element shows and returns it as one of three outcomes: content for a box,
 * no box, or neither, which leaves the element to its children. Choose branches on the element
 * type, and the branches for pictures, objects and embeds start the loads they need before they
 * settle what the data are. The Make helpers move the former box's content out of `previous` when
 * it is of the wanted kind and create new content otherwise. Within a branch the first test that
 * fits decides, so the order of the tests matters.
 */
#include "layout/replaced/replaced_content_factory.h"

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/tree/element_range.h"
#include "document/tree/embedded_objects.h"
#include "document/tree/image_maps.h"
#include "forms/form_object.h"
#include "foundation/strings/ascii.h"
#include "layout/cascade/table_wrappers.h"
#include "layout/layout_context.h"
#include "layout/replaced/canvas_content.h"
#include "layout/replaced/form_control_content.h"
#include "layout/replaced/image_content.h"
#include "layout/replaced/inline_frame_content.h"
#include "layout/replaced/object_contents.h"
#include "layout/replaced/svg_content.h"
#include "prefs/collections/doc_prefs.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

/// Decides what one element shows.
class ContentChooser {
 public:
  // Holds references only, to the caller's `previous` among others, so a chooser must not outlive
  // the call that made it. The three pointers read from the context must not be null.
  ContentChooser(LayoutContext& context, HtmlElement& element, const LayoutProperties& style,
                 std::unique_ptr<LayoutContent>& previous)
      : document_(*context.frames_doc),
        rendering_(*context.rendering),
        profile_(*context.profile),
        element_(element),
        style_(style),
        previous_(previous) {}

  // The svg root is settled before the switch. An element type without a case, or a canvas while
  // that feature is off, ends in Fallback and shows its children.
  ContentChoice Choose() {
    if (element_.IsSvg()) return Make<SvgContent>();
    switch (element_.html_type()) {
      case ElementType::Img: return ChooseForImg();
      case ElementType::Input: return ChooseForInput();
      case ElementType::Select:
      case ElementType::Keygen:
      case ElementType::Textarea: return ChooseFormControl();
      case ElementType::Iframe: return ChooseFrame(element_.GetUrlAttr(HtmlAttr::Src));
      case ElementType::Object: return ChooseForObject();
      case ElementType::Embed: return ChooseForEmbed();
      case ElementType::Canvas: return profile_.IsEnabled(DocumentFeature::Canvas) ? Make<CanvasContent>() : Fallback();
      default: return Fallback();
    }
  }

 private:
  static ContentChoice Fallback() { return {}; }
  // The content is null here as in Fallback, so the flag alone tells the two apart.
  static ContentChoice NoBox() { return {nullptr, true}; }

  template <class Content>
  ContentChoice Make() {
    // Casting null gives null, so an element without a former box gets new content by the same
    // path. The move empties the caller's pointer; content of another kind stays in it.
    if (dynamic_cast<Content*>(previous_.get())) return {std::move(previous_)};
    return {std::make_unique<Content>()};
  }

  /// The controls, when one of them serves the element.
  const EmbeddedControls* ServingControls() const {
    const EmbeddedControls* controls = EmbeddedControls::TryGet();
    return controls && controls->ServesElement(element_, document_) ? controls : nullptr;
  }

  ContentChoice MakeControl(const EmbeddedControls& controls) {
    if (previous_ && controls.IsControlContent(*previous_)) return {std::move(previous_)};
    return {controls.CreateContent()};
  }

  // Without EmbeddedPlugins even an EMBED falls back. Plug-in content that failed to start is
  // reused like any other, so a caller that wants something else must ask HasFailedPlugin first.
  ContentChoice MakePlugin() {
    const EmbeddedPlugins* plugins = EmbeddedPlugins::TryGet();
    if (!plugins) return Fallback();
    if (previous_ && plugins->IsPluginContent(*previous_)) return {std::move(previous_)};
    return {plugins->CreateContent()};
  }

  /// The former box held a plug-in that refused to start.
  bool HasFailedPlugin() const {
    const EmbeddedPlugins* plugins = EmbeddedPlugins::TryGet();
    return plugins && previous_ && plugins->IsPluginContent(*previous_) && HasFailedStart(*previous_);
  }

  /// For the content of a former box that a plug-in or a control served.
  static bool HasFailedStart(const LayoutContent& content) {
    // The cast is unchecked, so callers first make sure through IsPluginContent or
    // IsControlContent that the content is theirs.
    return static_cast<const ReplacedContent&>(content).HasFailedStart();
  }

  static bool IsTrustedProtocolUrl(const Url& url) {
    return DocPrefs::Get().FindTrustedProtocol(FromLatin1(url.SchemeName())) != nullptr;
  }

  /// The type is compared by its start, so that a version after the name counts as well.
  static bool NamesJavaApplet(WideView type) {
    return StartsWithIgnoreCase(type, WideView(u"application/x-java-applet")) ||
           StartsWithIgnoreCase(type, WideView(u"application/java"));
  }

  // Loading counts too, so content can be chosen while its data are still on the way.
  static bool HasStarted(InlineLoadResult result) {
    return result == InlineLoadResult::Loading || result == InlineLoadResult::Loaded;
  }

  ContentChoice ChooseForInput() {
    switch (element_.GetInputType()) {
      case InputType::Hidden: return NoBox();
      case InputType::Image:
        // An image button shares ChoosePicture with IMG, but not the test for drawings.
        rendering_.LoadInline(element_.GetImageUrl(), InlineKind::Image, element_);
        return ChoosePicture();
      default: return ChooseFormControl();
    }
  }

  ContentChoice ChooseFormControl() {
    const FormObject* kept = previous_ ? previous_->GetFormObject() : nullptr;
    // A form object that still fits goes on with its widget. Content without a form object is not
    // touched and stays with the caller.
    if (kept && kept->FitsElement()) return {std::move(previous_)};
    // The old object gives the value back before the new one takes it.
    if (kept) previous_.reset();
    std::unique_ptr<FormObject> object = FormObjectCreate(document_, element_, style_);
    // No box, rather than Fallback, which would lay out the control's children as ordinary
    // content.
    if (!object) return NoBox();
    return {std::make_unique<FormControlContent>(std::move(object))};
  }

  ContentChoice ChooseForImg() {
    // A skin image needs no URL, so this comes before the test for an empty one and starts no
    // load.
    if (element_.HasAttr(InternalAttr::SkinImageName)) return Make<ImageContent>();
    const Url url = element_.GetImageUrl();
    if (url.IsEmpty()) return NoBox();
    rendering_.LoadInline(url, InlineKind::Image, element_);
    // With images off a drawing is not framed either, and goes on to ChoosePicture like other
    // pictures.
    const bool is_drawing =
        rendering_.GetDisplayMode().ShowsImages() && ReplacedContentType(element_, url) == ElementType::Iframe;
    return is_drawing ? Make<InlineFrameContent>() : ChoosePicture();
  }

  ContentChoice ChoosePicture() {
    // The map is looked up only when it is to be shown as links. If none is found, the picture is
    // shown as usual; otherwise the generated links become the children that Fallback lays out.
    const bool as_links = ImageContent::ShowsMapAsLinks(rendering_, element_);
    const HtmlElement* map = as_links ? FindImageMap(element_) : nullptr;
    if (!map) return Make<ImageContent>();
    CreateImageMapLinks(*map);
    return Fallback();
  }

  // Areas without alt text are left out. An area with a href gets a generated A around its text,
  // one without puts the text straight into the element, and a space follows each. Areas "Home"
  // with a link and "Logo" without give a link "Home", a space, the text "Logo" and a space.
  void CreateImageMapLinks(const HtmlElement& map) {
    for (const HtmlElement& area : Subtree(map)) {
      const WideView alt = area.IsMatchingType(ElementType::Area) ? area.GetTextAttr(HtmlAttr::Alt) : WideView();
      if (alt.empty()) continue;
      HtmlElement* holder = &element_;
      if (const auto href = area.FindTextAttr(HtmlAttr::Href)) {
        holder = &element_.AppendChild(MakeGeneratedElement(profile_, ElementType::A));
        holder->SetAttr(HtmlAttr::Href, AttrValue::Text(*href));
      }
      holder->AppendChild(HtmlElement::ConstructText(alt, {}, InsertionKind::Generated));
      element_.AppendChild(HtmlElement::ConstructText(u" ", {}, InsertionKind::Generated));
    }
  }

  // Any one of the three reasons is enough. An SVG shown by an element other than IFRAME, or a
  // frame in a generated page, is therefore framed even where inline frames are turned off.
  ContentChoice ChooseFrame(const Url& url) {
    const bool is_drawing =
        !element_.IsMatchingType(ElementType::Iframe) && url.Final().GetContentType() == ContentType::Svg;
    const bool is_own_page = rendering_.GetUrl().HasMark(UrlMark::Generated);
    const bool is_allowed =
        profile_.IsEnabled(DocumentFeature::InlineFrames) && rendering_.CheckSiteCompatibility(&url);
    return is_drawing || is_own_page || is_allowed ? Make<InlineFrameContent>() : Fallback();
  }

  ContentChoice ChooseForObject() {
    if (IsJsPluginObject(element_, document_)) return Fallback();
    // A plug-in that refused to start leaves the element to the content it holds for browsers without it.
    if (HasFailedPlugin()) return Fallback();
    if (const EmbeddedControls* controls = ServingControls()) {
      const bool kept = previous_ && controls->IsControlContent(*previous_);
      // Control content that failed to start gives way to the object's children; in every other
      // case it is kept or created.
      return kept && HasFailedStart(*previous_) ? Fallback() : MakeControl(*controls);
    }
    const Url url = GetEmbeddedUrl(element_);
    const InlineLoadResult load = rendering_.LoadInline(url, InlineKind::Generic, element_);
    const std::optional<ElementType> type =
        ResolveObjectContentType(element_, url, !profile_.IsTreeComplete(), &rendering_);
    // Data that the user hands to another application is plug-in content, though the browser cannot load it.
    const bool is_handed_off = !url.IsEmpty() && !HasStarted(load) && IsTrustedProtocolUrl(url);
    // A type that did resolve to something more definite, such as a picture, takes the usual path
    // below.
    if (is_handed_off && (!type || *type == ElementType::Object)) return MakePlugin();
    // While the type is open, an object with a load under way, or with no URL, gets no box. Once
    // the load could not start, its children are shown.
    if (!type) return url.IsEmpty() || HasStarted(load) ? NoBox() : Fallback();
    if (*type == ElementType::Iframe) return ChooseFrame(url);
    // Frames have already returned, so turning images off sends both pictures and plug-ins to the
    // fallback.
    if (!rendering_.GetDisplayMode().ShowsImages()) return Fallback();
    if (*type == ElementType::Img) {
      return HasStarted(rendering_.LoadInline(url, InlineKind::Image, element_)) ? Make<ImageContent>() : Fallback();
    }
    if (*type != ElementType::Embed || !profile_.IsEnabled(DocumentFeature::Plugins)) return Fallback();
    // An object without a URL can still get a plug-in; the load is then not tried at all.
    const bool has_data = url.IsEmpty() || HasStarted(rendering_.LoadInline(url, InlineKind::Embed, element_));
    return has_data ? MakePlugin() : Fallback();
  }

  ContentChoice ChooseForEmbed() {
    // A Java applet named by an EMBED is shown as an APPLET is: there is no Java here, and an EMBED has no fallback.
    if (NamesJavaApplet(element_.GetTextAttr(HtmlAttr::Type))) return Fallback();
    // Unlike for an OBJECT, a control that failed to start is kept here.
    if (const EmbeddedControls* controls = ServingControls()) return MakeControl(*controls);
    // A plug-in that refused to start keeps its placeholder, and the page no longer waits for its data.
    if (HasFailedPlugin()) return MakePlugin();
    const Url url = GetEmbeddedUrl(element_);
    rendering_.LoadInline(url, InlineKind::Embed, element_);
    // The page that a server sends for missing data is not those data, and is not shown in their place.
    const bool is_missing = url.Final().HttpResponseCode() >= 400;
    const NarrowString type = GetEmbeddedType(element_, url.Final());
    // With no URL, or an answer such as 404, the viewer stays null and the element ends up with a
    // plug-in.
    const Viewer* viewer = url.IsEmpty() || is_missing ? nullptr : ViewerManager::Get().FindViewerForContentType(type);
    const bool is_shown = viewer && viewer->action == ViewerAction::Show && viewer->content_type != ContentType::Wav &&
                          viewer->content_type != ContentType::Midi;
    // WAV and MIDI go to a plug-in even when their viewer would show them.
    return is_shown ? ChooseFrame(url) : MakePlugin();
  }

  DocumentParts& document_;
  DocumentRendering& rendering_;
  DocumentProfile& profile_;
  HtmlElement& element_;
  const LayoutProperties& style_;
  std::unique_ptr<LayoutContent>& previous_;
};

}  // namespace

ContentChoice ChooseReplacedContent(LayoutContext& context, HtmlElement& element, const LayoutProperties& style,
                                    std::unique_ptr<LayoutContent>& previous) {
  return ContentChooser(context, element, style, previous).Choose();
}

}  // namespace torvi
