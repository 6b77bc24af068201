/*
 * Decides whether an element may be rendered from its conditional processing attributes.
 * SvgPassesConditions runs the tests one after another and stops at the first that fails. List
 * attributes go from AttributeText through ForEachItem to a test for one item. A missing viewer or
 * font manager makes its test fail, while missing network preferences fall back to English.
 */
#include "svg/render/svg_conditions.h"

#include <array>

#include "document/html_element.h"
#include "prefs/collections/network_prefs.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "text/fonts/font_manager.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

WideView Trim(WideView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

/// The text of an attribute as written, or nothing when the element lacks it.
std::optional<WideString> AttributeText(const HtmlElement& element, SvgAttr attr) {
  // The order matters: a parsed value comes first, then plain text, then bare presence. Presence
  // without text gives an empty string rather than nothing, and callers rely on that difference:
  // EveryItemPasses passes an absent attribute but fails an empty one.
  if (const SvgAttribute* holder = SvgFindAttribute(element, attr)) return holder->ToString();
  if (const auto text = element.FindTextAttr(attr)) return WideString(*text);
  if (element.HasAttr(attr)) return WideString();
  return std::nullopt;
}

/// Calls `each` with every item of a list separated by `separator` or white space, trimmed and not empty.
template <class Each>
void ForEachItem(WideView text, bool commas, Each each) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !(commas ? text[end] == u',' : IsSpace(text[end]))) ++end;
    // Split at commas, "a, b,,c" gives the pieces "a", " b", "" and "c"; trimming and the check
    // for empty leave the calls a, b and c.
    const WideView item = Trim(text.substr(start, end - start));
    if (!item.empty()) each(item);
    start = end + 1;
  }
}

/// True when the element lacks the list attribute, or when the list has items and every one passes. An empty list
/// fails.
template <class Test>
bool EveryItemPasses(const HtmlElement& element, SvgAttr attr, bool commas, Test test) {
  const auto list = AttributeText(element, attr);
  if (!list) return true;
  bool all = true, any = false;
  ForEachItem(*list, commas, [&](WideView item) {
    any = true;
    // Once an item has failed, the test is not called for the items after it.
    all = all && test(item);
  });
  return any && all;
}

/// The SVG 1.1 features that this engine does not draw.
constexpr std::array<WideView, 11> kUnsupportedFeatures = {u"ContainerAttribute",
                                                           u"ViewportAttribute",
                                                           u"PaintAttribute",
                                                           u"ColorProfile",
                                                           u"Pattern",
                                                           u"Clip",
                                                           u"Mask",
                                                           u"Filter",
                                                           u"Cursor",
                                                           u"BasicClip",
                                                           u"BasicFilter"};

}  // namespace

bool SvgIsFeatureSupported(WideView feature) {
  // The keyword table is the first gate: a string it lacks fails here, and the checks below only
  // take further features away.
  if (!SvgKeywordLookup(SvgKeywords::Features, feature)) return false;
  constexpr WideView kSvg11 = u"http://www.w3.org/TR/SVG11/feature#";
  if (feature.starts_with(kSvg11)) {
    // What follows the prefix is compared as a whole name: a string ending in "#Mask" leaves
    // "Mask", which is listed and so fails.
    const WideView name = feature.substr(kSvg11.size());
    for (const WideView unsupported : kUnsupportedFeatures)
      if (name == unsupported) return false;
  }
  if (feature == u"http://www.w3.org/TR/SVGMobile/Basic/feature#all") return false;
  constexpr WideView kSvg12 = u"http://www.w3.org/Graphics/SVG/feature/1.2/#";
  if (feature.starts_with(kSvg12)) {
    const WideView name = feature.substr(kSvg12.size());
    if (name == u"Audio" || name == u"Video" || name == u"TransformedVideo" || name == u"ComposedVideo") return false;
  }
  return true;
}

bool SvgIsFormatSupported(WideView content_type) {
  const ViewerManager* viewers = ViewerManager::TryGet();
  // Without a viewer manager the viewer stays null and no format counts as supported.
  const Viewer* viewer = viewers ? viewers->FindViewerForContentType(ToLatin1(content_type)) : nullptr;
  return viewer && viewer->action == ViewerAction::Show;
}

bool SvgIsFontKnown(WideView family) {
  const FontManager* fonts = FontManager::TryGet();
  return fonts && fonts->GetFontNumber(family) != FontManager::kNoFont;
}

bool SvgSystemLanguagePasses(WideView system_language, WideView accepted) {
  // A blank list of accepted languages counts as "en", so an element asking for "en" still passes
  // when no preference is set.
  if (Trim(accepted).empty()) accepted = u"en";
  bool passes = false;
  ForEachItem(accepted, true, [&](WideView part) {
    const size_t semicolon = part.find(u';');
    // Without a semicolon, find gives npos and substr takes the whole part. From "de;q=0.8, en"
    // the languages are "de" and "en"; the weights play no role.
    const WideView language = Trim(part.substr(0, semicolon));
    ForEachItem(system_language, true, [&](WideView item) {
      if (item == language) passes = true;
    });
  });
  return passes;
}

bool SvgPassesConditions(const HtmlElement& element) {
  if (!EveryItemPasses(element, SvgAttr::RequiredFeatures, false, SvgIsFeatureSupported)) return false;
  // Presence alone fails the element, whatever the value, so even an empty attribute keeps it from
  // being rendered.
  if (element.HasAttr(SvgAttr::RequiredExtensions)) return false;
  // An element without the attribute skips this test. One with an empty list has no item that
  // could match, and fails.
  if (const auto languages = AttributeText(element, SvgAttr::SystemLanguage)) {
    const NetworkPrefs* prefs = NetworkPrefs::TryGet();
    const WideString accepted = prefs ? prefs->String(NetworkStringPref::HttpAcceptLanguage) : WideString();
    if (!SvgSystemLanguagePasses(*languages, accepted)) return false;
  }
  // Formats are split at white space but fonts at commas, because a family name such as "Times New
  // Roman" holds spaces of its own.
  return EveryItemPasses(element, SvgAttr::RequiredFormats, false, SvgIsFormatSupported) &&
         EveryItemPasses(element, SvgAttr::RequiredFonts, true, SvgIsFontKnown);
}

}  // namespace torvi
