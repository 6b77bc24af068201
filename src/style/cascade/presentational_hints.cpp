/*
 * Translates the attributes of one element, such as width, align or bgcolor, into CSS declarations
 * and appends them to the caller's list. CollectPresentationalHints() makes a collector for the
 * element and runs the HTML, WML and SVG parts that apply to it. Nothing is weighed or removed
 * here, so one property may be added several times. The order of the calls therefore matters: the
 * code counts on a later declaration replacing an earlier one, as DeclarationContest does between
 * equals.
 */
#include "style/cascade/presentational_hints.h"

#include <algorithm>

#include "document/document_frame.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/svg_image.h"
#include "document/svg_support.h"
#include "document/tree/form_control_kinds.h"
#include "document/wml/wml_context.h"
#include "style/css_parser.h"
#include "style/selectors/selector_matcher.h"

namespace torvi {
namespace {

using Property = CssProperty;
using Keyword = CssKeyword;
using enum ElementType;

constexpr CssColor kRuleColor = CssColor::FromRgb(0x808080);

/// Which sides of a box get a border.
struct BorderSides {
  // All sides are off by default, so an initializer names just those that get a border.
  bool top = false, right = false, bottom = false, left = false;
};
constexpr BorderSides kAllSides{true, true, true, true};
constexpr BorderSides kTopAndBottom{.top = true, .bottom = true};
constexpr BorderSides kLeftAndRight{.right = true, .left = true};

BorderSides GetFrameSides(TableFrame frame) {
  switch (frame) {
    case TableFrame::Void: return {};
    case TableFrame::Above: return {.top = true};
    case TableFrame::Below: return {.bottom = true};
    case TableFrame::Lhs: return {.left = true};
    case TableFrame::Rhs: return {.right = true};
    case TableFrame::Hsides: return kTopAndBottom;
    case TableFrame::Vsides: return kLeftAndRight;
    // Reached by an unset frame as well, so a table with only a border attribute is framed on all
    // four sides.
    default: return kAllSides;
  }
}

/// Turns the attributes of one element into declarations.
class HintCollector {
 public:
  // Keeps references only: the element, the profile and the list must outlive the collector.
  HintCollector(const HtmlElement& element, const DocumentProfile& profile, std::vector<CssDeclaration>& hints)
      : element_(element), profile_(profile), hints_(hints) {}

  void AddHtml(SelectorMatcher& matcher) {
    // What comes from the surrounding table or frame goes in before the element's own attributes,
    // so that these win. A body with leftmargin 5, in a frame element with marginwidth 10, gets 10
    // first and then 5.
    if (Is(Td, Th, Tr, Tbody, Thead, Tfoot, Colgroup)) AddFromEnclosingTable();
    if (Is(Body)) AddFrameMargins();
    if (Is(Table)) AddTableBorder();
    if (Is(A)) AddLinkColor(matcher);
    for (const HtmlAttrEntry& attribute : element_.attributes()) {
      AddBoxAttribute(attribute);
      AddTextAttribute(attribute);
      AddColorAttribute(attribute);
      if (Is(Marquee)) AddMarqueeAttribute(attribute);
    }
    if (Is(Body)) AddBodyMargins();
    if (Is(Hr)) AddRule();
    // Comes after the loop, so it also overrides a nowrap attribute. An absent mode adds nothing,
    // while a mode of 0 forbids wrapping.
    if (const auto wraps = element_.FindNumberAttr(WmlAttr::Mode))
      Add(Property::WhiteSpace, *wraps ? Keyword::Normal : Keyword::Nowrap);
  }

  void AddWml() {
    // Only the current card of a deck is displayed. Without a WML context there is no current card
    // to compare with, and no card is hidden on that ground.
    const bool is_other_card =
        Is(WmlElementType::Card) && profile_.HasWmlContext() && profile_.GetWmlContext()->current_card() != &element_;
    if (is_other_card || element_.GetBoolAttr(InternalAttr::WmlNoopDo)) Add(Property::Display, Keyword::None);
  }

