#pragma once

#include "foundation/console/console_filter.h"

namespace torvi {

/// A console listener that is told only of the messages its filter lets through. It joins the end of the console's
/// listener list when it is made, so the console must outlive the making.
class FilteredConsoleListener : public MessageConsoleListener {
 public:
  Status NewMessage(uint32_t id, const ConsoleMessage& message) final;

 protected:
  explicit FilteredConsoleListener(ConsoleFilter filter);
  /// Called for each message that passes the filter; an error withholds the rest of the batch.
  virtual Status HandleConsoleMessage(uint32_t id, const ConsoleMessage& message) = 0;

 private:
  ConsoleFilter filter_;
};

}  // namespace torvi
