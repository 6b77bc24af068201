#pragma once

#include <algorithm>
#include <list>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A host name, which also covers its subdomains, or a prefix pattern such as "www.example.*".
class OverrideHost {
 public:
  OverrideHost(WideView text, bool user) : from_user(user), is_prefix_(text.ends_with(u'*')), name_(Stem(text)) {}

  static WideView Stem(WideView text) { return text.substr(0, text.size() - (text.ends_with(u'*') ? 1 : 0)); }

  /// The name without the "*" of a pattern.
  WideView Name() const { return name_; }

  /// Whether `text` is this very name or pattern.
  bool Is(WideView text) const { return Stem(text) == name_ && text.ends_with(u'*') == is_prefix_; }

  bool MatchesHost(WideView host) const {
    if (is_prefix_) return host.starts_with(name_);
    return host.ends_with(name_) && (host.size() == name_.size() || host[host.size() - name_.size() - 1] == u'.');
  }

  bool active = true;
  bool from_user;

 private:
  bool is_prefix_;
  WideString name_;
};

/// Values kept per host. Longer names stand first, so the most specific entry wins.
template <typename Values>
class OverrideHostList {
 public:
  struct Entry : OverrideHost {
    using OverrideHost::OverrideHost;
    Values values{};
  };

  /// The best entry that covers `host`.
  const Entry* FindHost(WideView host, bool active_only = true) const {
    if (host.empty()) return nullptr;
    for (const Entry& entry : entries_) {
      if ((entry.active || !active_only) && entry.MatchesHost(host)) return &entry;
    }
    return nullptr;
  }

  Entry* FindExact(WideView text) {
    const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.Is(text); });
    return found == entries_.end() ? nullptr : &*found;
  }

  Entry& GetOrCreateHost(WideView text, bool from_user) {
    if (Entry* entry = FindExact(text)) {
      entry->from_user |= from_user;
      return *entry;
    }
    const size_t length = OverrideHost::Stem(text).size();
    const auto place =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.Name().size() <= length; });
    return *entries_.emplace(place, text, from_user);
  }

  void RemoveHost(WideView text) {
    entries_.remove_if([&](const Entry& entry) { return entry.Is(text); });
  }

  void Clear() { entries_.clear(); }

 private:
  std::list<Entry> entries_;
};

}  // namespace torvi
