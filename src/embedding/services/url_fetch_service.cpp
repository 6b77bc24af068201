/*
 * Answers each offered load with STATUS_NOT_SUPPORTED, ignoring both arguments.
 */
#include "embedding/services/url_fetch_service.h"

namespace torvi {

Status UrlFetchService::StartFetch(const Url&, WindowCommander*) const { return STATUS_NOT_SUPPORTED; }

}  // namespace torvi
