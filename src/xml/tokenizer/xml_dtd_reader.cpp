/*
 * Reads a DOCTYPE and the declarations of its internal and external subsets into info_ and, where
 * Model gives one, an XmlDtd. Start reads the head and sets state_; Continue goes on from that
 * state, through the internal subset and then the external one, until it is Idle. The input is
 * committed after each finished step, so a declaration cut off by the end of the available text is
 * scanned again from its start. Parameter entities become frames of the input, which the reading
 * methods enter and leave as they go.
 */
#include "xml/tokenizer/xml_dtd_reader.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "xml/tokenizer/xml_markup_scanners.h"

namespace torvi {
namespace {

using enum XmlErrorCode;
using Role = XmlInputFrame::Role;
using AttributeType = XmlAttributeDecl::Type;

// The order does not matter: TakeKeyword wants white space after the word, so "ID" does not match
// the start of "IDREFS". An enumeration has no keyword and is what remains when none matches.
constexpr std::pair<WideView, AttributeType> kAttributeTypes[] = {
    {u"CDATA", AttributeType::Cdata},       {u"ID", AttributeType::Id},
    {u"IDREF", AttributeType::Idref},       {u"IDREFS", AttributeType::Idrefs},
    {u"ENTITY", AttributeType::Entity},     {u"ENTITIES", AttributeType::Entities},
    {u"NMTOKEN", AttributeType::Nmtoken},   {u"NMTOKENS", AttributeType::Nmtokens},
    {u"NOTATION", AttributeType::Notation},
};

bool IsPubidChar(char16_t c) {
  return IsAsciiAlphanumeric(c) || WideView(u" \r\n-'()+,./:=?;!*#@$_%").find(c) != WideView::npos;
}

}  // namespace

void XmlDtdReader::Start() {
  RequireSpace(InvalidDoctype);
  info_.doctype_name = Require(input_.ScanQName(), InvalidDoctypeName);
  SkipSpace();
  info_.external_id = ReadExternalId(SystemLiteral::Required);
  SkipSpace();
  if (input_.Take(u'[')) {
    // Makes an empty subset "[]" differ from none, and starts afresh if the head is scanned again.
    if (keep_internal_subset_) info_.internal_subset.emplace();
    state_ = State::InternalSubset;
  } else {
    input_.Expect('>', InvalidDoctype);
    state_ = State::BeforeExternalSubset;
  }
  info_.has_doctype = true;
  input_.Commit();
}

void XmlDtdReader::Continue() {
  // Separate tests rather than a chain of else, since each step may set the state that the next
  // one handles. The internal subset comes first, so its declarations precede those of the
  // external one.
  if (state_ == State::InternalSubset) ReadInternalSubset();
  if (state_ == State::BeforeExternalSubset) {
    state_ = entities_.EnterExternalSubset() ? State::ExternalSubset : State::Idle;
    input_.Commit();
  }
  if (state_ == State::ExternalSubset) ReadExternalSubset();
}

void XmlDtdReader::ReadInternalSubset() {
  // A "]" ends the subset only in the document itself, not in the text of a parameter entity.
  while (!input_.InDocument() || !input_.Take(u']')) {
    const bool in_document = input_.InDocument();
    const WideView rest = input_.Rest();
    ReadDeclaration();
    if (in_document && keep_internal_subset_) {
      // A reference has moved the input into its entity by now.
      const size_t length = input_.InDocument() ? input_.Here() - rest.data() : rest.find(u';') + 1;
      *info_.internal_subset += rest.substr(0, length);
    }
    input_.Commit();
  }
  input_.SkipSpace();
  input_.Expect('>', InvalidDoctype);
  state_ = State::BeforeExternalSubset;
  input_.Commit();
}

void XmlDtdReader::ReadExternalSubset() {
  // ReadDeclaration leaves each entity at its end, so being back in the document means that the
  // external subset is finished.
  while (!input_.InDocument()) {
    ReadDeclaration();
    input_.Commit();
  }
  state_ = State::Idle;
}

/// Reads one thing of those that may stand between declarations.
void XmlDtdReader::ReadDeclaration() {
  if (input_.AtEnd() && !input_.InDocument()) return input_.Leave();
  if (XmlIsSpace(input_.Peek())) {
    while (XmlIsSpace(*input_.Here())) input_.Skip();
  } else if (input_.Take(u'%')) {
    entities_.EnterEntity(input_.ScanReferenceName(InvalidParameterReference), Role::Declarations);
  } else if (input_.DeclarationFrame().open_sections > 0 && input_.Take(u"]]>")) {
    --input_.DeclarationFrame().open_sections;
  } else if (input_.Take(u"<?")) {
    XmlScanInstructionTarget(input_);
    input_.ScanTo(u"?>");
  } else if (input_.Take(u"<!--")) {
    XmlScanComment(input_);
  } else if (!input_.InDocument() && input_.Take(u"<![")) {
    ReadConditionalSection();
  } else if (TakeKeyword(u"<!ELEMENT")) {
    ReadElementDecl();
  } else if (TakeKeyword(u"<!ATTLIST")) {
    ReadAttlistDecl();
  } else if (TakeKeyword(u"<!ENTITY")) {
    ReadEntityDecl();
  } else if (TakeKeyword(u"<!NOTATION")) {
    ReadNotationDecl();
  } else {
    input_.Fail(InvalidDoctype);
  }
}

void XmlDtdReader::ReadConditionalSection() {
  // May enter a parameter entity, so the keyword can come from a reference such as "%draft;".
  SkipSpace();
  const WideView keyword = input_.ScanName();
  const bool include = keyword == u"INCLUDE";
  // When declarations are being ignored, an unknown keyword is tolerated and its section skipped
  // like IGNORE.
  if (!include && keyword != u"IGNORE" && !entities_.IgnoresDeclarations()) input_.Fail(InvalidConditionalSection);
  SkipSpace();
  input_.Expect('[', InvalidConditionalSection);
  if (include)
    ++input_.DeclarationFrame().open_sections;
  else
    SkipIgnoredSection();
}

void XmlDtdReader::SkipIgnoredSection() {
  // Nested sections count whatever their keyword: "a<![b]]>c]]>" goes to depth 2, back to 1, and
  // ends at the last "]]>".
  for (size_t depth = 1; depth > 0;) {
    if (input_.Peek() == 0)
      input_.Leave();
    else if (input_.Take(u"<!["))
      ++depth;
    else if (input_.Take(u"]]>"))
      --depth;
    else
      input_.Skip();
  }
}

// The content model is checked for its syntax, but just the element's name is recorded.
void XmlDtdReader::ReadElementDecl() {
  const WideView name = Require(input_.ScanQName(), InvalidElementDeclName);
  RequireSpace(InvalidElementDecl);
  if (!input_.Take(u"EMPTY") && !input_.Take(u"ANY")) {
    input_.Expect('(', InvalidContentSpec);
    SkipSpace();
    input_.Take(u"#PCDATA") ? ReadMixedContent() : ReadElementContent();
  }
  Close(InvalidElementDecl);
  if (XmlDtd* dtd = Model()) dtd->elements.Add({WideString(name)});
}

void XmlDtdReader::ReadMixedContent() {
  bool names_elements = false;
  for (SkipSpace(); input_.Take(u'|'); SkipSpace()) {
    SkipSpace();
    Require(input_.ScanQName(), InvalidMixedContent);
    names_elements = true;
  }
  input_.Expect(')', InvalidMixedContent);
  // "(#PCDATA)" may stand with or without the star, but "(#PCDATA|a)" must have it.
  if (!input_.Take(u'*') && names_elements) input_.Fail(InvalidMixedContent);
}

// Keeps a stack of separators, one per open group, instead of recursing. For "(a,(b|c)*)" the
// caller has taken the first "("; "," is noted for that group, the inner "(" pushes a 0 that
// becomes "|", the inner ")" takes its "*" and pops, and the last ")" empties the stack and
// returns.
void XmlDtdReader::ReadElementContent() {
  const auto skip_repetition = [this] { input_.Take(u'*') || input_.Take(u'+') || input_.Take(u'?'); };
  WideString separators(1, 0);  // Of each open group; 0 until it has one.
  while (true) {
    for (SkipSpace(); input_.Take(u'('); SkipSpace()) separators += u'\0';
    // A name has to follow the opening parentheses, so an empty group "()" fails here.
    Require(input_.ScanQName(), InvalidContentParticle);
    skip_repetition();
    for (SkipSpace(); input_.Take(u')'); SkipSpace()) {
      // Comes before the pop and the return, so that the sign after the outermost group is taken
      // as well.
      skip_repetition();
      separators.pop_back();
      if (separators.empty()) return;
    }
    const char16_t separator = input_.Peek();
    if (separator != ',' && separator != '|') input_.Fail(InvalidContentParticle);
    // One group cannot mix its separators: "(a,b|c)" fails at the "|".
    if (separators.back() && separators.back() != separator) input_.Fail(MixedSeparators);
    separators.back() = separator;
    input_.Skip();
  }
}

void XmlDtdReader::ReadAttlistDecl() {
  const WideView element = Require(input_.ScanQName(), InvalidAttlistElementName);
  while (SkipSpace()) {
    XmlAttributeDecl attribute{WideString(input_.ScanQName()), !input_.InDocument()};
    // No name means the end of the list, where a ">" has to follow. A list without attributes is
    // accepted.
    if (attribute.name.empty()) break;
    if (!SkipSpace()) input_.Fail(input_.Peek() == '>' ? InvalidAttlistDecl : InvalidAttlistElementName);
    ReadAttributeType(attribute);
    ReadAttributeDefault(attribute);
    // When the declaration is scanned again after the text ran out, the definition already there binds.
    if (XmlDtd* dtd = Model()) dtd->elements.Add({WideString(element)}).attributes.Add(std::move(attribute));
  }
  input_.Expect('>', InvalidAttlistAttributeName);
}

void XmlDtdReader::ReadAttributeType(XmlAttributeDecl& attribute) {
  const auto named =
      std::ranges::find_if(kAttributeTypes, [this](const auto& type) { return TakeKeyword(type.first); });
  attribute.type = named == std::end(kAttributeTypes) ? AttributeType::Enumeration : named->second;
  const bool of_notations = attribute.type == AttributeType::Notation;
  if (!of_notations && attribute.type != AttributeType::Enumeration) return;

  const XmlErrorCode error = of_notations ? InvalidNotationType : InvalidEnumeration;
  input_.Expect('(', error);
  do {
    SkipSpace();
    attribute.enumeration.emplace_back(Require(of_notations ? input_.ScanNCName() : input_.ScanNmtoken(), error));
    SkipSpace();
  } while (input_.Take(u'|'));
  input_.Expect(')', error);
  // The keyword types had the white space after them taken by TakeKeyword; after a ")" it is still
  // to be checked.
  RequireSpace(InvalidAttlistDecl);
}

void XmlDtdReader::ReadAttributeDefault(XmlAttributeDecl& attribute) {
  using Default = XmlAttributeDecl::Default;
  // A value has to follow "#FIXED", hence TakeKeyword with its white space; the other two words
  // are complete by themselves.
  attribute.default_kind = input_.Take(u"#REQUIRED")  ? Default::Required
                           : input_.Take(u"#IMPLIED") ? Default::Implied
                           : TakeKeyword(u"#FIXED")   ? Default::Fixed
                                                      : Default::Value;
  if (!attribute.HasDefaultValue()) return;
  const std::optional<WideView> literal = input_.ScanLiteral();
  if (!literal) input_.Fail(InvalidDefaultDecl);
  attribute.default_value = entities_.NormalizeAttributeValue(*literal, attribute.type == AttributeType::Cdata);
}

void XmlDtdReader::ReadEntityDecl() {
  // The white space skipped after "<!ENTITY" stops at a "%" with no name right behind it, so the
  // sign in "<!ENTITY % e" is still there to be taken.
  XmlEntityDecl entity{.is_parameter = input_.Take(u'%'), .declared_externally = !input_.InDocument()};
  if (entity.is_parameter) RequireSpace(InvalidEntityDecl);
  entity.name = Require(input_.ScanNCName(), InvalidEntityDeclName);
  RequireSpace(InvalidEntityDecl);

  if (const std::optional<WideView> literal = input_.ScanLiteral()) {
    entity.replacement_text = entities_.NormalizeEntityValue(*literal);
  } else {
    entity.kind = XmlEntityDecl::Kind::External;
    // Taken before the identifier is read, while the innermost source is the one that holds this
    // part of the declaration.
    entity.base_url = input_.InnermostSource().GetBaseUrl().UniName();
    entity.external_id = ReadExternalId(SystemLiteral::Required);
    if (!entity.external_id.IsGiven()) input_.Fail(InvalidExternalId);
    // NDATA is for general entities. After a parameter entity it is not taken, and Close fails on
    // it.
    if (SkipSpace() && !entity.is_parameter && TakeKeyword(u"NDATA")) {
      entity.kind = XmlEntityDecl::Kind::Unparsed;
      entity.notation = Require(input_.ScanNCName(), InvalidEntityDecl);
    }
  }
  // The entity is added after its ">", so an incomplete declaration leaves nothing in the model.
  Close(InvalidEntityDecl);
  if (XmlDtd* dtd = Model()) (entity.is_parameter ? dtd->parameter_entities : dtd->general_entities).Add(entity);
}

void XmlDtdReader::ReadNotationDecl() {
  XmlNotationDecl notation{WideString(Require(input_.ScanNCName(), InvalidNotationDeclName))};
  SkipSpace();
  // Unlike a DOCTYPE or an entity, a notation may have a public identifier alone.
  notation.external_id = ReadExternalId(SystemLiteral::OptionalAfterPublic);
  if (!notation.external_id.IsGiven()) input_.Fail(InvalidExternalId);
  Close(InvalidNotationDecl);
  if (XmlDtd* dtd = Model()) dtd->notations.Add(std::move(notation));
}

XmlExternalId XmlDtdReader::ReadExternalId(SystemLiteral system_literal) {
  XmlExternalId id;
  if (TakeKeyword(u"PUBLIC")) {
    const std::optional<WideView> literal = input_.ScanLiteral();
    if (!literal) input_.Fail(InvalidPublicLiteral);
    const auto bad = std::ranges::find_if_not(*literal, IsPubidChar);
    if (bad != literal->end()) input_.Fail(InvalidPublicLiteral, WideView(&*bad, 1));
    id.public_id = literal;
    // A missing system literal is no failure yet: a notation may do without, and for the others
    // the check at the end reports it.
    if (SkipSpace()) id.system_id = input_.ScanLiteral();
    if (system_literal == SystemLiteral::OptionalAfterPublic) return id;
  } else if (TakeKeyword(u"SYSTEM")) {
    id.system_id = input_.ScanLiteral();
  } else {
    // Neither keyword gives an empty identifier. The DOCTYPE accepts that, while entities and
    // notations test IsGiven and fail.
    return id;
  }
  if (!id.system_id) input_.Fail(InvalidSystemLiteral);
  return id;
}

/// Between the parts of a declaration, where the start and the end of a parameter entity count as white space.
bool XmlDtdReader::SkipSpace() {
  // Each further round sets skipped, so entering or leaving an entity makes the result true even
  // where no blank was read.
  for (bool skipped = false;; skipped = true) {
    skipped |= input_.SkipSpace();
    const char16_t c = input_.Peek();
    if (c == 0) {
      input_.Leave();
      continue;
    }
    if (c == '&') input_.Fail(GeneralReferenceInDtd);
    if (c != '%') return skipped;

    // Looks ahead for a name right after the "%", then goes back. Without one it is the sign of a
    // parameter entity declaration and stays for the caller.
    const XmlInputBuffer::Position percent = input_.Here();
    input_.Skip();
    const bool is_reference = !input_.ScanName().empty();
    input_.MoveTo(percent);
    if (!is_reference) return skipped;
    // In the internal subset, references may stand between declarations but not within them.
    if (input_.InDocument()) input_.Fail(ParameterReferenceInInternalSubset);
    input_.Skip();
    entities_.EnterEntity(input_.ScanReferenceName(InvalidParameterReference), Role::InsideDeclaration);
  }
}

void XmlDtdReader::RequireSpace(XmlErrorCode error) {
  if (!SkipSpace()) input_.Fail(error);
}

/// A keyword counts only with white space after it, which is passed too.
bool XmlDtdReader::TakeKeyword(WideView keyword) {
  const XmlInputBuffer::Position start = input_.Here();
  if (input_.Take(keyword) && SkipSpace()) return true;
  // When SkipSpace returns false, it has neither entered nor left an entity, so the saved position
  // still belongs to the current frame.
  input_.MoveTo(start);
  return false;
}

WideView XmlDtdReader::Require(WideView name, XmlErrorCode error) {
  if (name.empty()) input_.Fail(error);
  return name;
}

void XmlDtdReader::Close(XmlErrorCode error) {
  SkipSpace();
  input_.Expect('>', error);
}

}  // namespace torvi
