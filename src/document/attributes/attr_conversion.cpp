/*
 * Turns the text of one markup attribute into the typed value that an element stores.
 * ParseAttributeValue builds a short-lived Conversion, which picks a converter by the kind of key,
 * then by vocabulary, then by attribute and, for some HTML attributes, by element type. Converters
 * return the value, and some also change the key or the flags of the entry being built. Event
 * handlers and XML Events attributes have effects beyond the entry, since they are also handed to
 * the element's script environment. Without a profile, values that need the document stay text or
 * use a fixed default.
 */
#include "document/attributes/attr_conversion.h"

#include <algorithm>

#include "document/attributes/attr_numbers.h"
#include "document/attributes/attr_objects.h"
#include "document/document_context.h"
#include "document/document_script_host.h"
#include "document/element_script_environment.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/style_engine.h"
#include "document/svg_support.h"
#include "document/tree/element_type_set.h"
#include "document/tree/markup_text.h"
#include "document/tree/url_text.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

// A span or colspan above this is replaced by 1, not cut down to the limit.
constexpr int kMaxSpan = 1000;
// A larger rowspan is cut down to this: 40000 is stored as 32767.
constexpr int kMaxRowSpan = 32767;
constexpr int kMaxSpacing = 253;
// AsCoordinates stops reading here; the numbers beyond it survive only in the text kept with the
// list.
constexpr size_t kMaxCoordinates = 2048;
// The base of a relative font size when there is no profile to ask.
constexpr int kDefaultFontSize = 3;
constexpr int kLargestFontSize = 7;
/// A longer tab index is kept as it was written.
constexpr size_t kMaxTabIndexLength = 19;

template <class Attr>
using EventAttr = std::pair<Attr, DomEventType>;
using Event = DomEventType;

// Searched by EventTypeFromAttrCode. An HTML attribute without a row here is not treated as a
// handler and goes on to HtmlByElement.
constexpr EventAttr<HtmlAttr> kHtmlEvents[] = {{HtmlAttr::Onload, Event::Load},
                                               {HtmlAttr::Onblur, Event::Blur},
                                               {HtmlAttr::Onclick, Event::Click},
                                               {HtmlAttr::Onerror, Event::Error},
                                               {HtmlAttr::Onfocus, Event::Focus},
                                               {HtmlAttr::Onreset, Event::Reset},
                                               {HtmlAttr::Onkeyup, Event::KeyUp},
                                               {HtmlAttr::Oninput, Event::Input},
                                               {HtmlAttr::Onchange, Event::Change},
                                               {HtmlAttr::Onresize, Event::Resize},
                                               {HtmlAttr::Onscroll, Event::Scroll},
                                               {HtmlAttr::Onsubmit, Event::Submit},
                                               {HtmlAttr::Onunload, Event::Unload},
                                               {HtmlAttr::Onselect, Event::Select},
                                               {HtmlAttr::Onkeydown, Event::KeyDown},
                                               {HtmlAttr::Onmouseup, Event::MouseUp},
                                               {HtmlAttr::Oninvalid, Event::Invalid},
                                               {HtmlAttr::Onmouseout, Event::MouseOut},
                                               {HtmlAttr::Ondblclick, Event::DblClick},
                                               {HtmlAttr::Onkeypress, Event::KeyPress},
                                               {HtmlAttr::Onmouseover, Event::MouseOver},
                                               {HtmlAttr::Onmousedown, Event::MouseDown},
                                               {HtmlAttr::Onmousemove, Event::MouseMove},
                                               {HtmlAttr::Onforminput, Event::FormInput},
                                               {HtmlAttr::Onformchange, Event::FormChange},
                                               {HtmlAttr::Onmousewheel, Event::MouseWheel}};