  /// An SVG presentation attribute has its property's name and syntax, but its numbers need no unit. The size of an
  /// svg element sizes its box, unless it is a drawing that fills the frame of a picture.
  void AddSvg() {
    const CssParseOptions options{.base_url = profile_.base_url(), .quirks = true};
    const DocumentRendering* document = profile_.rendering();
    const bool takes_size = Is(SvgElementType::Svg) && !(document && DrawingFillsFrame(*document, element_));
    for (const HtmlAttrEntry& attribute : element_.attributes()) {
      if (attribute.key.vocabulary != NamespaceType::Svg || attribute.key.IsNamed()) continue;
      const auto property = CssPropertyLookup(attribute.Name());
      // The lookup may have found nothing. An empty optional equals neither value, so the test is
      // valid before `property` itself is checked below.
      const bool is_size = property == Property::Width || property == Property::Height;
      if (!property || (is_size && !takes_size)) continue;
      SvgSupport* svg = SvgSupport::TryGet();
      // With SVG support present, that decides the text and may withhold it, in which case the
      // attribute is skipped. Otherwise the attribute's own text is parsed.
      const std::optional<WideString> given =
          svg ? svg->GetPresentationText(element_, attribute) : WideString(element_.AttrValueText(attribute));
      if (!given) continue;
      const WideString& text = *given;
      // A text area's lines align to the start or the end of its width, which CSS calls left and right.
      if (property == Property::TextAlign && (text == u"start" || text == u"end")) {
        Add(Property::TextAlign, text == u"start" ? Keyword::Left : Keyword::Right);
        continue;
      }
      // One attribute can yield several declarations, so the whole result is appended.
      std::ranges::move(CssParseDomPropertyValue(*property, text, options), std::back_inserter(hints_));
    }
  }

 private:
  bool Is(auto... types) const { return element_.IsAnyOf(types...); }
  // Elements whose box is filled by outside or drawn content. An image button counts as a picture
  // here, while other inputs do not.
  bool IsEmbedded() const {
    return Is(Img, Object, Embed, Applet, Canvas, Iframe) || ElementIsInput(element_, {InputType::Image});
  }
  // Row groups count too, not just rows and cells.
  bool IsRowOrCell() const { return Is(Td, Th, Tr, Tbody, Thead, Tfoot); }

  /// A shorthand gives the value to each of its longhands.
  void Add(Property property, const CssValue& value) {
    const auto longhands = GetLonghands(property);
    if (longhands.empty()) hints_.push_back({property, value});
    for (const Property longhand : longhands) hints_.push_back({longhand, value});
  }
  void Add(Property property, Keyword keyword) { Add(property, CssValue::FromKeyword(keyword)); }
  void AddPixels(Property property, int pixels) {
    Add(property, CssValue::FromNumber(static_cast<float>(pixels), CssUnit::Px));
  }

  // kNoColor means that no colour was given. It adds nothing, so a colour from elsewhere stays in
  // force.
  void AddColor(Property property, ColorValue color) {
    if (color != kNoColor) Add(property, CssValue::FromColor(CssColor::FromRgb(ResolveColorValue(color))));
  }

  // A negative number stands for a percentage: -50 becomes 50%, and 120 becomes 120px. A size of 0
  // counts only for embedded content, so a table with width 0 keeps its automatic width while a
  // picture with width 0 has none.
  void AddSize(Property property, const AttrValue& value) {
    if (!value.HasNumber() || (value.number() == 0 && !IsEmbedded())) return;
    const auto number = static_cast<float>(value.number());
    Add(property,
        number < 0 ? CssValue::FromNumber(-number, CssUnit::Percent) : CssValue::FromNumber(number, CssUnit::Px));
  }

  void AddSideMargins(int pixels) {
    AddPixels(Property::MarginLeft, pixels);
    AddPixels(Property::MarginRight, pixels);
  }

  void AddEndMargins(int pixels) {
    AddPixels(Property::MarginTop, pixels);
    AddPixels(Property::MarginBottom, pixels);
  }

  // Sets the width on all four sides and lets the style decide which of them show, since a side
  // whose style is none or hidden computes to width 0. With `elsewhere` as Hidden, a side also
  // suppresses the borders it meets in a collapsed table, which None does not do.
  void AddBorder(int width, Keyword style, BorderSides sides = kAllSides, Keyword elsewhere = Keyword::None) {
    AddPixels(Property::BorderWidth, width);
    Add(Property::BorderTopStyle, sides.top ? style : elsewhere);
    Add(Property::BorderRightStyle, sides.right ? style : elsewhere);
    Add(Property::BorderBottomStyle, sides.bottom ? style : elsewhere);
    Add(Property::BorderLeftStyle, sides.left ? style : elsewhere);
  }

