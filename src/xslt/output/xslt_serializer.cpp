#include "xslt/output/xslt_serializer.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/utf16.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

bool EqualsIgnoringCase(WideView a, WideView b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

/// HTML 4.01's elements without an end tag.
bool IsHtmlEmptyElement(WideView name) {
  static constexpr std::array<WideView, 13> kNames{u"area", u"base",  u"basefont", u"br",   u"col",  u"frame", u"hr",
                                                   u"img",  u"input", u"isindex",  u"link", u"meta", u"param"};
  return std::ranges::any_of(kNames, [&](WideView empty) { return EqualsIgnoringCase(name, empty); });
}

/// An attribute name and the HTML elements on which it has a meaning of its own.
struct HtmlAttributeUse {
  WideView attribute;
  std::array<WideView, 5> elements;
};

bool IsUsedOn(std::span<const HtmlAttributeUse> uses, WideView element, WideView attribute) {
  return std::ranges::any_of(uses, [&](const HtmlAttributeUse& use) {
    return EqualsIgnoringCase(use.attribute, attribute) && std::ranges::any_of(use.elements, [&](WideView each) {
             return !each.empty() && EqualsIgnoringCase(each, element);
           });
  });
}

/// The attributes that HTML writes as their name alone, whatever their value.
bool IsHtmlMinimizedAttribute(WideView element, WideView attribute) {
  static constexpr HtmlAttributeUse kUses[] = {
      {u"checked", {u"input"}},
      {u"defer", {u"script"}},
      {u"disabled", {u"input", u"select", u"button", u"textarea", u"optgroup"}},
      {u"multiple", {u"select"}},
      {u"nohref", {u"area"}},
      {u"readonly", {u"input", u"textarea"}},
      {u"selected", {u"option"}},
  };
  return IsUsedOn(kUses, element, attribute);
}

/// The attributes whose values are URIs.
bool IsHtmlUriAttribute(WideView element, WideView attribute) {
  static constexpr HtmlAttributeUse kUses[] = {
      {u"action", {u"form"}},
      {u"cite", {u"q", u"del", u"ins", u"blockquote"}},
      {u"classid", {u"object"}},
      {u"codebase", {u"object"}},
      {u"data", {u"object"}},
      {u"for", {u"script"}},
      {u"href", {u"a", u"area", u"base", u"link"}},
      {u"longdesc", {u"img"}},
      {u"profile", {u"head"}},
      {u"src", {u"img", u"input", u"script"}},
      {u"usemap", {u"img", u"input", u"object"}},
  };
  return IsUsedOn(kUses, element, attribute);
}

/// Non-ASCII characters of a URI as the percent-escaped bytes of their UTF-8 (HTML 4.01 §B.2.1).
WideString EscapeUriCharacters(WideView value) {
  WideString escaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] < 0x80) {
      escaped += value[i];
      continue;
    }
    const size_t length = i + 1 < value.size() && value[i] >= 0xD800 && value[i] < 0xDC00 ? 2 : 1;
    for (unsigned char byte : ToUtf8(value.substr(i, length))) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      escaped += u'%';
      escaped += static_cast<char16_t>(kHex[byte >> 4]);
      escaped += static_cast<char16_t>(kHex[byte & 15]);
    }
    i += length - 1;
  }
  return escaped;
}

/// "--" may not appear in a comment, nor may one end with "-".
WideString SafeCommentText(WideView text) {
  WideString safe;
  for (char16_t c : text) {
    if (c == u'-' && !safe.empty() && safe.back() == u'-') safe += u' ';
    safe += c;
  }
  if (!safe.empty() && safe.back() == u'-') safe += u' ';
  return safe;
}

/// Breaks the sequence that would end the instruction early: "?>" in XML, ">" in HTML.
WideString SafeInstructionData(WideView data, bool html) {
  WideString safe;
  for (char16_t c : data) {
    if (c == u'>' && (html || (!safe.empty() && safe.back() == u'?'))) safe += u' ';
    safe += c;
  }
  return safe;
}

}  // namespace

XsltSerializer::XsltSerializer(XsltOutputSettings settings) : settings_(std::move(settings)) {}