// Some names lead to another event than in HTML: onload gives SvgLoad here and Load there. The
// click and mouse rows share the HTML events.
constexpr EventAttr<SvgAttr> kSvgEvents[] = {
    {SvgAttr::Onend, Event::EndEvent},         {SvgAttr::Onload, Event::SvgLoad},
    {SvgAttr::Onzoom, Event::SvgZoom},         {SvgAttr::Onclick, Event::Click},
    {SvgAttr::Onabort, Event::SvgAbort},       {SvgAttr::Onerror, Event::SvgError},
    {SvgAttr::Onbegin, Event::BeginEvent},     {SvgAttr::Onrepeat, Event::RepeatEvent},
    {SvgAttr::Onresize, Event::SvgResize},     {SvgAttr::Onscroll, Event::SvgScroll},
    {SvgAttr::Onunload, Event::SvgUnload},     {SvgAttr::Onmouseup, Event::MouseUp},
    {SvgAttr::Onfocusin, Event::DomFocusIn},   {SvgAttr::Onfocusout, Event::DomFocusOut},
    {SvgAttr::Onactivate, Event::DomActivate}, {SvgAttr::Onmouseout, Event::MouseOut},
    {SvgAttr::Onmousedown, Event::MouseDown},  {SvgAttr::Onmouseover, Event::MouseOver},
    {SvgAttr::Onmousemove, Event::MouseMove}};

/// Trimmed, on one line and without tabs.
WideString TrimAttrText(WideView text) {
  WideString trimmed(StripSpace(text));
  // Line feeds vanish while tabs and carriage returns become spaces, so "a\r\nb" gives "a b" but
  // "a\nb" gives "ab".
  std::erase(trimmed, u'\n');
  std::ranges::replace_if(
      trimmed, [](char16_t c) { return c == '\t' || c == '\r'; }, u' ');
  return trimmed;
}

// Each run of spaces shrinks to its first character, whichever kind that is: "a\n  b" gives
// "a\nb". Runs at either end are shortened too, not removed.
WideString KeepFirstOfEachSpace(WideView text) {
  WideString result(text);
  result.erase(
      std::unique(result.begin(), result.end(), [](char16_t a, char16_t b) { return UniIsSpace(a) && UniIsSpace(b); }),
      result.end());
  return result;
}

/// A comment cannot hold "--" except at its very end.
WideString WithoutDoubleHyphens(WideView text) {
  WideString result;
  // Each pair with text after it is dropped; a pair that ends the text fails the size test and
  // stays. "a--b--" gives "a", then leaves "b--" to be appended whole: "ab--".
  for (size_t found; (found = text.find(u"--")) != text.npos && found + 2 < text.size(); text.remove_prefix(found + 2))
    result += text.substr(0, found);
  return result += text;
}

// A sign counts even when no digit follows it.
bool StartsNumber(char16_t c) { return IsAsciiDigit(c) || c == '-' || c == '+'; }

/// The conversion of one attribute.
class Conversion {
 public:
  // The entry starts with the token's key, namespace and flags, which converters may then change.
  // The element and the token are held by reference, so both must outlive the conversion.
  Conversion(HtmlElement& element, DocumentProfile* profile, const HtmlTokenAttr& attribute)
      : element_(element),
        type_(element.html_type()),
        profile_(profile),
        attribute_(attribute),
        text_(attribute.value),
        entry_{attribute.key, attribute.ns, attribute.specified, attribute.is_id, false, {}} {}

  // Moves the entry out, so a conversion can run only once. The value is assigned after Convert
  // has returned; converters must return it, because one written straight into entry_ would be
  // overwritten.
  HtmlAttrEntry Run() && {
    entry_.value = Convert();
    return std::move(entry_);
  }

 private:
  // A plain cast that does not look at the vocabulary. The caller must already know which
  // enumeration the code belongs to.
  template <class Attr>
  Attr CodeAs() const {
    return static_cast<Attr>(attribute_.key.code);
  }
  DocumentParts* Document() const { return profile_ ? profile_->document_parts() : nullptr; }

  AttrValue Convert();
  AttrValue Internal() const;
  AttrValue Html();
  AttrValue HtmlByElement() const;
  AttrValue Wml();
  AttrValue Svg();
  AttrValue XmlEvents() const;