  void AddBoxAttribute(const HtmlAttrEntry& attribute) {
    const AttrValue& value = attribute.value;
    // hspace and vspace need a number and an element that can have space around it; each sets both
    // margins of its axis.
    const bool takes_space = value.HasNumber() && (IsEmbedded() || Is(Table, Marquee) || element_.IsFormControl());
    switch (attribute.key.AsHtml()) {
      case HtmlAttr::Width:
        if (IsEmbedded() || Is(Table, Td, Th, Col, Colgroup, Hr, Marquee)) AddSize(Property::Width, value);
        break;
      case HtmlAttr::Height:
        if (IsEmbedded() || Is(Table, Td, Th, Tr, Marquee)) AddSize(Property::Height, value);
        break;
      case HtmlAttr::Hspace:
        if (takes_space) AddSideMargins(value.number());
        break;
      case HtmlAttr::Vspace:
        if (takes_space) AddEndMargins(value.number());
        break;
      case HtmlAttr::Border:
        // A border of 0 is passed on as well, so that it can override a border set before it.
        // Frames are left out because their border is governed by frameborder.
        if (IsEmbedded() && !Is(Iframe)) AddBorder(value.number(), Keyword::Solid);
        break;
      case HtmlAttr::Frameborder:
        if (Is(Iframe) && !value.number()) AddPixels(Property::BorderWidth, 0);
        break;
      case HtmlAttr::Cellspacing:
        // The property's value is a list. A single length in it serves both directions.
        if (Is(Table) && value.HasNumber())
          Add(Property::BorderSpacing,
              CssValue::FromItems(CssValue::Type::List,
                                  {CssValue::FromNumber(static_cast<float>(value.number()), CssUnit::Px)}));
        break;
      case HtmlAttr::Clear:
        if (Is(Br)) AddClear(static_cast<BreakClear>(value.number()));
        break;
      case HtmlAttr::Hidden:
        // An embed is exempt: its hidden attribute does not take away its box here.
        if (!Is(Embed) && value.number()) Add(Property::Display, Keyword::None);
        break;
      default: break;
    }
  }

  void AddTextAttribute(const HtmlAttrEntry& attribute) {
    const AttrValue& value = attribute.value;
    // For dir, align, valign and type the stored number is already that of a CSS keyword, so a
    // cast is enough. The other cases read the number or the text and leave this alone.
    const auto keyword = static_cast<Keyword>(value.number());
    switch (attribute.key.AsHtml()) {
      case HtmlAttr::Dir:
        if (!value.number()) break;
        Add(Property::Direction, keyword);
        // A bdo forces the order of its characters, while dir elsewhere only opens an embedded run
        // in that direction.
        Add(Property::UnicodeBidi, Is(Bdo) ? Keyword::BidiOverride : Keyword::Embed);
        break;
      case HtmlAttr::Align:
        if (value.number()) AddAlignment(keyword);
        break;
      case HtmlAttr::Valign:
        if (value.number() && (IsRowOrCell() || Is(Col, Colgroup))) Add(Property::VerticalAlign, keyword);
        break;
      case HtmlAttr::Nowrap:
        if (Is(Td, Th, Div)) AddNowrap();
        break;
      case HtmlAttr::Wrap:
        if (Is(Pre)) Add(Property::WhiteSpace, Keyword::PreWrap);
        break;
      case HtmlAttr::Type:
        // Relies on the order of the keywords: those below Disc, an unset 0 among them, are no
        // list markers.
        if (Is(Li, Ul, Ol, Dir, Menu) && keyword >= Keyword::Disc) Add(Property::ListStyleType, keyword);
        break;
      case HtmlAttr::Size:
        // AddFontSize() uses the size less one as an index, so it must be at least 1.
        if (Is(Font) && value.number() > 0) AddFontSize(value.number());
        break;
      case HtmlAttr::Face:
        if (Is(Font)) AddFontFaces(value.text());
        break;
      default: break;
    }
  }

  void AddColorAttribute(const HtmlAttrEntry& attribute) {
    const AttrValue& value = attribute.value;
    // An attribute without a number becomes kNoColor, which AddColor() drops.
    const ColorValue color = value.HasNumber() ? static_cast<ColorValue>(value.number()) : kNoColor;
    const bool has_background = IsRowOrCell() || Is(Body, Table, Marquee);
    switch (attribute.key.AsHtml()) {
      case HtmlAttr::Color:
        // For an hr the text colour is what AddRule() later paints with, through currentColor.
        if (Is(Font, Hr)) AddColor(Property::Color, color);
        break;
      case HtmlAttr::Text:
        if (Is(Body)) AddColor(Property::Color, color);
        break;
      case HtmlAttr::Bgcolor:
        if (has_background) AddColor(Property::BackgroundColor, color);
        break;
      case HtmlAttr::Background:
        // An empty address would otherwise become an image to load.
        if (has_background && !value.text().empty())
          Add(Property::BackgroundImage, CssValue::FromText(CssValue::Type::Url, value.text()));
        break;
      case HtmlAttr::Bgproperties:
        if (Is(Body)) Add(Property::BackgroundAttachment, Keyword::Fixed);
        break;
      default: break;
    }
  }

