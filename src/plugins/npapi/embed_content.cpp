#include "plugins/npapi/embed_content.h"

#include <string>
#include <string_view>
#include <utility>

#include "browsing/documents/document_scripting.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/document_parts.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/dom_event_type.h"
#include "document/html_element.h"
#include "document/tree/embedded_objects.h"
#include "dom/dom_environment.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "layout/layout_context.h"
#include "layout/layout_string_ids.h"
#include "plugins/npapi/plugin_instance.h"
#include "plugins/npapi/plugin_window_object.h"
#include "plugins/plugin_manager.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/input/pointer_event.h"
#include "prefs/language/language_manager.h"
#include "style/layout_properties.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

constexpr Size kDefaultEmbedSize{150, 150};
constexpr std::string_view kUnspecificType = "application/octet-stream";
/// Shown over a placeholder without alternative text, when the language file has none of its own.
constexpr std::u16string_view kPlaceholderText = u"Image";

/// The names that users know the plug-ins of some types by. Content of any other type names no plug-in.
constexpr std::pair<std::string_view, std::u16string_view> kPluginNames[] = {
    {"application/pdf", u"Adobe Acrobat"},
    {"application/x-al-package", u"Anti-Leech"},
    {"application/x-director", u"Shockwave for Director"},
    {"application/x-mplayer2", u"Windows Media Player"},
    {"application/x-mtx", u"MetaStream 3"},
    {"application/x-mwf", u"Autodesk MapGuide"},
    {"application/x-shockwave-flash", u"Macromedia Flash Player"},
    {"application/x-spt", u"MDL\u00AE Chime"},
    {"audio/x-pn-realaudio-plugin", u"RealPlayer"},
    {"image/svg-xml", u"Adobe SVG Viewer"},
    {"video/quicktime", u"QuickTime"},
};

WideString GetPluginName(std::string_view type) {
  for (const auto& [known, name] : kPluginNames) {
    if (EqualsIgnoreCase(type, known)) return WideString(name);
  }
  return {};
}

/// These can run scripts of their own, and so follow the preference for scripts.
bool IsScriptableMedia(std::string_view type) {
  return StartsWithIgnoreCase(type, "application/x-mplayer2") || StartsWithIgnoreCase(type, "video/x-ms-wmv");
}

/// The plug-in is told the size that layout gave it.
std::vector<std::pair<WideString, WideString>> ReadParameters(const HtmlElement& element, Size size) {
  std::vector<std::pair<WideString, WideString>> parameters;
  for (auto& [name, value] : GetPluginArguments(element)) {
    if (EqualsIgnoreCase(name, "width")) value = FromLatin1(std::to_string(size.width));
    if (EqualsIgnoreCase(name, "height")) value = FromLatin1(std::to_string(size.height));
    parameters.emplace_back(std::move(name), std::move(value));
  }
  return parameters;
}

}  // namespace

std::unique_ptr<ReplacedContent> PluginEmbeds::CreateContent() const { return std::make_unique<EmbedContent>(); }

bool PluginEmbeds::IsPluginContent(const LayoutContent& content) const {
  return dynamic_cast<const EmbedContent*>(&content) != nullptr;
}

EmbedContent::EmbedContent() = default;
EmbedContent::~EmbedContent() { DestroyInstance(); }

void EmbedContent::DestroyInstance() {
  PluginInstance* instance = std::exchange(instance_, nullptr);
  if (PluginManager* plugins = PluginManager::TryGet(); plugins && instance) plugins->DestroyInstance(instance);
  PluginWindow* const window = std::exchange(plugin_window_, nullptr);
  if (PaintDevice* device = window_device_.get(); device && window)
    device->GetPluginWindows().RemovePluginWindow(*window);
  window_device_ = nullptr;
}

bool EmbedContent::HasFailedStart() const { return instance_ && instance_->HasFailedStart(); }

WideString EmbedContent::GetPointerStatus() const {
  if (HasFailedStart()) return GetLanguageString(kStringPluginNotStarted);
  if (state_ != State::Placeholder || plugin_name_.empty()) return {};
  return Format(GetLanguageString(kStringPluginNeeded), plugin_name_);
}

bool EmbedContent::IsHiddenByAttribute() const { return element().GetBoolAttr(HtmlAttr::Hidden); }

IntrinsicSize EmbedContent::GetIntrinsicSize(LayoutContext& context) {
  const int height = context.IsSingleColumn() ? element().GetNumberAttr(HtmlAttr::Height) : 0;
  return {kDefaultEmbedSize.width, height > 0 ? height : kDefaultEmbedSize.height, {}};
}

