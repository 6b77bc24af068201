#include "dom/origin/security_manager.h"

#include <optional>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/window.h"
#include "dom/dom_environment.h"
#include "text/encodings/charset_names.h"

namespace torvi {
namespace {

/// Scheme, port and host: what two sides must share.
struct Origin {
  SchemeType scheme;
  uint16_t port;
  WideString host;

  bool operator==(const Origin&) const = default;
};

Origin MakeOrigin(const Url& url, WideView host) {
  return {url.GetScheme(), url.ExplicitPort(), WideString(host == u"localhost" ? WideView() : host)};
}

Origin OriginOf(const Url& url) { return MakeOrigin(url, url.UniHostName()); }
Origin OriginOf(const DomEnvironment& environment) {
  return MakeOrigin(environment.GetOriginUrl(), environment.GetDomain());
}

bool SameUrlOrigin(const Url& a, const Url& b) { return !a.IsEmpty() && !b.IsEmpty() && OriginOf(a) == OriginOf(b); }

/// A javascript: document stands for the page that ran it.
Url EffectiveUrl(const FramesDocument& document) {
  const Url& referrer = document.GetDocManager()->GetCurrentUrl();
  const Url url = document.GetUrl();
  return url.GetScheme() == SchemeType::Javascript && !referrer.IsEmpty() ? referrer : url;
}

Origin OriginOf(const FramesDocument& document) {
  const DomEnvironment* environment = document.GetDomEnvironment();
  return environment ? OriginOf(*environment) : OriginOf(EffectiveUrl(document).Final());
}

bool IsAboutBlank(const Url& url) { return url.Name() == "about:blank"; }

/// The document from which a blank one takes its origin, if any.
const FramesDocument* InheritanceSource(const FramesDocument& document) {
  const Url url = EffectiveUrl(document);
  if (!url.IsEmpty() && url.GetScheme() != SchemeType::Data && !IsAboutBlank(url)) return nullptr;
  if (const FramesDocument* parent = document.GetParentDocument()) return parent;
  const Window& window = *document.GetWindow();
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

bool HaveOneOrigin(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (!source.environment) return SameUrlOrigin(source.url, target.url);
  if (!target.environment)
    return !target.url.IsEmpty() && OriginOf(*source.environment) == OriginOf(target.url.Final());
  return OriginOf(*source.environment) == OriginOf(*target.environment) ||
         AreRelatedDocuments(target.environment->GetFramesDocument(), source.environment->GetFramesDocument());
}

bool CheckDomOrigin(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (source.environment && source.environment == target.environment) return true;
  if (!HaveOneOrigin(source, target)) return false;

  // A local page must not read the listing of a folder.
  const auto is_listing = [](const Url& url) { return url.Final().HasMark(UrlMark::DirectoryListing); };
  if (source.url.GetScheme() == SchemeType::File && target.url.GetScheme() == SchemeType::File &&
      is_listing(source.url) != is_listing(target.url)) {
    return false;
  }

  FramesDocument* reached = target.environment ? target.environment->GetFramesDocument() : nullptr;
  if (reached && !source.url.IsEmpty() && IsAboutBlank(target.url)) reached->SetUrl(source.url);
  return true;
}

bool CheckLoad(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (target.url.IsEmpty() || !source.environment) return false;
  if (target.url.GetScheme() != SchemeType::Data && !CheckDomOrigin(source, target) &&
      !SameUrlOrigin(target.url, target.requesting_url)) {
    return false;
  }
  for (Url hop = target.url.GetRedirectTarget(); !hop.IsEmpty(); hop = hop.GetRedirectTarget()) {
    if (!CheckDomOrigin(source, SecurityCheckContext::FromUrl(hop))) return false;
  }
  return true;
}

bool CheckCharsetInheritance(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (source.charset.empty()) return false;
  // UTF-7 can turn harmless text into markup.
  const std::string_view charset = CanonicalCharsetName(target.charset);
  return !charset.empty() && charset != "utf-7" && CheckDomOrigin(source, target);
}

}  // namespace

SecurityCheckContext SecurityCheckContext::FromFramesDocument(const FramesDocument& document) {
  return {.url = document.GetUrl(), .environment = document.GetDomEnvironment()};
}

bool AreRelatedDocuments(const FramesDocument* a, const FramesDocument* b) {
  if (!a || !b) return false;
  const FramesDocument& source_a = OriginDocument(*a);
  const FramesDocument& source_b = OriginDocument(*b);
  return &source_a == &source_b || OriginOf(source_a) == OriginOf(source_b);
}

bool CheckSecurity(SecurityCheck check, const SecurityCheckContext& source, const SecurityCheckContext& target) {
  switch (check) {
    case SecurityCheck::DomOrigin:
    case SecurityCheck::PluginScriptUrl: return CheckDomOrigin(source, target);
    case SecurityCheck::Load: return CheckLoad(source, target);
    case SecurityCheck::CharsetInheritance: return CheckCharsetInheritance(source, target);
    case SecurityCheck::StylesheetLoad:
    case SecurityCheck::DocumentLoad:
      return (!source.url.IsEmpty() && target.url.GetScheme() == SchemeType::Data) ||
             SameUrlOrigin(source.url, target.url);
  }
  return false;
}

}  // namespace torvi