  void AddMarqueeAttribute(const HtmlAttrEntry& attribute) {
    constexpr int kShortestDelayMs = 60;
    const int number = attribute.value.number();
    switch (attribute.key.AsHtml()) {
      case HtmlAttr::Behavior:
        // Plain scrolling adds nothing and so leaves the property's default.
        if (number == static_cast<int>(MarqueeBehavior::Slide)) Add(Property::WapMarqueeStyle, Keyword::Slide);
        if (number == static_cast<int>(MarqueeBehavior::Alternate)) Add(Property::WapMarqueeStyle, Keyword::Alternate);
        break;
      case HtmlAttr::Direction: AddMarqueeDirection(static_cast<MarqueeDirectionAttr>(number)); break;
      case HtmlAttr::Loop:
        // An endless loop adds no count, nor does a number of 0 or less.
        if (number > 0 && number != kInfiniteLoop)
          Add(Property::WapMarqueeLoop, CssValue::FromNumber(static_cast<float>(number)));
        break;
      case HtmlAttr::Scrolldelay:
        // Short delays are raised to the minimum: 10 becomes 60, while 200 stays.
        Add(Property::WapMarqueeSpeed, CssValue::FromNumber(static_cast<float>(std::max(number, kShortestDelayMs))));
        break;
      default: break;
    }
  }

  void AddMarqueeDirection(MarqueeDirectionAttr direction) {
    // Movement to the right is `ltr`. Left has no line here, so it adds nothing.
    if (direction == MarqueeDirectionAttr::Right) Add(Property::WapMarqueeDir, Keyword::Ltr);
    if (direction == MarqueeDirectionAttr::Up) Add(Property::WapMarqueeDir, Keyword::Up);
    if (direction == MarqueeDirectionAttr::Down) Add(Property::WapMarqueeDir, Keyword::Down);
  }

  void AddClear(BreakClear clear) {
    // Indexed by BreakClear, so the entries must keep the order of that enum. Values beyond All
    // are ignored.
    constexpr Keyword kSides[] = {Keyword::None, Keyword::Left, Keyword::Right, Keyword::Both};
    if (clear <= BreakClear::All) Add(Property::Clear, kSides[static_cast<size_t>(clear)]);
  }

  /// In quirks mode a cell with a width in pixels wraps all the same.
  void AddNowrap() {
    // Percentages are stored as negative numbers, so only a width in pixels exceeds 0. In quirks
    // mode a width of 100 still wraps, but one of 50%, stored as -50, does not.
    if (!profile_.IsQuirksMode() || element_.GetNumberAttr(HtmlAttr::Width) <= 0)
      Add(Property::WhiteSpace, Keyword::Nowrap);
  }

  // What align means depends on the element, and the first branch that fits decides. Pictures and
  // tables float to an edge, other values align a picture with its line, tables and rules are
  // moved by margins, and the rest align their text.
  void AddAlignment(Keyword side) {
    const bool is_edge = side == Keyword::Left || side == Keyword::Right;
    if (is_edge && (IsEmbedded() || Is(Table))) return Add(Property::Float, side);
    if (IsEmbedded()) {
      // "bottom" sets the picture on the baseline.
      if (side != Keyword::Bottom) Add(Property::VerticalAlign, side == Keyword::Center ? Keyword::Middle : side);
    } else if (Is(Table, Hr)) {
      // Automatic margins take up the free space. An hr aligned right gets an automatic left
      // margin and a right margin of 0; a centred one gets two automatic margins. Tables come here
      // only when not aligned to an edge, since those float.
      if (side == Keyword::Center || side == Keyword::Right) Add(Property::MarginLeft, Keyword::Auto);
      if (side == Keyword::Center || side == Keyword::Left) Add(Property::MarginRight, Keyword::Auto);
      if (is_edge) AddPixels(side == Keyword::Left ? Property::MarginLeft : Property::MarginRight, 0);
    } else if (side == Keyword::Top || side == Keyword::Bottom) {
      if (Is(Caption)) Add(Property::CaptionSide, side);
    } else if (side == Keyword::Justify || Is(P, H1, H2, H3, H4, H5, H6, Caption, Legend, Col, Colgroup)) {
      // Relies on the order of the keywords: only those up to Center are passed on as a text
      // alignment.
      if (side <= Keyword::Center) Add(Property::TextAlign, side);
    } else if (Is(Div) || IsRowOrCell()) {
      // Divs, rows and cells get keywords of their own, distinct from the plain ones of paragraphs
      // and headings. Whatever is neither left nor right here counts as centred.
      Add(Property::TextAlign, side == Keyword::Left    ? Keyword::LegacyLeft
                               : side == Keyword::Right ? Keyword::LegacyRight
                                                        : Keyword::LegacyCenter);
    }
  }

