#include "script/compiler/es_data_literal.h"

#include <vector>

#include "script/compiler/es_lexer.h"
#include "script/es_conversions.h"
#include "script/es_runtime.h"
#include "script/objects/es_property_access.h"

namespace torvi {
namespace {

using Token = EsTokenKind;

/// Literals nested deeper than this are left to the compiler, which knows how deep it may go.
constexpr int kMostDepth = 64;

/// Reads the literal token by token with the compiler's own scanner, so that every string and number is what the
/// compiled code would push, and gives up at the first token that the grammar of data does not allow.
class DataLiteralReader {
 public:
  DataLiteralReader(EsRuntime& runtime, EsPropertyAccess& access, WideView text)
      : runtime_(runtime), access_(access), lexer_(text) {}

  std::optional<EsValue> Read() {
    Next();
    if (!Take(Token::OpenParen) || (!At(Token::OpenBrace) && !At(Token::OpenBracket))) return std::nullopt;
    const std::optional<EsValue> value = ReadValue();
    if (!value || !Take(Token::CloseParen) || !At(Token::End)) return std::nullopt;
    return value;
  }

 private:
  void Next() { token_ = lexer_.ScanToken(); }
  bool At(Token kind) const { return token_.kind == kind; }
  bool Take(Token kind) { return At(kind) && (Next(), true); }

  std::optional<EsValue> ReadValue() {
    const EsToken token = token_;
    switch (token.kind) {
      case Token::String: return Next(), EsValue(token.text);
      case Token::Number: return Next(), EsValue::Number(token.number);
      case Token::Minus: {
        Next();
        const double number = token_.number;
        if (!Take(Token::Number)) return std::nullopt;
        return EsValue::Number(-number);
      }
      case Token::True: return Next(), EsValue::Boolean(true);
      case Token::False: return Next(), EsValue::Boolean(false);
      case Token::Null: return Next(), EsValue::Null();
      case Token::OpenBrace: return ReadObject();
      case Token::OpenBracket: return ReadArray();
      default: return std::nullopt;
    }
  }

  /// Each property is put as the code of the literal puts it, so a later one of the same name replaces the earlier.
  std::optional<EsValue> ReadObject() {
    if (++depth_ > kMostDepth) return std::nullopt;
    Next();
    EsObject& object = *runtime_.NewObject();
    while (!At(Token::CloseBrace)) {
      const EsToken key_token = token_;
      if (!Take(Token::String) && !Take(Token::Identifier) && !Take(Token::Number)) return std::nullopt;
      const EsKey key = key_token.kind == Token::Number ? EsToPropertyKey(EsValue::Number(key_token.number))
                                                        : EsKey::FromString(*key_token.text);
      if (!Take(Token::Colon)) return std::nullopt;
      const std::optional<EsValue> value = ReadValue();
      if (!value || !Put(object, key, *value)) return std::nullopt;
      if (!Take(Token::Comma)) break;
    }
    if (!Take(Token::CloseBrace)) return std::nullopt;
    --depth_;
    return EsValue(&object);
  }

  /// A hole would need the array's length set apart from its elements; such a literal is compiled.
  std::optional<EsValue> ReadArray() {
    if (++depth_ > kMostDepth) return std::nullopt;
    Next();
    std::vector<EsValue> elements;
    while (!At(Token::CloseBracket)) {
      const std::optional<EsValue> value = ReadValue();
      if (!value) return std::nullopt;
      elements.push_back(*value);
      if (!Take(Token::Comma)) break;
    }
    if (!Take(Token::CloseBracket)) return std::nullopt;
    EsArray& array = *runtime_.NewArray(static_cast<uint32_t>(elements.size()));
    for (uint32_t index = 0; index < elements.size(); ++index)
      if (!Put(array, EsKey(index), elements[index])) return std::nullopt;
    --depth_;
    return EsValue(&array);
  }

  /// False where the code's put would call a setter or take another course than storing the value.
  bool Put(EsObject& object, EsKey key, EsValue value) {
    if (access_.FindAccessor(object, key)) return false;
    return access_.Put(object, key, value) == EsPropertyAccess::PutOutcome::Done;
  }

  EsRuntime& runtime_;
  EsPropertyAccess& access_;
  EsLexer lexer_;
  EsToken token_;
  int depth_ = 0;
};

}  // namespace

std::optional<EsValue> EsReadDataLiteral(EsRuntime& runtime, EsPropertyAccess& access, WideView text) {
  // Data comes in parentheses: a text that begins otherwise, as most that eval is given do, goes to the compiler
  // without a scan. One that begins with a comment or a rarer space is only compiled.
  const size_t first = text.find_first_not_of(u" \t\r\n");
  if (first == WideView::npos || text[first] != u'(') return std::nullopt;
  return DataLiteralReader(runtime, access, text).Read();
}

}  // namespace torvi
