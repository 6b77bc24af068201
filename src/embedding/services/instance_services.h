#pragma once

#include <map>
#include <memory>

#include "embedding/api/credentials.h"
#include "embedding/services/feed_reporter.h"
#include "embedding/services/scheme_streams.h"
#include "embedding/services/transfer_table.h"
#include "embedding/services/vasp_reporter.h"
#include "security/certificates/certificate_manager_context.h"

namespace torvi {

/// What the instance keeps for the engine's services that belong to no tab.
struct InstanceServices {
  TransferTable transfers;
  SchemeStreams streams;
  FeedReporter feeds;
  VaspReporter vasp;
  std::map<ZupoCertificateList, std::unique_ptr<CertificateManagerContext>> certificate_lists;
};

}  // namespace torvi
