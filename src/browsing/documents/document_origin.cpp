// Whose preferences and whose origin a document's scripts have.

#include "browsing/documents/document_origin.h"

#include "browsing/document_manager.h"
#include "browsing/document_script_environment.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

ServerName* GetDocumentHostOf(const FramesDocument& document, const Url& url) {
  if (url.GetScheme() != SchemeType::Internal) return url.GetServerName();
  if (!url.IsInternalPage("blank")) return nullptr;
  // A blank page runs with the preferences of the page that made it.
  if (FramesDocument* parent = document.GetParentDocument()) return GetDocumentHost(*parent);
  const Tab* tab = document.GetTab();
  FramesDocument* opener = tab ? tab->GetTopDocumentOfOpener(false) : nullptr;
  return opener && opener != &document ? GetDocumentHost(*opener) : nullptr;
}

/// A javascript: document stands for the page that ran it.
Url EffectiveUrl(const FramesDocument& document) {
  const Url& referrer = document.GetDocManager()->GetCurrentUrl();
  const Url url = document.GetUrl();
  return url.GetScheme() == SchemeType::Javascript && !referrer.IsEmpty() ? referrer : url;
}

UrlOrigin OriginOf(const FramesDocument& document) {
  const DocumentScriptEnvironment* environment = document.GetScripts().GetDomEnvironment();
  return environment ? UrlOrigin::Of(environment->GetOriginUrl(), environment->GetDomain())
                     : UrlOrigin::Of(EffectiveUrl(document).Final());
}

/// The document from which a blank one takes its origin, if any.
const FramesDocument* InheritanceSource(const FramesDocument& document) {
  const Url url = EffectiveUrl(document);
  if (!url.IsEmpty() && url.GetScheme() != SchemeType::Data && !IsAboutBlank(url)) return nullptr;
  if (const FramesDocument* parent = document.GetParentDocument()) return parent;
  const Tab& window = *document.GetTab();
  const FramesDocument* opener = window.GetTopDocumentOfOpener(true);
  return opener && opener->GetUrl() == window.GetOpenerDocumentUrl().Final() ? opener : nullptr;
}

const FramesDocument& OriginDocument(const FramesDocument& document) {
  // Blank windows can open each other in a ring.
  constexpr int kMaxSteps = 128;
  const FramesDocument* current = &document;
  for (int step = 0; step < kMaxSteps; ++step) {
    const FramesDocument* source = InheritanceSource(*current);
    if (!source) break;
    current = source;
  }
  return *current;
}

}  // namespace

ServerName* GetDocumentHost(const FramesDocument& document) { return GetDocumentHost(document, document.GetUrl()); }

ServerName* GetDocumentHost(const FramesDocument& document, const Url& document_url) {
  // Scripts ask this whenever they start, so the address is copied only when another one stands for it.
  if (document_url.GetScheme() == SchemeType::Javascript)
    return GetDocumentHostOf(document, document.GetDocManager()->GetCurrentUrl());
  return GetDocumentHostOf(document, document_url);
}

bool AreRelatedDocuments(const FramesDocument* a, const FramesDocument* b) {
  if (!a || !b) return false;
  const FramesDocument& source_a = OriginDocument(*a);
  const FramesDocument& source_b = OriginDocument(*b);
  return &source_a == &source_b || OriginOf(source_a) == OriginOf(source_b);
}

bool HasOriginOf(const FramesDocument& document, const Url& url) {
  return !url.IsEmpty() && OriginOf(OriginDocument(document)) == UrlOrigin::Of(url.Final());
}

}  // namespace torvi
