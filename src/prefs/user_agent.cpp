/*
 * Builds the User-Agent text in order of precedence: a custom text for the host, then another
 * browser's template, then the browser's own form. The identity comes from the caller or, failing
 * that, from the preferences through UserAgentIdForServer. An identity without a template leads to
 * the own form.
 */
#include "prefs/user_agent.h"

#include "foundation/services/system_info.h"
#include "foundation/strings/format.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

constexpr std::string_view kBuildNumber = "1000";

/// The template for another browser's text, which takes the system and the language; empty for our own.
std::string_view MaskTemplate(UserAgentId identity) {
  // Each template must hold exactly two %s, the system before the language, because
  // BuildUserAgentString passes them in that order. Own and numbers outside the enumeration, such
  // as 6, fall to the default.
  switch (identity) {
    case UserAgentId::IdentifyAsMozilla:
      return "Mozilla/5.0 (%s; U; %s; rv:1.8.1) Gecko/20061208 Firefox/2.0.0 Torvi 9.5";
    case UserAgentId::IdentifyAsMsie: return "Mozilla/4.0 (compatible; MSIE 6.0; %s; %s) Torvi 9.5";
    case UserAgentId::MaskAsMozilla: return "Mozilla/5.0 (%s; U; %s; rv:1.8.1) Gecko/20061208 Firefox/2.0.0";
    case UserAgentId::MaskAsMsie: return "Mozilla/4.0 (compatible; MSIE 6.0; %s; %s)";
    case UserAgentId::Mozilla4: return "Mozilla/4.78 (%s; U; %s) Torvi 9.5";
    default: return {};
  }
}

// Optional parts bring their own space, so an unset one leaves no gap. With all three preferences
// empty and the language "en", the text is "Torvi/9.5 (<system>; PPC; Torvi Mobi/1000; U; en)",
// with the name of the system in its place.
NarrowString OwnUserAgent(const NarrowString& language) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const NarrowString software = prefs.Latin1(NetworkStringPref::UaPhoneSoftware);
  const NarrowString platform = prefs.Latin1(NetworkStringPref::UaPostPlatform);
  const NarrowString profile = prefs.Latin1(NetworkStringPref::UaMidpProfile);
  return Format("%s%sTorvi/9.5 (%s; %s; Torvi Mobi/%s; U; %s)%s%s", software, software.empty() ? "" : " ",
                SystemInfo::GetOSName(), platform.empty() ? "PPC" : platform, kBuildNumber, language,
                profile.empty() ? "" : " ", profile);
}

}  // namespace

UserAgentId UserAgentIdForServer(WideView host) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const auto identity = static_cast<UserAgentId>(prefs.Integer(NetworkPref::SpoofUserAgentId, host));
  // An override for the host may choose any identity that has a template; a stored number without
  // one, such as 6, becomes Own.
  if (prefs.IsOverridden(NetworkPref::SpoofUserAgentId, host))
    return MaskTemplate(identity).empty() ? UserAgentId::Own : identity;
  // For every host, any identity but the two own forms names the other browser with ours after it.
  return identity == UserAgentId::Own || identity == UserAgentId::IdentifyAsMozilla ? identity
                                                                                    : UserAgentId::IdentifyAsMsie;
}

NarrowString BuildUserAgentString(WideView host, std::optional<UserAgentId> identity) {
  if (NarrowString custom = CorePrefs::Get().Latin1(CoreStringPref::CustomUserAgent, host); !custom.empty())
    return custom;

  NarrowString language = ToLatin1(LanguageManager::Get().GetLanguage());
  if (language.empty()) language = "x-unknown";
  // An identity given by the caller is used as it is, without the narrowing in
  // UserAgentIdForServer, so Mozilla4 can take effect here.
  const std::string_view mask = MaskTemplate(identity.value_or(UserAgentIdForServer(host)));
  return mask.empty() ? OwnUserAgent(language) : Format(mask, SystemInfo::GetOSName(), language);
}

}  // namespace torvi
