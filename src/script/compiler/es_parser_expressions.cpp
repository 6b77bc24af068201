/*
 * Parses expressions into trees of nodes by recursive descent. Control goes from ParseExpression
 * through assignment, conditional, binary and unary operators to ParseTerm and ParsePrimary, which
 * comes back to the top for brackets, arguments and literals. Operators are looked up by token in
 * two constant tables that give their precedence, node kind and opcode. Array and object literals
 * end in NewLiteral, which turns those made only of data into instructions at once and drops their
 * nodes. The methods share token_ and the depth count, and every node lives in nodes_.
 */
#include <algorithm>
#include <array>
#include <map>

#include "script/compiler/es_parser.h"
#include "script/es_conversions.h"

namespace torvi {
namespace {

using enum EsTokenKind;
using Kind = EsNode::Kind;

// A higher precedence binds tighter. The last member is the token of the compound assignment, and
// is empty for operators that have none, such as "<".
struct BinaryOperator {
  EsTokenKind token;
  int precedence;
  EsOpcode opcode;
  std::optional<EsTokenKind> assignment;
};

// That of "||", the loosest operator in the table, so a parse that starts here takes all of them.
constexpr int kLowestPrecedence = 4;

// The first two carry a jump instead of an operation, because their second operand may be skipped;
// ParseBinary gives them the kind Logical.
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

// Decrement is an increment by -1, so both share one node kind. Unary plus keeps the default
// opcode, Nop.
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

/// For each kind of token, the place of the first entry of the table that the member gives it, or -1, so that an
/// operator is found without a search.
template <const auto& kTable, auto kMember>
constexpr auto kPlacesByToken = [] {
  // Places are stored as int8_t, so a table may have at most 128 entries.
  std::array<int8_t, kEsTokenKindCount> places{};
  places.fill(-1);
  // Goes backwards so that an earlier entry overwrites a later one with the same token. Entries
  // whose optional member is empty are passed over.
  for (size_t place = std::size(kTable); place-- > 0;)
    if (const std::optional<EsTokenKind> token = kTable[place].*kMember)
      places[static_cast<size_t>(*token)] = static_cast<int8_t>(place);
  return places;
}();

/// The entry of the table for the token, or null.
template <const auto& kTable, auto kMember>
const auto* FindByToken(EsTokenKind token) {
  const int8_t place = kPlacesByToken<kTable, kMember>[static_cast<size_t>(token)];
  return place < 0 ? nullptr : &kTable[place];
}

const BinaryOperator* FindBinaryOperator(EsTokenKind token) {
  return FindByToken<kBinaryOperators, &BinaryOperator::token>(token);
}
/// The operator of a compound assignment.
const BinaryOperator* FindAssigningOperator(EsTokenKind token) {
  // For "+=" the place is 18, the entry of Plus, so the opcode is Add. Plain "=" is in no entry
  // and gives null.
  return FindByToken<kBinaryOperators, &BinaryOperator::assignment>(token);
}

/// Of a property node's key.
EsKey KeyOf(const EsNode& key) {
  // ParseObjectLiteral makes number keys from a 32-bit index, which a double holds exactly, so the
  // cast gives back the same index.
  return key.kind == Kind::Number ? EsKey(static_cast<uint32_t>(key.number)) : EsKey(key.Name());
}

/// Runs an action when the scope is left, however it is left.
template <class Action>
class AtScopeExit {
 public:
  explicit AtScopeExit(Action action) : action_(std::move(action)) {}
  // A copy would run the action a second time.
  AtScopeExit(const AtScopeExit&) = delete;
  AtScopeExit& operator=(const AtScopeExit&) = delete;
  ~AtScopeExit() { action_(); }

