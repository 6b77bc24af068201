/*
 * Decides from response headers, load options and preferences whether stored data may be used
 * again, and whether they may go to disk. A lifetime stated by the server is compared with the age
 * of the response; only without one do the preferences for that kind of content decide.
 * IsFreshEnough first settles the cases where the load policy, offline mode or the request method
 * leaves no choice, so the order of its tests matters. The storing rules are separate: data may be
 * fresh and still be barred from the disk.
 */
#include "url/storage/freshness.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "foundation/time/date_text.h"
#include "network/http/http_response_reader.h"
#include "network/names/scheme_table.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/url_data_storage.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

/// The values of "Check Expiry Load" and "Check Expiry History".
enum class ExpiryCheck { Always, DocumentsOnly, Never };
/// The values of the "Modification" preferences, for responses that name no lifetime.
enum class ModificationCheck { Never, Always, AfterExpiry };

struct KindPrefs {
  NetworkPref keep_on_disk;
  NetworkPref modification;
  NetworkPref expiry;
};

KindPrefs PrefsFor(ContentType type) {
  using enum NetworkPref;
  // Images are tested first; whatever is neither image nor document, such as style sheets and
  // scripts, falls under the "other" preferences.
  if (IsImageContentType(type)) return {CacheFigs, FigsModification, ImagesExpiry};
  if (type == ContentType::Html || type == ContentType::Xml || type == ContentType::Wml || type == ContentType::Text)
    return {CacheDocs, DocsModification, DocumentsExpiry};
  return {CacheOther, OtherModification, OtherExpiry};
}

ParameterList Directives(const UrlResponse& response, std::string_view header = "Cache-Control") {
  return ParameterList::Parse(response.headers.GetJoinedValue(header).value_or(""), kCommaParameters);
}

/// True when the response depends on a request header that is not the same in all our requests.
bool VariesUnpredictably(const UrlResponse& response) {
  // The prefix "Accept" also covers Accept-Language and Accept-Encoding. "Vary: Cookie" or "Vary:
  // *" makes this true, and the lifetime then becomes 0.
  return std::ranges::any_of(Directives(response, "Vary"), [](const ParameterElement& header) {
    return !StartsWithIgnoreCase(header.name, "Accept") && !EqualsIgnoreCase(header.name, "User-Agent") &&
           !EqualsIgnoreCase(header.name, "Origin");
  });
}

int64_t DateOf(const UrlResponse& response) {
  // Without a readable Date the response counts as made when it arrived.
  return ParseHttpDate(response.headers.GetValue("Date")).value_or(response.response_time);
}

/// §13.2.4
std::optional<int64_t> ExplicitLifetime(const UrlResponse& response) {
  const ParameterList directives = Directives(response);
  if (directives.Has("no-cache") || directives.Has("no-store") || VariesUnpredictably(response)) return 0;
  if (directives.Has("max-age")) return TextToInt64(directives.GetValue("max-age")).value_or(0);
  if (Directives(response, "Pragma").Has("no-cache")) return 0;
  if (!response.headers.Has("Expires")) return {};
  // An unreadable date such as "Expires: 0" counts as 1970, which makes the lifetime far below
  // zero and the response expired. With a Date of 12:00:00, an Expires of 12:10:00 gives 600.
  return ParseHttpDate(response.headers.GetValue("Expires")).value_or(0) - DateOf(response);
}

/// §13.2.3
int64_t CurrentAge(const UrlResponse& response) {
  // The cap keeps a huge Age from overflowing the sum below.
  const int64_t stated = std::min<int64_t>(TextToInt64(response.headers.GetValue("Age")).value_or(0), INT32_MAX);
  const int64_t on_arrival = std::max({int64_t{0}, response.response_time - DateOf(response), stated});
  // Counting from the request includes the time in transit. With Date 990, Age 20, request at
  // 1000, response at 1002 and now 1100, the age on arrival is max(0, 12, 20) = 20 and the result
  // is 120. The lower bounds of 0 guard against clocks that disagree.
  return on_arrival + std::max<int64_t>(0, CurrentTimeSeconds() - response.request_time);
}

bool IsCacheableStatus(int status) {
  return status == kHttpOk || status == kHttpNonAuthoritative || status == kHttpMultipleChoices ||
         status == kHttpMovedPermanently || status == kHttpPermanentRedirect;
}

bool IsHeuristicallyFresh(const UrlRep& url, const LoadOptions& options) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const WideView host = url.Server()->UniName();
  const UrlResponse& response = url.Storage()->Response();
  // Status 0, a response without an HTTP status, passes. A 302 does not, so it needs a stated
  // lifetime to be reused.
  if (response.status != 0 && !IsCacheableStatus(response.status)) return false;
  if (!url.Storage()->RedirectTarget().IsEmpty())
    return !prefs.Boolean(options.is_inline ? NetworkPref::AlwaysCheckRedirectImages : NetworkPref::AlwaysCheckRedirect,
                          host);
  if (!url.Name().Query().empty() && prefs.Boolean(NetworkPref::AlwaysCheckNeverExpiringGetQueries, host)) return false;
  const KindPrefs kind = PrefsFor(response.content_type);
  const auto check = static_cast<ModificationCheck>(prefs.Integer(kind.modification, host));
  // Never and Always settle it here; only AfterExpiry goes on to compare the time since arrival
  // with the expiry preference, in seconds.
  if (check != ModificationCheck::AfterExpiry) return check == ModificationCheck::Never;
  return CurrentTimeSeconds() - response.response_time < prefs.Integer(kind.expiry, host);
}

