// A small XML document that the user interface keeps, such as its search history, with a cursor over its elements.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "embedding/api/types.h"
#include "foundation/status.h"

namespace torvi {

/// Holds elements and text only: comments, processing instructions and the DOCTYPE leave nothing. Text has its runs of
/// white space collapsed to one space, and none at its end, unless xml:space="preserve" keeps it; text of white space
/// alone is dropped. The cursor stands at a position among the children of its current element.
class ZupoXmlTree {
 public:
  /// How AddText takes its text.
  enum class TextMode { Collapse = 0, Keep = 1 };

  ZupoXmlTree();
  ~ZupoXmlTree();
  ZupoXmlTree(const ZupoXmlTree&) = delete;
  ZupoXmlTree& operator=(const ZupoXmlTree&) = delete;

  /// Replaces the document. On failure the tree has none; on success the cursor stands at the start of the root.
  Status ParseText(WideView text);
  /// The same for bytes in `charset`; without one, in what their byte-order mark or XML declaration names, else
  /// UTF-8. STATUS_NOT_SUPPORTED for a charset that the engine cannot read.
  Status ParseBytes(std::string_view bytes, std::string_view charset = {});
  bool HasDocument() const { return root_ != nullptr; }

  /// Back to the start of the root.
  void Restart();
  /// Enters the next element after the cursor, past any text; false, without moving, when none follows.
  bool EnterNextElement();
  /// The same, only when that element has the name.
  bool EnterElement(WideView local_part, WideView uri = {});
  /// Moves to just after the current element; at the root nothing happens.
  void LeaveElement();
  bool HasMoreElements() const;
  /// The text at the cursor, or an empty one where no text is.
  WideString GetText() const;

  // Building at the cursor. Each makes an empty document first when the tree has none.
  /// Inserts an element at the cursor and enters it.
  void OpenElement(WideView qualified_name, WideView uri = {});
  /// Joins the text to text next to the cursor, or puts a text there, and moves past it. Collapsed text of white space
  /// alone adds nothing.
  void AddText(WideView text, TextMode mode = TextMode::Collapse);
  void AddElementWithText(WideView qualified_name, WideView text, TextMode mode = TextMode::Collapse);

  /// Writes the whole document as XML, after a declaration that names `encoding` when one is asked for.
  Status Serialize(WideString& output, bool with_declaration, WideView encoding) const;

  struct Node;

 private:
  class Builder;
  class Walker;

  void MakeEmptyDocument();
  /// The position of the cursor within the current element.
  size_t& Position() { return positions_.back(); }
  size_t Position() const { return positions_.back(); }

  std::unique_ptr<Node> root_;
  Node* current_ = nullptr;
  std::vector<size_t> positions_;  ///< One for each level from the root to the current element.
};

}  // namespace torvi