 private:
  Action action_;
};

}  // namespace

// Parentheses leave no node of their own. Inside them "in" is an operator again, even where the
// expression around them does not allow it.
const EsNode* EsParser::ParseParenthesized() {
  Expect(OpenParen);
  const EsNode* node = ParseExpression();
  Expect(CloseParen);
  return node;
}

const EsNode* EsParser::ParseExpression(AllowIn allow_in) {
  // Groups to the left: "a, b, c" becomes Comma(Comma(a, b), c).
  const EsNode* node = ParseAssignment(allow_in);
  while (Take(Comma)) node = NewNode({.kind = Kind::Comma, .first = node, .second = ParseAssignment(allow_in)});
  return node;
}

const EsNode* EsParser::ParseAssignment(AllowIn allow_in) {
  // The count is shared by all guarded methods. Each parenthesis holds three levels, here and in
  // ParseBinary and ParseTerm, so parentheses alone reach the limit of 1200 at about 400 deep.
  const EsNestingGuard guard(depth_);
  const EsNode* target = ParseConditional(allow_in);
  if (!AtAssignmentOperator()) return target;
  // Looked up before NextToken replaces the operator. The right side is parsed by this same
  // method, so "a = b = c" groups as a = (b = c).
  const BinaryOperator* const compound = FindAssigningOperator(token_.kind);
  NextToken();
  return NewNode({.kind = Kind::Assignment,
                  .opcode = compound ? compound->opcode : EsOpcode::Nop,
                  .first = target,
                  .second = ParseAssignment(allow_in)});
}

const EsNode* EsParser::ParseConditional(AllowIn allow_in) {
  const EsNode* condition = ParseBinary(kLowestPrecedence, allow_in);
  if (!Take(Question)) return condition;
  // The middle part stands between "?" and ":", so "in" is always allowed there; the last part
  // follows the caller.
  const EsNode* if_true = ParseAssignment();
  Expect(Colon);
  return NewNode({.kind = Kind::Conditional, .first = condition, .items = {if_true, ParseAssignment(allow_in)}});
}

// Climbs by precedence. In "a - b - c * d" the first minus (12) asks for a right side of at least
// 13, which is b alone, as the next minus is too weak. The loop then makes (a - b) the left side,
// and the second minus takes c * d, since 13 is enough. The + 1 is what makes equal operators
// group to the left.
const EsNode* EsParser::ParseBinary(int min_precedence, AllowIn allow_in) {
  const EsNestingGuard guard(depth_);
  const EsNode* left = ParseUnary();
  // Where "in" is not allowed it ends the expression and stays in token_ for the caller, as the
  // head of a for-in loop needs.
  while (!At(In) || allow_in == AllowIn::Yes) {
    const BinaryOperator* const found = FindBinaryOperator(token_.kind);
    if (!found || found->precedence < min_precedence) break;
    const Kind kind = At(Or) || At(And) ? Kind::Logical : Kind::Infix;
    NextToken();
    left = NewNode(
        {.kind = kind, .opcode = found->opcode, .first = left, .second = ParseBinary(found->precedence + 1, allow_in)});
  }
  return left;
}

const EsNode* EsParser::ParseUnary() {
  if (const UnaryOperator* const prefix = FindByToken<kUnaryOperators, &UnaryOperator::token>(token_.kind)) {
    const EsNestingGuard guard(depth_);
    NextToken();
    // The operand is a unary expression again, so "-!a" nests. The step is 0 except for "++" and
    // "--".
    return NewNode({.kind = prefix->kind, .opcode = prefix->opcode, .first = ParseUnary(), .number = prefix->step});
  }
  const EsNode* term = ParseTerm(true);
  // Read before Take consumes the operator; without one, the -1 goes unused.
  const double step = At(Increment) ? 1 : -1;
  // The line break is tested first, so that nothing is taken: "a", a new line and "++b" are two
  // statements, not "a++" and "b".
  if (token_.after_line_break || (!Take(Increment) && !Take(Decrement))) return term;
  return NewNode({.kind = Kind::PostIncrement, .first = term, .number = step});
}

// Calls are refused for the operand of New, so that in "new a.b(c)" the arguments go to the New
// node and not to a call of a.b. In "new a(b).c" the loop of the outer call then applies ".c" to
// the new object.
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
  // Where an operand must begin, a slash can only open a regular expression. It has to be scanned
  // again before NextToken moves the lexer on.
  const EsToken token = At(Slash) || At(SlashAssign) ? lexer_.ScanRegExpLiteral(token_) : token_;
  const auto constant = [&](EsOpcode push) {
    return NewNode({.kind = Kind::Constant, .opcode = push, .constant = token.text});
  };
  // From here token_ is what follows the term's first token, and the cases work from the copy.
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
    case Function: return ParseFunctionExpression(token.start);
    case OpenBracket: return ParseArrayLiteral();
    case OpenBrace: return ParseObjectLiteral();
    case New: {
      EsNode node{.kind = Kind::New, .first = ParseTerm(false)};
      // "new a" and "new a()" give the same node, with no items.
      if (At(OpenParen)) node.items = ParseArguments();
      return NewNode(std::move(node));
    }
    // Puts the offending token back, because CurrentLine reports the line of token_.
    default: token_ = token; EsCompilerError(EsSyntaxErrorCode::BadTerm);
  }
}