void XsltSerializer::Decide(XsltOutputMethod method) {
  settings_.method = method;
  for (const PendingNode& node : std::exchange(pending_, {})) {
    switch (node.kind) {
      case PendingNode::Kind::Text: static_cast<void>(Text(node.text, node.disable_escaping)); break;
      case PendingNode::Kind::Comment: Comment(node.text); break;
      case PendingNode::Kind::ProcessingInstruction: ProcessingInstruction(node.text, node.data); break;
    }
  }
}

void XsltSerializer::Prologue(const XmlNameRef& root) {
  const bool html = settings_.method == XsltOutputMethod::Html;
  if (!std::exchange(declaration_written_, true) && settings_.method == XsltOutputMethod::Xml &&
      !settings_.omit_xml_declaration) {
    // Only the two versions of XML exist; anything else asked for would make the output unreadable.
    out_ += u"<?xml version=\"";
    out_ += settings_.version == u"1.1" ? u"1.1" : u"1.0";
    out_ += u"\" encoding=\"";
    out_ += settings_.encoding.empty() ? u"UTF-8" : settings_.encoding;
    out_ += u"\"";
    if (settings_.standalone) out_ += *settings_.standalone ? u" standalone=\"yes\"" : u" standalone=\"no\"";
    out_ += u"?>\n";
  }
  // The document type comes before the first element, after any comments or instructions written ahead of it.
  if (root.local_part.empty() || std::exchange(doctype_considered_, true)) return;
  if (settings_.doctype_system.empty() && (!html || settings_.doctype_public.empty())) return;
  out_ += u"<!DOCTYPE ";
  out_ += html ? WideString(u"HTML") : root.QName();
  if (!settings_.doctype_public.empty()) {
    out_ += u" PUBLIC \"" + settings_.doctype_public + u"\"";
    if (!settings_.doctype_system.empty()) out_ += u" \"" + settings_.doctype_system + u"\"";
  } else {
    out_ += u" SYSTEM \"" + settings_.doctype_system + u"\"";
  }
  out_ += u">\n";
}

void XsltSerializer::StartElement(const XmlNameRef& name) {
  if (settings_.method == XsltOutputMethod::Undecided) {
    const bool html = name.uri.empty() && EqualsIgnoringCase(name.local_part, u"html");
    Decide(html ? XsltOutputMethod::Html : XsltOutputMethod::Xml);
  }
  CloseStartTag();
  CloseCdata();
  Prologue(name);
  if (settings_.method == XsltOutputMethod::Text) {
    open_elements_.emplace_back(name);
    return;
  }
  if (settings_.indent && !open_elements_.empty()) Indent();
  namespaces_.StartElement(name);
  open_elements_.emplace_back(name);
  mixed_.push_back(false);
  tag_open_ = true;
  element_has_content_ = false;
  last_was_text_ = false;
}

void XsltSerializer::AddAttribute(const XmlNameRef& name, WideView value, AttributeFlags) {
  if (!tag_open_) return;
  // A declaration that an ancestor already made is left out.
  if (name.IsNamespaceDeclaration()) {
    const WideView prefix = name.DeclaredPrefix();
    for (auto scope = declared_.rbegin(); scope != declared_.rend(); ++scope) {
      const auto found = std::ranges::find_if(*scope, [&](const auto& each) { return each.first == prefix; });
      if (found == scope->end()) continue;
      if (found->second == value) return;
      break;
    }
    if (declared_.empty() && prefix.empty() && value.empty()) return;
  }
  static_cast<void>(namespaces_.AddAttribute(name, value, true));
}

bool XsltSerializer::InXmlSyntax() const {
  if (settings_.method == XsltOutputMethod::Xml) return true;
  return settings_.method == XsltOutputMethod::Html && !open_elements_.empty() && !open_elements_.back().uri.empty();
}

