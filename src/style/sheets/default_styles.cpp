/*
 * Supplies the built-in style sheets as CSS text that still has to be parsed. The fixed sheets are
 * views of string literals, so they stay valid as long as the program runs. MakePreferenceStyles
 * builds its text anew from the preferences at each call: it walks two tables, and the type of the
 * entry picks the MakeRule overload that writes the rule. Preferences are looked up for the host
 * in the settings, so the text made for one host may not suit another.
 */
#include "style/sheets/default_styles.h"

#include <algorithm>

#include "prefs/collections/display_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "style/cascade/style_settings.h"
#include "style/css_value.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

/// The elements that one font and one colour of the preferences are for.
struct DefaultStyleEntry {
  // Copied in front of the brace as it stands, so a comma list works.
  WideView selectors;
  FontPref font;
  ColorPref color;
  /// Controls take nothing from the text around them. Other elements scale with it, and inherit what the user has
  /// left the same as for normal text.
  bool is_control = false;
};

// A submit button matches both the input row and the button row. The attribute selector is more
// specific, so the button row decides. Both rows write the same set of properties, so nothing of
// the input row shows through.
constexpr DefaultStyleEntry kDefaultStyles[] = {
    {u"h1", FontPref::H1, ColorPref::H1},
    {u"h2", FontPref::H2, ColorPref::H2},
    {u"h3", FontPref::H3, ColorPref::H3},
    {u"h4", FontPref::H4, ColorPref::H4},
    {u"h5", FontPref::H5, ColorPref::H5},
    {u"h6", FontPref::H6, ColorPref::H6},
    {u"pre, xmp, listing, plaintext, tt, code, kbd, samp", FontPref::Pre, ColorPref::Pre},
    {u"textarea", FontPref::FormText, ColorPref::FormText, true},
    {u"input, select, keygen", FontPref::FormInput, ColorPref::FormInput, true},
    {u"button, input[type=submit], input[type=reset], input[type=button]", FontPref::FormButton, ColorPref::FormButton,
     true},
};

// The semicolon is part of the result, so declarations can be joined without a separator.
WideString Declare(WideView property, const CssValue& value) {
  WideString text = Concat(property, u':');
  value.Serialize(text);
  return text + u';';
}

CssColor GetColor(ColorPref color, const StyleSettings& settings) {
  return CssColor::FromRgb(FontColorPrefs::Get().GetColor(color, settings.host));
}

WideString MakeRule(const DefaultStyleEntry& entry, const StyleSettings& settings) {
  const FontAttributes font = FontColorPrefs::Get().GetFont(entry.font, settings.host);
  const FontAttributes& normal = settings.font;
  // Kept as a float, or the division below would drop the fraction: 13 / 16 would give 0 instead
  // of 0.8125.
  const auto size = static_cast<float>(font.size);
  WideString rule = Concat(entry.selectors, u'{');
  // With a normal size of 16, a heading of 32 becomes 2em and scales with its surroundings, while
  // a control of 13 stays at 13px. The lower bound of 1 prevents a division by zero.
  rule += Declare(u"font-size", entry.is_control ? CssValue::FromNumber(size, CssUnit::Px)
                                                 : CssValue::FromNumber(size / std::max(normal.size, 1), CssUnit::Em));
  if (entry.is_control || font.font_number != normal.font_number)
    rule += Declare(u"font-family",
                    CssValue::FromText(CssValue::Type::String, FontManager::Get().GetFontFaceName(font.font_number)));
  // The weight counts in hundreds: 7 becomes 700.
  if (entry.is_control || font.weight != normal.weight)
    rule += Declare(u"font-weight", CssValue::FromNumber(font.weight * 100.0f));
  // Either value can be needed. If the normal font is italic, an upright heading has to say so or
  // it would inherit the slant.
  if (entry.is_control || font.italic != normal.italic)
    rule += font.italic ? u"font-style:italic;" : u"font-style:normal;";
  // A heading whose colour equals that of normal text gets no declaration, so it inherits the
  // colour a page gives its parent.
  if (const CssColor color = GetColor(entry.color, settings); entry.is_control || color != settings.text_color)
    rule += Declare(u"color", CssValue::FromColor(color));
  return rule + u'}';
}

/// The preferences for links in one state.
struct LinkStyleEntry {
  WideView selectors;
  ColorPref color;
  // Whether a colour is declared at all. When off, the rule leaves the link's colour alone.
  DisplayPref has_color;
  DisplayPref underline;
  DisplayPref strike_through;
};

