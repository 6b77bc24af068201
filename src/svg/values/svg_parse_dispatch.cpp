// From an SVG or XLink attribute's text to the value that its holder keeps.

#include <cmath>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_timing_entry.h"

namespace torvi {
namespace {

/// The element's own type, or none where there is no element or it is not in the SVG namespace.
std::optional<SvgElementType> TypeOf(const HtmlElement* element) {
  return element ? SvgElementTypeOf(*element) : std::nullopt;
}

/// Text that starts with no number gives no value.
Status ParseNumberValue(WideView text, bool percent_allowed, SvgValueRef& out) {
  // NaN stands for "nothing read": if SvgParseNumber fails before it stores a number, the test
  // below still finds the NaN and `out` stays null. A number that was read becomes a value
  // whatever the status says, and the status goes back with it.
  float number = NAN;
  const Status status = SvgParseNumber(text, percent_allowed, number);
  if (!std::isnan(number)) out = new SvgNumberValue(number);
  return status;
}

// Passes on the status together with whatever value came back, so that a value kept before a
// syntax error survives. `parsed` has to stay a reference: the calls below parse into a variable
// and pass that variable in one argument list, whose evaluation order is not fixed, and a copy
// could be taken while it is still null.
template <class T>
Status StoreParsed(Status status, const Ref<T>& parsed, SvgValueRef& out) {
  out = parsed;
  return status;
}

Status ParseListValue(std::optional<SvgElementType> type, SvgAttr attr, WideView text, SvgValueRef& out) {
  Ref<SvgValueList> list = SvgValueListCreateForAttribute(type, attr);
  // The item kind chooses the grammar. Any chooses none, so `out` is left null.
  if (list->item_kind() == SvgValueKind::Any) return STATUS_ERROR;
  Status status = STATUS_OK;
  if (attr == SvgAttr::FontFamily) {
    status = SvgParseFontFamilyList(text, *list);
  } else if (attr == SvgAttr::StrokeDasharray) {
    status = SvgParseDashArray(text, true, *list);
  } else {
    status = SvgParseList(
        text, *list, list->item_kind() == SvgValueKind::Keyword ? SvgAttrKeywordTable(type, attr) : SvgKeywords::None);
  }
  // The list is stored after a syntax error too; ParseAttributeValue then flags it.
  out = list;
  return status;
}

/// A dash array of an odd count repeats itself once, so that dashes and gaps alternate.
void CompleteDashArray(SvgValueList& list) {
  // The count is taken before the loop because Add lengthens the list while it runs. "5 3 2" has
  // count 3 and becomes 5 3 2 5 3 2; an empty list counts as even and stays empty. Items are
  // cloned so that the two halves share no value object.
  const size_t count = list.Count();
  if (count % 2 == 0) return;
  for (size_t i = 0; i < count; ++i) IgnoreStatus(list.Add(list.Item(i)->Clone()));
}

Status CheckKeyTimes(const SvgValueList& list) {
  for (const SvgValueRef& item : list.items()) {
    const auto* number = SvgValueAs<SvgNumberValue>(item.get());
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // -0.1 and 1.5. The ends 0 and 1 pass.
    if (!number || !(number->value >= 0 && number->value <= 1)) return STATUS_ERROR;
  }
  return STATUS_OK;
}

/// The keys of accessKey items, so that pressing one reaches the timed element.
void RegisterAccessKeys(HtmlElement* element, FramesDocument* frames, const SvgValueList& list) {
  // While the parser makes an element it is not in its tree yet, so the frame's document is asked first.
  LogicalDocument* document = frames && frames->GetLogicalDocument() ? frames->GetLogicalDocument()
                              : element                              ? element->GetRootDocument()
                                                                     : nullptr;
  if (!document || !element) return;
  for (const SvgValueRef& item : list.items())
    if (const auto* entry = SvgValueAs<SvgTimingEntry>(item.get());
        entry && entry->type == SvgTimingType::AccessKey && entry->access_key != 0)
      document->profile().access_keys().Add(WideView(&entry->access_key, 1), *element);
}

// Declared ahead because ParseAlternative and ParseByKind call each other.
Status ParseByKind(HtmlElement* element, FramesDocument* document, SvgValueKind kind, SvgAttr attr, WideView text,
                   SvgValueRef& out);

Status ParseAlternative(HtmlElement* element, FramesDocument* document, SvgAttr attr, WideView text, SvgValueRef& out) {
  int32_t code = 0;
  const SvgKeywords table = SvgAttrKeywordTable(TypeOf(element), attr);
  SvgValueRef held;
  Status status = SvgParseKeyword(text, table, code);
  if (IsOk(status)) {
    held = new SvgKeywordValue(code, table);
  } else {
    // No keyword matched, so the same text is read again as the attribute's other kind. That kind
    // must not be Alternative itself: attribute and text are unchanged, and the two functions
    // would call each other without end.
    status = ParseByKind(element, document, SvgAttrAlternativeKind(attr), attr, text, held);
    if (!held) return status;
  }
  // A held value that came with a syntax error is wrapped as well, and its status is returned
  // beside it.
  out = new SvgAlternativeValue(held);
  return status;
}

Status ParseByKind(HtmlElement* element, FramesDocument* document, SvgValueKind kind, SvgAttr attr, WideView text,
                   SvgValueRef& out) {
  const std::optional<SvgElementType> type = TypeOf(element);
  switch (kind) {
    case SvgValueKind::Number:
      // Percentages count only for the offset of a stop, where "50%" gives 0.5.
      return ParseNumberValue(text, attr == SvgAttr::Offset && type == SvgElementType::Stop, out);
    case SvgValueKind::Length: {
      Ref<SvgLengthValue> length;
      return StoreParsed(SvgParseLength(text, length), length, out);
    }
    case SvgValueKind::Keyword: {
      int32_t code = 0;
      const SvgKeywords table = SvgAttrKeywordTable(type, attr);
      // An unknown keyword returns here with `out` still null, so there is no partial keyword
      // value.
      RETURN_IF_ERROR(SvgParseKeyword(text, table, code));
      out = new SvgKeywordValue(code, table);
      return STATUS_OK;
    }
    case SvgValueKind::Color: {
      Ref<SvgColorValue> color;
      return StoreParsed(SvgParseColor(text, attr == SvgAttr::ViewportFill, color), color, out);
    }
    case SvgValueKind::Path: {
      Ref<SvgPathValue> path;
      const Status status = SvgPathParse(text, path);
      // `path` is set even when the data has an error, since SvgPathParse hands back what it read,
      // so it needs no test here. The text is kept because the segments are stored in a simplified
      // absolute form that could not print the markup back.
      path->SetSourceText(text);
      out = path;
      return status;
    }
    case SvgValueKind::List: return ParseListValue(type, attr, text, out);
    case SvgValueKind::Rect: {
      Ref<SvgRectValue> rect;
      const Status status = attr == SvgAttr::Clip ? SvgParseClip(text, rect) : SvgParseViewBox(text, rect);
      return StoreParsed(status, rect, out);
    }
    case SvgValueKind::Paint: {
      Ref<SvgPaintValue> paint;
      return StoreParsed(SvgParsePaint(text, paint), paint, out);
    }
    case SvgValueKind::String: out = new SvgStringValue(text); return STATUS_OK;
    case SvgValueKind::FontSize: {
      Ref<SvgFontSizeValue> size;
      return StoreParsed(SvgParseFontSize(text, size), size, out);
    }
    case SvgValueKind::Rotate: {
      Ref<SvgRotateValue> rotate;
      return StoreParsed(SvgParseRotate(text, rotate), rotate, out);
    }
    case SvgValueKind::Time: {
      const SvgTimeMode mode = attr == SvgAttr::SyncTolerance          ? SvgTimeMode::SyncTolerance
                               : attr == SvgAttr::SyncToleranceDefault ? SvgTimeMode::SyncToleranceDefault
                                                                       : SvgTimeMode::Plain;
      Ref<SvgTimeValue> time;
      return StoreParsed(SvgParseTime(text, mode, time), time, out);
    }
    case SvgValueKind::AspectRatio: {
      Ref<SvgAspectRatioValue> aspect;
      return StoreParsed(SvgParseAspectRatio(text, aspect), aspect, out);
    }
    case SvgValueKind::BaselineShift: {
      Ref<SvgBaselineShiftValue> shift;
      return StoreParsed(SvgParseBaselineShift(text, shift), shift, out);
    }
    case SvgValueKind::Orient: {
      Ref<SvgOrientValue> orient;
      return StoreParsed(SvgParseOrient(text, orient), orient, out);
    }
    case SvgValueKind::NavTarget: {
      Ref<SvgNavTargetValue> target;
      return StoreParsed(SvgParseNavTarget(text, target), target, out);
    }
    case SvgValueKind::Count: {
      Ref<SvgCountValue> count;
      return StoreParsed(SvgParseRepeatCount(text, count), count, out);
    }
    case SvgValueKind::Alternative: return ParseAlternative(element, document, attr, text, out);
    default: return STATUS_ERROR;
  }
}

}  // namespace

// There are three outcomes: a value with an OK status; a value flagged ParseError with an error
// status, holding what was read before the error; or null with an error status. Callers therefore
// have to look at the value and not only at the status.
Status SvgEngine::ParseAttributeValue(HtmlElement* element, FramesDocument* document, SvgValueKind kind, SvgAttr attr,
                                      WideView text, SvgValueRef& out) {
  out = nullptr;
  const std::optional<SvgElementType> type = TypeOf(element);
  // The match is exact, so "inherit" with a space around it goes to the kind's own grammar. The
  // value made here is of the attribute's usual kind, with the flag marking it as inherited.
  if (SvgAttrAllowsInherit(attr, type) && text == u"inherit") {
    if (kind == SvgValueKind::List) {
      // A list takes its item kind from the attribute, which SvgValueCreateDefault is not told.
      out = SvgValueListCreateForAttribute(type, attr);
    } else {
      RETURN_IF_ERROR(SvgValueCreateDefault(kind, out));
    }
    out->SetFlag(SvgValueFlag::Inherit);
    // The default was made from the kind alone, so the attribute's keyword table is filled in
    // afterwards.
    if (auto* keyword = SvgValueAs<SvgKeywordValue>(out.get())) keyword->table = SvgAttrKeywordTable(type, attr);
    // Paints record inheritance in their type as well, for code that sees only the SvgPaint and
    // not the value's flag.
    if (auto* paint = SvgValueAs<SvgPaintValue>(out.get())) paint->paint.type = SvgPaintType::Inherit;
    return STATUS_OK;
  }
  Status status = ParseByKind(element, document, kind, attr, text, out);
  // These steps do not wait for an OK status: a list cut short by a syntax error is completed,
  // registered or checked with the items it has.
  if (auto* list = SvgValueAs<SvgValueList>(out.get())) {
    if (attr == SvgAttr::StrokeDasharray) CompleteDashArray(*list);
    if (list->item_kind() == SvgValueKind::TimingEntry) RegisterAccessKeys(element, document, *list);
    // One bad key time discards the whole list, whereas a syntax error keeps the items read before
    // it.
    if (attr == SvgAttr::KeyTimes && IsError(CheckKeyTimes(*list))) {
      out = nullptr;
      return STATUS_ERROR;
    }
  }
  // A missing value must reach the caller as an error even if the grammar answered OK.
  if (!out) return IsError(status) ? status : STATUS_ERROR;
  if (IsError(status)) out->SetFlag(SvgValueFlag::ParseError);
  return status;
}

Status SvgEngine::ParseXlinkAttribute(HtmlElement& element, FramesDocument* document, AttrKey key, WideView text,
                                      SvgValueRef& out) {
  out = nullptr;
  // Of the XLink attributes only href becomes a value; ParseAttribute keeps the others as text
  // because of this error.
  if (key != XLinkAttr::Href) return SVG_STATUS_WRONG_KIND;
  LogicalDocument* logical = document ? document->GetLogicalDocument() : element.GetRootDocument();
  out = new SvgUrlValue(text, element.ResolveUrlAttr(text, key, logical));
  return STATUS_OK;
}

Status SvgEngine::ParseAttributeByNamespace(HtmlElement& element, FramesDocument* document, SvgValueKind kind,
                                            AttrKey key, WideView text, SvgValueRef& out) {
  switch (key.vocabulary) {
    case NamespaceType::Svg:
      // The code is an SvgAttr only in the Svg vocabulary, so the cast belongs inside this case.
      return ParseAttributeValue(&element, document, kind, static_cast<SvgAttr>(key.code), text, out);
    case NamespaceType::Xlink: return ParseXlinkAttribute(element, document, key, text, out);
    default: out = nullptr; return SVG_STATUS_WRONG_KIND;
  }
}

AttrValue SvgEngine::ParseAttribute(HtmlElement& element, DocumentParts* parts, AttrKey key, WideView text) {
  FramesDocument* document = parts ? &parts->GetFramesDocument() : nullptr;
  std::unique_ptr<SvgAttribute> holder;
  const Status status = TrapFrame::Run([&]() -> Status {
    const SvgValueKind kind = SvgAttrKindOf(SvgElementTypeOf(element), key);
    SvgValueRef value;
    const Status parsed = ParseAttributeByNamespace(element, document, kind, key, text, value);
    // An error status alone does not reject the text: if a value came back with it, that value is
    // stored, flag included.
    if (!value) return IsError(parsed) ? parsed : STATUS_ERROR;
    // These kinds are built with the text itself, so the holder needs no second copy.
    const bool keeps_own_text = value->kind() == SvgValueKind::Path || value->kind() == SvgValueKind::String ||
                                value->kind() == SvgValueKind::Url;
    holder = std::make_unique<SvgAttribute>(value);
    if (!keeps_own_text) {
      // A colour written as rgb(1, 2, 3) prints as #010203, which differs from the text, so the
      // text is stored; one written as #010203 prints the same and needs no copy.
      WideString printed;
      // The text is kept where the value would read back otherwise, so that getAttribute answers what was set.
      if (IsError(value->PrintWithInherit(printed)) || printed != text) holder->SetSourceText(text);
    }
    return STATUS_OK;
  });
  // What no value class holds stays text, as markup wrote it.
  if (IsError(status) || !holder) return AttrValue::Text(text);
  return AttrValue::Object(std::move(holder));
}

}  // namespace torvi