/// Fills in the field that one token of a date stands for.
struct DateFields {
  // Each token goes to the first field that is still unset and that it fits, so the order of the
  // tests matters: in "06-Nov-94" the 06 becomes the day, and 94 can then only be the year. Tokens
  // that fit nothing, such as weekdays, "GMT" or empty ones, change nothing.
  void Take(std::string_view token) {
    const std::vector<std::string_view> clock = Split(token, ':');
    const auto digits = static_cast<size_t>(std::ranges::find_if_not(token, IsAsciiDigit) - token.begin());
    if (!time_of_day && digits > 0 && digits <= 2 && clock.size() >= 3) {
      time_of_day = {Atoi(clock[0]), Atoi(clock[1]), Atoi(clock[2])};
    } else if (!day && digits > 0 && digits <= 2) {
      day = Atoi(token);
    } else if (!year && digits >= 2 && digits <= 4) {
      year = Atoi(token);
    } else if (!month) {
      for (size_t index = 0; index < kMonthNames.size(); ++index)
        if (StartsWithIgnoreCase(token, kMonthNames[index].substr(0, 3))) month = static_cast<int>(index);
    }
  }

  std::optional<std::array<int, 3>> time_of_day;
  // The month counts from 0, so only the optional tells January from a missing month.
  std::optional<int> day, month, year;
};

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
  DateFields fields;
  for (size_t end; !text.empty(); text.remove_prefix(std::min(end + 1, text.size()))) {
    // The colon is no separator, so that a time of day stays one token. The last token has no
    // separator after it, hence the two bounds by the size.
    end = std::min(text.find_first_of(" \t,-/\"+"), text.size());
    fields.Take(text.substr(0, end));
  }
  if (!fields.time_of_day || !fields.day || !fields.month || !fields.year) return {};
  const auto [hour, minute, second] = *fields.time_of_day;
  // A second of 60 is allowed for leap seconds.
  if (*fields.day < 1 || *fields.day > 31 || hour > 23 || minute > 59 || second > 60) return {};
  // Two-digit years: 37 becomes 2037 and 94 becomes 1994, while 1994 stays as it is.
  const int century = *fields.year < 70 ? 2000 : *fields.year < 100 ? 1900 : 0;
  return SecondsFromGmTime({second, minute, hour, *fields.day, *fields.month, *fields.year + century});
}

bool HasExplicitlyExpired(const UrlResponse& response) {
  const std::optional<int64_t> lifetime = ExplicitLifetime(response);
  // False also when no lifetime is stated, so it does not mean fresh. A lifetime of 0 has always
  // expired, as the age is never negative.
  return lifetime && CurrentAge(response) >= *lifetime;
}

bool HasValidator(const UrlResponse& response) {
  return response.status == kHttpOk && !response.is_irregular &&
         (response.headers.Has("ETag") || response.headers.Has("Last-Modified"));
}

bool IsFreshEnough(const UrlRep& url, const LoadOptions& options) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const UrlResponse& response = url.Storage()->Response();
  if (options.policy == ReloadPolicy::UseStored || prefs.Boolean(NetworkPref::OfflineMode)) return true;
  // This must precede the test of the method, or a reload could not send a form again.
  if (options.policy == ReloadPolicy::Conditional || options.policy == ReloadPolicy::LoadAnew) return false;
  // Only a reload sends a form again.
  if (url.Request().method != HttpMethod::Get) return true;
  const WideView host = url.Server()->UniName();
  if (options.from_history && url.Name().Type() == SchemeType::Https &&
      prefs.Boolean(NetworkPref::AlwaysReloadHttpsInHistory, host))
    return false;
  if (options.policy == ReloadPolicy::CheckExpiry) {
    const auto check = static_cast<ExpiryCheck>(
        prefs.Integer(options.from_history ? NetworkPref::CheckExpiryHistory : NetworkPref::CheckExpiryLoad, host));
    // Here the user's choice outranks the server: stored data serve even past their stated
    // lifetime.
    if (check == ExpiryCheck::Never || (check == ExpiryCheck::DocumentsOnly && options.is_inline)) return true;
  }
  if (response.is_irregular) return false;
  const std::optional<int64_t> lifetime = ExplicitLifetime(response);
  return lifetime ? CurrentAge(response) < *lifetime : IsHeuristicallyFresh(url, options);
}

bool ForbidsStoring(const UrlRep& url) {
  return url.HasMark(UrlMark::NoStore) || url.HasMark(UrlMark::HasPassword) ||
         Directives(url.Storage()->Response()).Has("no-store");
}

bool MayKeepOnDisk(const UrlRep& url) {
  const UrlDataStorage& storage = *url.Storage();
  const UrlResponse& response = storage.Response();
  if (!IsHttpScheme(url.Name().Type()) || storage.GetStatus() != LoadStatus::Loaded || !storage.Data()) return false;
  // The page of a decoded message refers to parts that live only as long as the session.
  if (url.PartsContextId() != 0) return false;
  if (response.status != kHttpOk || response.is_irregular || !url.Name().Password().empty() || ForbidsStoring(url))
    return false;
  // Such data belong to one use or one user, so a later lookup by name must not find them on disk.
  if (url.HasMark(UrlMark::Unique) || url.HasMark(UrlMark::Generated) || url.HasMark(UrlMark::SentCredentials))
    return false;
  return SettingsKeepOnDisk(url.Name().Type(), url.Server()->UniName(), response.content_type);
}

bool SettingsKeepOnDisk(SchemeType scheme, WideView host, ContentType type) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  if (scheme == SchemeType::Https && !prefs.Boolean(NetworkPref::CacheHttps, host)) return false;
  // The disk cache as a whole and the preference for this kind of content must both allow it.
  return prefs.Boolean(NetworkPref::DiskCacheEnabled) && prefs.Boolean(PrefsFor(type).keep_on_disk, host);
}

}  // namespace torvi
