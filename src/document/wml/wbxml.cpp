/*
 * Turns the binary form of a WML deck back into markup text. The header gives the charset and the
 * string table and must be read first, as the later strings depend on them. The main loop then
 * takes one token at a time: character data is written out, a tag token writes a start tag and, if
 * it has content, puts its name on a stack, and an END writes the end tag for the name on top.
 * Reading uses up one shrinking view of the input, so calls must follow the order of the bytes.
 */
#include "document/wml/wbxml.h"

#include <optional>
#include <span>
#include <vector>

#include "text/encodings/char_converter.h"

namespace torvi {
namespace {

/// The tokens that mean the same on every code page (WAP-192 §7.1).
enum GlobalToken : uint8_t {
  kSwitchPage = 0x00,
  kEnd = 0x01,
  kEntity = 0x02,
  kInlineString = 0x03,
  kLiteral = 0x04,
  kInlineExtension = 0x40,  ///< To 0x42.
  kInstruction = 0x43,
  kTableExtension = 0x80,  ///< To 0x82.
  kTableString = 0x83,
  kBareExtension = 0xC0,  ///< To 0xC2.
  kOpaque = 0xC3,
};
// A tag token holds the number of the tag in its low six bits and these two flags above it: 0x60
// is tag 0x20, p, with content, and 0xE0 is the same with attributes as well.
constexpr uint8_t kHasContent = 0x40;
constexpr uint8_t kHasAttributes = 0x80;
constexpr uint8_t kTagMask = 0x3F;
constexpr int kUtf8Mib = 106;
constexpr int kFirstWideMib = 1000;
constexpr int kLastWideMib = 1015;
/// References to the string table could otherwise make a small deck into a text of any size.
constexpr size_t kMaxTextLength = 4 * 1024 * 1024;

/// WML's three extension tokens are variable references with these conversions.
constexpr std::string_view kConversions[] = {":escape", ":unesc", ":noesc"};

// The tokens of WML 1.3 (WAP-191 §14.3). The empty ones are unassigned.
constexpr uint8_t kFirstTag = 0x1B;
constexpr std::string_view kTags[] = {
    "pre",    "a",    "td",       "tr",    "table",   "p",        "postfield", "anchor",  "access", "b",
    "big",    "br",   "card",     "do",    "em",      "fieldset", "go",        "head",    "i",      "img",
    "input",  "meta", "noop",     "prev",  "onevent", "optgroup", "option",    "refresh", "select", "small",
    "strong", "",     "template", "timer", "u",       "setvar",   "wml"};
// The last tag number is thus 0x3F, the highest that kTagMask lets through. Unassigned numbers
// need their empty entry, or the names behind them would shift; a name added or lost by accident
// stops the build here.
static_assert(kFirstTag + std::size(kTags) == 0x40);

/// A name, and after "=" the start of the value.
constexpr uint8_t kFirstAttributeStart = 0x05;
constexpr std::string_view kAttributeStarts[] = {"accept-charset",
                                                 "align=bottom",
                                                 "align=center",
                                                 "align=left",
                                                 "align=middle",
                                                 "align=right",
                                                 "align=top",
                                                 "alt",
                                                 "content",
                                                 "",
                                                 "domain",
                                                 "emptyok=false",
                                                 "emptyok=true",
                                                 "format",
                                                 "height",
                                                 "hspace",
                                                 "ivalue",
                                                 "iname",
                                                 "",
                                                 "label",
                                                 "localsrc",
                                                 "maxlength",
                                                 "method=get",
                                                 "method=post",
                                                 "mode=nowrap",
                                                 "mode=wrap",
                                                 "multiple=false",
                                                 "multiple=true",
                                                 "name",
                                                 "newcontext=false",
                                                 "newcontext=true",
                                                 "onpick",
                                                 "onenterbackward",
                                                 "onenterforward",
                                                 "ontimer",
                                                 "optional=false",
                                                 "optional=true",
                                                 "path",
                                                 "",
                                                 "",
                                                 "",
                                                 "scheme",
                                                 "sendreferer=false",
                                                 "sendreferer=true",
                                                 "size",
                                                 "src",
                                                 "ordered=true",
                                                 "ordered=false",
                                                 "tabindex",
                                                 "title",
                                                 "type",
                                                 "type=accept",
                                                 "type=delete",
                                                 "type=help",
                                                 "type=password",
                                                 "type=onpick",
                                                 "type=onenterbackward",
                                                 "type=onenterforward",
                                                 "type=ontimer",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "type=options",
                                                 "type=prev",
                                                 "type=reset",
                                                 "type=text",
                                                 "type=vnd.",
                                                 "href",
                                                 "href=http://",
                                                 "href=https://",
                                                 "value",
                                                 "vspace",
                                                 "width",
                                                 "xml:lang",
                                                 "",
                                                 "align",
                                                 "columns",
                                                 "class",
                                                 "id",
                                                 "forua=false",
                                                 "forua=true",
                                                 "src=http://",
                                                 "src=https://",
                                                 "http-equiv",
                                                 "http-equiv=Content-Type",
                                                 "content=application/vnd.wap.wmlc;charset=",
                                                 "http-equiv=Expires",
                                                 "accesskey",
                                                 "enctype",
                                                 "enctype=application/x-www-form-urlencoded",
                                                 "enctype=multipart/form-data",
                                                 "xml:space=preserve",
                                                 "xml:space=default",
                                                 "cache-control=no-cache"};
static_assert(kFirstAttributeStart + std::size(kAttributeStarts) == 0x65);

// Attribute tokens are told apart by range: from here on they add to the value of the current
// attribute, while lower ones that are not character data start a new one.
constexpr uint8_t kFirstAttributeValue = 0x85;
constexpr std::string_view kAttributeValues[] = {
    ".com/",          ".edu/",   ".net/",   ".org/",    "accept",      "bottom",
    "clear",          "delete",  "help",    "http://",  "http://www.", "https://",
    "https://www.",   "",        "middle",  "nowrap",   "onpick",      "onenterbackward",
    "onenterforward", "ontimer", "options", "password", "reset",       "",
    "text",           "top",     "unknown", "wrap",     "www."};
static_assert(kFirstAttributeValue + std::size(kAttributeValues) == 0xA2);

/// Reads one document. Running out of data ends every loop, as the bytes then read as END.
class WbxmlReader {
 public:
  explicit WbxmlReader(std::string_view bytes) : rest_(bytes) {}

