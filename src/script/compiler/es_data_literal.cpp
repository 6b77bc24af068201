#include "script/compiler/es_data_literal.h"

#include <array>
#include <vector>

#include "foundation/strings/ascii.h"
#include "script/compiler/es_lexer.h"
#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/es_runtime.h"
#include "script/objects/es_property_access.h"

namespace torvi {
namespace {

using Token = EsTokenKind;

/// Literals nested deeper than this are left to the compiler, which knows how deep it may go.
constexpr int kMostDepth = 64;
/// Objects made get room in their cells for this many properties at most, as those that a literal's code makes.
constexpr size_t kMostSlotsInCell = 8;
/// A whole number of this many decimal digits is below 2^53, so it is summed digit by digit without rounding.
constexpr size_t kLongestExactInteger = 15;
/// The names of the properties are few and come again and again; the last ones are kept by a hash of their text.
constexpr size_t kKeptNames = 8;

/// Reads the literal token by token: the tokens that most data is made of here, and any other, or one that may be more
/// than it looks, with the compiler's own scanner from the same place, so that every string and number is what the
/// compiled code would push. Gives up at the first token that the grammar of data does not allow.
class DataLiteralReader {
 public:
  DataLiteralReader(EsRuntime& runtime, EsPropertyAccess& access, WideView text)
      : runtime_(runtime), access_(access), text_(text) {}

  std::optional<EsValue> Read() {
    Next();
    if (!Take(Token::OpenParen) || (!At(Token::OpenBrace) && !At(Token::OpenBracket))) return std::nullopt;
    const std::optional<EsValue> value = ReadValue();
    if (!value || !Take(Token::CloseParen) || !At(Token::End)) return std::nullopt;
    return value;
  }

 private:
  void Next() {
    while (position_ < text_.size() && IsPlainSpace(text_[position_])) ++position_;
    if (position_ < text_.size() && ScanCommonToken()) return;
    EsLexer lexer(text_, position_);
    token_ = lexer.ScanToken();
    position_ = lexer.Position();
  }
  bool At(Token kind) const { return token_.kind == kind; }
  bool Take(Token kind) { return At(kind) && (Next(), true); }

