/*
 * Keeps sorted lists of instance times and copies, prints and resolves the items of begin and end
 * lists. The type of an item decides which of its fields count, so cloning and printing both
 * branch on it and must stay in step when a type gains a field. Printing goes through one time
 * formatter for plain offsets and for offsets that follow an event, syncbase, repeat or access
 * key.
 */
#include "svg/values/svg_timing_entry.h"

#include <algorithm>

#include "document/event_type_table.h"
#include "foundation/strings/format.h"

namespace torvi {
namespace {

void AppendAscii(WideString& out, std::string_view text) { out.append(text.begin(), text.end()); }

}  // namespace

void SvgTimeList::Insert(SvgTime time) {
  // The binary search gives the first time not less than the new one, so inserting there keeps the
  // order that both lookups below depend on, and one comparison finds a duplicate.
  const auto at = std::lower_bound(times_.begin(), times_.end(), time);
  if (at != times_.end() && *at == time) return;
  times_.insert(at, time);
}

void SvgTimeList::Clear() {
  constexpr size_t kKeptCapacity = 10;
  if (times_.size() > kKeptCapacity) {
    times_ = {};
  } else {
    times_.clear();
  }
}

SvgTime SvgTimeList::FirstAfter(SvgTime t) const {
  // Strictly later: with 100 and 200 stored, 100 gives 200 here but 100 from FirstAtOrAfter.
  const auto at = std::upper_bound(times_.begin(), times_.end(), t);
  return at == times_.end() ? SvgTimeUnresolved : *at;
}

SvgTime SvgTimeList::FirstAtOrAfter(SvgTime t) const {
  const auto at = std::lower_bound(times_.begin(), times_.end(), t);
  return at == times_.end() ? SvgTimeUnresolved : *at;
}

Ref<SvgValue> SvgTimingEntry::Clone() const {
  Ref<SvgTimingEntry> copy = new SvgTimingEntry(type);
  copy->CopyFlagsFrom(*this);
  // An indefinite item has no offset to carry, so the copy keeps the default 0.
  if (type != SvgTimingType::Indefinite) copy->offset = offset;
  switch (type) {
    case SvgTimingType::Event:
      copy->event_name = event_name;
      copy->event_prefix = event_prefix;
      copy->element_id = element_id;
      break;
    case SvgTimingType::Syncbase:
      copy->side = side;
      copy->element_id = element_id;
      break;
    case SvgTimingType::Repeat:
      copy->repeat_iteration = repeat_iteration;
      copy->element_id = element_id;
      break;
    case SvgTimingType::AccessKey:
      copy->access_key = access_key;
      copy->element_id = element_id;
      break;
    default: break;
  }
  return copy;
}

void SvgPrintTime(WideString& out, SvgTime time) {
  // The limit itself stays in milliseconds: 1000 gives "1000ms", 1500 gives "1.5s". Negative times
  // also take this branch.
  if (time <= 1000) {
    AppendAscii(out, Format("%gms", static_cast<double>(time)));
  } else {
    AppendAscii(out, Format("%gs", static_cast<double>(time) * 0.001));
  }
}

Status SvgTimingEntry::PrintValue(WideString& out) const {
  if (type == SvgTimingType::Offset) {
    SvgPrintTime(out, offset);
    return STATUS_OK;
  }
  if (type == SvgTimingType::Indefinite) {
    out += u"indefinite";
    return STATUS_OK;
  }
  if (!element_id.empty()) {
    out += element_id;
    out += u'.';
  }
  switch (type) {
    case SvgTimingType::Event:
      if (!event_prefix.empty()) {
        out += event_prefix;
        out += u':';
      }
      out += event_name;
      break;
    case SvgTimingType::Syncbase: out += side == SvgSyncbaseSide::Begin ? u"begin" : u"end"; break;
    case SvgTimingType::Repeat: AppendAscii(out, Format("repeat(%d)", repeat_iteration)); break;
    case SvgTimingType::AccessKey:
      out += u"accessKey(";
      out += access_key;
      out += u')';
      break;
    default: return STATUS_ERROR;
  }
  // Only the plus needs writing, since a negative number brings its own sign: the end of element
  // "a" prints as "a.end+1.5s" for 1500 and "a.end-500ms" for -500. A zero offset adds nothing.
  if (offset > 0) out += u'+';
  if (offset != 0) SvgPrintTime(out, offset);
  return STATUS_OK;
}

DomEventType SvgTimingEntry::EventCode() const {
  if (event_name.empty()) return DomEventType::None;
  static constexpr std::pair<std::u16string_view, std::u16string_view> kShortNames[] = {
      {u"focusin", u"DOMFocusIn"}, {u"focusout", u"DOMFocusOut"}, {u"activate", u"DOMActivate"}};
  WideView name = event_name;
  for (const auto& [short_name, dom_name] : kShortNames)
    if (name == short_name) name = dom_name;
  // Event names in timing are case-sensitive, as the DOM names them.
  const DomEventType type = EventTypeFromName(name);
  // Comparing the found type's own name with the one looked up turns any match in a different
  // spelling into None.
  const std::string_view known = EventTypeName(type);
  return std::ranges::equal(known, name) ? type : DomEventType::None;
}

}  // namespace torvi
