/*
 * Answers questions of access across origins by sending each kind of check to its own rule. A side
 * with a script environment is judged by that environment's origin address and domain, a side
 * without one by its address alone. The load and plug-in rules build on the DOM rule. That rule
 * can also change the target, giving a blank document the source's address, so a check is not a
 * mere question.
 */
#include "dom/origin/security_manager.h"

#include <optional>

#include "browsing/documents/document_origin.h"
#include "browsing/frames_document.h"
#include "document/document_parts.h"
#include "dom/dom_environment.h"
#include "script/es_native_regexp.h"
#include "url/url_origin.h"

namespace torvi {
namespace {

UrlOrigin OriginOf(const DomEnvironment& environment) {
  return UrlOrigin::Of(environment.GetOriginUrl(), environment.GetDomain());
}

bool HaveOneOrigin(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (!source.environment) return SameUrlOrigin(source.url, target.url);
  if (!target.environment)
    return !target.url.IsEmpty() && OriginOf(*source.environment) == UrlOrigin::Of(target.url.Final());
  // Documents of different origins still pass when they are related.
  return OriginOf(*source.environment) == OriginOf(*target.environment) ||
         AreRelatedDocuments(target.environment->GetFramesDocument(), source.environment->GetFramesDocument());
}

bool CheckDomOrigin(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  // An environment always reaches itself, whatever addresses the two contexts carry.
  if (source.environment && source.environment == target.environment) return true;
  if (!HaveOneOrigin(source, target) || !AgreeOnFolderListing(source.url, target.url)) return false;

  FramesDocument* reached = target.environment ? target.environment->GetFramesDocument() : nullptr;
  // The blank document takes the source's address only after the check has passed, and only when
  // the source has one.
  if (reached && !source.url.IsEmpty() && IsAboutBlank(target.url)) reached->SetUrl(source.url);
  return true;
}

bool CheckLoad(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (target.url.IsEmpty() || !source.environment) return false;
  // A data address needs no origin match here. Any other passes by the DOM rule or by sharing the
  // origin of the document that asks for it.
  if (target.url.GetScheme() != SchemeType::Data && !CheckDomOrigin(source, target) &&
      !SameUrlOrigin(target.url, target.requesting_url)) {
    return false;
  }
  // Each redirect target must pass on its own, so one foreign hop refuses the load even when the
  // first address was allowed.
  for (Url hop = target.url.GetRedirectTarget(); !hop.IsEmpty(); hop = hop.GetRedirectTarget()) {
    if (!CheckDomOrigin(source, SecurityCheckContext::FromUrl(hop))) return false;
  }
  return true;
}

/// Plug-ins commonly ask for the address of the page that holds them by running "javascript:location.href" or the
/// like in any frame; that much is allowed everywhere, and every other script only where the plug-in's page may reach.
bool IsLocationQuery(WideView script) {
  static EsNativeRegExp pattern;
  static bool compiled = false;
  // A failed compilation leaves the flag unset, so the next call tries again.
  if (!compiled) {
    // The anchors demand that the whole text fits: "javascript:window.location.href;" matches,
    // "javascript:location.reload()" does not.
    if (pattern.Compile(u"^javascript:\\s*(?:(?:window|top|document)\\.)?location(?:\\.href)?"
                        u"(?:\\s*\\+\\s*\"__flashplugin_unique__\")?\\s*;?\\s*$") != STATUS_OK) {
      return false;
    }
    compiled = true;
  }
  EsRegExpMatch match;
  return pattern.Match(script, match) == STATUS_OK && !match.empty() && match[0];
}

bool CheckPluginScriptUrl(const SecurityCheckContext& source, const SecurityCheckContext& target) {
  if (target.script_text.empty()) return false;
  // The origin check runs even for a location query, so that a blank target takes the plug-in page's origin.
  const bool reaches = !source.url.IsEmpty() && CheckDomOrigin(source, target);
  return reaches || IsLocationQuery(target.script_text);
}

}  // namespace

SecurityCheckContext SecurityCheckContext::FromEnvironment(const DomEnvironment& environment) {
  // Without a document the address stays empty, and a load check refuses such a target.
  const DocumentParts* document = environment.GetDocumentParts();
  return {.url = document ? document->GetUrl() : Url(), .environment = &environment};
}

bool CheckSecurity(SecurityCheck check, const SecurityCheckContext& source, const SecurityCheckContext& target) {
  switch (check) {
    case SecurityCheck::DomOrigin: return CheckDomOrigin(source, target);
    case SecurityCheck::PluginScriptUrl: return CheckPluginScriptUrl(source, target);
    case SecurityCheck::Load: return CheckLoad(source, target);
    // Both sides are addresses and the charsets that they name.
    case SecurityCheck::CharsetInheritance:
      return MayNameCharset(source.url, source.charset, target.url, target.charset);
    case SecurityCheck::StylesheetLoad:
    case SecurityCheck::DocumentLoad:
      return MayServe({.origin = source.url, .kind = OriginBoundLoad::Transformation}, target.url);
  }
  // Reached only by a value outside the enumeration, which is refused.
  return false;
}

}  // namespace torvi