  static bool IsPlainSpace(char16_t c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  /// A punctuator of one unit, a string without escapes, or a short whole number in decimals.
  bool ScanCommonToken() {
    const char16_t c = text_[position_];
    Token kind;
    switch (c) {
      case '{': kind = Token::OpenBrace; break;
      case '}': kind = Token::CloseBrace; break;
      case '[': kind = Token::OpenBracket; break;
      case ']': kind = Token::CloseBracket; break;
      case ',': kind = Token::Comma; break;
      case ':': kind = Token::Colon; break;
      case '(': kind = Token::OpenParen; break;
      case ')': kind = Token::CloseParen; break;
      case '"':
      case '\'': return ScanPlainString(c);
      default: return c >= '1' && c <= '9' && ScanWholeNumber();
    }
    token_ = {.kind = kind};
    ++position_;
    return true;
  }

  /// Leaves the string to be made by what it turns out to be: a name or a value.
  bool ScanPlainString(char16_t quote) {
    const size_t first = position_ + 1;
    const size_t end = first + EsLexer::PlainRunInString(text_, first, quote);
    // An escape, a line break or the end of the text is the scanner's to tell.
    if (end >= text_.size() || text_[end] != quote) return false;
    token_ = {.kind = Token::String};
    plain_string_ = text_.substr(first, end - first);
    position_ = end + 1;
    return true;
  }
  EsString& TextOf(const EsToken& token, WideView plain) const {
    return token.text ? *token.text : *EsLexer::TextOfLiteral(plain);
  }
  /// The same text always gives the same atom, so a name kept from before stands for the new one.
  EsString& NameOf(const EsToken& token, WideView plain) {
    if (token.text || plain.empty()) return TextOf(token, plain);
    EsString*& kept = kept_names_[(plain.size() + plain.front()) % kKeptNames];
    if (kept && kept->Text() == plain) return *kept;
    EsString& name = TextOf(token, plain);
    if (name.Kind() == EsCellKind::Atom) kept = &name;
    return name;
  }

  bool ScanWholeNumber() {
    size_t end = position_;
    double value = 0;
    for (; end < text_.size() && IsAsciiDigit(text_[end]); ++end) value = value * 10 + (text_[end] - '0');
    // A number that goes on, as a fraction, an exponent or a name, is the scanner's.
    const char16_t next = end < text_.size() ? text_[end] : u',';
    if (end - position_ > kLongestExactInteger ||
        !(IsPlainSpace(next) || next == ',' || next == '}' || next == ']' || next == ')'))
      return false;
    token_ = {.kind = Token::Number, .number = value};
    position_ = end;
    return true;
  }

  std::optional<EsValue> ReadValue() {
    const EsToken token = token_;
    switch (token.kind) {
      case Token::String: {
        EsString& text = TextOf(token, plain_string_);
        return Next(), EsValue(&text);
      }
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
  /// The object is made once its properties are known, with room for them; the values are data, which no put can
  /// see being made.
  std::optional<EsValue> ReadObject() {
    if (++depth_ > kMostDepth) return std::nullopt;
    Next();
    const size_t first = properties_.size();
    while (!At(Token::CloseBrace)) {
      const EsToken key_token = token_;
      const WideView plain = plain_string_;
      if (!Take(Token::String) && !Take(Token::Identifier) && !Take(Token::Number)) return std::nullopt;
      const EsKey key = key_token.kind == Token::Number ? EsToPropertyKey(EsValue::Number(key_token.number))
                                                        : EsKey::FromString(NameOf(key_token, plain));
      if (!Take(Token::Colon)) return std::nullopt;
      const std::optional<EsValue> value = ReadValue();
      if (!value) return std::nullopt;
      properties_.push_back({key, *value});
      if (!Take(Token::Comma)) break;
    }
    if (!Take(Token::CloseBrace)) return std::nullopt;
    --depth_;
    const size_t count = properties_.size() - first;
    EsObject& object = *EsObject::Create(runtime_.GetPrototype(EsStandardClass::Object), EsClassId::Object,
                                         static_cast<uint8_t>(std::min(count, kMostSlotsInCell)));
    for (size_t index = first; index < properties_.size(); ++index)
      if (!Put(object, properties_[index].first, properties_[index].second)) return std::nullopt;
    properties_.erase(properties_.begin() + static_cast<ptrdiff_t>(first), properties_.end());
    return EsValue(&object);
  }

  /// A hole would need the array's length set apart from its elements; such a literal is compiled.
  std::optional<EsValue> ReadArray() {
    if (++depth_ > kMostDepth) return std::nullopt;
    Next();
    const size_t first = elements_.size();
    while (!At(Token::CloseBracket)) {
      const std::optional<EsValue> value = ReadValue();
      if (!value) return std::nullopt;
      elements_.push_back(*value);
      if (!Take(Token::Comma)) break;
    }
    if (!Take(Token::CloseBracket)) return std::nullopt;
    const auto count = static_cast<uint32_t>(elements_.size() - first);
    EsArray& array = *runtime_.NewArray(count);
    // Without an accessor of an index anywhere, an element is put as the array's own.
    const bool plain = !EsEngine::Get().has_index_accessors;
    for (uint32_t index = 0; index < count; ++index) {
      const EsValue element = elements_[first + index];
      if (plain) {
        array.PutElement(index, element);
      } else if (!Put(array, EsKey(index), element)) {
        return std::nullopt;
      }
    }
    elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(first), elements_.end());
    --depth_;
    return EsValue(&array);
  }

  /// False where the code's put would call a setter or take another course than storing the value. A name that no
  /// object has held read-only, as an accessor, or made only when asked is the new object's own at once.
  bool Put(EsObject& object, EsKey key, EsValue value) {
    if (key.name && !key.name->names_accessor && !key.name->names_read_only && !key.name->names_lazy) {
      const EsPropertyTable properties = object.Properties();
      if (const EsSlot slot = properties.Find(key.name)) {
        *slot.value = value;
      } else {
        properties.Add(key.name, value, {});
      }
      return true;
    }
    if (access_.FindAccessor(object, key)) return false;
    return access_.Put(object, key, value) == EsPropertyAccess::PutOutcome::Done;
  }

  EsRuntime& runtime_;
  EsPropertyAccess& access_;
  WideView text_;
  size_t position_ = 0;
  EsToken token_;
  int depth_ = 0;
  /// The units of the last string token that this reader scanned itself, whose text it has not made.
  WideView plain_string_;
  std::array<EsString*, kKeptNames> kept_names_{};
  /// The properties and elements read of the objects and arrays not yet made, the innermost last.
  std::vector<std::pair<EsKey, EsValue>> properties_;
  std::vector<EsValue> elements_;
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
