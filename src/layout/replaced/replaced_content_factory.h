#pragma once

#include <memory>

namespace torvi {

class HtmlElement;
class LayoutContent;
class LayoutProperties;
struct LayoutContext;

/// What an element that may show something other than its children turned out to show.
struct ContentChoice {
  /// Null when the element is laid out like any other, with its children.
  std::unique_ptr<LayoutContent> content;
  /// A hidden input, or an object whose type is still unknown.
  bool no_box = false;
};

/// Chooses the content of IMG, INPUT, SELECT, KEYGEN, TEXTAREA, OBJECT, EMBED, APPLET, IFRAME, CANVAS and the root of
/// an SVG, and starts the loads that it needs. `previous` is the replaced content of the element's former box, if any:
/// move from it to keep its widget or plug-in. May append generated children, such as the links of an image map.
ContentChoice ChooseReplacedContent(LayoutContext& context, HtmlElement& element, const LayoutProperties& style,
                                    std::unique_ptr<LayoutContent>& previous);

}  // namespace torvi