  AttrValue AsText() const { return AttrValue::Text(text_); }
  /// The text is kept with a boolean, and with a number that would be written differently.
  AttrValue AsBool(bool value) const { return AttrValue::NumberText(value, text_); }
  // Writes the number back as text and compares. If 10 is written as "10", then "10" is stored as
  // a number alone, while "010" keeps its text beside the number, so the markup can be given back
  // unchanged.
  AttrValue AsNumber(int32_t value) const {
    return AttrNumberToText(type_, attribute_.key, value) == text_ ? AttrValue::Number(value)
                                                                   : AttrValue::NumberText(value, text_);
  }
  AttrValue AsNamed();
  AttrValue AsId();
  AttrValue AsEventHandler(DomEventType event);
  // Empty text is stored as 0 without a lookup.
  AttrValue AsKeyword() const {
    return AsNumber(text_.empty() ? 0 : KeywordToStoredValue(type_, CodeAs<HtmlAttr>(), text_));
  }
  // Stored through AsNumber, so a colour that would be written differently keeps its text too.
  AttrValue AsColor(ColorSyntax syntax) const {
    return AsNumber(static_cast<int32_t>(ColorFromAttrText(text_, syntax)));
  }
  AttrValue AsDimension() const;
  AttrValue AsSize() const;
  AttrValue AsStart() const;
  AttrValue AsTabIndex() const;
  AttrValue AsStyle() const;
  AttrValue AsCoordinates() const;

  HtmlElement& element_;
  const ElementType type_;
  DocumentProfile* const profile_;
  const HtmlTokenAttr& attribute_;
  const WideView text_;
  HtmlAttrEntry entry_;
};

AttrValue Conversion::Convert() {
  const AttrKey key = attribute_.key;
  // The order matters. Internal codes belong to no namespace, and IsNamed looks at the code alone,
  // so both must be settled before the switch lets a converter read the code as an attribute of
  // its vocabulary.
  if (key.IsInternal()) return Internal();
  if (key.IsNamed()) return AsNamed();
  switch (key.vocabulary) {
    case NamespaceType::Html: return Html();
    case NamespaceType::Wml: return Wml();
    case NamespaceType::Svg: return Svg();
    case NamespaceType::XmlEvents: return XmlEvents();
    case NamespaceType::Xml:
      // True only for "preserve"; any other word is stored as false together with its text.
      if (key == XmlAttr::Space) return AsBool(EqualsIgnoreCase(text_, "preserve"));
      return key == XmlAttr::Id ? AsId() : AttrValue::Text(StripUrlText(text_));
    case NamespaceType::Xlink:
      // Only an href, and only with both a profile and the SVG engine, is parsed; the other XLink
      // attributes stay text.
      if (SvgSupport* svg = SvgSupport::TryGet(); svg && key == XLinkAttr::Href && profile_)
        return svg->ParseAttribute(element_, Document(), key, text_);
      return AsText();
    default: return AsNamed();
  }
}

AttrValue Conversion::Internal() const {
  switch (CodeAs<InternalAttr>()) {
    case InternalAttr::UnknownName: {
      // An HTML element's name is taken whole, colon included. In other namespaces it is split
      // into prefix and local part.
      const XmlNameRef name =
          element_.ns_index() == NamespaceIndex::Html ? XmlNameRef{{}, text_, {}} : XmlQNameSplit(text_);
      return AttrValue::Object(std::make_unique<QNameAttrValue>(name.prefix, name.local_part));
    }
    case InternalAttr::WmlText: return AsText();
    // The match is exact, so "YES" gives an empty value just as "no" does.
    case InternalAttr::AlternateStyleSheet: return text_ == u"yes" ? AttrValue::Bool(true) : AttrValue();
    default: return {};
  }
}

AttrValue Conversion::AsNamed() {
  // From here on the entry is found by its name. The lookup below must read the code from
  // attribute_, because the one in entry_ has just been replaced.
  entry_.key.code = kNamedAttr;
  const WideView name =
      attribute_.name.empty() ? AttrNameFromCode(attribute_.key.code, attribute_.key.vocabulary) : attribute_.name;
  return AttrValue::NamedText(name, text_);
}

AttrValue Conversion::AsId() {
  entry_.is_id = true;
  return AsText();
}