void EmbedContent::OnSized(LayoutContext& context, Size) {
  if (instance_) return MoveWindowOutOfSight();
  // What a placeholder stands for is looked at again at each layout: the settings may have changed since.
  if (state_ == State::Undecided || state_ == State::Placeholder || state_ == State::NotPlayed)
    state_ = SetupPlugin(context);
}

// Painting places the window again where the box now lies; a box that no longer shows leaves it out of sight, not over
// what has taken its place.
void EmbedContent::MoveWindowOutOfSight() {
  PaintDevice* const device = window_device_.get();
  if (!device) return;
  const Size size = box().GetContentRect().GetSize();
  const Point scroll = device->GetViewScrollPosition();
  const Rect last = instance_->DocumentRect();
  IgnoreStatus(instance_->SetWindow({scroll.x - size.width, scroll.y - size.height, size.width, size.height}, false));
  // A box that stays where it was is drawn again, and its window with it.
  if (!last.IsEmpty()) device->Invalidate(last);
}

/// The type that has become known may ask for a frame instead.
void EmbedContent::MarkContentDirty(DocumentRendering& document) {
  if (state_ == State::Undecided) element().MarkPropsDirty(&document);
}

EmbedContent::State EmbedContent::SetupPlugin(LayoutContext& context) {
  DocumentRendering& document = *context.rendering;
  if (!document.GetProfile()->IsEnabled(DocumentFeature::Plugins)) return State::Undecided;
  const Url source = GetEmbeddedUrl(element());
  const Url url = source.Final();
  const NarrowString declared = DeclaredType(element());
  NarrowString type = declared;
  // A plug-in starts with the data it is given only once the server has said what they are. Data that are not on
  // their way, as for a declared type that nothing shows, are not waited for.
  if (!url.IsEmpty()) {
    const LoadStatus status = url.GetLoadStatus();
    if (url.HttpResponseCode() >= 400) {
      // The page that a server sends for missing data says nothing of what they were.
    } else if (status == LoadStatus::Loaded || url.HttpResponseCode() > 0) {
      if (type.empty()) type = url.MimeType();
      if (type.empty()) return State::Undecided;
    } else if (status == LoadStatus::Loading ||
               (type.empty() && status != LoadStatus::Failed && status != LoadStatus::Unloaded)) {
      return State::Undecided;
    }
  }
  plugin_name_ = GetPluginName(type);

  const ViewerDecision decision = ViewerManager::Get().GetActionForContentType(url, type);
  if (decision.action != ViewerAction::Plugin) return DecideWithoutPlugin(document, source, decision.action);
  if (IsScriptableMedia(type) && !ScriptPrefs::Get().Boolean(ScriptPref::Scripting, document.GetHostName())) {
    document.RemoveInlineRef(source, element(), InlineKind::Embed);
    return State::NotPlayed;
  }
  const State state = StartPlugin(context, url, decision);
  if (state == State::NoInstance && url.IsLoading()) document.RemoveInlineRef(source, element(), InlineKind::Embed);
  return state;
}

/// Content that no plug-in shows: a placeholder, or a sound that plays in the background.
EmbedContent::State EmbedContent::DecideWithoutPlugin(DocumentRendering& document, const Url& source,
                                                      ViewerAction action) {
  if (action != ViewerAction::Show && !IsHiddenByAttribute()) {
    if (action == ViewerAction::Ask || action == ViewerAction::Undecided)
      document.RemoveInlineRef(source, element(), InlineKind::Embed);
    return State::Placeholder;
  }
  return source.Final().IsLoaded() ? PlaySound(document, source.Final()) : State::Undecided;
}