  WideString Read() && {
    ReadHeader();
    std::vector<WideString> open;
    // The limit is tested between tokens, so the last one written may go past it.
    while (!rest_.empty() && out_.size() < kMaxTextLength) {
      const uint8_t token = Byte();
      if (token == kSwitchPage) {
        tag_page_ = Byte();
      } else if (token == kEnd) {
        // An END with nothing open ends the document, whatever follows it.
        if (open.empty()) break;
        out_ += Concat(u"</", open.back(), u'>');
        open.pop_back();
      } else if (token == kInstruction) {
        // WML has no use for processing instructions.
        const size_t length = out_.size();
        // The attributes are read only to get past them, and what they write is cut off again.
        // This token has to be caught before ReadStartTag, which would take 0x43 for a tag with
        // content.
        ReadAttributes();
        out_.resize(length);
      } else if (!ReadCharacterData(token)) {
        WideString name = ReadStartTag(token);
        if (token & kHasContent) open.push_back(std::move(name));
      }
    }
    return std::move(out_);
  }

 private:
  // Removes bytes from the front of the input and returns them. Both parts are cut to what is
  // left, so a length that comes from the data may be any number.
  std::string_view Take(size_t length) {
    return std::exchange(rest_, rest_.substr(std::min(length, rest_.size()))).substr(0, length);
  }
  uint8_t Byte() { return rest_.empty() ? uint8_t{kEnd} : static_cast<uint8_t>(Take(1).front()); }

  /// A multi-byte integer (WBXML 1.3 §5.1): seven bits a byte, most significant first, while the top bit is set.
  uint32_t Integer() {
    constexpr uint8_t kContinues = 0x80;
    constexpr uint8_t kPayload = 0x7F;
    constexpr int kPayloadBits = 7;
    uint32_t value = 0;
    // Starting with the top bit set lets the first byte be read. The bytes 0x81 0x20 give 1 * 128
    // + 32 = 160. At the end of the data Byte gives END, whose top bit is clear, so the loop stops
    // there. Bits beyond the 32 of the value are shifted out.
    for (uint8_t byte = kContinues; byte & kContinues;) {
      byte = Byte();
      value = value << kPayloadBits | (byte & kPayload);
    }
    return value;
  }

  /// The length of the string at the start of `bytes`, which a zero of the charset's width ends.
  size_t StringLength(std::string_view bytes) const {
    size_t length = 0;
    // Steps by whole units, as a two-byte charset may have zero bytes inside its characters: 00 41
    // 00 00 is one character, of length 2, and then the end. If an odd byte is left over, the
    // result can be one more than the size, which Take and substr cut back in the callers.
    while (length < bytes.size() && bytes.substr(length, unit_size_).find_first_not_of('\0') != bytes.npos)
      length += unit_size_;
    return length;
  }

  WideString Decode(std::string_view bytes) const {
    if (!decoder_) return FromUtf8(bytes);
    // Each string is decoded afresh, so that no state left by one string reaches the next.
    decoder_->Reset();
    return decoder_->Decode(bytes);
  }

  WideString InlineString() {
    const WideString text = Decode(Take(StringLength(rest_)));
    // The zero that ends the string is not in its length, but must be consumed before the next
    // token is read.
    Take(unit_size_);
    return text;
  }

  WideString TableString() {
    // An offset beyond the table gives an empty string, as substr needs a start within the view.
    const std::string_view tail = table_.substr(std::min<size_t>(Integer(), table_.size()));
    return Decode(tail.substr(0, StringLength(tail)));
  }

