#include "embedding/api/credentials.h"
#include "embedding/core/engine_host.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/services/instance_services.h"

namespace torvi {
namespace {

auto& CertificateLists() { return ZupoInstance::Get().Services().certificate_lists; }

/// Null while it is not open.
CertificateManagerContext* FindList(ZupoCertificateList list) { return CertificateLists()[list].get(); }

std::optional<ZupoCertificate> ReadCertificate(ZupoCertificateList list, int index) {
  const auto item = FindList(list) ? FindList(list)->GetItem(index) : std::nullopt;
  if (!item) return std::nullopt;
  return ZupoCertificate{ToApi(item->summary), item->allow, item->warn};
}

}  // namespace

bool ZupoCertificateListOpen(ZupoCertificateList list) {
  return CallEngine(Awaited::CertificateListOpen, [&] {
    using enum CertificateManagerContext::Store;
    auto& context = CertificateLists()[list];
    if (!context)
      context = CertificateManagerContext::Open(list == ZupoCertificateList::Personal ? Personal : Authorities);
    return context != nullptr;
  });
}

void ZupoCertificateListClose(ZupoCertificateList list, bool keep) {
  PostToEngine(Posted::CertificateListClose, [=] {
    if (const auto context = std::move(CertificateLists()[list]); context && keep) RaiseIfError(context->Commit());
  });
}

int ZupoCertificateListCount(ZupoCertificateList list) {
  return CallEngine(Awaited::CertificateListCount, [&] { return FindList(list) ? FindList(list)->GetCount() : 0; });
}

std::optional<ZupoCertificate> ZupoCertificateGetInfo(ZupoCertificateList list, int index) {
  return CallEngine(Awaited::CertificateGetInfo, [&] { return ReadCertificate(list, index); });
}

void ZupoCertificateSetFlags(ZupoCertificateList list, int index, bool warn, bool allow) {
  PostToEngine(Posted::CertificateSetFlags, [=] {
    if (CertificateManagerContext* context = FindList(list)) context->SetFlags(index, warn, allow);
  });
}

void ZupoCertificateDelete(ZupoCertificateList list, int index) {
  PostToEngine(Posted::CertificateDelete, [=] {
    if (CertificateManagerContext* context = FindList(list)) context->Delete(index);
  });
}

void ZupoCertificateImport(ZupoCertificateList list, WideView path) {
  PostToEngine(Posted::CertificateImport, [list, path = WideString(path)] {
    if (CertificateManagerContext* context = FindList(list)) RaiseIfError(context->Import(path));
  });
}

}  // namespace torvi
