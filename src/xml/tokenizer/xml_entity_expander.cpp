/*
 * Replaces references in two ways. EnterEntity and EnterExternalSubset put an entity's text on the
 * input buffer, where reading goes on inside it; the two Normalize methods copy expanded text into
 * a string, recursing through AppendNormalized, AppendReference and AppendEntity. Both ways get
 * their text from FrameFor, which remembers the source of an external entity. While that source is
 * incomplete FrameFor raises XmlStatusNeedData, and a repeated call finds the same source again.
 * Text expanded from references is charged to the input buffer, which limits its amount and depth.
 */
#include "xml/tokenizer/xml_entity_expander.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "xml/tokenizer/xml_declaration.h"

namespace torvi {

using enum XmlErrorCode;
using Role = XmlInputFrame::Role;

std::optional<char32_t> XmlParseCharacterReference(XmlVersion version, WideView reference) {
  const int radix = reference.starts_with(u"#x") ? 16 : 10;
  char32_t value = 0;
  for (const char16_t c : reference.substr(radix == 16 ? 2 : 1)) {
    const int digit = HexDigitValue(c);
    // The limit is tested before multiplying, so the value cannot wrap round, and an overshoot by
    // the last digit is left to XmlIsChar. For "#x26" the value is 2, then 2 * 16 + 6 = 38, an
    // ampersand.
    if (digit < 0 || digit >= radix || value > kMaxCodePoint) return std::nullopt;
    value = value * radix + digit;
  }
  return XmlIsChar(version, value) ? std::optional(value) : std::nullopt;
}

char16_t XmlPredefinedEntity(WideView name) {
  constexpr std::pair<WideView, char16_t> kEntities[] = {
      {u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}};
  for (const auto& [entity, character] : kEntities)
    if (name == entity) return character;
  return 0;
}

// Null stands for an undeclared name that is tolerated, since external markup might have declared
// it; the callers then expand nothing.
const XmlEntityDecl* XmlEntityExpander::FindEntity(bool parameter, WideView name, WideView culprit) {
  const XmlEntityDecl* entity = info_.dtd->FindEntity(parameter, name);
  const bool in_external_markup = input_.DeclarationFrame().role == Role::Declarations;
  const bool must_be_declared = !has_external_markup_ || info_.standalone == XmlStandalone::Yes;
  // For a reference in the document itself, a declaration from external markup counts as none if
  // the document is standalone.
  if (must_be_declared && !in_external_markup && (!entity || entity->declared_externally))
    input_.Fail(UndeclaredEntity, culprit);
  if (entity && input_.IsEntityOpen(*entity)) input_.Fail(RecursiveEntity, culprit);
  // Set after the test above, so the first parameter reference is still judged by what came before
  // it.
  has_external_markup_ |= parameter;
  return entity;
}

void XmlEntityExpander::EnterEntity(WideView name, Role role) {
  const XmlEntityDecl* entity = FindEntity(role != Role::Content, name, name);
  if (!entity) return;
  if (entity->kind == XmlEntityDecl::Kind::Unparsed) input_.Fail(UnparsedEntityReference, name);
  if (const auto frame = FrameFor(*entity, role)) {
    input_.ChargeExpansion(frame->text->size());
    input_.Enter(*frame);
  }
}

bool XmlEntityExpander::EnterExternalSubset() {
  if (!info_.external_id.IsGiven()) return false;
  has_external_markup_ = true;
  // The subset is described as an external entity so that FrameFor can treat it like one. Its
  // address is the key in external_texts_, so a second call after XmlStatusNeedData finds the
  // source already opened.
  external_subset_ = {.kind = XmlEntityDecl::Kind::External,
                      .external_id = info_.external_id,
                      .base_url = input_.InnermostSource().GetBaseUrl().UniName()};
  const auto frame = FrameFor(external_subset_, Role::Declarations);
  if (frame) input_.Enter(*frame);
  return frame.has_value();
}

std::optional<XmlInputFrame> XmlEntityExpander::FrameFor(const XmlEntityDecl& entity, Role role) {
  XmlInputFrame frame{.role = role, .text = &entity.replacement_text, .entity = &entity};
  if (entity.kind == XmlEntityDecl::Kind::Internal) return frame;

  // A null source stays in the map too, so the resolver is asked once per entity even when it
  // declines.
  const auto [entry, is_new] = external_texts_.try_emplace(&entity);
  ExternalText& external = entry->second;
  if (is_new && resolver_) external.source = resolver_->OpenExternalEntity(entity.external_id, entity.base_url);
  if (!external.source) {
    ignores_declarations_ |= info_.standalone != XmlStandalone::Yes;
    return std::nullopt;
  }
  if (!external.source->HasAllData()) RaiseError(XmlStatusNeedData);

  frame.source = external.source;
  frame.text = &external.source->Text();
  // This is done once, when the whole text is there. Later references reuse the offset and gain no
  // further allowance, so repeating a long external entity draws on the budget.
  if (!external.content_start) {
    external.content_start = *frame.source->StartsWithDeclaration() ? ScanTextDeclaration(frame) : 0;
    frame.source->SetVersion(info_.version);
    frame.source->Admit();
    input_.AllowExpansion(frame.text->size());
  }
  frame.position = *external.content_start;
  return frame;
}

/// Gives its length.
size_t XmlEntityExpander::ScanTextDeclaration(const XmlInputFrame& frame) {
  frame.source->Admit();
  // The text is entered just so that the declaration can be scanned and its errors placed, then
  // left again. The caller gets its old reading position back.
  input_.Enter(frame);
  const XmlInputBuffer::Position start = input_.Here();
  if (XmlDeclaration::Scan(input_, XmlDeclaration::Kind::Text).version > info_.version)
    input_.Fail(LaterVersionInEntity, input_.From(start));
  const size_t length = input_.From(start).size();
  input_.Leave();
  return length;
}

WideString XmlEntityExpander::NormalizeAttributeValue(WideView text, bool is_cdata) {
  Literal literal{LiteralKind::AttributeValue, text};
  AppendNormalized(literal, text);
  WideString& value = literal.result;
  if (!is_cdata) {
    // Runs of spaces shrink to one first, so a single removal at either end is enough: two spaces,
    // a, three spaces, b, one space ends as "a b". A tab from a character reference is not a space
    // here and stays.
    value.erase(std::unique(value.begin(), value.end(), [](auto a, auto b) { return a == ' ' && b == ' '; }),
                value.end());
    if (value.ends_with(u' ')) value.pop_back();
    if (value.starts_with(u' ')) value.erase(0, 1);
  }
  return std::move(value);
}

WideString XmlEntityExpander::NormalizeEntityValue(WideView text) {
  Literal literal{LiteralKind::EntityValue, text};
  AppendNormalized(literal, text);
  return std::move(literal.result);
}

void XmlEntityExpander::AppendNormalized(Literal& literal, WideView text) {
  const bool in_attribute = literal.kind == LiteralKind::AttributeValue;
  for (size_t index = 0; index < text.size(); ++index) {
    const char16_t c = text[index];
    // A percent sign is an ordinary character in an attribute value.
    if (c == '&' || (c == '%' && !in_attribute)) {
      const size_t end = text.find(u';', index);
      if (end == text.npos) input_.Fail(LessThanInAttribute, literal.source);
      AppendReference(literal, text.substr(index, end + 1 - index));
      // The index now stands on the semicolon, and the loop's increment steps past it.
      index = end;
    } else if (in_attribute && c == '<') {
      // This also catches a < that comes out of an entity's replacement text. One written as &lt;
      // or &#60; in the value is appended directly and does not pass through here.
      input_.Fail(LessThanInAttribute, literal.open_entities.empty() ? text.substr(index, 1) : literal.source);
    } else {
      literal.result += in_attribute && XmlIsSpace(c) ? u' ' : c;
    }
  }
}

void XmlEntityExpander::AppendReference(Literal& literal, WideView reference) {
  // Inside an entity the reference lies in text that is not the current frame's, so the whole
  // literal is blamed instead.
  const WideView culprit = literal.open_entities.empty() ? reference : literal.source;
  const WideView name = reference.substr(1, reference.size() - 2);
  const bool parameter = reference.front() == '%';
  if (!parameter && name.starts_with(u'#')) {
    const auto character = XmlParseCharacterReference(info_.version, name);
    if (!character) input_.Fail(InvalidCharacterReferenceInLiteral, culprit);
    return AppendCodePoint(literal.result, *character);
  }
  if (!XmlIsName(info_.version, name)) input_.Fail(InvalidEntityReferenceInLiteral, culprit);

  // In the internal subset a parameter reference may stand between declarations but not within
  // one. Text that came from an entity is free of this rule.
  if (parameter && input_.InDocument()) input_.Fail(ParameterReferenceInInternalSubset, culprit);
  if (!parameter && literal.kind == LiteralKind::EntityValue) {
    // General references stay as written in an entity's value and are expanded when that entity is
    // used.
    literal.result += reference;
  } else if (const char16_t predefined = parameter ? 0 : XmlPredefinedEntity(name)) {
    // Tried before the lookup, so a declaration of lt in the DTD has no influence here and its
    // text is not searched for a <.
    literal.result += predefined;
  } else if (const XmlEntityDecl* entity = FindEntity(parameter, name, culprit)) {
    if (!parameter && entity->kind != XmlEntityDecl::Kind::Internal) input_.Fail(ExternalEntityInAttribute, culprit);
    AppendEntity(literal, *entity);
  }
}

void XmlEntityExpander::AppendEntity(Literal& literal, const XmlEntityDecl& entity) {
  // Entities copied into a literal are not entered as frames, so IsEntityOpen does not see them
  // and the literal keeps its own list.
  if (std::ranges::count(literal.open_entities, &entity)) input_.Fail(RecursiveEntity, literal.source);
  const auto frame = FrameFor(entity, Role::InsideDeclaration);
  if (!frame) return;
  // Leave makes this check for entered text; copied text is not entered, so it is made here.
  if (frame->source && frame->source->StopsAtInvalidCharacter()) input_.Fail(InvalidCharacter, literal.source);
  literal.open_entities.push_back(&entity);
  // The depth is passed along because this nesting adds no frames.
  input_.ChargeExpansion(frame->text->size(), literal.open_entities.size());
  AppendNormalized(literal, WideView(*frame->text).substr(frame->position));
  // Once closed, the entity may be used again beside itself, as in &a;&a;, without counting as
  // recursive.
  literal.open_entities.pop_back();
}

}  // namespace torvi
