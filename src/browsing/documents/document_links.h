#pragma once

#include "browsing/navigation/navigation_options.h"
#include "document/link_target.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class EsThread;
class FramesDocument;
class Url;

/// Where the links of one document lead: the link at a point or the highlighted one, the frame that a target name
/// means, and following an address from the document, which a script may have to finish first.
class DocumentLinks {
 public:
  explicit DocumentLinks(FramesDocument& document) : document_(document) {}
  DocumentLinks(const DocumentLinks&) = delete;
  DocumentLinks& operator=(const DocumentLinks&) = delete;

  /// `point` is in view coordinates.
  LinkTarget GetLinkAtPoint(Point point);
  /// The highlighted link of the active frame's document.
  LinkTarget GetCurrentLink();
  /// The frame that a target name means. The name is cleared unless it is left to mean a window.
  int ResolveFrameTarget(WideString& target);
  void FollowUrl(const Url& url, const Url& referrer, NavigationOptions options, EsThread* thread = nullptr,
                 LinkDisposition disposition = {});
  /// False for an address that only moves within the document as it is.
  bool NeedsLoad(const Url& url, bool reload) const;
  /// A script of `thread` navigates the document's frame: when it runs the change handler of a form control, the
  /// control is marked, so that the value restored when the page comes back from history sets it off no more.
  void NoteScriptNavigation(const EsThread* thread);

 private:
  void FollowJavascriptUrl(const Url& url, const Url& referrer, NavigationOptions options, EsThread* thread,
                           LinkDisposition disposition);

  FramesDocument& document_;
};

}  // namespace torvi
