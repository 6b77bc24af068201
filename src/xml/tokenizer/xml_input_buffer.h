#pragma once

#include <optional>
#include <vector>

#include "foundation/status.h"
#include "xml/tokenizer/xml_input_source.h"
#include "xml/xml_document_info.h"
#include "xml/xml_error.h"

namespace torvi {

/// Raised when the text is malformed; the input buffer then holds the error.
inline constexpr Status XmlStatusParseError{-4092};
/// Raised when the text runs out inside a construct, which is scanned again from its start once there is more.
inline constexpr Status XmlStatusNeedData{-4093};

/// One text being read: the document's own, or that of an entity referred to from the frame outside it.
struct XmlInputFrame {
  enum class Role { Document, Content, Declarations, InsideDeclaration };

  Role role = Role::Document;
  const WideString* text = nullptr;
  size_t position = 0;
  const XmlEntityDecl* entity = nullptr;
  XmlInputSource* source = nullptr;  ///< Null for an internal entity.
  int open_sections = 0;             ///< INCLUDE sections that it has to close.
};

/// The tokenizer's place in the document and its open entities, with the scanners that all constructs share.
/// No scanner reads across the end of a frame.
class XmlInputBuffer {
 public:
  using Position = const char16_t*;

  XmlInputBuffer(XmlInputSource& document, const XmlDocumentInfo& info);

  /// Everything before the current position is done with.
  void Commit();
  /// Goes back to the last commit, and takes in the text that has arrived since.
  void Restart();
  /// How much of the document lies at or after the last commit.
  size_t UncommittedLength() const { return committed_[0].text->size() - committed_[0].position; }

  void Enter(const XmlInputFrame& frame);
  void Leave();
  const XmlInputFrame& Frame() const { return frames_.back(); }
  bool InDocument() const { return frames_.size() == 1; }
  bool IsEntityOpen(const XmlEntityDecl& entity) const;
  /// The innermost frame that holds whole declarations.
  XmlInputFrame& DeclarationFrame();
  XmlInputSource& InnermostSource() const { return *InnermostSourceFrame().source; }
  int SourceDepth() const;
  /// Counts expanded text against the document's allowance; `depth` is the nesting beyond the open frames.
  void ChargeExpansion(size_t length, size_t depth = 0);
  void AllowExpansion(size_t length) { allowance_ += length; }

  Position Here() const { return cursor_; }
  void MoveTo(Position position) { cursor_ = position; }
  void Skip(size_t count = 1) { cursor_ += count; }
  WideView From(Position start) const { return {start, cursor_}; }
  /// The rest of the frame's text.
  WideView Rest() const { return {cursor_, Frame().text->data() + Frame().text->size()}; }
  bool AtEnd() const { return *cursor_ == 0; }

  /// A character of the construct being read. Where the text ends instead, this raises what that means; only a
  /// parameter entity inside a declaration may simply end, and gives 0.
  char16_t Peek() {
    if (AtEnd()) HitEnd();
    return *cursor_;
  }
  /// Whether the document has ended, between two constructs. Raises when more may come.
  bool AtEndOfDocument();

  bool LookingAt(WideView text);
  bool Take(WideView text);
  bool Take(char16_t c) { return Peek() == c && (Skip(), true); }
  void Expect(char16_t c, XmlErrorCode error) {
    if (!Take(c)) Fail(error);
  }
  bool SkipSpace();

  // These give an empty text when no name starts here.
  WideView ScanNmtoken();
  WideView ScanName();
  WideView ScanNCName();
  WideView ScanQName();
  /// What stands between the quotes, or nothing when no quote is here.
  std::optional<WideView> ScanLiteral();
  /// What stands before the terminator, which is passed too.
  WideView ScanTo(WideView terminator);
  /// The name of a reference, after its '&' or '%' and with its ';'.
  WideView ScanReferenceName(XmlErrorCode error);

  /// Inside an internal entity every position is that of the reference.
  XmlLocation Locate(Position position) const;
  XmlRange LocateFrom(Position start) const { return {Locate(start), Locate(cursor_)}; }

  [[noreturn]] void Fail(XmlErrorCode code) { Fail(code, WideView(cursor_, 0)); }
  [[noreturn]] void Fail(XmlErrorCode code, WideView culprit);
  [[noreturn]] void Fail(XmlErrorCode code, const XmlRange& location, const XmlRange& related = {});
  const std::optional<XmlError>& GetError() const { return error_; }

 private:
  void HitEnd();
  /// The text of the frame has ended inside a construct.
  [[noreturn]] void FailAtEnd(XmlErrorCode code);
  void CheckLastCharacter();
  const XmlInputFrame& InnermostSourceFrame() const;
  size_t Offset(Position position) const { return position - Frame().text->data(); }

  const XmlDocumentInfo& info_;
  std::vector<XmlInputFrame> frames_;
  std::vector<XmlInputFrame> committed_;
  Position cursor_;
  /// Where the last name of the construct being read began, in the current frame; null when none did.
  Position name_start_ = nullptr;
  size_t expanded_ = 0;
  size_t committed_expanded_ = 0;
  size_t allowance_;
  std::optional<XmlError> error_;
};

}  // namespace torvi