AttrValue Conversion::AsEventHandler(DomEventType event) {
  entry_.is_event_handler = true;
  // The count needs a profile but no DOM node, so a handler is counted even when the step below
  // passes it to no script environment.
  if (profile_) profile_->logical_document().AddHandlerCount(event);
  if (ElementScriptEnvironment* environment = element_.dom_node() ? DocumentContext(profile_).environment : nullptr)
    environment->SetEventHandler(element_, event, text_);
  return AsText();
}

AttrValue Conversion::Html() {
  using enum HtmlAttr;
  switch (CodeAs<HtmlAttr>()) {
    case Href:
    case Src:
    case Class: return AsText();
    case Id: return AsId();
    case Data: return AttrValue::Text(CollapseWhitespace(text_));
    case Alt: return AttrValue::Text(KeepFirstOfEachSpace(text_));
    case Title:
    case Code: return AttrValue::Text(TrimAttrText(text_));
    case Action: return AttrValue::Text(StripUrlText(text_));
    case Background:
      // Resolved against the base URL now, so what is stored does not follow a later change of
      // base. Href and src are kept as written instead.
      return profile_ && !text_.empty() ? AttrValue::Text(ResolveUrlText(text_, profile_->base_url(), profile_)
                                                              .UniNameWithRelative(NameForm::WithPassword))
                                        : AsText();
    case Dir:
    case Align:
    case Clear:
    case Shape:
    case Method:
    case Valign:
    case Behavior:
    case Direction:
    case Scrolling:
      // The align attribute of a WML table has one letter for each column.
      return type_ == ElementType::Table && profile_ && profile_->IsWml() ? AsText() : AsKeyword();
    case Frame:
    // A word that converts to 0 stays text here, whereas AsKeyword alone would store the 0.
    case Rules: return KeywordToStoredValue(type_, CodeAs<HtmlAttr>(), text_) != 0 ? AsKeyword() : AsText();
    case Text:
    case Link:
    case Vlink:
    case Alink:
    case Bgcolor:
      // An empty value is kept as text and never reaches the colour parser; the color attribute
      // below has no such exception.
      if (text_.empty()) return AsText();
      // Strict parsing needs a profile that is not in quirks mode. With no profile the lenient
      // syntax applies.
      return AsColor(profile_ && !profile_->IsQuirksMode() ? ColorSyntax::Strict : ColorSyntax::Lenient);
    case Color: return AsColor(ColorSyntax::Lenient);
    // An empty value means the same as "infinite".
    case Loop: return AsNumber(text_.empty() || EqualsIgnoreCase(text_, "infinite") ? kInfiniteLoop : UniAtoi(text_));
    case Span:
    case Width:
    case Height:
    case Border:
    case Vspace:
    case Hspace:
    case Colspan:
    case Rowspan:
    case Charoff:
    case Maxlength:
    case Topmargin:
    case Leftmargin:
    case RepeatMin:
    case RepeatMax:
    case RepeatStart:
    case Cellspacing:
    case Cellpadding:
    case Marginwidth:
    case Marginheight:
    case Scrolldelay:
    case Scrollamount:
    case Framespacing: return AsDimension();
    // Stored under their names, not their codes, so a search by key for one of these codes does
    // not find them.
    case Role:
    case Seqnum:
    case Onevent:
    case Precision:
    case Rightmargin:
    case Bottommargin: return AsNamed();
    // Presence alone counts for this group: disabled="false" still stores true, with the text
    // beside it.
    case Ismap:
    case Defer:
    case Nohref:
    case Compact:
    case Checked:
    case Noshade:
    case Declare:
    case Selected:
    case Disabled:
    case Noresize:
    case Readonly:
    case Required:
    case Autofocus: return AsBool(true);
    // On a table the value is left empty, so the attribute is not stored.
    case Nowrap: return type_ == ElementType::Table ? AttrValue() : AsBool(true);
    // Unlike the group above, these can be switched off by the word "false". An empty value still
    // means true.
    case Hidden:
    case Multiple: return AsBool(!EqualsIgnoreCase(text_, "false"));
    // Only the exact text "1" is true; "yes" is stored as false with its text.
    case Frameborder: return AsBool(text_ == u"1");
    case Bgproperties: return EqualsIgnoreCase(text_, "fixed") ? AsBool(true) : AttrValue();
    case Size: return AsSize();
    case Start: return AsStart();
    case Tabindex: return AsTabIndex();
    case Style: return AsStyle();
    case Media: return AttrValue::Object(StyleEngine::Get().ParseMediaAttr(text_));
    case Coords: return text_.empty() ? AsText() : AsCoordinates();
    default: {
      // Reached only by attributes without a case above, so a handler needs a row in kHtmlEvents
      // and must not be given a case of its own.
      const DomEventType event = EventTypeFromAttrCode(attribute_.key);
      return event != DomEventType::None ? AsEventHandler(event) : HtmlByElement();
    }
  }
}