void XsltSerializer::CloseStartTag() {
  if (!std::exchange(tag_open_, false)) return;
  const bool html = !InXmlSyntax();
  static_cast<void>(namespaces_.FixUp(true));
  std::vector<std::pair<WideString, WideString>> declarations;
  for (const XmlNamespaceNormalizer::Attribute& attribute : namespaces_.Attributes()) {
    const XmlNameRef name = attribute.name.AsRef();
    if (name.IsNamespaceDeclaration()) declarations.emplace_back(WideString(name.DeclaredPrefix()), attribute.value);
  }
  declared_.push_back(std::move(declarations));
  out_ += u'<';
  // HTML names keep the case that the result tree gave them, and attributes the order in which they were added:
  // neither means anything to a reader of HTML, and kept, the output compares equal to that of the same stylesheet
  // run elsewhere.
  written_names_.push_back(namespaces_.ElementName().AsRef().QName());
  out_ += written_names_.back();
  const WideView element = open_elements_.back().local_part;
  const auto write = [&](const XmlNamespaceNormalizer::Attribute& attribute) {
    const WideString name = attribute.name.AsRef().QName();
    out_ += u' ';
    out_ += name;
    if (html && IsHtmlMinimizedAttribute(element, name)) return;
    out_ += u"=\"";
    if (html) {
      WriteHtmlAttribute(IsHtmlUriAttribute(element, name) ? EscapeUriCharacters(attribute.value) : attribute.value);
    } else {
      WriteEscaped(attribute.value, true);
    }
    out_ += u'"';
  };
  for (const XmlNamespaceNormalizer::Attribute& attribute : namespaces_.Attributes()) {
    // An HTML element has no attributes in a namespace. It keeps the namespace declarations, which the elements in
    // a namespace within it rely on.
    if (!html || attribute.name.uri.empty() || attribute.name.AsRef().IsNamespaceDeclaration()) write(attribute);
  }
  out_ += u'>';
}

void XsltSerializer::CloseCdata() {
  if (std::exchange(cdata_open_, false)) out_ += u"]]>";
}

bool XsltSerializer::Text(WideView text, bool disable_escaping) {
  if (settings_.method == XsltOutputMethod::Undecided) {
    // Text that is more than white space, before any element, makes the output XML.
    if (!XmlIsAllSpace(text)) {
      Decide(XsltOutputMethod::Xml);
      return Text(text, disable_escaping);
    }
    pending_.push_back({PendingNode::Kind::Text, WideString(text), {}, disable_escaping});
    return true;
  }
  if (text.empty()) return true;
  CloseStartTag();
  Prologue({});
  element_has_content_ = true;
  last_was_text_ = true;
  if (!mixed_.empty()) mixed_.back() = true;
  // Unescaped text stands as it is, also where other text goes out as CDATA.
  if (InCdataElement() && !disable_escaping) {
    WriteCdata(text);
    return true;
  }
  CloseCdata();
  if (settings_.method == XsltOutputMethod::Text || disable_escaping || InRawTextElement()) {
    out_ += text;
  } else if (InXmlSyntax()) {
    WriteEscaped(text, false);
  } else {
    WriteHtmlText(text);
  }
  return true;
}

bool XsltSerializer::BeginMarkupNode() {
  if (settings_.method == XsltOutputMethod::Text) return false;
  CloseStartTag();
  CloseCdata();
  Prologue({});
  if (settings_.indent) Indent();
  element_has_content_ = true;
  return true;
}

void XsltSerializer::Comment(WideView text) {
  if (settings_.method == XsltOutputMethod::Undecided)
    return pending_.push_back({PendingNode::Kind::Comment, WideString(text)});
  if (BeginMarkupNode()) out_ += u"<!--" + SafeCommentText(text) + u"-->";
}

void XsltSerializer::ProcessingInstruction(WideView target, WideView data) {
  if (settings_.method == XsltOutputMethod::Undecided)
    return pending_.push_back({PendingNode::Kind::ProcessingInstruction, WideString(target), WideString(data)});
  if (!BeginMarkupNode()) return;
  const bool html = !InXmlSyntax();
  out_ += u"<?";
  out_ += target;
  if (!data.empty()) out_ += u" " + SafeInstructionData(data, html);
  out_ += html ? u">" : u"?>";
}

void XsltSerializer::EndElement(const XmlNameRef& name) {
  if (open_elements_.empty()) return;
  if (settings_.method == XsltOutputMethod::Text) {
    open_elements_.pop_back();
    return;
  }
  CloseCdata();
  const bool xml = InXmlSyntax();
  // A void element that was given content is closed like any other.
  const bool empty_html = !xml && tag_open_ && IsHtmlEmptyElement(name.local_part);
  if (tag_open_ && xml) {
    CloseStartTag();
    out_.insert(out_.size() - 1, u"/");
  } else {
    const bool had_content = element_has_content_ || !tag_open_;
    CloseStartTag();
    if (!empty_html) {
      if (settings_.indent && had_content && !last_was_text_) Indent(open_elements_.size() - 1);
      out_ += u"</" + written_names_.back() + u">";
    }
  }
  if (!written_names_.empty()) written_names_.pop_back();
  if (!declared_.empty()) declared_.pop_back();
  if (!mixed_.empty()) mixed_.pop_back();
  namespaces_.EndElement();
  open_elements_.pop_back();
  element_has_content_ = true;
  last_was_text_ = false;
}

