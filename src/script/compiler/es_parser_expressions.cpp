#include <algorithm>
#include <map>

#include "script/compiler/es_parser.h"
#include "script/es_conversions.h"

namespace torvi {
namespace {

using enum EsTokenKind;
using Kind = EsNode::Kind;

struct BinaryOperator {
  EsTokenKind token;
  int precedence;
  EsOpcode opcode;
  std::optional<EsTokenKind> assignment;
};

constexpr int kLowestPrecedence = 4;

constexpr BinaryOperator kBinaryOperators[] = {
    {Or, 4, EsOpcode::JumpIfTrueLong},
    {And, 5, EsOpcode::JumpIfFalseLong},
    {BitOr, 6, EsOpcode::BitOr, BitOrAssign},
    {BitXor, 7, EsOpcode::BitXor, BitXorAssign},
    {BitAnd, 8, EsOpcode::BitAnd, BitAndAssign},
    {StrictEqual, 9, EsOpcode::StrictEqual},
    {StrictNotEqual, 9, EsOpcode::StrictNotEqual},
    {Equal, 9, EsOpcode::Equal},
    {NotEqual, 9, EsOpcode::NotEqual},
    {Less, 10, EsOpcode::Less},
    {Greater, 10, EsOpcode::Greater},
    {LessOrEqual, 10, EsOpcode::LessOrEqual},
    {GreaterOrEqual, 10, EsOpcode::GreaterOrEqual},
    {Instanceof, 10, EsOpcode::InstanceOf},
    {In, 10, EsOpcode::In},
    {ShiftLeft, 11, EsOpcode::ShiftLeft, ShiftLeftAssign},
    {ShiftRight, 11, EsOpcode::ShiftRight, ShiftRightAssign},
    {UnsignedShiftRight, 11, EsOpcode::ShiftRightUnsigned, UnsignedShiftRightAssign},
    {Plus, 12, EsOpcode::Add, PlusAssign},
    {Minus, 12, EsOpcode::Subtract, MinusAssign},
    {Times, 13, EsOpcode::Multiply, TimesAssign},
    {Slash, 13, EsOpcode::Divide, SlashAssign},
    {Percent, 13, EsOpcode::Remainder, PercentAssign},
};

struct UnaryOperator {
  EsTokenKind token;
  Kind kind;
  EsOpcode opcode = EsOpcode::Nop;
  double step = 0;
};

constexpr UnaryOperator kUnaryOperators[] = {
    {Not, Kind::Prefix, EsOpcode::Not},
    {BitNot, Kind::Prefix, EsOpcode::BitNot},
    {Minus, Kind::Prefix, EsOpcode::Negate},
    {Plus, Kind::Prefix},
    {Delete, Kind::Delete},
    {Void, Kind::Void},
    {Typeof, Kind::Typeof},
    {.token = Increment, .kind = Kind::PreIncrement, .step = 1},
    {.token = Decrement, .kind = Kind::PreIncrement, .step = -1},
};

}  // namespace

const EsNode* EsParser::ParseParenthesized() {
  Expect(OpenParen);
  const EsNode* node = ParseExpression();
  Expect(CloseParen);
  return node;
}

const EsNode* EsParser::ParseExpression(AllowIn allow_in) {
  const EsNode* node = ParseAssignment(allow_in);
  while (Take(Comma)) node = NewNode({.kind = Kind::Comma, .first = node, .second = ParseAssignment(allow_in)});
  return node;
}

const EsNode* EsParser::ParseAssignment(AllowIn allow_in) {
  const EsNestingGuard guard(depth_);
  const EsNode* target = ParseConditional(allow_in);
  const auto compound = std::ranges::find(kBinaryOperators, std::optional(token_.kind), &BinaryOperator::assignment);
  const bool is_compound = compound != std::end(kBinaryOperators);
  if (!is_compound && !At(Assign)) return target;
  NextToken();
  return NewNode({Kind::Assignment, is_compound ? compound->opcode : EsOpcode::Nop, target, ParseAssignment(allow_in)});
}

const EsNode* EsParser::ParseConditional(AllowIn allow_in) {
  const EsNode* condition = ParseBinary(kLowestPrecedence, allow_in);
  if (!Take(Question)) return condition;
  const EsNode* if_true = ParseAssignment();
  Expect(Colon);
  return NewNode({.kind = Kind::Conditional, .first = condition, .items = {if_true, ParseAssignment(allow_in)}});
}

const EsNode* EsParser::ParseBinary(int min_precedence, AllowIn allow_in) {
  const EsNestingGuard guard(depth_);
  const EsNode* left = ParseUnary();
  while (!At(In) || allow_in == AllowIn::Yes) {
    const auto found = std::ranges::find(kBinaryOperators, token_.kind, &BinaryOperator::token);
    if (found == std::end(kBinaryOperators) || found->precedence < min_precedence) break;
    const Kind kind = At(Or) || At(And) ? Kind::Logical : Kind::Infix;
    NextToken();
    left = NewNode({kind, found->opcode, left, ParseBinary(found->precedence + 1, allow_in)});
  }
  return left;
}

const EsNode* EsParser::ParseUnary() {
  const auto prefix = std::ranges::find(kUnaryOperators, token_.kind, &UnaryOperator::token);
  if (prefix != std::end(kUnaryOperators)) {
    const EsNestingGuard guard(depth_);
    NextToken();
    return NewNode({.kind = prefix->kind, .opcode = prefix->opcode, .first = ParseUnary(), .number = prefix->step});
  }
  const EsNode* term = ParseTerm(true);
  const double step = At(Increment) ? 1 : -1;
  if (token_.after_line_break || (!Take(Increment) && !Take(Decrement))) return term;
  return NewNode({.kind = Kind::PostIncrement, .first = term, .number = step});
}

const EsNode* EsParser::ParseTerm(bool allow_calls) {
  const EsNestingGuard guard(depth_);
  const EsNode* node = ParsePrimary();
  while (true) {
    if (Take(Dot)) {
      node = NewNode({.kind = Kind::Member, .first = node, .constant = ExpectIdentifier()});
    } else if (Take(OpenBracket)) {
      node = NewNode({.kind = Kind::Element, .first = node, .second = ParseExpression()});
      Expect(CloseBracket);
    } else if (allow_calls && At(OpenParen)) {
      node = NewNode({.kind = Kind::Call, .first = node, .items = ParseArguments()});
    } else {
      return node;
    }
  }
}

const EsNode* EsParser::ParsePrimary() {
  if (At(OpenParen)) return ParseParenthesized();
  const EsToken token = At(Slash) || At(SlashAssign) ? lexer_.ScanRegExpLiteral(token_) : token_;
  const auto constant = [&](EsOpcode push) {
    return NewNode({.kind = Kind::Constant, .opcode = push, .constant = token.text});
  };
  NextToken();
  switch (token.kind) {
    case Identifier: return NewIdentifier(token.text->Intern());
    case Number: return NewNode({.kind = Kind::Number, .number = token.number});
    case String: return constant(EsOpcode::PushString);
    case RegExp: return constant(EsOpcode::PushRegExpLiteral);
    case True:
    case False: return NewNode({.kind = Kind::Simple, .opcode = EsOpcode::PushBoolean, .operand = token.kind == True});
    case Null: return NewNode({Kind::Simple, EsOpcode::PushNull});
    case This: return NewNode({Kind::Simple, EsOpcode::PushThis});
    case Function: return ParseFunctionExpression();
    case OpenBracket: return ParseArrayLiteral();
    case OpenBrace: return ParseObjectLiteral();
    case New: {
      EsNode node{.kind = Kind::New, .first = ParseTerm(false)};
      if (At(OpenParen)) node.items = ParseArguments();
      return NewNode(std::move(node));
    }
    default: token_ = token; EsCompilerError(EsSyntaxErrorCode::BadTerm);
  }
}

const EsNode* EsParser::ParseArrayLiteral() {
  EsNode array{Kind::Array};
  while (!At(CloseBracket)) {
    array.items.push_back(At(Comma) ? nullptr : ParseAssignment());
    if (!Take(Comma)) break;
  }
  Expect(CloseBracket);
  return NewNode(std::move(array));
}

const EsNode* EsParser::ParseObjectLiteral() {
  EsNode object{Kind::Object};
  std::map<std::pair<const EsAtom*, uint32_t>, bool> is_accessor_by_key;
  while (!At(CloseBrace)) {
    const WideView word = At(Identifier) ? token_.text->Text() : WideView();
    const bool is_accessor = (word == u"get" || word == u"set") && !NextIs(Colon);
    if (is_accessor) NextToken();
    const EsKey key = ParsePropertyKey();
    if (is_accessor_by_key.try_emplace({key.name, key.index}, is_accessor).first->second != is_accessor)
      EsCompilerError(EsSyntaxErrorCode::AccessorAndValue);

    if (!is_accessor) Expect(Colon);
    object.items.push_back(NewNode({
        .kind = Kind::Property,
        .opcode = !is_accessor     ? EsOpcode::PutProperty
                  : word == u"get" ? EsOpcode::DefineGetter
                                   : EsOpcode::DefineSetter,
        .first = key.name ? NewNode({.kind = Kind::Constant, .opcode = EsOpcode::PushString, .constant = key.name})
                          : NewNode({.kind = Kind::Number, .number = static_cast<double>(key.index)}),
        .second = is_accessor ? NewClosure(ParseFunctionLiteral(Scope())) : ParseAssignment(),
    }));
    if (!Take(Comma)) break;
  }
  Expect(CloseBrace);
  return NewNode(std::move(object));
}

EsKey EsParser::ParsePropertyKey() {
  const EsToken token = token_;
  if (Take(Number)) return EsToPropertyKey(EsValue::Number(token.number));
  return EsKey::FromString(Take(String) ? *token.text : *ExpectIdentifier());
}

std::vector<const EsNode*> EsParser::ParseArguments() {
  std::vector<const EsNode*> arguments;
  Expect(OpenParen);
  if (!At(CloseParen)) {
    do arguments.push_back(ParseAssignment());
    while (Take(Comma));
  }
  Expect(CloseParen);
  return arguments;
}

}  // namespace torvi