EmbedContent::State EmbedContent::StartPlugin(LayoutContext& context, const Url& url, const ViewerDecision& decision) {
  PluginManager* plugins = PluginManager::TryGet();
  if (!plugins) return State::NoInstance;
  const Size size = box().GetContentRect().GetSize();
  // The plug-in's window is made hidden and out of sight, with the plug-in's size; painting places it over the box.
  if (!plugin_window_) {
    PaintDevice* const device = context.rendering->GetView().GetVisualDevice();
    plugin_window_ =
        device ? device->GetPluginWindows().AddPluginWindow({-size.width, -size.height, size.width, size.height}, false)
               : nullptr;
    if (!plugin_window_) return State::NoInstance;
    window_device_ = device;
    device->GetPluginWindows().ShowPluginWindow(*plugin_window_, false);
  }
  const PluginRequest request{decision.application,
                              decision.mime_type,
                              ReadParameters(element(), size),
                              context.rendering->IsPluginWrapper(),
                              element().IsMatchingType(ElementType::Embed) && element().GetEmbedUrl().IsEmpty(),
                              plugin_window_};
  FramesDocument& frames_doc = context.frames_doc->GetFramesDocument();
  instance_ = plugins->CreateInstance(frames_doc, element(), url, request);
  if (!instance_) return State::NoInstance;
  if (!AnnounceInstance(frames_doc)) return State::Running;

  // The source's data goes to the plug-in as its first stream.
  if (url.IsEmpty() || IsError(instance_->NewUrlStream(url, {}))) return State::Running;
  const bool trusts_server = !url.MimeType().empty() && !EqualsIgnoreCase(url.MimeType(), kUnspecificType);
  IgnoreStatus(instance_->OnUrlHeaders(url.Id(), trusts_server ? url.MimeType() : decision.mime_type));
  return State::Running;
}

/// The page's user scripts hear of a plug-in that has started, while scripts run in the document.
bool EmbedContent::AnnounceInstance(FramesDocument& frames_doc) {
  if (frames_doc.GetScripts().ConstructScriptEnvironment() == STATUS_NO_MEMORY) return false;
  DomEnvironment* environment = DomEnvironment::Of(frames_doc.GetScripts());
  if (environment && environment->IsEnabled()) environment->PluginInitialized(element());
  return true;
}

EmbedContent::State EmbedContent::PlaySound(const DocumentRendering& document, const Url& url) const {
  if (IsError(url.EnsureCacheLoaded())) return State::Placeholder;
  const WideString path = url.LocalFilePath();
  const ContentType type = url.GetContentType();
  if (path.empty() || (type != ContentType::Wav && type != ContentType::Midi)) return State::Placeholder;

  const auto allows = [&](DocPref pref) { return DocPrefs::Get().Boolean(pref, document.GetHostName()); };
  if (allows(DocPref::PlayBackgroundSound) && allows(DocPref::SoundsEnabled)) {
    PaintDevice& device = *document.GetView().GetVisualDevice();
    type == ContentType::Wav ? device.PlayWaveSound(path) : device.PlayMidiSound(path);
  }
  return State::SoundPlayed;
}

void EmbedContent::Paint(DocumentRendering&, PaintDevice& device, const Rect&) {
  if (state_ == State::Placeholder || state_ == State::NotPlayed || HasFailedStart()) {
    if (const std::optional<WideView> alt = element().FindTextAttr(HtmlAttr::Alt))
      return PaintPlaceholder(device, *alt);
    const WideString text = GetLanguageString(kStringPluginPlaceholder);
    return PaintPlaceholder(device, text.empty() ? WideView(kPlaceholderText) : WideView(text));
  }
  if (!instance_) return;
  // A hidden element's plug-in runs, and is not seen.
  const bool visible = !IsHiddenByAttribute();
  const Rect content = box().GetContentRect();
  IgnoreStatus(instance_->SetWindow(content.Offset(device.GetTranslation()), visible));
  if (plugin_window_ && window_device_.get() == &device && visible) {
    device.GetPluginWindows().ShowPluginWindow(*plugin_window_, true);
    // It stays where it is on the screen while the content scrolls under it.
    if (box().IsInFixedBox()) device.GetPluginWindows().SetPluginWindowFixed(*plugin_window_);
  }
  if (visible) instance_->Paint(device, content);
}

bool EmbedContent::HandlePointer(DomEventType type, const PointerEvent& event) {
  if (!instance_ || instance_->HasFailedStart()) return false;
  PluginPointerAction action = PluginPointerAction::Move;
  if (type == DomEventType::MouseDown)
    action = event.click_count == 2 ? PluginPointerAction::DoublePress : PluginPointerAction::Press;
  else if (type == DomEventType::MouseUp)
    action = PluginPointerAction::Release;
  else if (type == DomEventType::MouseWheel)
    action = PluginPointerAction::Wheel;
  else if (type != DomEventType::MouseMove)
    return false;
  return instance_->HandleInput(static_cast<int>(action), event.position, event.button, event.wheel_delta);
}

void EmbedContent::Hide(DocumentRendering&, HtmlElement&) { DestroyInstance(); }

}  // namespace torvi
