#pragma once

#include <functional>
#include <map>
#include <string_view>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;

/// Generates the "torvi:" pages. The folders that own a page's data (history, feeds) register it at start-up.
class InternalPageDispatcher : public Singleton<InternalPageDispatcher> {
 public:
  /// Writes the page into `target`; `rest` is what follows "torvi:<page>/". A failure fails the load.
  using Generator = std::function<Status(const Url& target, std::string_view rest)>;

  InternalPageDispatcher();

  void Register(std::string_view page, Generator generator);
  void Unregister(std::string_view page);
  /// A failure also for a page that does not exist.
  Status Generate(const Url& target) const;

 private:
  std::map<NarrowString, Generator, std::less<>> pages_;
};

}  // namespace torvi
