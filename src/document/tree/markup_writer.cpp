/*
 * Turns a subtree into a string in one walk without recursion. Write drives the walk: Enter emits
 * what stands before a node's children, Leave what stands after them, and both append to one
 * buffer. The form decides on escaping, names and end tags, and the extent decides whether the top
 * node's own tags appear. In HTML, an element with an aux link gets its end tag not when the walk
 * leaves it but right after the node that the link points to.
 */
#include "document/tree/markup_writer.h"

#include "document/tree/element_range.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr char16_t kNoBreakSpace = 0xA0;

/// Writes the nodes of a subtree as a walk enters and leaves them.
class MarkupWriter {
 public:
  MarkupWriter(const HtmlElement& top, MarkupForm form, MarkupExtent extent)
      : top_(top), form_(form), extent_(extent) {}

  // Moves the buffer out, so a writer serves for one call.
  WideString Write() && {
    for (const HtmlElement* node = &top_; node;) {
      Enter(*node);
      const HtmlElement* next = node->FirstChildActual();
      // A node without children is left at once. The climb then leaves each ancestor that has no
      // next sibling, and ends the walk after leaving the top, whose siblings are never visited.
      for (; !next && node; node = node == &top_ ? nullptr : node->ParentActual()) {
        Leave(*node);
        if (node != &top_) next = node->NextSiblingActual();
      }
      node = next;
    }
    return std::move(out_);
  }

 private:
  bool WritesTagsOf(const HtmlElement& node) const {
    return form_ != MarkupForm::Text && (&node != &top_ || extent_ == MarkupExtent::Element);
  }

  void Enter(const HtmlElement& node) {
    if (form_ == MarkupForm::Text) out_ += node.GetTextOrNewline();
    if (!WritesTagsOf(node)) return;
    if (node.IsCdata()) out_ += u"<![CDATA[";
    if (node.IsText()) WriteText(node);
    if (node.IsElement()) WriteStartTag(node);
    if (node.IsMatchingType(Comment)) out_ += Concat(u"<!--", node.GetTextAttr(HtmlAttr::Content), u"-->");
    if (node.IsMatchingType(ProcessingInstruction))
      out_ += Concat(u"<?", node.GetPiTarget(), u' ', node.GetTextAttr(HtmlAttr::Content), u"?>");
  }

  void Leave(const HtmlElement& node) {
    if (!WritesTagsOf(node)) return;
    if (node.IsCdata()) out_ += u"]]>";
    if (form_ == MarkupForm::Xml) {
      // An element without children was already closed by "/>" in its start tag.
      if (node.IsElement() && node.FirstChildActual()) WriteEndTag(node);
      return;
    }
    // A marked element that can have content had these end tags written right after its start tag;
    // writing them here too would double them.
    const bool is_open_at_mark = node.HasFlag(ElementFlag::MisnestMark) && !node.HasNoContent();
    if (node.IsElement() && node.IsClosed() && !node.aux_link() && !node.HasNoContent()) WriteEndTag(node);
    if (!is_open_at_mark) WriteMisnestedEndTags(node);
  }

  /// The end tags that came right after `last`, before those of the elements between.
  void WriteMisnestedEndTags(const HtmlElement& last) {
    if (!last.HasFlag(ElementFlag::MisnestMark)) return;
    // Goes from the innermost ancestor outwards, so inner elements are closed first. It stops once
    // an ancestor is no longer below the top, as that one's start tag is not in the output.
    for (const HtmlElement& ancestor : Ancestors(last)) {
      if (!top_.IsAncestorOf(&ancestor)) break;
      if (ancestor.aux_link() == &last && WritesTagsOf(ancestor)) WriteEndTag(ancestor);
    }
  }

  void WriteText(const HtmlElement& text) {
    // A piece of a long text has the text group as its parent, so the element that decides on
    // escaping is sought from the group.
    const HtmlElement* group = text.parent() && text.parent()->IsTextOrGroup() ? text.parent() : &text;
    const HtmlElement* owner = group->ParentActual();
    const bool is_raw = form_ == MarkupForm::Html && owner &&
                        owner->IsAnyOf(Script, Xmp, Style, Plaintext, Iframe, SvgElementType::Style);
    // HTML reads the content of these elements without resolving references, so an escaped '<' in
    // a script would come back as "&lt;".
    if (is_raw || group->IsCdata())
      out_ += text.GetText();
    else
      WriteEscaped(text.GetText(), false);
  }

  void WriteEscaped(WideView text, bool escape_quotes) {
    for (char16_t c : text) {
      if (c == '&')
        out_ += u"&amp;";
      else if (c == '<')
        out_ += u"&lt;";
      else if (c == '>')
        out_ += u"&gt;";
      else if (c == '"' && escape_quotes)
        out_ += u"&quot;";
      else if (c == kNoBreakSpace && form_ == MarkupForm::Html)
        out_ += u"&nbsp;";
      else
        out_ += c;
    }
  }

  void WriteName(NamespaceIndex ns, WideView local_part) {
    out_ += form_ == MarkupForm::Xml ? XmlNamespaceTable::Get().MakeName(ns, local_part).QName() : local_part;
  }

  void WriteName(const HtmlElement& element) {
    const WideView name = element.GetName().empty() ? u"UNKNOWN" : element.GetName();
    if (form_ == MarkupForm::Html && element.html_type() != Unknown)
      out_ += ToUpperAscii(name);
    else
      WriteName(element.ns_index(), name);
  }

  void WriteStartTag(const HtmlElement& element) {
    out_ += u'<';
    WriteName(element);
    for (const HtmlAttrEntry& entry : element.attributes()) {
      // Internal entries, such as the URL cache, are the program's own and never show in markup.
      if (entry.key.IsInternal()) continue;
      out_ += u' ';
      WriteName(entry.ns, entry.Name());
      const WideString value = element.AttrValueText(entry);
      // Single quotes serve only a value with double quotes and no single ones: say "hi" becomes
      // 'say "hi"'. A value with both kinds gets double quotes, and its own become &quot;.
      const char16_t quote = value.find(u'"') != value.npos && value.find(u'\'') == value.npos ? u'\'' : u'"';
      out_ += {u'=', quote};
      WriteEscaped(value, quote == '"');
      out_ += quote;
    }
    out_ += form_ == MarkupForm::Xml && !element.FirstChildActual() ? u"/>" : u">";
    if (form_ == MarkupForm::Xml) return;
    if (element.IsMatchingType(Plaintext) && !element.IsClosed()) in_plain_text_ = true;
    // The parser drops one line break after these two.
    const HtmlElement* first = element.FirstChildActual();
    // A text "\nabc" is written as "\n\nabc", so that it reads back with its first line break.
    if (first && element.IsAnyOf(Pre, Listing) && first->FirstLeaf()->GetText().find_first_of(u"\r\n") == 0)
      out_ += u'\n';
    if (!element.HasNoContent()) WriteMisnestedEndTags(element);
  }

  void WriteEndTag(const HtmlElement& element) {
    if (in_plain_text_) return;
    out_ += u"</";
    WriteName(element);
    out_ += u'>';
  }

  const HtmlElement& top_;
  const MarkupForm form_;
  const MarkupExtent extent_;
  /// Nothing ends a PLAINTEXT: an end tag after it would be read back as text.
  bool in_plain_text_ = false;
  WideString out_;
};

}  // namespace

WideString WriteMarkup(const HtmlElement& element, MarkupForm form, MarkupExtent extent) {
  return MarkupWriter(element, form, extent).Write();
}

}  // namespace torvi