const EsNode* EsParser::ParseArrayLiteral() {
  // Taken before any item is parsed, so that NewLiteral can drop all the nodes the items made.
  const TreeMark start = Mark();
  EsNode array{Kind::Array};
  while (!At(CloseBracket)) {
    // "[1,,2,]" gives three items, 1, null and 2: a comma where an item should start makes a hole,
    // and a comma just before the bracket adds nothing.
    array.items.push_back(At(Comma) ? nullptr : ParseAssignment());
    if (!Take(Comma)) break;
  }
  Expect(CloseBracket);
  return NewLiteral(std::move(array), start);
}

const EsNode* EsParser::ParseObjectLiteral() {
  const TreeMark start = Mark();
  EsNode object{Kind::Object};
  // A name may have a getter and a setter, or a value, but not both; so keys are only noted from the first accessor.
  std::map<std::pair<const EsAtom*, uint32_t>, bool> is_accessor_by_key;
  bool has_accessors = false;
  const auto note_key = [&](EsKey key, bool is_accessor) {
    // try_emplace leaves an existing entry alone, so the comparison is with how the key was first
    // noted. Two values or two accessors of one name pass; a mix is an error.
    if (is_accessor_by_key.try_emplace({key.name, key.index}, is_accessor).first->second != is_accessor)
      EsCompilerError(EsSyntaxErrorCode::AccessorAndValue);
  };
  while (!At(CloseBrace)) {
    const WideView word = At(Identifier) ? token_.text->Text() : WideView();
    // "get" followed by a colon is an ordinary property of that name. NextIs scans with a copy of
    // the lexer, so nothing is consumed.
    const bool is_accessor = (word == u"get" || word == u"set") && !NextIs(Colon);
    if (is_accessor) NextToken();
    const EsKey key = ParsePropertyKey();
    // True only at the first accessor, which then notes all earlier items as values. In "{a: 1,
    // get a() {}}" that notes a as a value, and the next check fails.
    if (is_accessor && !std::exchange(has_accessors, true)) {
      for (const EsNode* earlier : object.items) note_key(KeyOf(*earlier->first), false);
    }
    if (has_accessors) note_key(key, is_accessor);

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
  return NewLiteral(std::move(object), start);
}

namespace {

/// Each generated literal is copied into the code of the one around it, so only so many levels are generated; those
/// around them keep their trees, and deep nesting costs no more than this many copies of the code.
constexpr uint32_t kMostGeneratedLevels = 16;

// Inner literals were already reduced to Code nodes if they could be, so one that is still an
// Array or Object is not data, and neither is any literal around it. Regular expressions and
// closures are constants too, but only strings pass.
bool IsData(const EsNode* node) {
  switch (node->kind) {
    case Kind::Number: return true;
    case Kind::Code: return node->operand < kMostGeneratedLevels;
    case Kind::Constant: return node->opcode == EsOpcode::PushString;
    case Kind::Simple: return node->opcode != EsOpcode::GetTemporary;
    case Kind::Prefix: return IsData(node->first);
    default: return false;
  }
}

bool IsDataLiteral(const EsNode& literal) {
  if (literal.kind == Kind::Array)
    return std::ranges::all_of(literal.items, [](auto* item) { return !item || IsData(item); });
  // A getter or setter holds a closure, so one accessor keeps the whole object as a tree.
  return std::ranges::all_of(literal.items, [](const EsNode* property) {
    return property->opcode == EsOpcode::PutProperty && IsData(property->second);
  });
}

/// Of a literal of data: how many levels of generated literals it makes, itself included.
uint32_t LevelsOf(const EsNode& literal) {
  // "[1]" has one level and "[[1], 2]" two. IsData admits inner literals of at most 15 levels, so
  // the result never exceeds 16.
  uint32_t inner = 0;
  for (const EsNode* item : literal.items) {
    const EsNode* value = literal.kind == Kind::Array ? item : item->second;
    if (value && value->kind == Kind::Code) inner = std::max(inner, value->operand);
  }
  return inner + 1;
}

/// No shorter than the code of a data value.
size_t LongestCodeOf(const EsNode* value) {
  if (!value) return 0;
  switch (value->kind) {
    case Kind::Code: return value->code->size();
    case Kind::Number: return EsEmitter::LengthOfNumber(value->number);
    case Kind::Prefix: return LongestCodeOf(value->first) + 2;
    default: return 1;
  }
}

/// Room for the literal's code, so that it is written without moving and needs little trimming.
size_t LongestCodeOf(const EsNode& literal) {
  // The object or array, and the length after a final hole.
  size_t length = 2 + 2 + EsEncodeDouble(0).size();
  for (const EsNode* item : literal.items) {
    // A copy of the object and the put; a key that is an index is pushed first.
    if (literal.kind == Kind::Array)
      length += item ? 2 + LongestCodeOf(item) : 0;
    else
      length +=
          2 + LongestCodeOf(item->second) + (item->first->kind == Kind::Constant ? 0 : 1 + LongestCodeOf(item->first));
  }
  // For two one-instruction strings in an array, the items add 2 * (2 + 1) = 6 to the fixed part;
  // a hole adds nothing. The sum only sizes a reservation.
  return length;
}

}  // namespace

// Must be called once the closing bracket has been taken, because the token after it tells a
// pattern from a value.
const EsNode* EsParser::NewLiteral(EsNode literal, TreeMark start) {
  // A literal on the left of an assignment is a pattern, whose items are assigned to.
  if (literal.items.empty() || AtAssignmentOperator() || !IsDataLiteral(literal)) return NewNode(std::move(literal));
  std::vector<EsInstruction> code;
  code.reserve(LongestCodeOf(literal));
  {
    // The literal's code goes aside, to be copied in where the literal is used.
    EsEmitter& out = Emitter();
    // The emitter now writes into the empty reserved vector, while the function's own code waits
    // in the local one. The swap back at the end of the block must come before the local vector is
    // read below.
    std::swap(out.code, code);
    const AtScopeExit restore([&] { std::swap(out.code, code); });
    EsCodeGen(out).EmitExpression(literal);
  }
  // Trims only when more than an eighth is spare: with 800 instructions, a capacity of 1000 is cut
  // and one of 880 is kept.
  if (code.capacity() - code.size() > code.size() / 8) code.shrink_to_fit();
  // Counted before DropSince destroys the items it reads. The new code is stored after the drop,
  // or it would be dropped as well.
  const uint32_t levels = LevelsOf(literal);
  DropSince(start);
  return NewNode({.kind = Kind::Code, .operand = levels, .code = &generated_literals_.emplace_back(std::move(code))});
}

void EsParser::DropSince(TreeMark mark) {
  // Nodes point to each other by address. Erasing at the end of a deque, like adding there, leaves
  // the remaining elements where they are, which a vector would not promise when it grows.
  nodes_.erase(nodes_.begin() + static_cast<ptrdiff_t>(mark.nodes), nodes_.end());
  generated_literals_.erase(generated_literals_.begin() + static_cast<ptrdiff_t>(mark.literals),
                            generated_literals_.end());
}

bool EsParser::AtAssignmentOperator() const { return At(Assign) || FindAssigningOperator(token_.kind); }

EsKey EsParser::ParsePropertyKey() {
  // A copy, since Take replaces token_ before the number or text is used.
  const EsToken token = token_;
  if (Take(Number)) return EsToPropertyKey(EsValue::Number(token.number));
  return EsKey::FromString(Take(String) ? *token.text : *ExpectIdentifier());
}

std::vector<const EsNode*> EsParser::ParseArguments() {
  std::vector<const EsNode*> arguments;
  Expect(OpenParen);
  if (!At(CloseParen)) {
    // Each argument is an assignment expression, so a comma separates arguments: "f((a, b))"
    // passes one. After a comma another must follow, and "f(a,)" ends in BadTerm.
    do arguments.push_back(ParseAssignment());
    while (Take(Comma));
  }
  Expect(CloseParen);
  return arguments;
}

}  // namespace torvi
