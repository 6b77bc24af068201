/*
 * Keeps a list of weak references to message handlers and broadcasts messages to those that a
 * filter lets through. Lookups, insertions and broadcasts reach the list through `Entries`, which
 * first purges the entries whose handler is gone, so they work on live handlers. A broadcast posts
 * to the message queue, so receivers run later and not inside the loop over the list.
 */
#include "foundation/messages/handler_ref_list.h"

#include <algorithm>

namespace torvi {
namespace {

// Compares by address, so a null `handler` matches the entries whose reference has become null;
// `Purge` relies on this.
auto Of(const MessageHandler* handler) {
  return [handler](const HandlerRefEntry& entry) { return entry.handler.get() == handler; };
}

bool Passes(const HandlerRefEntry& entry, Flags<HandlerFilter> filter) {
  using enum HandlerFilter;
  // With neither kind flag or with both, the kind is not tested.
  if (filter.Has({WithKindFlag, WithoutKindFlag}) && !filter.Has(entry.kind_flag ? WithKindFlag : WithoutKindFlag))
    return false;
  return !(filter.Has(WithoutFirstDatum) && entry.first_datum) &&
         !(filter.Has(WithoutSecondDatum) && entry.second_datum);
}

}  // namespace

void HandlerRefList::Add(MessageHandler* handler, bool kind_flag, bool first_datum, bool second_datum,
                         Placement placement) {
  using enum Placement;
  if (!handler) return;
  const HandlerRefEntry entry{handler, kind_flag, first_datum, second_datum};
  const auto found = std::ranges::find_if(Entries(), Of(handler));
  // An update replaces the marks where the entry stands, so the handler keeps its place even with
  // `UpdateOrPrepend`. `Append` and `Prepend` skip the update and can give one handler several
  // entries.
  if (found != entries_.end() && (placement == UpdateOrAppend || placement == UpdateOrPrepend))
    *found = entry;
  else
    entries_.insert(placement == Prepend || placement == UpdateOrPrepend ? entries_.begin() : entries_.end(), entry);
}

void HandlerRefList::Remove(const MessageHandler* handler) {
  if (const auto found = std::ranges::find_if(Entries(), Of(handler)); found != entries_.end()) entries_.erase(found);
}

void HandlerRefList::Purge() { entries_.remove_if(Of(nullptr)); }

std::list<HandlerRefEntry>& HandlerRefList::Entries() {
  Purge();
  return entries_;
}

MessageHandler* HandlerRefList::First() { return IsEmpty() ? nullptr : entries_.front().handler.get(); }

bool HandlerRefList::Contains(const MessageHandler* handler) { return std::ranges::any_of(Entries(), Of(handler)); }

bool HandlerRefList::Contains(const MessageHandler* handler, bool kind_flag, bool first_datum, bool second_datum) {
  return std::ranges::any_of(Entries(), [&](const HandlerRefEntry& entry) {
    return entry.handler.get() == handler && entry.kind_flag == kind_flag && entry.first_datum == first_datum &&
           entry.second_datum == second_datum;
  });
}

void HandlerRefList::Post(MessageId message, MessageParam par1, MessageParam par2, Flags<HandlerFilter> filter,
                          uint32_t delay_ms) {
  for (const HandlerRefEntry& entry : Entries()) {
    if (Passes(entry, filter)) PostDelayedMessage(entry.handler.get(), message, par1, par2, delay_ms);
  }
}

}  // namespace torvi