// A link is in one of the two states at a time, so the rows do not compete and their order has no
// effect.
constexpr LinkStyleEntry kLinkStyles[] = {
    {u"a:link, *|anchor:link", ColorPref::Link, DisplayPref::LinkColor, DisplayPref::LinkUnderline,
     DisplayPref::LinkStrikeThrough},
    {u"a:visited", ColorPref::VisitedLink, DisplayPref::VisitedLinkColor, DisplayPref::VisitedLinkUnderline,
     DisplayPref::VisitedLinkStrikeThrough},
};

WideString MakeRule(const LinkStyleEntry& entry, const StyleSettings& settings) {
  // Without the user's link settings, no display preference is read and links are coloured,
  // underlined and not struck through. The colour itself still comes from the preferences.
  const auto is_on = [&](DisplayPref pref, bool usual) {
    return settings.user_link_settings ? DisplayPrefs::Get().Boolean(pref, settings.host) : usual;
  };
  WideString rule = Concat(entry.selectors, u"{cursor:pointer;");
  if (is_on(entry.has_color, true)) rule += Declare(u"color", CssValue::FromColor(GetColor(entry.color, settings)));
  // Each word brings its own space, so with both on the value is " underline line-through". With
  // both off the value must be an explicit none, as an empty one would be invalid CSS.
  const WideString lines = Concat(is_on(entry.underline, true) ? u" underline" : u"",
                                  is_on(entry.strike_through, false) ? u" line-through" : u"");
  return Concat(rule, u"text-decoration:", lines.empty() ? u"none" : lines, u'}');
}

}  // namespace

WideString MakePreferenceStyles(const StyleSettings& settings) {
  WideString text;
  for (const DefaultStyleEntry& entry : kDefaultStyles) text += MakeRule(entry, settings);
  for (const LinkStyleEntry& entry : kLinkStyles) text += MakeRule(entry, settings);
  // An outline takes no room in the layout, so the frame does not shift the text, and currentColor
  // follows the link's own colour.
  if (settings.user_link_settings && DisplayPrefs::Get().Boolean(DisplayPref::LinkFrame, settings.host))
    text += u"a:link, a:visited { outline: 1px solid currentColor }";
  return text;
}

// Several rules here rely on specificity rather than order. A hidden input stays hidden although a
// later rule makes inputs inline-block, because its attribute selector weighs more. "ul ul ul"
// likewise beats "ul ul", and the right-to-left rules must reset the left padding or margin that
// the plain list rules set.
WideView GetHtmlDefaultStyles() {
  // The raw string lets "\200B" reach the CSS parser as a CSS escape. "pre code" inherits its size
  // because MakePreferenceStyles gives both elements a size in em: at a ratio of 13/16, text of
  // 16px would shrink to 13px and then to about 10.6px. Cells inherit vertical-align from the row
  // and the row from its group, which is how middle reaches them.
  return uR"css(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dir, menu, dl, dt, dd, address, blockquote, bq, center, hr, pre,
xmp, listing, plaintext, form, fieldset, legend, isindex, frameset, frame, optgroup, option, article, aside, details,
summary, figure, figcaption, footer, header, hgroup, main, nav, section { display: block }
head, title, meta, link, base, basefont, style, script, area, param, bgsound, datalist, event-source, xml, template,
input[type=hidden], [repeat="template"] { display: none }

body { margin: 8px }
p, dl, ul, ol, dir, menu, pre, xmp, listing, plaintext { margin-top: 1em; margin-bottom: 1em }
blockquote, bq, figure { margin: 1em 40px }
h1 { margin: .67em 0 }
h2 { margin: .83em 0 }
h3 { margin: 1em 0 }
h4 { margin: 1.33em 0 }
h5 { margin: 1.67em 0 }
h6 { margin: 2.33em 0 }
center { text-align: -t-center }
hr { margin: .5em auto; border: 1px inset; color: gray }

b, strong { font-weight: bolder }
i, em, cite, var, dfn, address { font-style: italic }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
blink { text-decoration: blink }
big { font-size: larger }
small, sub, sup { font-size: smaller }
sub { vertical-align: sub; line-height: normal }
sup { vertical-align: super; line-height: normal }
pre, xmp, listing, plaintext { white-space: pre }
pre code, pre tt, pre kbd, pre samp, code code, tt tt { font-size: inherit }
nobr { white-space: nowrap }
wbr::before { content: "\200B"; white-space: normal }
q::before { content: open-quote }
q::after { content: close-quote }
bdo { unicode-bidi: bidi-override }
abbr[title], acronym[title] { border-bottom: 1px dotted }

li { display: list-item }
ul, ol, dir, menu { padding-left: 40px }
dd { margin-left: 40px }
html[dir=rtl] ul, html[dir=rtl] ol, body[dir=rtl] ul, body[dir=rtl] ol, ul[dir=rtl], ol[dir=rtl] {
  padding-left: 0; padding-right: 40px
}
html[dir=rtl] dd, body[dir=rtl] dd, dl[dir=rtl] dd { margin-left: 0; margin-right: 40px }
ul, dir, menu { list-style-type: disc }
ol { list-style-type: decimal }
ul ul, ol ul { list-style-type: circle }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square }
ul ul, ul ol, ul dl, ol ul, ol ol, ol dl, dl ul, dl ol, dl dl { margin-top: 0; margin-bottom: 0 }

