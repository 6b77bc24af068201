#pragma once

#include <memory>

#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
class WmlContext;

/// One step of a frame's history. Consecutive steps may share a document, which one of them owns.
struct HistoryElement : ListElement<HistoryElement> {
  HistoryElement(const Url& url, std::unique_ptr<FramesDocument> document, int number);
  /// A further step in a document that an earlier step owns.
  HistoryElement(const Url& url, FramesDocument& shared_document, int number);
  ~HistoryElement();

  void SetDocument(std::unique_ptr<FramesDocument> new_document);
  void SetWmlContext(WmlContext* context);

  Url url;
  Url referrer;
  WideString title;
  FramesDocument* document = nullptr;
  std::unique_ptr<FramesDocument> owned_document;
  Ref<WmlContext> wml_context;
  int number;
  Point view_position{0, -1};  ///< Saved when the step is left; y is -1 until then.
  int page_number = 1;
  int active_frame_id = -1;
  bool send_referrer = true;
  bool script_document = false;  ///< Made by document.open.
  bool replaceable = false;      ///< The step replaced another; a load handler's navigation replaces it again.
};

}  // namespace torvi
