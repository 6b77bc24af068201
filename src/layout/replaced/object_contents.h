#pragma once

#include <memory>

#include "foundation/singleton.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class LayoutContent;
class ReplacedContent;

/// The controls that may serve OBJECT and EMBED elements, as layout sees them. The plug-in folder's control host
/// implements it while its module runs; without it every such element is left to its plug-in or its fallback.
class EmbeddedControls : public Singleton<EmbeddedControls> {
 public:
  /// Whether a control that the allowed-objects list lets the element use serves it; an element that no allowed
  /// control serves keeps showing what it holds for browsers without the control.
  virtual bool ServesElement(const HtmlElement& element, const DocumentParts& document) const = 0;
  /// The content that makes the control and shows it, or a placeholder while there is none.
  virtual std::unique_ptr<ReplacedContent> CreateContent() const = 0;
  /// Whether the content of a former box is such a content, which the new box takes over.
  virtual bool IsControlContent(const LayoutContent& content) const = 0;

 protected:
  EmbeddedControls() = default;
  ~EmbeddedControls() = default;
};

/// The plug-ins that may serve OBJECT and EMBED elements, as layout sees them. The plug-in manager implements it while
/// its module runs; without it such an element shows what it holds for browsers without plug-ins.
class EmbeddedPlugins : public Singleton<EmbeddedPlugins> {
 public:
  /// The content that runs the element's plug-in, plays its sound, or shows a placeholder.
  virtual std::unique_ptr<ReplacedContent> CreateContent() const = 0;
  /// Whether the content of a former box is such a content, which the new box takes over.
  virtual bool IsPluginContent(const LayoutContent& content) const = 0;

 protected:
  EmbeddedPlugins() = default;
  ~EmbeddedPlugins() = default;
};

}  // namespace torvi
