// What the forms take from the plug-ins: the value that the plug-in serving an OBJECT gives for submission.
#pragma once

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// The plug-in manager implements it while its module runs; without it no OBJECT takes part in a submission.
class FormPlugins : public Singleton<FormPlugins> {
 public:
  /// The value of the running plug-in that serves `object`. STATUS_NO_MEMORY when the plug-in ran out of memory
  /// giving it; another failure when no plug-in serves the element or the one that does gives no value.
  virtual Status GetPluginFormValue(const HtmlElement& object, WideString& value) = 0;

 protected:
  FormPlugins() = default;
  ~FormPlugins() = default;
};

}  // namespace torvi
