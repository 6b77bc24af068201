/*
 * Reads characters from a stack of texts, the document at the bottom and entered entities above
 * it, and offers the scanning steps for names, literals and delimiters. The cursor points into the
 * top text, while the frames below hold saved offsets. Commit records a point that Restart returns
 * to, so a token cut short by missing data can be read afresh. Running out of text is judged by
 * the frame's role in HitEnd, which asks for more data, fails or lets reading go on. Fail records
 * the error with its place and then raises.
 */
#include "xml/tokenizer/xml_input_buffer.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using Role = XmlInputFrame::Role;

// Entities may expand to this much, and to this multiple of the document read so far beyond it.
constexpr size_t kFreeExpansion = 2 << 20;
// After 100,000 characters of document the limit is 2,097,152 + 10 * 100,000 = 3,097,152, plus
// what AllowExpansion has granted.
constexpr size_t kExpansionFactor = 10;
// Added to the length, so that even references to empty entities use up the budget.
constexpr size_t kCostOfReference = 8;
constexpr size_t kMaxEntityDepth = 64;

constexpr bool IsPlainNameChar(char16_t c) { return IsAsciiAlphanumeric(c) || c == '-' || c == '_' || c == '.'; }

}  // namespace

XmlInputBuffer::XmlInputBuffer(XmlInputSource& document, const XmlDocumentInfo& info)
    : info_(info),
      frames_{{.text = &document.Text(), .source = &document}},
      committed_(frames_),
      cursor_(document.Text().data()),
      allowance_(kFreeExpansion) {}

// The cursor is first written back as an offset, because a pointer would not outlast a change of
// the document's text.
void XmlInputBuffer::Commit() {
  frames_.back().position = Offset(cursor_);
  committed_ = frames_;
  committed_expanded_ = expanded_;
  name_start_ = nullptr;
}

void XmlInputBuffer::Restart() {
  XmlInputFrame& document = committed_.front();
  // Consume tells how much text it dropped from the front, and the offset shrinks by that: 500
  // becomes 20 if 480 went. It is adjusted in the committed copy, from which the frames are then
  // restored.
  document.position -= document.source->Consume(document.position);
  document.source->Admit();
  frames_ = committed_;
  // Entities entered since the commit will be read again, so their first charge is taken back.
  expanded_ = committed_expanded_;
  cursor_ = Frame().text->data() + Frame().position;
  name_start_ = nullptr;
}

void XmlInputBuffer::Enter(const XmlInputFrame& frame) {
  // The outer offset is saved for Leave, and also for Locate and ChargeExpansion, which use it
  // while the inner text is read.
  frames_.back().position = Offset(cursor_);
  frames_.push_back(frame);
  cursor_ = frame.text->data() + frame.position;
  name_start_ = nullptr;
}

void XmlInputBuffer::Leave() {
  if (AtEnd()) CheckLastCharacter();
  // A conditional section has to close in the text that opened it, so leaving with one open is
  // treated as running out of text.
  if (Frame().open_sections > 0) HitEnd();
  frames_.pop_back();
  cursor_ = Frame().text->data() + Frame().position;
  name_start_ = nullptr;
}

bool XmlInputBuffer::IsEntityOpen(const XmlEntityDecl& entity) const {
  return std::ranges::find(frames_, &entity, &XmlInputFrame::entity) != frames_.end();
}

// The document's own frame at the bottom ends this search if no other frame does.
XmlInputFrame& XmlInputBuffer::DeclarationFrame() {
  return *std::find_if(frames_.rbegin(), frames_.rend(),
                       [](auto& each) { return each.role != Role::InsideDeclaration; });
}

const XmlInputFrame& XmlInputBuffer::InnermostSourceFrame() const {
  return *std::find_if(frames_.rbegin(), frames_.rend(), [](const auto& each) { return each.source; });
}

int XmlInputBuffer::SourceDepth() const {
  return static_cast<int>(std::ranges::count_if(frames_, [](const auto& each) { return each.source != nullptr; }));
}

void XmlInputBuffer::ChargeExpansion(size_t length, size_t depth) {
  const XmlInputFrame& document = frames_.front();
  // Inside an entity the cursor belongs to another text, so the document's saved offset is used.
  // ConsumedLength accounts for text already dropped.
  const size_t read = document.source->ConsumedLength() + (InDocument() ? Offset(cursor_) : document.position);
  expanded_ += length + kCostOfReference;
  if (expanded_ > allowance_ + read * kExpansionFactor || frames_.size() + depth > kMaxEntityDepth)
    Fail(XmlErrorCode::ExpansionLimit);
}

void XmlInputBuffer::CheckLastCharacter() {
  if (Frame().source && Frame().source->StopsAtInvalidCharacter()) Fail(XmlErrorCode::InvalidCharacter);
}