  // Sizes 1 to 6 pick a keyword, so 3 gives kSizes[2], medium. Anything above 6 is 48 pixels.
  void AddFontSize(int html_size) {
    constexpr Keyword kSizes[] = {Keyword::XSmall, Keyword::Small,  Keyword::Medium,
                                  Keyword::Large,  Keyword::XLarge, Keyword::XxLarge};
    constexpr int kLargestPixels = 48;
    if (html_size > std::ssize(kSizes))
      AddPixels(Property::FontSize, kLargestPixels);
    else
      Add(Property::FontSize, kSizes[html_size - 1]);
  }

  void AddFontFaces(WideView list) {
    std::vector<CssValue> faces;
    for (WideView face : Split(list, ',')) {
      face = TrimAsciiSpace(face);
      // Quotes are cut off only when something is left between them.
      if (face.size() > 2 && (face.front() == '\'' || face.front() == '"')) face = face.substr(1, face.size() - 2);
      const auto keyword = CssValueKeywordLookup(face);
      // Only an unquoted-looking match among the generic families stays a keyword; other names
      // become strings. A lookup that found nothing compares as less than Serif, so `keyword` is
      // read only when it has a value.
      const bool is_generic = keyword >= Keyword::Serif && keyword <= Keyword::Monospace;
      faces.push_back(is_generic ? CssValue::FromKeyword(*keyword) : CssValue::FromText(CssValue::Type::String, face));
    }
    Add(Property::FontFamily, CssValue::FromItems(CssValue::Type::CommaList, std::move(faces)));
  }

  // An anchor that is no link keeps the colour of its text. The pressed colour is added last so
  // that it replaces the link or visited one, and the matcher is asked about it only when the page
  // sets such a colour.
  void AddLinkColor(SelectorMatcher& matcher) {
    const auto state = matcher.GetLinkState(element_);
    if (state == SelectorMatcher::LinkState::NoLink) return;
    AddColor(Property::Color,
             profile_.GetBodyColor(state == SelectorMatcher::LinkState::Visited ? HtmlAttr::Vlink : HtmlAttr::Link));
    if (const ColorValue pressed = profile_.GetBodyColor(HtmlAttr::Alink);
        pressed != kNoColor && matcher.IsSubjectActive())
      AddColor(Property::Color, pressed);
  }

  // The margins stand on the element that holds the frame, in the outer document. A document that
  // is in no frame has no such element and gets nothing.
  void AddFrameMargins() {
    const DocumentRendering* document = profile_.rendering();
    const DocumentFrame* frame = document ? document->GetFrameElement() : nullptr;
    const HtmlElement* holder = frame ? frame->GetElement() : nullptr;
    if (!holder) return;
    if (const auto width = holder->FindNumberAttr(HtmlAttr::Marginwidth)) AddSideMargins(*width);
    if (const auto height = holder->FindNumberAttr(HtmlAttr::Marginheight)) AddEndMargins(*height);
  }

  void AddBodyMargins() {
    // Either attribute sets both sides, and the later in the list wins: leftmargin 5 with
    // marginwidth 8 gives 8 on the left and on the right. The vertical pair works alike.
    for (const HtmlAttr attribute : {HtmlAttr::Leftmargin, HtmlAttr::Marginwidth})
      if (const auto width = element_.FindNumberAttr(attribute)) AddSideMargins(*width);
    for (const HtmlAttr attribute : {HtmlAttr::Topmargin, HtmlAttr::Marginheight})
      if (const auto height = element_.FindNumberAttr(attribute)) AddEndMargins(*height);
  }