/// The attributes whose form depends on the element.
AttrValue Conversion::HtmlByElement() const {
  using enum ElementType;
  const HtmlAttr attr = attribute_.key.AsHtml();
  // Must come before the switch: Param is not in the set tested for value below, so its value
  // would be read as a number there.
  if (type_ == Param && (attr == HtmlAttr::Name || attr == HtmlAttr::Value))
    return AttrValue::Text(TrimAttrText(text_));
  switch (attr) {
    case HtmlAttr::Type:
      // The type is a keyword on lists and form controls only; on other elements it is free text.
      return !text_.empty() && ElementTypeSet{Li, Ul, Ol, Dir, Menu, Input, Button}.Has(type_) ? AsKeyword() : AsText();
    case HtmlAttr::Value:
      // Elements in the set hold free text as their value. Others hold a number, so value="4" on
      // an Li is stored as 4.
      return text_.empty() || ElementTypeSet{Unknown, A, Input, Select, Option, Button, Textarea}.Has(type_)
                 ? AsText()
                 : AsNumber(UniAtoi(text_));
    case HtmlAttr::Rows:
    case HtmlAttr::Cols:
      // An empty list of frames is not stored. Otherwise a frameset's "50%,*" stays text, while
      // the cols="20" of a textarea becomes a number.
      if (type_ == Frameset && text_.empty()) return {};
      return type_ == Input || type_ == Textarea ? AsNumber(UniAtoi(text_)) : AsText();
    case HtmlAttr::Content: return type_ == Comment ? AttrValue::Text(WithoutDoubleHyphens(text_)) : AsText();
    case HtmlAttr::Pluginspace: return type_ == Embed ? AttrValue::Text(CollapseWhitespace(text_)) : AsText();
    default: return AsText();
  }
}

AttrValue Conversion::AsDimension() const {
  const HtmlAttr attr = CodeAs<HtmlAttr>();
  const WideView trimmed = StripSpace(text_);
  // Text that begins with neither digit nor sign, or is empty, is no dimension. Border is the
  // exception: written without a value it stores 1 on a table and 0 elsewhere.
  if (trimmed.empty() || !StartsNumber(trimmed.front()))
    return attr == HtmlAttr::Border ? AsNumber(type_ == ElementType::Table) : AsText();
  const int32_t written = UniAtoi(trimmed);
  // A canvas keeps anything below 1 as text, so no zero or negative number is stored for it.
  if (type_ == ElementType::Canvas && written < 1) return AsText();
  // Negative input becomes 0 for all but the repeat attributes, which use the number as written.
  const int32_t number = std::max(written, 0);
  switch (attr) {
    case HtmlAttr::RepeatMin:
    case HtmlAttr::RepeatMax:
    case HtmlAttr::RepeatStart: return AsNumber(written);
    case HtmlAttr::Span:
    // 1000 stays 1000, but 1001 becomes 1. A zero is kept.
    case HtmlAttr::Colspan: return AsNumber(number > kMaxSpan ? 1 : number);
    case HtmlAttr::Rowspan: return AsNumber(std::min(number, kMaxRowSpan));
    case HtmlAttr::Vspace:
    case HtmlAttr::Hspace: return AsNumber(std::min(number, kMaxSpacing));
    case HtmlAttr::Width:
    case HtmlAttr::Height:
    // A percentage is stored as a negative number: "50%" gives -50 and "50" gives 50. This works
    // because number is already at least 0; a written "-50" has become 0 and cannot pass for a
    // percentage.
    case HtmlAttr::Charoff: return AsNumber(trimmed.find(u'%') != trimmed.npos ? -number : number);
    default: return AsNumber(number);
  }
}