  void ReadHeader() {
    const uint8_t version = Byte();
    if (Integer() == 0) Integer();  // The public identifier, by its number or from the string table.
    // Version 0 is WBXML 1.0, whose header has no charset, so the next integer there is already
    // the length of the string table.
    const int mib = version > 0 ? static_cast<int>(Integer()) : kUtf8Mib;
    if (mib != kUtf8Mib) decoder_ = CreateCharsetDecoderByMib(mib);
    if (mib >= kFirstWideMib && mib <= kLastWideMib) unit_size_ = 2;
    // The table is only a view into the input, which must therefore outlive the reader. Its
    // strings are decoded when a token refers to them, by their offset in bytes.
    table_ = Take(Integer());
    out_ = u"<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" \"http://www.wapforum.org/DTD/wml13.dtd\">";
  }

  // Another code page, a token outside the table and an unassigned one all give an empty string.
  // For tags and attribute names the callers then put in an unknown name, while an attribute value
  // adds nothing.
  static WideString Lookup(std::span<const std::string_view> table, uint8_t first, uint8_t token, uint8_t page) {
    return page == 0 && token >= first && token - first < std::ssize(table) ? FromLatin1(table[token - first])
                                                                            : WideString();
  }

  /// Variables have tokens of their own, so a "$" in a string is a plain one.
  void WriteText(WideView text) {
    // Content and attribute values are both written through here, which is why the quote is
    // escaped too: a plain one would end the value.
    for (char16_t c : text) {
      if (c == '$')
        out_ += u"$$";
      else if (c == '<' || c == '>' || c == '&' || c == '"')
        out_ += Concat(u"&#", ToWideString(c), u';');
      else
        out_ += c;
    }
  }

  /// False for a token of another kind.
  bool ReadCharacterData(uint8_t token) {
    // The low bits number the extension in all three ranges, so 0x41, 0x81 and 0xC1 are all number
    // 1. The inline form is followed by a variable name and the table form by an offset to one.
    // The bare form has nothing after it and is accepted without output. Opaque data is skipped by
    // its length.
    const size_t extension = token & kTagMask;
    if (token == kInlineString)
      WriteText(InlineString());
    else if (token == kTableString)
      WriteText(TableString());
    else if (token == kOpaque)
      Take(Integer());
    else if (token == kEntity)
      WriteCharacter(Integer());
    else if (token < kInlineExtension || extension >= std::size(kConversions))
      return false;
    else if (token < kBareExtension)
      WriteVariable(token < kTableExtension ? InlineString() : TableString(), kConversions[extension]);
    return true;
  }

  void WriteCharacter(char32_t character) {
    WideString text;
    // A number above the last code point becomes the replacement character. WriteText still
    // escapes the result, so an entity for '$' gives "$$".
    AppendCodePoint(text, character <= kMaxCodePoint ? character : kReplacementCharacter);
    WriteText(text);
  }

  void WriteVariable(WideView name, std::string_view conversion) {
    out_ += u"$(";
    WriteText(name);
    out_ += FromLatin1(conversion) + u')';
  }

  WideString ReadStartTag(uint8_t token) {
    const auto tag = static_cast<uint8_t>(token & kTagMask);
    WideString name = tag == kLiteral ? TableString() : Lookup(kTags, kFirstTag, tag, tag_page_);
    // The name is also returned for the end tag, so an unknown element is closed under the same
    // name.
    if (name.empty()) name = u"unknown";
    out_ += u'<' + name;
    if (token & kHasAttributes) ReadAttributes();
    out_ += token & kHasContent ? u">" : u"/>";
    return name;
  }

  void ReadAttributes() {
    bool in_value = false;
    for (uint8_t token; out_.size() < kMaxTextLength && (token = Byte()) != kEnd;) {
      if (token == kSwitchPage) {
        // Attributes have a code page apart from that of the tags, and it stays in force for the
        // tags that follow.
        attribute_page_ = Byte();
      } else if (ReadCharacterData(token)) {
        continue;
      } else if (token >= kFirstAttributeValue) {
        out_ += Lookup(kAttributeValues, kFirstAttributeValue, token, attribute_page_);
      } else {
        // A new attribute closes the value of the one before it, and the last is closed after the
        // loop. The token 0x12, an inline string NN and END give format="NN".
        if (std::exchange(in_value, true)) out_ += u'"';
        WriteAttributeStart(token);
      }
    }
    if (in_value) out_ += u'"';
  }

  void WriteAttributeStart(uint8_t token) {
    WideString start =
        token == kLiteral ? TableString() : Lookup(kAttributeStarts, kFirstAttributeStart, token, attribute_page_);
    if (start.empty()) start = u"unknown" + ToWideString(token);
    // Both kinds of entry leave the value open for the tokens that follow: align=bottom becomes
    // align="bottom and format becomes format=". Without an '=', equals is the size, and replace
    // only appends.
    const size_t equals = std::min(start.find(u'='), start.size());
    out_ += u' ' + start.replace(equals, 1, u"=\"");
  }

  std::string_view rest_;
  std::string_view table_;
  std::unique_ptr<CharDecoder> decoder_;
  size_t unit_size_ = 1;
  uint8_t tag_page_ = 0;
  uint8_t attribute_page_ = 0;
  WideString out_;
};

}  // namespace

WideString WbxmlToText(std::string_view bytes) { return WbxmlReader(bytes).Read(); }

}  // namespace torvi
