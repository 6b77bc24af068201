#pragma once

#include "foundation/containers/list.h"
#include "url/url.h"

namespace torvi {

/// A user of a document's inline load that is not an element. Destroying it detaches it.
class InlineLoadListener : public ListElement<InlineLoadListener> {
 public:
  virtual ~InlineLoadListener() = default;

  /// More data has arrived and more will come.
  virtual void OnProgress(const Url& /*url*/) {}
  /// The load has ended, well or badly. The listener is detached first.
  virtual void OnFinished(const Url& url) = 0;
  /// Answer false to give the load up.
  virtual bool OnRedirected(const Url& /*url*/, const Url& /*target*/) { return true; }
};

}  // namespace torvi
