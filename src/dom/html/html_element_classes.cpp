/*
 * Finds the script class of an element type, and the attributes that class reflects, in tables
 * built at compile time. HtmlElementClassOf looks the type up in a sorted copy of the type table,
 * takes the class number from the row it finds and uses it as a position in the class table, whose
 * rows point at the atom lists. The type table is separate because several types can share one
 * class. The numbers that join the tables are written by hand, so a change to one table has to be
 * carried into the other; the static_asserts check nothing but the row counts. The tables are
 * constants, so a lookup depends on no earlier call.
 */
#include "dom/html/html_element_classes.h"

#include <algorithm>
#include <array>

#include "document/names/html_names.h"

namespace torvi {
namespace {

using A = DomAtom;

// The reflected properties of each class. Classes share a list where they reflect the same attributes.
constexpr A kVersion[] = {A::Version};
// The class rows hold these lists as spans, which point at an array without owning it, so the
// arrays need static storage. A list says nothing about conversion: that follows from whether a
// row places it among its strings, numbers or booleans.
constexpr A kProfile[] = {A::Profile};
constexpr A kLinkStrings[] = {A::Charset, A::Href, A::Hreflang, A::Media, A::Rel, A::Rev, A::Target, A::Type};
constexpr A kMetaStrings[] = {A::Content, A::HttpEquiv, A::Name, A::Scheme};
constexpr A kBaseStrings[] = {A::Href, A::Target};
constexpr A kPrompt[] = {A::Prompt};
constexpr A kStyleStrings[] = {A::Media, A::Type};
constexpr A kBodyStrings[] = {A::ALink, A::Background, A::BgColor, A::Link, A::Text, A::VLink};
constexpr A kFormStrings[] = {A::Accept,  A::AcceptCharset, A::Action, A::Data,    A::Encoding,
                              A::Enctype, A::Method,        A::Name,   A::Replace, A::Target};
constexpr A kSelectStrings[] = {A::AccessKey, A::Autocomplete, A::Data, A::Name};
constexpr A kData[] = {A::Data};
// Size is a number for SELECT and INPUT but a string in kFontStrings and kHrStrings. The same atom
// can convert differently from class to class, so a list can't be reused on the strength of its
// atoms alone.
constexpr A kSizeTabIndex[] = {A::Size, A::TabIndex};
constexpr A kSelectBooleans[] = {A::Autofocus, A::Disabled, A::Multiple};
constexpr A kLabel[] = {A::Label};
constexpr A kDisabled[] = {A::Disabled};
constexpr A kOptionStrings[] = {A::Label, A::Value};
constexpr A kOptionBooleans[] = {A::DefaultSelected, A::Disabled};
// DefaultValue is here but Value is in none of the three INPUT lists, so the INPUT row does not
// present Value as a reflected attribute. The OPTION, BUTTON and PARAM lists do include it.
constexpr A kInputStrings[] = {A::Accept,       A::AccessKey,    A::Action,  A::Align,     A::Alt,
                               A::Autocomplete, A::DefaultValue, A::Enctype, A::Inputmode, A::Max,
                               A::Method,       A::Min,          A::Name,    A::Pattern,   A::Replace,
                               A::Src,          A::Step,         A::Target,  A::Type,      A::UseMap};
constexpr A kInputNumbers[] = {A::MaxLength, A::Size, A::TabIndex};
constexpr A kInputBooleans[] = {A::Autofocus, A::Checked, A::DefaultChecked, A::Disabled, A::ReadOnly, A::Required};
constexpr A kTextAreaStrings[] = {A::Accept, A::AccessKey, A::Inputmode, A::Name, A::Pattern, A::Wrap};
// Cols and Rows are numbers for TEXTAREA, while kFrameSetStrings holds the same two atoms as
// strings.
constexpr A kTextAreaNumbers[] = {A::Cols, A::MaxLength, A::Rows, A::TabIndex};
constexpr A kTextAreaBooleans[] = {A::Autofocus, A::Disabled, A::ReadOnly, A::Required};
constexpr A kButtonStrings[] = {A::AccessKey, A::Action, A::Enctype, A::Method, A::Name,
                                A::Replace,   A::Target, A::Type,    A::Value};
// Shared by the BUTTON, anchor and AREA rows; an atom added here becomes a number property of all
// three.
constexpr A kTabIndex[] = {A::TabIndex};
constexpr A kAutofocusDisabled[] = {A::Autofocus, A::Disabled};
constexpr A kLabelStrings[] = {A::AccessKey, A::HtmlFor};
constexpr A kLegendStrings[] = {A::AccessKey, A::Align};
constexpr A kName[] = {A::Name};
constexpr A kEmbedStrings[] = {A::Src, A::Type};
constexpr A kEmbedNumbers[] = {A::Height, A::Width};
constexpr A kType[] = {A::Type};
// Shared by five list classes: UL, OL, DL, DIR and MENU.
constexpr A kCompact[] = {A::Compact};
constexpr A kStart[] = {A::Start};
// Used as a number list by the LI row. OPTION, BUTTON and PARAM reflect Value as a string through
// lists of their own.
constexpr A kValue[] = {A::Value};
// Shared by the DIV, paragraph, heading and table caption rows.
constexpr A kAlign[] = {A::Align};
constexpr A kCite[] = {A::Cite};
// PRE takes this as a number list. HR, OBJECT and the table classes that reflect Width have it
// among their strings instead.
constexpr A kWidth[] = {A::Width};
constexpr A kClear[] = {A::Clear};
constexpr A kFontStrings[] = {A::Color, A::Face, A::Size};
constexpr A kHrStrings[] = {A::Align, A::Size, A::Width};
constexpr A kNoShade[] = {A::NoShade};
constexpr A kModStrings[] = {A::Cite, A::DateTime};
constexpr A kAnchorStrings[] = {A::AccessKey, A::Charset, A::Coords, A::Href,   A::Hreflang, A::Name,
                                A::Rel,       A::Rev,     A::Shape,  A::Target, A::Type};
constexpr A kImageStrings[] = {A::Align, A::Alt, A::Border, A::LongDesc, A::Name, A::Src, A::UseMap};
constexpr A kImageNumbers[] = {A::Height, A::Hspace, A::Vspace, A::Width};
constexpr A kIsMap[] = {A::IsMap};
// Height and Width are strings for OBJECT, while its Hspace and Vspace are numbers. For IMG,
// kImageNumbers makes all four numbers.
constexpr A kObjectStrings[] = {A::Align, A::Archive, A::Border, A::ClassId, A::Code, A::CodeBase, A::CodeType,
                                A::Data,  A::Height,  A::Name,   A::Standby, A::Type, A::UseMap,   A::Width};
constexpr A kObjectNumbers[] = {A::Hspace, A::TabIndex, A::Vspace};
constexpr A kDeclare[] = {A::Declare};
constexpr A kParamStrings[] = {A::Name, A::Type, A::Value, A::ValueType};
constexpr A kAppletStrings[] = {A::Align,  A::Alt,  A::Archive, A::Code, A::CodeBase,
                                A::Height, A::Name, A::Object,  A::Width};
constexpr A kSpaces[] = {A::Hspace, A::Vspace};
constexpr A kAreaStrings[] = {A::AccessKey, A::Alt, A::Coords, A::Href, A::Shape, A::Target};
constexpr A kNoHref[] = {A::NoHref};
constexpr A kScriptStrings[] = {A::Charset, A::Src, A::Type};
constexpr A kDefer[] = {A::Defer};
constexpr A kTableStrings[] = {A::Align, A::BgColor, A::Border,  A::CellPadding, A::CellSpacing,
                               A::Frame, A::Rules,   A::Summary, A::Width};
constexpr A kColStrings[] = {A::Align, A::Ch, A::ChOff, A::VAlign, A::Width};
constexpr A kSpan[] = {A::Span};
constexpr A kSectionStrings[] = {A::Align, A::Ch, A::ChOff, A::VAlign};
constexpr A kRowStrings[] = {A::Align, A::BgColor, A::Ch, A::ChOff, A::Height, A::VAlign, A::Width};
constexpr A kCellStrings[] = {A::Abbr,    A::Align,  A::Axis,  A::BgColor, A::Ch,   A::ChOff,
                              A::Headers, A::Height, A::Scope, A::VAlign,  A::Width};
constexpr A kCellNumbers[] = {A::ColSpan, A::RowSpan};
constexpr A kNoWrap[] = {A::NoWrap};
constexpr A kFrameSetStrings[] = {A::Cols, A::Rows};
constexpr A kFrameStrings[] = {A::FrameBorder, A::LongDesc,  A::MarginHeight, A::MarginWidth,
                               A::Name,        A::Scrolling, A::Src};
constexpr A kIFrameStrings[] = {A::Align,       A::FrameBorder, A::Height,    A::LongDesc, A::MarginHeight,
                                A::MarginWidth, A::Name,        A::Scrolling, A::Src,      A::Width};
// Shared by FRAME and IFRAME, whose string lists differ: IFRAME adds Align, Height and Width.
constexpr A kNoResize[] = {A::NoResize};
constexpr A kCanvasNumbers[] = {A::Height, A::Width};
constexpr A kMarqueeStrings[] = {A::Behavior, A::Direction};
constexpr A kMarqueeNumbers[] = {A::Height, A::Hspace, A::Loop, A::ScrollAmount, A::ScrollDelay, A::Vspace, A::Width};

// Marks the rows whose class has no kind of its own. Natives can't tell two such classes apart by
// kind: BUTTON and TEXTAREA, for example, both carry DomKind::Object.
constexpr DomKind kNoKind = DomKind::Object;

// A row's position must equal its index, because HtmlElementClassOf subscripts this array with the
// number from kTypeClasses. A row put in the middle would shift the later ones and require new
// numbers here, in kTypeClasses and in the ClassIndex enum of html_prototypes.cpp. The inner
// braces give strings, numbers and booleans in that order, and an empty pair means none of that
// sort: FIELDSET, {{}, {}, kDisabled}, reflects one boolean and nothing else.
constexpr HtmlElementClass kClasses[] = {
    {0, "HTMLUnknownElement", kNoKind, {}},
    {1, "HTMLHtmlElement", kNoKind, {kVersion, {}, {}}},
    {2, "HTMLHeadElement", kNoKind, {kProfile, {}, {}}},
    {3, "HTMLLinkElement", kNoKind, {kLinkStrings, {}, {}}},
    {4, "HTMLTitleElement", kNoKind, {}},
    {5, "HTMLMetaElement", kNoKind, {kMetaStrings, {}, {}}},
    {6, "HTMLBaseElement", kNoKind, {kBaseStrings, {}, {}}},
    {7, "HTMLIsIndexElement", kNoKind, {kPrompt, {}, {}}},
    {8, "HTMLStyleElement", kNoKind, {kStyleStrings, {}, {}}},
    {9, "HTMLBodyElement", kNoKind, {kBodyStrings, {}, {}}},
    {10, "HTMLFormElement", DomKind::HtmlFormElement, {kFormStrings, {}, {}}},
    {11, "HTMLSelectElement", DomKind::HtmlSelectElement, {kSelectStrings, kSizeTabIndex, kSelectBooleans}},
    {12, "HTMLOptGroupElement", kNoKind, {kLabel, {}, kDisabled}},
    {13, "HTMLOptionElement", DomKind::HtmlOptionElement, {kOptionStrings, {}, kOptionBooleans}},
    {14, "HTMLInputElement", DomKind::HtmlInputElement, {kInputStrings, kInputNumbers, kInputBooleans}},
    {15, "HTMLTextAreaElement", kNoKind, {kTextAreaStrings, kTextAreaNumbers, kTextAreaBooleans}},
    {16, "HTMLButtonElement", kNoKind, {kButtonStrings, kTabIndex, kAutofocusDisabled}},
    {17, "HTMLLabelElement", kNoKind, {kLabelStrings, {}, {}}},
    {18, "HTMLFieldSetElement", kNoKind, {{}, {}, kDisabled}},
    {19, "HTMLLegendElement", kNoKind, {kLegendStrings, {}, {}}},
    {20, "HTMLOutputElement", kNoKind, {kName, {}, {}}},
    {21, "HTMLDataListElement", kNoKind, {kData, {}, {}}},
    {22, "HTMLUListElement", kNoKind, {kType, {}, kCompact}},
    {23, "HTMLOListElement", kNoKind, {kType, kStart, kCompact}},
    {24, "HTMLDListElement", kNoKind, {{}, {}, kCompact}},
    {25, "HTMLDirectoryElement", kNoKind, {{}, {}, kCompact}},
    {26, "HTMLMenuElement", kNoKind, {{}, {}, kCompact}},
    {27, "HTMLLIElement", kNoKind, {kType, kValue, {}}},
    {28, "HTMLDivElement", kNoKind, {kAlign, {}, {}}},
    {29, "HTMLParagraphElement", kNoKind, {kAlign, {}, {}}},
    {30, "HTMLHeadingElement", kNoKind, {kAlign, {}, {}}},
    {31, "HTMLQuoteElement", kNoKind, {kCite, {}, {}}},
    {32, "HTMLPreElement", kNoKind, {{}, kWidth, {}}},
    {33, "HTMLBRElement", kNoKind, {kClear, {}, {}}},
    {34, "HTMLBaseFontElement", kNoKind, {kFontStrings, {}, {}}},
    {35, "HTMLFontElement", kNoKind, {kFontStrings, {}, {}}},
    {36, "HTMLHRElement", kNoKind, {kHrStrings, {}, kNoShade}},
    {37, "HTMLModElement", kNoKind, {kModStrings, {}, {}}},
    {38, "HTMLAnchorElement", kNoKind, {kAnchorStrings, kTabIndex, {}}},
    {39, "HTMLImageElement", kNoKind, {kImageStrings, kImageNumbers, kIsMap}},
    {40, "HTMLObjectElement", kNoKind, {kObjectStrings, kObjectNumbers, kDeclare}},
    {41, "HTMLParamElement", kNoKind, {kParamStrings, {}, {}}},
    {42, "HTMLAppletElement", kNoKind, {kAppletStrings, kSpaces, {}}},
    {43, "HTMLEmbedElement", kNoKind, {kEmbedStrings, kEmbedNumbers, {}}},
    {44, "HTMLMapElement", kNoKind, {kName, {}, {}}},
    {45, "HTMLAreaElement", kNoKind, {kAreaStrings, kTabIndex, kNoHref}},
    {46, "HTMLScriptElement", kNoKind, {kScriptStrings, {}, kDefer}},
    {47, "HTMLTableElement", DomKind::HtmlTableElement, {kTableStrings, {}, {}}},
    {48, "HTMLTableCaptionElement", kNoKind, {kAlign, {}, {}}},
    {49, "HTMLTableColElement", kNoKind, {kColStrings, kSpan, {}}},
    {50, "HTMLTableSectionElement", DomKind::HtmlTableSectionElement, {kSectionStrings, {}, {}}},
    {51, "HTMLTableRowElement", DomKind::HtmlTableRowElement, {kRowStrings, {}, {}}},
    {52, "HTMLTableCellElement", kNoKind, {kCellStrings, kCellNumbers, kNoWrap}},
    {53, "HTMLFrameSetElement", kNoKind, {kFrameSetStrings, {}, {}}},
    {54, "HTMLFrameElement", kNoKind, {kFrameStrings, {}, kNoResize}},
    {55, "HTMLIFrameElement", kNoKind, {kIFrameStrings, {}, kNoResize}},
    {56, "HTMLCanvasElement", DomKind::HtmlCanvasElement, {{}, kCanvasNumbers, {}}},
    {57, "HTMLMarqueeElement", kNoKind, {kMarqueeStrings, kMarqueeNumbers, {}}},
};
// The 58 rows are numbered 0 to 57. This catches a row added or dropped without thought for the
// numbering, but two swapped rows would still pass.
static_assert(std::size(kClasses) == 58);

// Joins one element type to the position of its class in kClasses.
struct TypeClass {
  ElementType type;
  // Must stay below the size of kClasses, since the lookup subscripts with it unchecked.
  uint8_t index;
};

using T = ElementType;
// Several types may name one class: H1 to H6 all give 30, and Q, Bq and Blockquote all give 31.
// The reverse is not allowed: a type may have just one row, because std::sort does not keep the
// order of equal keys and the lookup could then land on either. The rows follow class order for
// reading and need not follow the order of the enum.
constexpr TypeClass kTypeClasses[] = {
    {T::Unknown, 0},   {T::Html, 1},    {T::Head, 2},        {T::Link, 3},      {T::Title, 4},     {T::Meta, 5},
    {T::Base, 6},      {T::Isindex, 7}, {T::Style, 8},       {T::Body, 9},      {T::Form, 10},     {T::Select, 11},
    {T::Optgroup, 12}, {T::Option, 13}, {T::Input, 14},      {T::Textarea, 15}, {T::Button, 16},   {T::Label, 17},
    {T::Fieldset, 18}, {T::Legend, 19}, {T::Output, 20},     {T::Datalist, 21}, {T::Ul, 22},       {T::Ol, 23},
    {T::Dl, 24},       {T::Dir, 25},    {T::Menu, 26},       {T::Li, 27},       {T::Div, 28},      {T::P, 29},
    {T::H1, 30},       {T::H2, 30},     {T::H3, 30},         {T::H4, 30},       {T::H5, 30},       {T::H6, 30},
    {T::Q, 31},        {T::Bq, 31},     {T::Blockquote, 31}, {T::Pre, 32},      {T::Br, 33},       {T::Basefont, 34},
    {T::Font, 35},     {T::Hr, 36},     {T::Del, 37},        {T::Ins, 37},      {T::A, 38},        {T::Img, 39},
    {T::Object, 40},   {T::Param, 41},  {T::Applet, 42},     {T::Embed, 43},    {T::Map, 44},      {T::Area, 45},
    {T::Script, 46},   {T::Table, 47},  {T::Caption, 48},    {T::Col, 49},      {T::Colgroup, 49}, {T::Tbody, 50},
    {T::Tfoot, 50},    {T::Thead, 50},  {T::Tr, 51},         {T::Th, 52},       {T::Td, 52},       {T::Frameset, 53},
    {T::Frame, 54},    {T::Iframe, 55}, {T::Canvas, 56},     {T::Marquee, 57},
};
// The 58 classes account for 58 rows, and the further types that share a class add 12: five
// headings, two quotes, and one each for Ins, Colgroup and Td, plus Tfoot and Thead. That makes
// 70.
static_assert(std::size(kTypeClasses) == 70);

// Sorting a copy during compilation lets the source table stay grouped by class while the lookup
// gets the order that a binary search needs. If the values of ElementType change, the order here
// follows by itself.
constexpr auto kSortedTypeClasses = [] {
  std::array<TypeClass, std::size(kTypeClasses)> sorted{};
  std::copy(std::begin(kTypeClasses), std::end(kTypeClasses), sorted.begin());
  // Compares by type alone, the same key and direction as the search in HtmlElementClassOf; if the
  // two differed, the binary search could miss rows that exist.
  std::sort(sorted.begin(), sorted.end(), [](TypeClass a, TypeClass b) { return a.type < b.type; });
  return sorted;
}();

}  // namespace

// For ElementType::H3 the search finds the row {H3, 30} and the answer is the address of
// kClasses[30], "HTMLHeadingElement". H1 gets the same pointer. The pointer refers to a static
// table, so callers neither free it nor need to copy what it points to.
const HtmlElementClass* HtmlElementClassOf(ElementType type) {
  // Values ordered before Unknown have no class of their own. Unknown itself passes and gets class
  // 0, "HTMLUnknownElement", which is different from the null answer.
  if (type < ElementType::Unknown) return nullptr;
  // Gives the first row whose type is not less than the wanted one, which for a type without a row
  // is its next larger neighbour, or the end.
  const auto* found = std::lower_bound(kSortedTypeClasses.begin(), kSortedTypeClasses.end(), type,
                                       [](TypeClass entry, ElementType wanted) { return entry.type < wanted; });
  // The end has to be tested first, since it can't be dereferenced. The second test rejects the
  // neighbour found in place of a type that has no row.
  if (found == kSortedTypeClasses.end() || found->type != type) return nullptr;
  return &kClasses[found->index];
}

// The span covers the static table, so position i in it is the class with index i.
std::span<const HtmlElementClass> HtmlElementClasses() { return kClasses; }

}  // namespace torvi
