// The source of a document, written into a page of its own.

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/document_profile.h"
#include "url/storage/charset_choice.h"
#include "url/url_data_descriptor.h"

namespace torvi {

bool FramesDocument::WriteSource(const Url& target) {
  if (!logical_document_ || target.IsEmpty()) return false;
  // Read as the document was: in its charset, or in the one that the tab forces.
  const Tab* const tab = GetTab();
  const auto reader = GetUrl().GetDescriptor({.preferred_charset = GetProfile()->charset(),
                                              .forced_encoding = tab && !tab->GetForcedEncoding().empty()
                                                                     ? std::optional(tab->GetForcedEncoding())
                                                                     : std::nullopt});
  // Only a text has a source to read; other types come as the bytes that are stored.
  if (!reader || !IsTextContentType(reader->GetContentType())) return false;
  reader->RetrieveAll();
  target.Unload();
  target.SetMimeType("text/plain");
  target.WriteDocumentData(reader->Text());
  target.WriteDocumentDataFinished();
  return true;
}

}  // namespace torvi
