#pragma once

#include <cstdint>
#include <memory>

#include "foundation/containers/weak.h"
#include "layout/replaced/object_contents.h"
#include "layout/replaced/replaced_content.h"

namespace torvi {

class FramesDocument;
class PaintDevice;
class PluginInstance;
class PluginWindow;
class Url;
struct ViewerDecision;
enum class ViewerAction : uint8_t;

/// An EMBED, or an OBJECT that stands for one: a plug-in, a sound, or a placeholder when nothing can show the data.
class EmbedContent final : public ReplacedContent {
 public:
  EmbedContent();
  ~EmbedContent() override;

  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  void MarkContentDirty(DocumentRendering& document) override;
  void Hide(DocumentRendering& document, HtmlElement& element) override;
  bool HandlePointer(DomEventType type, const PointerEvent& event) override;
  bool HasFailedStart() const override;
  /// Over a placeholder, which plug-in the content needs, or that it did not start.
  WideString GetPointerStatus() const override;

 private:
  /// Undecided runs the set-up again at the next layout. NotPlayed: media of a type that can run scripts, in a page
  /// whose server may not run them. NoInstance: the plug-in is there but no instance of it could be made; nothing is
  /// shown.
  enum class State { Undecided, Running, SoundPlayed, Placeholder, NotPlayed, NoInstance };

  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  void OnSized(LayoutContext& context, Size unfitted) override;
  /// Each new size of a running plug-in takes its window out of sight until the box is painted again.
  void MoveWindowOutOfSight();

  bool IsHiddenByAttribute() const;
  State SetupPlugin(LayoutContext& context);
  State DecideWithoutPlugin(DocumentRendering& document, const Url& source, ViewerAction action);
  State StartPlugin(LayoutContext& context, const Url& url, const ViewerDecision& decision);
  /// False when the document ran out of memory making its script environment.
  bool AnnounceInstance(FramesDocument& frames_doc);
  State PlaySound(const DocumentRendering& document, const Url& url) const;

  void DestroyInstance();

  /// The plug-in manager owns it.
  PluginInstance* instance_ = nullptr;
  /// Made in the document's paint device before the first instance, and removed from it with the instance.
  PluginWindow* plugin_window_ = nullptr;
  Weak<PaintDevice> window_device_;
  State state_ = State::Undecided;
  /// The plug-in that the content's type calls for, as users know it; else the type itself.
  WideString plugin_name_;
};

/// The plug-ins as layout asks for them; the plug-in manager keeps one while it runs.
class PluginEmbeds final : public EmbeddedPlugins {
 public:
  std::unique_ptr<ReplacedContent> CreateContent() const override;
  bool IsPluginContent(const LayoutContent& content) const override;
};

}  // namespace torvi