void XmlInputBuffer::HitEnd() {
  CheckLastCharacter();
  // Only InsideDeclaration returns, since a parameter entity may end within a declaration and the
  // declaration continue outside it. The other roles raise: the document may still get more data,
  // whereas an entity's text is complete.
  switch (Frame().role) {
    case Role::Document:
      if (!Frame().source->IsDataComplete()) RaiseError(XmlStatusNeedData);
      FailAtEnd(XmlErrorCode::UnexpectedEnd);
    case Role::Content: Fail(XmlErrorCode::UnbalancedEntity);
    case Role::Declarations:
      if (!Frame().source) Fail(XmlErrorCode::UnexpectedEnd);
      FailAtEnd(Frame().entity->is_parameter ? XmlErrorCode::IncompleteParameterEntity : XmlErrorCode::UnexpectedEnd);
    case Role::InsideDeclaration: return;
  }
}

void XmlInputBuffer::FailAtEnd(XmlErrorCode code) {
  // The name that the text cut off, or whose construct it did, shows what was left unfinished.
  Fail(code, From(name_start_ ? name_start_ : cursor_));
}

bool XmlInputBuffer::AtEndOfDocument() {
  if (!AtEnd() || !InDocument()) return false;
  // Text can also stop short at an invalid character, which must not pass for the end of the
  // document.
  CheckLastCharacter();
  if (!Frame().source->IsDataComplete()) RaiseError(XmlStatusNeedData);
  return true;
}

bool XmlInputBuffer::LookingAt(WideView text) {
  const Position start = cursor_;
  const bool found = Take(text);
  cursor_ = start;
  return found;
}

// All or nothing: after a partial match the cursor goes back to where it was.
bool XmlInputBuffer::Take(WideView text) {
  const Position start = cursor_;
  if (std::ranges::all_of(text, [this](char16_t c) { return Take(c); })) return true;
  cursor_ = start;
  return false;
}

bool XmlInputBuffer::SkipSpace() {
  const Position start = cursor_;
  while (XmlIsSpace(Peek())) Skip();
  return cursor_ != start;
}

WideView XmlInputBuffer::ScanNmtoken() {
  const Position start = cursor_;
  name_start_ = start;
  while (true) {
    while (IsPlainNameChar(*cursor_)) Skip();
    // Other ASCII characters end the token here. A colon and anything beyond ASCII are left to
    // XmlIsNameChar, which depends on the XML version.
    if (Peek() < 0x80 && Peek() != ':') break;
    size_t length = 0;
    if (!XmlIsNameChar(info_.version, NextCodePoint(Rest(), length))) break;
    Skip(length);
  }
  return From(start);
}

// The result is empty, with the cursor unmoved, if the first character cannot start a name: "1a"
// gives nothing, "a1" gives both characters.
WideView XmlInputBuffer::ScanName() {
  size_t length = 0;
  const char32_t first = Peek() < 0x80 ? Peek() : NextCodePoint(Rest(), length);
  return IsAsciiAlpha(first) || XmlIsNameStartChar(info_.version, first) ? ScanNmtoken() : WideView();
}

WideView XmlInputBuffer::ScanNCName() {
  // Scanned with its colons and then refused, so the error covers the whole name.
  const WideView name = ScanName();
  if (name.find(u':') != name.npos) Fail(XmlErrorCode::InvalidNcName, name);
  return name;
}

WideView XmlInputBuffer::ScanQName() {
  const WideView name = ScanName();
  if (name.find(u':') != name.npos && !XmlIsQName(info_.version, name)) Fail(XmlErrorCode::InvalidQName, name);
  return name;
}

// No value means that there is no quote here, whereas an empty literal gives an empty view. The
// quotes are left out, and the cursor ends after the closing one.
std::optional<WideView> XmlInputBuffer::ScanLiteral() {
  const char16_t quote = Peek();
  if (quote != '"' && quote != '\'') return std::nullopt;
  Skip();
  return ScanTo({&quote, 1});
}

WideView XmlInputBuffer::ScanTo(WideView terminator) {
  // If the terminator is missing, find gives npos and the view takes all the rest. Peek then
  // yields 0 unless it has raised, and the construct is reported as incomplete.
  const WideView text = Rest().substr(0, Rest().find(terminator));
  Skip(text.size());
  if (Peek() == 0) Fail(XmlErrorCode::IncompleteParameterEntity);
  Skip(terminator.size());
  return text;
}

WideView XmlInputBuffer::ScanReferenceName(XmlErrorCode error) {
  const WideView name = ScanNCName();
  if (name.empty()) Fail(error);
  Expect(';', error);
  return name;
}

XmlLocation XmlInputBuffer::Locate(Position position) const {
  if (Frame().source) return Frame().source->Locate(Offset(position));
  // An internal entity has no source to point into, so the error is placed in the nearest text
  // that has one, at the offset saved on entering.
  const XmlInputFrame& outer = InnermostSourceFrame();
  return outer.source->Locate(outer.position);
}

// The culprit must be a view into the current frame's text, since its pointers are turned into
// offsets there.
void XmlInputBuffer::Fail(XmlErrorCode code, WideView culprit) {
  Fail(code, XmlRange{Locate(culprit.data()), Locate(culprit.data() + culprit.size())});
}

void XmlInputBuffer::Fail(XmlErrorCode code, const XmlRange& location, const XmlRange& related) {
  error_ = {code, location, related};
  // An empty range is widened by one column so that it covers something.
  if (location.end == location.start) ++error_->location.end.column;
  RaiseError(XmlStatusParseError);
}

}  // namespace torvi
