/*
 * Holds the colour and paint values of SVG and turns them back into attribute text. A stored
 * colour may be plain red, green and blue or a reference to a named or system colour; printing
 * keeps the name, while GetRgb resolves it. A paint adds a uri and a type that says which of its
 * fields count. The value classes wrap these structures and pass comparison and printing on to
 * them, and setting a paint from text goes back through the colour parser.
 */
#include "svg/values/svg_paint.h"

#include "document/attributes/css_keyword.h"
#include "svg/values/svg_parse.h"

namespace torvi {
namespace {

void AppendAscii(WideString& out, std::string_view text) { out.append(text.begin(), text.end()); }

constexpr char kHexDigits[] = "0123456789abcdef";

// The high half comes first, so 10 is written as "0a".
void AppendHexByte(WideString& out, uint32_t byte) {
  out += static_cast<char16_t>(kHexDigits[(byte >> 4) & 0xF]);
  out += static_cast<char16_t>(kHexDigits[byte & 0xF]);
}

/// A named or system colour by its name, any other as #rrggbb; STATUS_ERROR when a name is not found.
Status PrintColorWord(ColorValue color, WideString& out) {
  if (IsSystemColor(color)) {
    // The low 16 bits of a system colour hold its keyword.
    const std::string_view name = CssValueKeywordName(static_cast<CssKeyword>(color & 0xFFFF));
    if (name.empty()) return STATUS_ERROR;
    AppendAscii(out, name);
    return STATUS_OK;
  }
  if (IsNamedColor(color)) {
    const WideView name = ColorNameFromIndex(color & kColorIndexMask);
    if (name.empty()) return STATUS_ERROR;
    out += name;
    return STATUS_OK;
  }
  out += u'#';
  // Red is in the lowest byte and blue in the third, so 0x336699 is written as #996633.
  AppendHexByte(out, color & 0xFF);
  AppendHexByte(out, (color >> 8) & 0xFF);
  AppendHexByte(out, (color >> 16) & 0xFF);
  return STATUS_OK;
}

}  // namespace

// The mask drops the top byte, leaving only the three colour bytes.
ColorValue SvgColorSpec::GetRgb() const { return ResolveColorValue(color) & 0xFFFFFF; }

Status SvgColorSpec::Print(WideString& out) const {
  switch (type) {
    case SvgColorType::Rgb: return PrintColorWord(color, out);
    case SvgColorType::CurrentColor: out += u"currentColor"; return STATUS_OK;
    case SvgColorType::None: out += u"none"; return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

// The reference count goes back to 0 along with the contents, so this must not be called on a
// counted paint that others still hold.
void SvgPaint::Init(SvgPaintType paint_type) {
  type = paint_type;
  uri.clear();
  color = 0;
  icc = 0;
  references_ = 0;
}

void SvgPaint::AddRef() const {
  if (!static_) ++references_;
}

// A static paint is neither counted nor deleted. Any other is deleted when its count reaches 0, so
// it must have been allocated with new and must not be touched by the caller afterwards.
void SvgPaint::Release() const {
  if (static_) return;
  if (--references_ <= 0) delete this;
}

// The reference count and the static mark belong to the object and not to the paint it describes,
// so they are not copied.
void SvgPaint::Copy(const SvgPaint& other) {
  type = other.type;
  color = other.color;
  icc = other.icc;
  uri = other.uri;
}

ColorValue SvgPaint::GetRgb() const { return ResolveColorValue(color) & 0xFFFFFF; }

// With prefix, "a" becomes "#a" and "#a" stays as it is. The text must not be a view of this
// paint's own uri, which is cleared before the text is read.
void SvgPaint::SetUriText(WideView text, bool prefix) {
  uri.clear();
  if (text.empty()) return;
  if (prefix && text.front() != u'#') uri += u'#';
  uri += text;
}

bool SvgPaint::Equals(const SvgPaint& other) const {
  if (type != other.type) return false;
  switch (type) {
    case SvgPaintType::Rgb: return color == other.color;
    case SvgPaintType::RgbIcc: return icc == other.icc;
    case SvgPaintType::None:
    case SvgPaintType::Inherit: return true;
    default: return !uri.empty() && !other.uri.empty() && uri == other.uri;
  }
}

Status SvgPaint::Print(WideString& out) const {
  if (IsReference() && !uri.empty()) {
    out += u"url(";
    out += uri;
    out += u')';
  }
  switch (type) {
    case SvgPaintType::Rgb:
    case SvgPaintType::RgbIcc:
    case SvgPaintType::UriColor:
    // A colour whose name is not found prints nothing and the call still succeeds, unlike
    // SvgColorSpec::Print, which returns that error.
    case SvgPaintType::UriRgbIcc: IgnoreStatus(PrintColorWord(color, out)); break;
    case SvgPaintType::None:
    case SvgPaintType::UriNone: out += u"none"; break;
    case SvgPaintType::CurrentColor:
    case SvgPaintType::UriCurrentColor: out += u"currentColor"; break;
    case SvgPaintType::Inherit: out += u"inherit"; break;
    default: break;
  }
  return STATUS_OK;
}

int SvgPaint::SetUri(SvgPaintType paint_type, WideView text) {
  type = paint_type;
  uri = text;
  return 3;
}

int SvgPaint::SetColor(SvgPaintType paint_type, WideView text, WideView color_text) {
  Ref<SvgColorValue> parsed;
  // The colour is parsed before any member is written, so unreadable text returns 2 and leaves the
  // paint unchanged.
  if (IsError(SvgParseColor(color_text, false, parsed)) || !parsed) return 2;
  color = parsed->spec.color;
  type = paint_type;
  uri = text;
  return 3;
}

int SvgPaint::SetPaint(SvgPaintType paint_type, WideView reference, WideView color_text) {
  switch (paint_type) {
    case SvgPaintType::Rgb:
    // The empty reference clears any uri left from an earlier setting.
    case SvgPaintType::RgbIcc: return SetColor(paint_type, {}, color_text);
    case SvgPaintType::None:
    case SvgPaintType::CurrentColor: type = paint_type; return 3;
    case SvgPaintType::UriNone:
    case SvgPaintType::UriCurrentColor:
    case SvgPaintType::Uri: return SetUri(paint_type, reference);
    case SvgPaintType::UriColor:
    case SvgPaintType::UriRgbIcc: return SetColor(paint_type, reference, color_text);
    default: return 3;
  }
}

bool SvgColorValue::Equals(const SvgValue& other) const {
  const auto* color = SvgValueAs<SvgColorValue>(&other);
  return color && color->spec == spec;
}

// The copy holds the resolved colour, so a system colour is fixed at its value at the time of
// cloning and the name is not carried over.
Ref<SvgValue> SvgColorValue::Clone() const {
  SvgColorSpec copy_spec = spec;
  copy_spec.color = spec.GetRgb();
  Ref<SvgColorValue> copy = new SvgColorValue(copy_spec);
  copy->CopyFlagsFrom(*this);
  return copy;
}

Status SvgColorValue::PrintValue(WideString& out) const { return spec.Print(out); }

bool SvgPaintValue::Equals(const SvgValue& other) const {
  const auto* paint_value = SvgValueAs<SvgPaintValue>(&other);
  return paint_value && paint.Equals(paint_value->paint);
}

// In contrast to SvgColorValue, the colour is handed over as stored, without resolving it first.
Ref<SvgValue> SvgPaintValue::Clone() const {
  Ref<SvgPaintValue> copy = new SvgPaintValue(paint);
  copy->CopyFlagsFrom(*this);
  return copy;
}

Status SvgPaintValue::PrintValue(WideString& out) const { return paint.Print(out); }

}  // namespace torvi