  // The size of a rule includes its upper and lower border, together taken as 2 pixels. A size of
  // 10 gives a height of 8, a size of 2 needs nothing more, and a size of 1 drops the lower border
  // to leave a single line.
  void AddRule() {
    constexpr int kBothBorders = 2;
    if (element_.HasAttr(HtmlAttr::Color) || element_.HasAttr(HtmlAttr::Noshade)) {
      Add(Property::BorderStyle, Keyword::Solid);
      // Without shading the inside is filled in the colour of the borders, so the rule looks
      // solid.
      Add(Property::BackgroundColor, Keyword::CurrentColor);
    }
    const int size = element_.GetNumberAttr(HtmlAttr::Size);
    if (size == 1) AddPixels(Property::BorderBottomWidth, 0);
    if (size > kBothBorders) AddPixels(Property::Height, size - kBothBorders);
  }

  /// Rules between cells are drawn as collapsed borders.
  void AddTableBorder() {
    const auto frame = element_.GetEnumAttr<TableFrame>(HtmlAttr::Frame);
    const bool has_rules = element_.GetEnumAttr<TableRules>(HtmlAttr::Rules) != TableRules::Unset;
    // The second argument is the width when border is missing: 1 if a frame is asked for,
    // otherwise 0. A table with only frame "above" thus gets a line of 1 pixel along its top.
    const int width = element_.GetNumberAttr(HtmlAttr::Border, frame != TableFrame::Unset);
    if (has_rules) Add(Property::BorderCollapse, Keyword::Collapse);
    if (width > 0) {
      // Sides outside the frame are hidden, not none, because in a collapsed table hidden wins
      // over the rules of the cells along that edge.
      AddBorder(width, has_rules ? Keyword::Solid : Keyword::Outset, GetFrameSides(frame), Keyword::Hidden);
      Add(Property::BorderColor, CssValue::FromColor(kRuleColor));
    } else if (has_rules) {
      // Rules without a border are drawn between the cells only, so the table's outer edge is
      // hidden.
      Add(Property::BorderStyle, Keyword::Hidden);
    }
  }

  void AddFromEnclosingTable() {
    // Climbs through rows, row groups and forms to the table. If anything else comes first, the
    // element takes nothing from a table further out. A table without attributes has nothing to
    // pass on.
    const HtmlElement* table = element_.ParentStyled();
    while (table && table->IsAnyOf(Tr, Tbody, Thead, Tfoot, Form)) table = table->ParentStyled();
    if (!table || !table->IsMatchingType(Table) || table->attributes().empty()) return;

    const auto rules = table->GetEnumAttr<TableRules>(HtmlAttr::Rules);
    const auto add_rule = [this](Keyword style, BorderSides sides) {
      // Lines between cells are 1 pixel wide, however wide the table's own border is.
      AddBorder(1, style, sides);
      Add(Property::BorderColor, CssValue::FromColor(kRuleColor));
    };
    if (!Is(Td, Th)) {
      // Rules between groups belong to row groups, above and below, and to column groups, left and
      // right. A single row gets none.
      if (rules == TableRules::Groups && !Is(Tr))
        add_rule(Keyword::Solid, Is(Colgroup) ? kLeftAndRight : kTopAndBottom);
      return;
    }
    // A padding of 0 counts as given, unlike a missing attribute. The shorthand spreads it to all
    // four sides.
    if (const auto padding = table->FindNumberAttr(HtmlAttr::Cellpadding)) AddPixels(Property::Padding, *padding);
    if (rules == TableRules::All) add_rule(Keyword::Solid, kAllSides);
    if (rules == TableRules::Rows) add_rule(Keyword::Solid, kTopAndBottom);
    if (rules == TableRules::Cols) add_rule(Keyword::Solid, kLeftAndRight);
    // Without a rules attribute, a bordered table frames each cell by itself: border 5 gives the
    // table 5 pixels outset and every cell 1 pixel inset.
    if (rules == TableRules::Unset && table->GetNumberAttr(HtmlAttr::Border) > 0) add_rule(Keyword::Inset, kAllSides);
  }

  const HtmlElement& element_;
  const DocumentProfile& profile_;
  std::vector<CssDeclaration>& hints_;
};

}  // namespace

// Appends to `hints` without clearing it. The three tests are independent of each other, and an
// element that passes none of them adds nothing.
void CollectPresentationalHints(const HtmlElement& element, const DocumentProfile& profile, SelectorMatcher& matcher,
                                std::vector<CssDeclaration>& hints) {
  HintCollector collector(element, profile, hints);
  if (element.IsHtml()) collector.AddHtml(matcher);
  if (element.IsWml()) collector.AddWml();
  if (element.IsSvg()) collector.AddSvg();
}

}  // namespace torvi
