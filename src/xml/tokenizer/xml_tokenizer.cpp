/*
 * Scans a document one construct at a time and hands each to the handler as a token. Parse runs
 * ScanNext inside a trap frame, which the scanners leave by raising a status, until stop_ is set.
 * Deliver passes each token to the element stack, commits the input and then calls the handler. A
 * construct cut off by the end of the available text is not committed, so the next Parse starts it
 * again. Text broken up by references or entity ends gathers in text_ until markup or the end of
 * the document follows.
 */
#include "xml/tokenizer/xml_tokenizer.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "xml/tokenizer/xml_declaration.h"
#include "xml/tokenizer/xml_markup_scanners.h"

namespace torvi {
namespace {

using enum XmlErrorCode;
using Type = XmlToken::Type;

/// An unfinished construct longer than this is scanned again only when it has grown by half.
constexpr size_t kLongConstruct = 32768;

// The zero that ends each frame's text is included, so the loop in ScanText needs no length check.
constexpr bool EndsPlainText(char16_t c) { return c == '<' || c == '&' || c == ']' || c == 0; }

bool NeedsNormalizing(WideView value) {
  return std::ranges::any_of(value, [](char16_t c) { return c < ' ' || c == '&' || c == '<'; });
}

}  // namespace

XmlTokenizer::XmlTokenizer(XmlParser& parser, const XmlParserConfig& config, Url url, XmlTokenHandler& handler,
                           XmlEntityResolver* resolver)
    : config_(config), handler_(handler), source_(std::move(url)), entities_(input_, info_, resolver) {
  token_.parser = &parser;
  token_.document_info = &info_;
}

XmlTokenizer::Result XmlTokenizer::Parse() {
  if (finished_) return Result::Finished;
  stop_.reset();
  work_done_ = 0;
  const Status status = TrapFrame::Run([this] {
    if (!version_known_) ScanXmlDeclaration();
    input_.Restart();
    if (input_.UncommittedLength() < retry_length_ && !source_.IsDataComplete()) stop_ = Result::NeedData;
    if (!stop_) retry_length_ = 0;
    while (!stop_) ScanNext();
  });
  if (status == STATUS_OK) return *stop_;
  if (status != XmlStatusNeedData) return status == STATUS_NO_MEMORY ? Result::OutOfMemory : Result::Failed;
  // Where text is left, the wait is for an external entity.
  const size_t length = input_.UncommittedLength();
  // A construct cut off at 40000 units is tried again at 60000, so a long one that arrives in
  // small pieces is not scanned again for each piece.
  if (input_.InDocument() && input_.AtEnd() && length > kLongConstruct) retry_length_ = length + length / 2;
  return Result::NeedData;
}

void XmlTokenizer::ScanXmlDeclaration() {
  const std::optional<bool> present = source_.StartsWithDeclaration();
  if (!present) RaiseError(XmlStatusNeedData);
  if (*present) {
    input_.Restart();
    const Position start = input_.Here();
    const XmlDeclaration declaration = XmlDeclaration::Scan(input_, XmlDeclaration::Kind::Document);
    if (!config_.allow_xml_declaration) input_.Fail(XmlDeclarationForbidden, input_.From(start));
    info_.has_xml_declaration = true;
    info_.version = declaration.version;
    info_.encoding = declaration.encoding;
    info_.standalone = declaration.standalone;
    Deliver(Type::XmlDeclaration, input_.LocateFrom(start));
  }
  source_.SetVersion(info_.version);
  // Set last: a declaration that is cut off raises before this, and the next Parse scans it again.
  version_known_ = true;
}

void XmlTokenizer::ScanNext() {
  token_.name = {};
  token_.text = {};
  token_.attributes.clear();
  if (dtd_reader_.IsReading()) {
    dtd_reader_.Continue();
    return Deliver(Type::Doctype, {construct_start_, input_.Locate(input_.Here())});
  }

  // Read without Peek, which raises at the end of the document's text; here a zero may be the
  // plain end of an entity.
  const char16_t next = *input_.Here();
  if (next == '<' || input_.AtEndOfDocument()) {
    if (!text_.empty()) return DeliverCollectedText();
    if (next == '<') return ScanMarkup();
    Deliver(Type::EndOfDocument, input_.LocateFrom(input_.Here()));
    finished_ = true;
    // A handler that pauses here holds the end back until it resumes.
    if (stop_ != Result::Failed && stop_ != Result::Paused) stop_ = Result::Finished;
  } else if (next == 0) {
    if (elements_.HasOpenElementOf(input_.Frame().entity)) input_.Fail(UnbalancedEntity);
    // text_ is kept across the entity's end: when its text "x" stands between "a" and "b", one
    // text "axb" comes out.
    input_.Leave();
    input_.Commit();
  } else if (next == '&') {
    ScanReference();
  } else {
    ScanText();
  }
}

void XmlTokenizer::ScanText() {
  const Position start = input_.Here();
  if (*start == ']') {
    const WideView ahead = input_.Rest().substr(0, 3);
    if (ahead == u"]]>") input_.Fail(CdataEndInText, ahead.substr(2));
    // A "]" or "]]" at the end of the text so far may still grow into "]]>".
    if (WideView(u"]]").starts_with(ahead) && input_.InDocument() && !source_.IsDataComplete())
      RaiseError(XmlStatusNeedData);
  }
  Position end = start + 1;
  while (!EndsPlainText(*end)) ++end;
  input_.MoveTo(end);
  // Only a run that stops at markup, with nothing gathered before it, is delivered as a view of
  // the input. Any other may go on after a reference, a ']' or the next chunk, so it is gathered.
  if (*end != '<' || !text_.empty()) return CollectText(input_.From(start), start);
  token_.text = input_.From(start);
  Deliver(Type::Text, input_.LocateFrom(start));
}

void XmlTokenizer::ScanReference() {
  const Position start = input_.Here();
  input_.Skip();
  WideString character;
  WideView name;
  if (input_.Take(u'#')) {
    while (IsAsciiAlphanumeric(input_.Peek())) input_.Skip();
    const auto code_point = XmlParseCharacterReference(info_.version, input_.From(start + 1));
    if (!code_point || !input_.Take(u';')) input_.Fail(InvalidCharacterReference, input_.From(start));
    AppendCodePoint(character, *code_point);
  } else {
    name = input_.ScanReferenceName(InvalidEntityReference);
    if (const char16_t predefined = XmlPredefinedEntity(name)) character = predefined;
  }
  if (!elements_.AllowsContent()) input_.Fail(ReferenceOutsideRoot, input_.From(start));
  // The character goes straight to text_, so a reference to character 60 gives a '<' that does not
  // start markup.
  if (!character.empty()) return CollectText(character, start);

  entities_.EnterEntity(name, XmlInputFrame::Role::Content);
  // Committed inside the entity, so that a restart does not enter it a second time.
  input_.Commit();
  // Entering an entity counts although it gives no token, which lets the budget stop a long run of
  // references.
  CountWork();
}

void XmlTokenizer::CollectText(WideView text, Position start) {
  // Only the first piece sets the start, so that the token's range covers all pieces.
  if (text_.empty()) construct_start_ = input_.Locate(start);
  text_ += text;
  input_.Commit();
}

void XmlTokenizer::DeliverCollectedText() {
  token_.text = text_;
  Deliver(Type::Text, {construct_start_, input_.Locate(input_.Here())});
  text_.clear();
}

void XmlTokenizer::ScanMarkup() {
  const Position start = input_.Here();
  construct_start_ = input_.Locate(start);
  // These belong to the previous markup. A deque does not move its strings when it grows at the
  // end, so the attributes' views of them hold.
  normalized_values_.clear();
  input_.Skip();
  if (input_.Take(u'!')) {
    ScanExclamationMarkup(start);
    // ScanNext delivers the Doctype token once the DTD has been read, with the construct_start_
    // set here.
    if (dtd_reader_.IsReading()) return;
  } else if (input_.Take(u'/')) {
    ScanEndTag();
  } else if (input_.Take(u'?')) {
    ScanProcessingInstruction();
  } else {
    ScanStartTag();
  }
  Deliver(token_.type, {construct_start_, input_.Locate(input_.Here())});
}

void XmlTokenizer::ScanExclamationMarkup(Position start) {
  if (input_.Take(u"--")) {
    token_.type = Type::Comment;
    token_.text = XmlScanComment(input_);
  } else if (input_.Take(u"[CDATA[")) {
    token_.type = Type::Cdata;
    token_.text = input_.ScanTo(u"]]>");
  } else if (input_.Take(u"DOCTYPE")) {
    if (!config_.allow_doctype) input_.Fail(DoctypeForbidden, input_.From(start));
    if (info_.has_doctype || elements_.HasSeenRoot()) input_.Fail(MisplacedDoctype, input_.From(start));
    dtd_reader_.Start();
  } else {
    input_.Fail(InvalidSyntax);
  }
}

void XmlTokenizer::ScanStartTag() {
  const WideView name = input_.ScanQName();
  if (name.empty()) input_.Fail(InvalidStartTag);
  token_.name = XmlQNameSplit(name);
  ScanAttributes(info_.has_doctype ? info_.dtd->elements.Find(name) : nullptr);
  token_.type = input_.Take(u'/') ? Type::EmptyElementTag : Type::StartTag;
  input_.Expect('>', InvalidStartTag);
}

void XmlTokenizer::ScanEndTag() {
  const WideView name = input_.ScanQName();
  if (name.empty()) input_.Fail(InvalidEndTag);
  token_.type = Type::EndTag;
  token_.name = XmlQNameSplit(name);
  input_.SkipSpace();
  input_.Expect('>', InvalidEndTag);
}

// Each attribute needs white space before it. In a start tag with b="1"c="2" the loop ends after
// the first value, and the caller's Expect then fails at the 'c'.
void XmlTokenizer::ScanAttributes(const XmlElementDecl* element) {
  while (input_.SkipSpace()) {
    const WideView name = input_.ScanQName();
    if (name.empty()) return;
    input_.SkipSpace();
    input_.Expect('=', InvalidAttribute);
    input_.SkipSpace();
    std::optional<WideView> value = input_.ScanLiteral();
    if (!value) input_.Fail(InvalidAttributeValue);

    const XmlAttributeDecl* decl = element ? element->attributes.Find(name) : nullptr;
    // Undeclared attributes count as CDATA, except xml:id, which is normalized like a declared
    // type other than CDATA.
    const bool is_cdata = (!decl || decl->type == XmlAttributeDecl::Type::Cdata) && name != u"xml:id";
    if (!is_cdata || NeedsNormalizing(*value))
      value = normalized_values_.emplace_back(entities_.NormalizeAttributeValue(*value, is_cdata));
    token_.attributes.push_back({.name = XmlQNameSplit(name),
                                 .value = *value,
                                 .is_id = decl && decl->type == XmlAttributeDecl::Type::Id,
                                 .location = input_.LocateFrom(name.data())});
  }
}

void XmlTokenizer::ScanProcessingInstruction() {
  token_.type = Type::ProcessingInstruction;
  token_.name.local_part = XmlScanInstructionTarget(input_);
  const Position data = input_.Here();
  if (token_.name.local_part == u"xml-stylesheet") {
    // ScanAttributes wants white space first, and the target scanner has already passed it, so the
    // position goes back to the target's end.
    input_.MoveTo(token_.name.local_part.data() + token_.name.local_part.size());
    ScanAttributes(nullptr);
    token_.text = input_.From(data);
    if (!input_.Take(u"?>")) input_.Fail(InvalidStylesheetInstruction);
  } else {
    token_.text = input_.ScanTo(u"?>");
  }
}

void XmlTokenizer::Deliver(Type type, const XmlRange& location) {
  token_.type = type;
  token_.location = location;
  const bool passes = elements_.Accept(token_);
  // Committed before the handler runs, so that the token is not scanned again after a pause. The
  // token's views of the input have to outlast the commit.
  input_.Commit();
  if (!passes) return;
  switch (handler_.HandleToken(token_)) {
    case XmlTokenResult::Continue: CountWork(); break;
    case XmlTokenResult::Pause: stop_ = Result::Paused; break;
    case XmlTokenResult::Error: stop_ = Result::Failed; break;
    case XmlTokenResult::OutOfMemory: RaiseOutOfMemory();
  }
  // Done after the handler, for which the element is still open, and also when it pauses.
  if (token_.EndsElement()) elements_.PopElement();
}

// Parse starts the count at 0. With a budget of 3, the third piece of work stops the loop; a
// budget of 0 is passed at once and sets no practical limit.
void XmlTokenizer::CountWork() {
  if (++work_done_ == config_.token_budget) stop_ = Result::BudgetUsed;
}

}  // namespace torvi