table { display: table; box-sizing: border-box; border-collapse: separate; border-spacing: 2px; text-indent: 0 }
caption { display: table-caption; text-align: center }
colgroup { display: table-column-group }
col { display: table-column }
thead { display: table-header-group }
tbody { display: table-row-group }
tfoot { display: table-footer-group }
tr { display: table-row }
td, th { display: table-cell; padding: 1px }
thead, tbody, tfoot, table > tr { vertical-align: middle }
tr, td, th { vertical-align: inherit }
th { font-weight: bold; text-align: center }

input, textarea, select, keygen, button {
  display: inline-block; font-variant: normal; line-height: normal; letter-spacing: normal; word-spacing: normal;
  text-transform: none; text-indent: 0; text-shadow: none; text-align: default
}
select, button, input[type=submit], input[type=reset], input[type=button] { box-sizing: border-box }
button, input[type=submit], input[type=reset], input[type=button] { text-align: center }
button { padding: 3px 8px }
input[type=submit], input[type=reset], input[type=button] { padding: 1px 8px }
button:disabled { color: GrayText }
input[type=checkbox], input[type=radio] { margin: 3px }
textarea { white-space: pre-wrap; vertical-align: text-bottom }
fieldset { margin: 0 2px; padding: .35em .75em .625em; border: 2px groove silver }
legend { padding: 0 2px }

iframe { border: 2px inset gray }
marquee { display: -wap-marquee; -wap-marquee-loop: infinite; overflow: hidden }
)css";
}

// The form margin and the input box sizing have the same specificity as rules in the HTML sheet,
// so within one origin they take effect only if this text comes later. The table rule stops font
// settings of the surrounding text from being inherited into tables.
WideView GetQuirksModeStyles() {
  return uR"css(
form { margin-bottom: 1em }
table {
  font-size: medium; font-weight: normal; font-style: normal; font-variant: normal; line-height: normal;
  white-space: normal; text-align: default
}
body > li, div > li, td > li { list-style-position: inside }
img[align=left] { margin-right: 3px }
img[align=right] { margin-left: 3px }
input, textarea { box-sizing: border-box }
)css";
}

// The prefixes must be declared before the rules that use them, since a selector with an unknown
// prefix is dropped. Universal selectors inside :not() add no specificity, so the :root rule wins
// and the root gets no indent. At one font size, its children then start at 1.5em and theirs at
// 3em.
WideView GetUnstyledXmlStyles() {
  return uR"css(
@namespace html url(http://www.w3.org/1999/xhtml);
@namespace svg url(http://www.w3.org/2000/svg);
*|*:not(html|*):not(svg|*) { display: block; margin-left: 1.5em }
*|*:root { margin-left: 0 }
)css";
}

// The !important declarations outrank normal ones, including those of the page. With border-box,
// padding and border count towards the width, so a control limited to 100% does not stick out of
// its column.
WideView GetSingleColumnStyles() {
  return uR"css(
body { margin: 2px }
blockquote, bq, figure, dd { margin-left: 8px; margin-right: 0 }
ul, ol, dir, menu { padding-left: 20px }
fieldset { margin: 0; padding: 2px }
td, th { padding: 0 4px 0 0; vertical-align: baseline !important }
table, td, th { border-style: none !important }
input, select, textarea, button, iframe { box-sizing: border-box; max-width: 100% }
)css";
}

// max-width limits wide boxes without stretching narrow ones. Preformatted text keeps its spaces
// and line breaks, but long lines may now wrap.
WideView GetFitToWidthStyles() {
  return uR"css(
body, div, form, p, hr, table, input, select, textarea, main, section, article, header, footer { max-width: 100% }
pre { white-space: pre-wrap }
)css";
}

}  // namespace torvi
