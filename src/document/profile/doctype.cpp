// What a DOCTYPE decides: quirks or standards mode, XHTML, and whether the page was written for a handheld.

#include <algorithm>

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/tree_layout.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/doc_prefs.h"
#include "xml/xml_document_info.h"
#include "xml/xml_known_doctypes.h"

namespace torvi {
namespace {

// Of the override preference's values, 0 leaves the page's own mode, this one forces standards and
// any other forces quirks.
constexpr int kForceStandardsMode = 2;

// Named on its own because ReadPublicId would let it pass: its version is 4 and its variant begins
// with "EN".
constexpr WideView kQuirkyPublicId =
    u"-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//EN";
constexpr WideView kQuirkySystemId = u"http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd";
constexpr WideView kXhtmlSystemIdPrefix = u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-";

constexpr WideView kHandheldHtmlIds[] = {
    u"-//W3C//DTD Compact HTML 1.0 Draft//EN", u"-//WAPFORUM//DTD XHTML Mobile 1.0//EN",
    u"-//WAPFORUM//DTD XHTML Mobile 1.1//EN",  u"-//WAPFORUM//DTD XHTML Mobile 1.2//EN",
    u"-//WAPFORUM//DTD WML 2.0//EN",           u"-//W3C//DTD XHTML Basic 1.0//EN"};
constexpr WideView kWmlIds[] = {u"-//WAPFORUM//DTD WML 1.3//EN", u"-//WAPFORUM//DTD WML 1.2//EN",
                                u"-//WAPFORUM//DTD WML 1.1//EN"};

/// Reads the parts of a DOCTYPE one after another.
class DoctypeReader {
 public:
  explicit DoctypeReader(WideView text) : rest_(text) {}

  // Stops before a blank, quote or bracket, so the text html PUBLIC"x" gives "html", then
  // "PUBLIC", and leaves the quote for Quoted(). At the end of the text the word is empty.
  WideView Word() {
    rest_ = TrimAsciiSpace(rest_);
    return Take(rest_.find_first_of(u" \t\r\n\"'["));
  }

  // Anything but blanks before the quote is noted as stray. The end of the text or an internal
  // subset gives no value, which is not the same as an empty identifier. Without a closing quote
  // the value runs to the end.
  std::optional<WideView> Quoted() {
    if (!TrimAsciiSpace(Take(rest_.find_first_of(u"\"'["))).empty()) has_stray_text_ = true;
    if (rest_.empty() || rest_.front() == '[') return std::nullopt;
    const char16_t quote = Take(1).front();
    const WideView value = Take(rest_.find(quote));
    Take(1);
    return value;
  }

  /// Whatever follows the identifiers, an internal subset aside, is stray.
  void SkipRest() {
    // Each round takes what stands before a bracket, then the subset up to the first "]". "[a] b"
    // has stray text because of the b, "[a]" has none, and an unclosed subset swallows the rest.
    while (true) {
      if (!TrimAsciiSpace(Take(rest_.find(u'['))).empty()) has_stray_text_ = true;
      if (rest_.empty()) return;
      Take(rest_.find(u']'));
      Take(1);
    }
  }

  bool has_stray_text() const { return has_stray_text_; }