AttrValue Conversion::AsSize() const {
  const WideView trimmed = StripSpace(text_);
  if (trimmed.empty()) return AsText();
  const ParsedInteger<int32_t> parsed = UniStrToL(trimmed);
  if (type_ != ElementType::Font) {
    // The number may be followed by something other than a letter: "10" and "10%" are stored as
    // 10, while "10px" stays text.
    const bool is_number =
        parsed.length > 0 && (parsed.length == trimmed.size() || !UniIsLetter(trimmed[parsed.length]));
    return is_number ? AsNumber(parsed.value) : AsText();
  }
  const bool relative = trimmed.front() == '+' || trimmed.front() == '-';
  // A lone sign stores 0, which the clamp below never yields.
  if (relative && trimmed.size() == 1) return AsNumber(0);
  // Only a signed size is added to a base. With base 3, "+2" gives 5, "+9" gives 12 and is cut to
  // 7, and "-5" gives -2 and is raised to 1. The sum is taken in 64 bits, so a huge number cannot
  // overflow before the clamp.
  const int64_t base = !relative ? 0 : profile_ ? profile_->base_font_size() : kDefaultFontSize;
  return AsNumber(static_cast<int32_t>(std::clamp<int64_t>(base + parsed.value, 1, kLargestFontSize)));
}

AttrValue Conversion::AsStart() const {
  if (text_.empty()) return AsText();
  if (type_ == ElementType::Ol) {
    // A list cannot start at a zero that is not written as one.
    const ParsedInteger<int32_t> parsed = UniStrToL(text_);
    const WideView written = StripSpace(text_);
    // "5" gives 5 and "0" gives 0. "-0" gives 1, since its first character is the sign, and text
    // without a number gives 1 as well.
    return AsNumber(parsed.length > 0 && (parsed.value != 0 || written.front() == '0') ? parsed.value : 1);
  }
  if (type_ != ElementType::Img) return AsText();
  const std::vector<WideView> words = UniStrTok(text_, u", ");
  const auto has = [&words](std::string_view wanted) {
    return std::ranges::any_of(words, [wanted](WideView word) { return EqualsIgnoreCase(word, wanted); });
  };
  // "mouseover" alone gives MouseOver and "fileopen, mouseover" gives Both. Without "mouseover"
  // the result is FileOpen, whatever the other words are.
  return AsNumber(static_cast<int32_t>(!has("mouseover") ? ImageStart::FileOpen
                                       : has("fileopen") ? ImageStart::Both
                                                         : ImageStart::MouseOver));
}

AttrValue Conversion::AsTabIndex() const {
  if (text_.size() > kMaxTabIndexLength) return AsText();
  const ParsedInteger<int32_t> parsed = UniStrToL(text_);
  // The number must use up the whole text, so "3px" is kept as text.
  return parsed.length > 0 && parsed.length == text_.size() ? AsNumber(parsed.value) : AsText();
}

AttrValue Conversion::AsStyle() const {
  // With no profile, or when the parser returns nothing, the style is kept as plain text.
  std::unique_ptr<AttrObject> declarations = profile_ ? StyleEngine::Get().ParseStyleAttr(text_, *profile_) : nullptr;
  return declarations ? AttrValue::Object(std::move(declarations)) : AsText();
}

AttrValue Conversion::AsCoordinates() const {
  auto list = std::make_unique<AttrNumberList>();
  list->text = text_;
  // Anything that is neither digit nor sign separates numbers, so "10, 20;30" gives 10, 20 and 30.
  for (auto next = text_.begin(); list->numbers.size() < kMaxCoordinates &&
                                  (next = std::find_if(next, text_.end(), StartsNumber)) != text_.end();) {
    // A negative coordinate is stored as 0 rather than left out, so that the later ones keep their
    // places in the list.
    list->numbers.push_back(std::max(UniAtoi({next, text_.end()}), 0));
    next = std::find_if_not(next, text_.end(), StartsNumber);
  }
  return AttrValue::Object(std::move(list));
}

