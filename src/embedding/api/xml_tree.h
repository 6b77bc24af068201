// A small XML document that the user interface keeps, such as its search history, with a cursor over its elements.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "embedding/api/types.h"
#include "foundation/status.h"
#include "foundation/strings/format.h"
#include "xml/names/xml_names.h"
#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

class FileBase;
class Url;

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
  /// The same for a file, read in blocks. STATUS_ERROR for a null file or one that does not open.
  Status ParseFile(FileBase* file, std::string_view charset = {});
  /// The same for what is loaded of the URL, as its text. STATUS_NO_MEMORY when it has no data to read.
  Status ParseUrl(const Url& url);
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

  /// What follows the cursor.
  enum class ContentKind { Element = 0, Text = 1, EndOfElement = 2, EndOfDocument = 3 };
  ContentKind NextContentKind() const;
  /// Whether any child, element or text, follows the cursor.
  bool HasMoreContent() const;
  /// Whether the cursor is inside an element rather than at the top level.
  bool IsInElement() const;
  /// Back to the start of the current element, and to its first attribute.
  void RestartElement();
  /// The current element's name; the top level has none.
  XmlCompleteName GetName() const;
  /// The namespace declarations in force at the current element, as the parser saw them.
  XmlNamespaceChain GetNamespaces() const;
  /// The value of the current element's attribute, empty when it has none; null when there is no such attribute.
  const WideString* GetAttribute(WideView local_part, WideView uri = {}) const;
  /// The same, with `fallback` for a missing attribute.
  WideString GetAttribute(WideView local_part, WideView uri, WideView fallback) const;
  /// The value of the first attribute that the parser took as an ID; null when none is.
  const WideString* GetIdAttribute() const;
  /// The current element's attributes one after another, from the first after RestartElement. False at the end.
  bool NextAttribute(XmlCompleteName& name, WideString& value);
  /// The text of the whole current element, in document order.
  WideString GetAllText() const;
  /// Enters the next element when it has the name, takes all its text and leaves it; nothing when it has another.
  std::optional<WideString> GetElementText(WideView local_part, WideView uri = {});
  /// What decoding the next element's text as base64 gives, when that element has the name.
  enum class BinaryResult { Decoded = 3, OtherElement = 2, Malformed = -1, NoMemory = -2 };
  BinaryResult GetElementBinary(WideView local_part, WideView uri, NarrowString& bytes);

  /// Sets or adds an attribute of the current element. Collapsed, its value has its runs of white space made one
  /// space, and none at either end.
  void SetAttribute(WideView qualified_name, WideView value, TextMode mode = TextMode::Collapse, WideView uri = {});
  /// The same with a value written from a printf format.
  template <class... Arguments>
  void SetAttributeFormatted(WideView qualified_name, WideView format, const Arguments&... arguments) {
    SetAttribute(qualified_name, Format(format, arguments...));
  }

  // Building at the cursor. Each makes an empty document first when the tree has none.
  /// Inserts an element at the cursor and enters it.
  void OpenElement(WideView qualified_name, WideView uri = {});
  /// Joins the text to text next to the cursor, or puts a text there, and moves past it. Collapsed text of white space
  /// alone adds nothing.
  void AddText(WideView text, TextMode mode = TextMode::Collapse);
  void AddElementWithText(WideView qualified_name, WideView text, TextMode mode = TextMode::Collapse);
  /// An element whose text is the bytes in base64, on one line. STATUS_NO_MEMORY when they cannot be encoded.
  Status AddElementWithBinary(WideView qualified_name, std::string_view bytes);
  /// Moves the top level of `other` to the cursor, joining text that meets text, and moves past it. `other` is left
  /// with an empty top level.
  void InsertTree(ZupoXmlTree& other);

  /// Writes the whole document as XML, after a declaration that names `encoding` when one is asked for; characters
  /// that the charset `encoding` names cannot hold become references. `pretty_print` indents by depth.
  Status Serialize(WideString& output, bool with_declaration, WideView encoding, bool pretty_print = false) const;
  /// The same, encoded in the charset that `encoding` names. STATUS_ERROR without a name or for a charset that the
  /// engine cannot write.
  Status SerializeBytes(NarrowString& output, bool with_declaration, std::string_view encoding,
                        bool pretty_print = false) const;

  struct Node;

 private:
  class Builder;
  class Walker;
  class Parse;

  /// Installs what `parse` built when it ended well, and leaves the tree without a document otherwise.
  Status Install(Parse& parse, Status status);

  void MakeEmptyDocument();
  /// The position of the cursor within the current element.
  size_t& Position() { return positions_.back(); }
  size_t Position() const { return positions_.back(); }

  std::unique_ptr<Node> root_;
  Node* current_ = nullptr;
  std::vector<size_t> positions_;  ///< One for each level from the root to the current element.
};

}  // namespace torvi