 private:
  // A length of npos, from a search that found nothing, takes all that is left.
  WideView Take(size_t length) {
    const WideView taken = rest_.substr(0, length);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  WideView rest_;
  bool has_stray_text_ = false;
};

/// What a public identifier says about the language.
struct PublicIdFacts {
  bool xhtml = false;
  bool before_html4 = false;
  bool transitional = false;  ///< Or frameset.
};

PublicIdFacts ReadPublicId(WideView id) {
  constexpr std::string_view kLanguage = "HTML";
  const size_t found = FindIgnoreCase(id, kLanguage);
  if (found == id.npos) return {};
  const char16_t before = found > 0 ? ToLowerAscii(id[found - 1]) : u' ';
  if (before != 'x' && before != ' ') return {};
  const WideView version = id.substr(found + kLanguage.size());
  const WideView variant(std::ranges::find_if(version, IsAsciiAlpha), version.end());
  return {.xhtml = before == 'x',
          .before_html4 = before != 'x' && UniAtoi(version) < 4,
          .transitional = StartsWithIgnoreCase(variant, "transitional") || StartsWithIgnoreCase(variant, "frameset")};
}

}  // namespace

void DocumentProfile::SetCompatMode(CompatMode mode) {
  const int forced = DocPrefs::Get().Integer(DocPref::CompatModeOverride, GetHostName());
  compat_mode_ = forced == 0 ? mode : forced == kForceStandardsMode ? CompatMode::Standards : CompatMode::Quirks;
}

void DocumentProfile::HandleDoctype(WideView text) {
  DoctypeReader reader(text);
  const WideView name = reader.Word();
  const WideView keyword = reader.Word();
  const bool is_public = EqualsIgnoreCase(keyword, "PUBLIC");
  const WideView public_id = is_public ? reader.Quoted().value_or(u"") : u"";
  // Saved here because the flag is never reset: later reads may set it too, and XHTML's almost
  // standards mode depends only on strays up to this point.
  const bool stray_before_public = reader.has_stray_text();
  const std::optional<WideView> system_id =
      is_public || EqualsIgnoreCase(keyword, "SYSTEM") ? reader.Quoted() : std::nullopt;
  const bool stray_before_system = reader.has_stray_text();
  // With no identifier the rest goes unexamined, so "html foo" still gives standards mode.
  if (is_public || system_id) reader.SkipRest();
  doctype_ = {WideString(name), WideString(public_id), WideString(system_id.value_or(u""))};

  const PublicIdFacts facts = ReadPublicId(public_id);
  // An HTML 4.01 Transitional identifier is quirky without a system identifier but not with one,
  // even an empty one; XHTML's needs none.
  const bool quirks = reader.has_stray_text() || facts.before_html4 ||
                      (facts.transitional && !facts.xhtml && !system_id) || public_id == kQuirkyPublicId ||
                      system_id == kQuirkySystemId;
  is_xhtml_ = facts.xhtml;
  // A transitional or frameset DTD read as it is named is almost standards, even when what follows it makes the page
  // quirky: XHTML's by its public identifier alone, HTML's with a system identifier.
  almost_standards_ =
      facts.transitional && !stray_before_public && (facts.xhtml || (system_id && !stray_before_system));
  SetCompatMode(quirks ? CompatMode::Quirks : CompatMode::Standards);
  CheckMobileDoctype(name, public_id);
}

void DocumentProfile::SetXmlDocumentInfo(const XmlDocumentInfo& info) {
  xml_document_info_ = std::make_unique<XmlDocumentInfo>(info);
  // One prefix covers the strict, transitional and frameset DTDs of XHTML 1.0. The compatibility
  // mode is not touched on this path.
  is_xhtml_ = XmlDtdCanonicalSystemId(info.external_id).starts_with(kXhtmlSystemIdPrefix);
  CheckMobileDoctype(info.doctype_name, info.external_id.public_id.value_or(u""));
}

void DocumentProfile::CheckMobileDoctype(WideView name, WideView public_id) {
  const bool handheld = (EqualsIgnoreCase(name, "html") && std::ranges::count(kHandheldHtmlIds, public_id) > 0) ||
                        (EqualsIgnoreCase(name, "wml") && std::ranges::count(kWmlIds, public_id) > 0);
  if (handheld) AddStyleFlags(MediaType::Handheld);
  TreeLayout* layout = GetTreeLayout();
  const DocumentRendering* document = rendering();
  if (!layout || !document) return;
  if (handheld) layout->SetHandheldDocument();
  // A document in a frame neither gets the default viewport nor speaks for its tab.
  if (document->GetParentDocument()) return;

  if (handheld && !layout->IsViewportDeclared())
    layout->SetViewportMeta(u"initial-scale=1.0,maximum-scale=1.0,minimum-scale=1.0");
  ReportHandheld(handheld);
}

void DocumentProfile::ReportHandheld(bool handheld) {
  const DocumentRendering* document = rendering();
  // The first answer holds: after a handheld DOCTYPE has reported true, the false from
  // ReactToInsertion does nothing. Without a rendering nothing is noted, so a later call can still
  // report.
  if (handheld_reported_ || !document || document->GetParentDocument()) return;
  handheld_reported_ = true;
  document->GetView().GetTab()->NotifyHandheldDocument(handheld);
}

}  // namespace torvi
