// The seed resources of forms and lists: queued, loaded when they come from the document's own server, and applied.

#include "forms/seeding/form_seeding.h"

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "forms/form_elements.h"
#include "url/url.h"

namespace torvi {

Status FormLoadReplacementValues(FramesDocument& document, HtmlElement& form, const Url& request) {
  form.RemoveAttr(InternalAttr::FormSeeded);
  switch (document.LoadInline(request, InlineKind::FormSeed, form, {.load_now = true})) {
    case InlineLoadResult::Loaded: FormSeedOnLoaded(document, form, request); break;
    default: break;
  }
  return STATUS_OK;
}

}  // namespace torvi
