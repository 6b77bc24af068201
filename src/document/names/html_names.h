// The HTML vocabulary, and the kinds of node that are not elements.
#pragma once

#include <cstdint>

#include "document/names/vocabulary.h"

namespace torvi {

// clang-format off
#define TORVI_HTML_ELEMENTS(X) \
  X(A, 256, "a") X(P, 257, "p") X(I, 258, "i") X(B, 259, "b") X(U, 260, "u") X(S, 261, "s") X(Q, 262, "q") \
  X(Li, 263, "li") X(Ul, 264, "ul") X(Ol, 265, "ol") X(Dl, 266, "dl") X(Dt, 267, "dt") X(Dd, 268, "dd") \
  X(H1, 269, "h1") X(H2, 270, "h2") X(H3, 271, "h3") X(H4, 272, "h4") X(H5, 273, "h5") X(H6, 274, "h6") \
  X(Hr, 275, "hr") X(Br, 276, "br") X(Em, 277, "em") X(Tt, 278, "tt") X(Th, 279, "th") X(Tr, 280, "tr") \
  X(Td, 281, "td") X(Bq, 282, "bq") X(Img, 283, "img") X(Pre, 284, "pre") X(Dir, 285, "dir") X(Div, 286, "div") \
  X(Kbd, 287, "kbd") X(Var, 288, "var") X(Xmp, 289, "xmp") X(Map, 290, "map") X(Wbr, 291, "wbr") X(Big, 292, "big") \
  X(Dfn, 293, "dfn") X(Sub, 294, "sub") X(Sup, 295, "sup") X(Bdo, 296, "bdo") X(Col, 297, "col") X(Del, 298, "del") \
  X(Ins, 299, "ins") X(Xml, 300, "xml") X(Menu, 301, "menu") X(Font, 302, "font") X(Area, 303, "area") \
  X(Meta, 304, "meta") X(Nobr, 305, "nobr") X(Form, 306, "form") X(Head, 307, "head") X(Body, 308, "body") \
  X(Base, 309, "base") X(Html, 310, "html") X(Cite, 311, "cite") X(Code, 312, "code") X(Samp, 313, "samp") \
  X(Span, 314, "span") X(Link, 315, "link") X(Abbr, 316, "abbr") X(Table, 317, "table") X(Input, 318, "input") \
  X(Title, 319, "title") X(Frame, 320, "frame") X(Small, 321, "small") X(Style, 322, "style") X(Image, 323, "image") \
  X(Embed, 324, "embed") X(Param, 325, "param") X(Label, 326, "label") X(Tbody, 327, "tbody") X(Tfoot, 328, "tfoot") \
  X(Thead, 329, "thead") X(Blink, 330, "blink") X(Object, 331, "object") X(Canvas, 332, "canvas") \
  X(Applet, 333, "applet") X(Strike, 334, "strike") X(Strong, 335, "strong") X(Select, 336, "select") \
  X(Option, 337, "option") X(Center, 338, "center") X(Script, 339, "script") X(Keygen, 340, "keygen") \
  X(Button, 341, "button") X(Iframe, 342, "iframe") X(Legend, 343, "legend") X(Output, 344, "output") \
  X(Caption, 345, "caption") X(Address, 346, "address") X(Isindex, 347, "isindex") X(Listing, 348, "listing") \
  X(Bgsound, 349, "bgsound") X(Noembed, 350, "noembed") X(Marquee, 351, "marquee") X(Acronym, 352, "acronym") \
  X(Textarea, 353, "textarea") X(Basefont, 354, "basefont") X(Frameset, 355, "frameset") X(Noframes, 356, "noframes") \
  X(Noscript, 357, "noscript") X(Colgroup, 358, "colgroup") X(Optgroup, 359, "optgroup") X(Fieldset, 360, "fieldset") \
  X(Datalist, 361, "datalist") X(Plaintext, 362, "plaintext") X(Blockquote, 363, "blockquote") \
  X(EventSource, 364, "event-source")

// One list feeds both the HtmlAttr enumeration and the name table in markup_names.cpp, so an
// enumerator, its code and its spelling cannot drift apart. The codes run from 8 to 177. Code 0
// cannot be given out, because the table uses it for an empty slot. The enumerator differs from
// the spelling where a hyphen would not be an identifier, as in HttpEquiv for "http-equiv". A new
// row needs the closing backslash on the line before it, and a line comment inside the list would
// swallow the rows after it, since the backslash joins them to the comment.
#define TORVI_HTML_ATTRIBUTES(X) \
  X(Id, 8, "id") X(Src, 9, "src") X(Alt, 10, "alt") X(Rel, 11, "rel") X(Rev, 12, "rev") X(Dir, 13, "dir") \
  X(For, 14, "for") X(Min, 15, "min") X(Max, 16, "max") X(Href, 17, "href") X(Name, 18, "name") X(Type, 19, "type") \
  X(Size, 20, "size") X(Rows, 21, "rows") X(Cols, 22, "cols") X(Data, 23, "data") X(Text, 24, "text") \
  X(Link, 25, "link") X(Loop, 26, "loop") X(Face, 27, "face") X(Code, 28, "code") X(Abbr, 29, "abbr") \
  X(Axis, 30, "axis") X(Char, 31, "char") X(Cite, 32, "cite") X(Lang, 33, "lang") X(Span, 34, "span") \
  X(Wrap, 35, "wrap") X(Help, 36, "help") X(Form, 37, "form") X(Step, 38, "step") X(List, 39, "list") \
  X(Role, 40, "role") X(Class, 41, "class") X(Style, 42, "style") X(Width, 43, "width") X(Align, 44, "align") \
  X(Value, 45, "value") X(Ismap, 46, "ismap") X(Vlink, 47, "vlink") X(Color, 48, "color") X(Title, 49, "title") \
  X(Clear, 50, "clear") X(Xmlns, 51, "xmlns") X(Media, 52, "media") X(Label, 53, "label") X(Start, 54, "start") \
  X(Shape, 55, "shape") X(Alink, 56, "alink") X(Defer, 57, "defer") X(Frame, 58, "frame") X(Rules, 59, "rules") \
  X(Scope, 60, "scope") X(Event, 61, "event") X(Height, 62, "height") X(Nowrap, 63, "nowrap") X(Action, 64, "action") \
  X(Method, 65, "method") X(Border, 66, "border") X(Valign, 67, "valign") X(Vspace, 68, "vspace") \
  X(Hspace, 69, "hspace") X(Coords, 70, "coords") X(Nohref, 71, "nohref") X(Dynsrc, 72, "dynsrc") \
  X(Usemap, 73, "usemap") X(Target, 74, "target") X(Prompt, 75, "prompt") X(Onload, 76, "onload") \
  X(Onblur, 77, "onblur") X(Hidden, 78, "hidden") X(Accept, 79, "accept") X(Object, 80, "object") \
  X(Scheme, 81, "scheme") X(Seqnum, 82, "seqnum") X(Repeat, 83, "repeat") X(Colspan, 84, "colspan") \
  X(Rowspan, 85, "rowspan") X(Compact, 86, "compact") X(Checked, 87, "checked") X(Bgcolor, 88, "bgcolor") \
  X(Noshade, 89, "noshade") X(Enctype, 90, "enctype") X(Content, 91, "content") X(Onclick, 92, "onclick") \
  X(Onabort, 93, "onabort") X(Onerror, 94, "onerror") X(Onfocus, 95, "onfocus") X(Onreset, 96, "onreset") \
  X(Archive, 97, "archive") X(Charoff, 98, "charoff") X(Charset, 99, "charset") X(Classid, 100, "classid") \
  X(Declare, 101, "declare") X(Headers, 102, "headers") X(Onkeyup, 103, "onkeyup") X(Profile, 104, "profile") \
  X(Standby, 105, "standby") X(Summary, 106, "summary") X(Version, 107, "version") X(Pattern, 108, "pattern") \
  X(Replace, 109, "replace") X(Oninput, 110, "oninput") X(Onevent, 111, "onevent") X(Multiple, 112, "multiple") \
  X(Selected, 113, "selected") X(Disabled, 114, "disabled") X(Language, 115, "language") X(Noresize, 116, "noresize") \
  X(Onchange, 117, "onchange") X(Onresize, 118, "onresize") X(Onscroll, 119, "onscroll") X(Onsubmit, 120, "onsubmit") \
  X(Onunload, 121, "onunload") X(Codebase, 122, "codebase") X(Codetype, 123, "codetype") X(Datetime, 124, "datetime") \
  X(Hreflang, 125, "hreflang") X(Longdesc, 126, "longdesc") X(Onselect, 127, "onselect") X(Readonly, 128, "readonly") \
  X(Tabindex, 129, "tabindex") X(Behavior, 130, "behavior") X(Template, 131, "template") X(Required, 132, "required") \
  X(Maxlength, 133, "maxlength") X(Direction, 134, "direction") X(Topmargin, 135, "topmargin") \
  X(Scrolling, 136, "scrolling") X(Challenge, 137, "challenge") X(Accesskey, 138, "accesskey") \
  X(Onkeydown, 139, "onkeydown") X(Valuetype, 140, "valuetype") X(Onmouseup, 141, "onmouseup") \
  X(Oninvalid, 142, "oninvalid") X(Inputmode, 143, "inputmode") X(Autofocus, 144, "autofocus") \
  X(Precision, 145, "precision") X(Background, 146, "background") X(HttpEquiv, 147, "http-equiv") \
  X(Leftmargin, 148, "leftmargin") X(Onmouseout, 149, "onmouseout") X(Ondblclick, 150, "ondblclick") \
  X(Onkeypress, 151, "onkeypress") X(RepeatMin, 152, "repeat-min") X(RepeatMax, 153, "repeat-max") \
  X(Cellspacing, 154, "cellspacing") X(Cellpadding, 155, "cellpadding") X(Marginwidth, 156, "marginwidth") \
  X(Frameborder, 157, "frameborder") X(Onmouseover, 158, "onmouseover") X(Pluginspace, 159, "pluginspace") \
  X(Onmousedown, 160, "onmousedown") X(Onmousemove, 161, "onmousemove") X(Scrolldelay, 162, "scrolldelay") \
  X(Onforminput, 163, "onforminput") X(Rightmargin, 164, "rightmargin") X(Bgproperties, 165, "bgproperties") \
  X(Marginheight, 166, "marginheight") X(Bottommargin, 167, "bottommargin") X(Framespacing, 168, "framespacing") \
  X(Scrollamount, 169, "scrollamount") X(Unselectable, 170, "unselectable") X(Onformchange, 171, "onformchange") \
  X(Autocomplete, 172, "autocomplete") X(Onmousewheel, 173, "onmousewheel") X(RepeatStart, 174, "repeat-start") \
  X(AcceptCharset, 175, "accept-charset") X(Contenteditable, 176, "contenteditable") \
  X(RepeatTemplate, 177, "repeat-template")
// clang-format on

/// What a node is. Codes above Unknown mean something only within a namespace; the ones named here are HTML's.
enum class ElementType : uint16_t {
  // Zero is also what the name tables return for a name they lack, but the lookup functions turn
  // that zero into Unknown before a caller sees it, so a failed lookup is not mistaken for a root.
  // Asking the HTML or SVG table for the name of this type gives an empty view, since no entry
  // there has the code 0.
  Root = 0,
  // The kinds from here to Declaration lie below 256, where the HTML and SVG element lists begin,
  // so neither table has a name for them. This is the character data of a document, not the SVG
  // element "text": that one is SvgElementType::Text with the code 269, which in HTML means H1.
  Text = 128,
  TextGroup = 129,  ///< The parent of the pieces of one long text.
  // The kinds of markup that are not elements are told apart by type alone; ElementNameFromType
  // gives an empty view for them in HTML and SVG.
  Comment = 130,
  ProcessingInstruction = 131,
  Doctype = 132,
  Cdata = 135,        ///< A token only: the node made from it is a Text.
  Declaration = 136,  ///< Any other "<!...>".
  // Both a name missing from its table and a namespace that has no table end here, so the type
  // alone cannot tell which it was, nor what the name was. ElementNameFromType cannot give the
  // name back either, so whoever needs it has to keep the original text. The value sits just below
  // the first element code, 256, so a comparison with Unknown separates recognised elements from
  // everything else.
  Unknown = 255,      ///< An element whose name is not in its vocabulary.
  // The HTML elements take the codes from 256 (A) to 364 (EventSource). Other vocabularies reuse
  // the same numbers through a cast: 323 is Image here but feMorphology in SVG, so a type must be
  // compared together with its namespace. The tables in markup_names.cpp accept codes below 366,
  // which leaves room for 365 alone; a higher one stops the build until kCodeLimit is raised.
  // Image has its own code, yet HtmlElementTypeFromName answers Img (283) for that name.
  TORVI_HTML_ELEMENTS(TORVI_NAME_ENUMERATOR)
};

/// The attributes of the HTML vocabulary.
enum class HtmlAttr : uint16_t { TORVI_HTML_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

}  // namespace torvi
