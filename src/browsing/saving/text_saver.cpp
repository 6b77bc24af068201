/*
 * Turns a document's element tree into plain text and writes it to a file. The collector walks the
 * tree in document order, starts lines at blocks, and holds white space back until a word follows
 * it. The documents of frames come after the text of the document that holds them.
 */
#include "browsing/saving/text_saver.h"

#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "text/encodings/char_converter.h"
#include "text/files/text_file.h"

namespace torvi {
namespace {

using enum ElementType;

constexpr WideView kLineBreak = u"\r\n";

bool IsBlock(const HtmlElement& element) {
  return element.IsAnyOf(P, Div, H1, H2, H3, H4, H5, H6, Li, Dt, Dd, Ul, Ol, Dl, Tr, Table, Caption, Pre, Blockquote,
                         Address, Center, Form, Hr);
}

/// Gathers the text that a reader sees.
class TextCollector {
 public:
  void AddDocument(const FramesDocument& document) {
    // A frameset adds no text of its own, only that of its frames.
    const HtmlElement* node = document.GetFrameTree().IsFrameset() ? nullptr : document.GetDocRoot();
    while (node) {
      const bool hidden = node->IsAnyOf(Head, Title, Script, Style, Select, Iframe, Noframes);
      if (!hidden) Enter(*node);
      const HtmlElement* next = hidden ? nullptr : node->FirstChildActual();
      // Climbs until an ancestor has a next sibling, ending the line of each block it leaves.
      // Hidden elements come here directly, so their children are skipped.
      for (; node && !next; node = node->ParentActual()) {
        if (IsBlock(*node)) EndLine();
        next = node->NextSiblingActual();
      }
      node = next;
    }
    EndLine();
    for (const FramesDocument* frame : document.GetFrameTree().GetDocuments()) AddDocument(*frame);
  }

  const WideString& Result() const { return text_; }

 private:
  bool AtLineStart() const { return text_.empty() || text_.back() == u'\n'; }

  void EndLine() {
    // Blocks that close together give one line break, not one each.
    if (!AtLineStart()) text_ += kLineBreak;
    gap_ = 0;
  }

  void Enter(const HtmlElement& node) {
    if (IsBlock(node)) EndLine();
    if (node.IsMatchingType(Br)) text_ += kLineBreak;
    // Replaces a waiting space, so cells "a" and "b" give "a", a tab and "b".
    if (node.IsAnyOf(Td, Th)) gap_ = u'\t';
    if (node.IsText()) AddText(node.GetText(), node.FindAncestor(Pre) != nullptr);
  }

  void AddText(WideView text, bool preformatted) {
    for (const char16_t c : text) {
      if (preformatted && (c == u'\n' || c == u'\r')) {
        // Dropping "\r" makes a "\r\n" in the source one break.
        if (c == u'\n') text_ += kLineBreak;
      } else if (!preformatted && IsAsciiSpace(c)) {
        if (!gap_) gap_ = u' ';
      } else {
        // Space at a line's start or end is never written. As `gap_` outlives the call, a space
        // ending one text node still parts it from the next.
        if (const char16_t gap = std::exchange(gap_, 0); gap && !AtLineStart()) text_ += gap;
        text_ += c;
      }
    }
  }

  WideString text_;
  char16_t gap_ = 0;  ///< The white space that comes before the next word.
};

}  // namespace

Status SaveAsText(const FramesDocument& document, WideView path, std::string_view charset) {
  TextCollector collector;
  collector.AddDocument(document);
  // A charset of 16 or 32 bits, which a text file would not name, gives UTF-8 as an unknown one does.
  const bool is_8_bit = CreateCharsetEncoder(charset) != nullptr;
  TextFileWriter writer;
  RETURN_IF_ERROR(writer.Open(path, is_8_bit ? charset : "utf-8"));
  // WriteText reports failure by raising, which Run turns into a Status.
  RETURN_IF_ERROR(TrapFrame::Run([&] { writer.WriteText(collector.Result()); }));
  return writer.Close();
}

}  // namespace torvi