Status XsltSerializer::EndDocument() {
  if (settings_.method == XsltOutputMethod::Undecided) Decide(XsltOutputMethod::Xml);
  CloseStartTag();
  CloseCdata();
  Prologue({});
  if (settings_.method != XsltOutputMethod::Text && !out_.empty()) out_ += u'\n';
  return STATUS_OK;
}

void XsltSerializer::Indent() { Indent(open_elements_.size()); }

void XsltSerializer::Indent(size_t level) {
  // White space added to mixed content would change its text.
  if (!mixed_.empty() && mixed_.back()) return;
  out_ += u'\n';
  out_.append(2 * level, u' ');
}

bool XsltSerializer::InRawTextElement() const {
  if (settings_.method != XsltOutputMethod::Html || open_elements_.empty()) return false;
  const XmlCompleteName& element = open_elements_.back();
  return element.uri.empty() &&
         (EqualsIgnoringCase(element.local_part, u"script") || EqualsIgnoringCase(element.local_part, u"style"));
}

bool XsltSerializer::InCdataElement() const {
  if (settings_.method != XsltOutputMethod::Xml || open_elements_.empty()) return false;
  const XmlCompleteName& element = open_elements_.back();
  return std::ranges::any_of(settings_.cdata_section_elements,
                             [&](const XmlExpandedName& name) { return name == element; });
}

/// A section stays open across the texts of one element. "]]>" in the text ends it after "]]", and a new one
/// starts with ">".
void XsltSerializer::WriteCdata(WideView text) {
  if (!std::exchange(cdata_open_, true)) out_ += u"<![CDATA[";
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(text, i);
    if (!XmlIsChar(XmlVersion::Xml10, c)) continue;
    out_.append(text.substr(start, i - start));
    if (c == u'>' && out_.ends_with(u"]]>")) out_.insert(out_.size() - 1, u"]]><![CDATA[");
  }
}

/// Characters that no XML document may hold are left out; a surrogate pair is one character and passes whole.
/// ">" is escaped only where it would close "]]>".
void XsltSerializer::WriteEscaped(WideView text, bool attribute) {
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = NextCodePoint(text, i);
    switch (c) {
      case u'&': out_ += u"&amp;"; break;
      case u'<': out_ += u"&lt;"; break;
      case u'>': out_ += !attribute && out_.ends_with(u"]]") ? u"&gt;" : u">"; break;
      case u'"': out_ += attribute ? u"&quot;" : u"\""; break;
      // Kept as references, so that a reader's normalization of line ends and attribute values keeps them.
      case u'\n': out_ += attribute ? u"&#10;" : u"\n"; break;
      case u'\r': out_ += u"&#13;"; break;
      case u'\t': out_ += attribute ? u"&#9;" : u"\t"; break;
      default:
        if (XmlIsChar(XmlVersion::Xml10, c)) out_.append(text.substr(start, i - start));
    }
  }
}

/// HTML text keeps every character; only markup is escaped.
void XsltSerializer::WriteHtmlText(WideView text) {
  for (const char16_t c : text) {
    switch (c) {
      case u'&': out_ += u"&amp;"; break;
      case u'<': out_ += u"&lt;"; break;
      case u'>': out_ += out_.ends_with(u"]]") ? u"&gt;" : u">"; break;
      default: out_ += c;
    }
  }
}

/// HTML needs no escape for "<" and ">" in attribute values, and keeps every character.
void XsltSerializer::WriteHtmlAttribute(WideView value) {
  for (const char16_t c : value) {
    switch (c) {
      case u'&': out_ += u"&amp;"; break;
      case u'"': out_ += u"&quot;"; break;
      default: out_ += c;
    }
  }
}

}  // namespace torvi