AttrValue Conversion::Wml() {
  switch (CodeAs<WmlAttr>()) {
    case WmlAttr::Id: return AsId();
    // Every other text, the empty one included, stores 1.
    case WmlAttr::Mode: return AsNumber(!EqualsIgnoreCase(text_, "nowrap"));
    case WmlAttr::Method:
      return AsNumber(static_cast<int32_t>(EqualsIgnoreCase(text_, "post") ? FormMethod::Post : FormMethod::Get));
    case WmlAttr::CacheControl: return AsNumber(!EqualsIgnoreCase(text_, "no-cache"));
    case WmlAttr::Emptyok:
    case WmlAttr::Ordered:
    case WmlAttr::Optional:
    case WmlAttr::Newcontext:
    // Presence is not enough here, unlike the HTML booleans: empty text stores false.
    case WmlAttr::Sendreferer: return AsBool(text_ == u"1" || EqualsIgnoreCase(text_, "true"));
    case WmlAttr::Tabindex: return AsTabIndex();
    case WmlAttr::Multiple: return AsNamed();
    default: return AsText();
  }
}

AttrValue Conversion::Svg() {
  // Tested before the id, so an unknown element's attributes are all stored by name, id and
  // handlers among them.
  if (!profile_ || element_.type() == ElementType::Unknown) return AsNamed();
  if (attribute_.key == SvgAttr::Id) return AsId();
  if (attribute_.key == SvgAttr::Style) return AsStyle();
  const DomEventType event = EventTypeFromAttrCode(attribute_.key);
  if (event != DomEventType::None) return AsEventHandler(event);
  // Without the SVG engine nothing reads the value but as text.
  SvgSupport* svg = SvgSupport::TryGet();
  return svg ? svg->ParseAttribute(element_, Document(), attribute_.key, text_) : AsText();
}

AttrValue Conversion::XmlEvents() const {
  DocumentScriptHost* scripts = DocumentContext(profile_).scripts;
  // An empty value is returned when scripts cannot run, so the attribute is not stored at all.
  if (!scripts || IsError(scripts->ConstructScriptEnvironment())) return {};
  // Asked for only once the script environment has been constructed, and through a new context, so
  // that the result of that step is seen.
  ElementScriptEnvironment* environment = DocumentContext(profile_).environment;
  if (!environment) return {};
  environment->SetListenerAttribute(element_, CodeAs<XmlEventsAttr>(), text_);
  return AsText();
}

}  // namespace

HtmlAttrEntry ParseAttributeValue(HtmlElement& element, DocumentProfile* profile, const HtmlTokenAttr& attribute) {
  return Conversion(element, profile, attribute).Run();
}

DomEventType EventTypeFromAttrCode(AttrKey key) {
  // The comparison turns each row's attribute into an AttrKey and so includes the vocabulary. Keys
  // that are not SVG all search the HTML table, but a WML code equal to that of an HTML handler
  // does not match.
  const auto find = [key](const auto& events) {
    for (const auto& [attr, event] : events)
      if (key == attr) return event;
    return DomEventType::None;
  };
  return key.vocabulary == NamespaceType::Svg ? find(kSvgEvents) : find(kHtmlEvents);
}

void UpdateFontNumber(HtmlElement& element) {
  // Removed first, so that no old number stays behind when none of the new families is installed.
  element.RemoveAttr(InternalAttr::FontNumber);
  for (WideView family : Split(element.GetTextAttr(HtmlAttr::Face), u',')) {
    const int number = FontManager::Get().GetFontNumber(StripSpace(family));
    // The list is in order of preference, so the first family found ends the search.
    if (number != FontManager::kNoFont) return element.SetAttr(InternalAttr::FontNumber, AttrValue::Number(number));
  }
}

}  // namespace torvi
