#include "security/certificates/certificate_manager_context.h"

#include <openssl/x509.h>

#include "foundation/files/folder_manager.h"
#include "security/certificates/certificate_handler.h"

namespace torvi {

std::unique_ptr<CertificateManagerContext> CertificateManagerContext::Open(Store store) {
  AuthorityStore* authorities = AuthorityStore::TryGet();
  if (!authorities) return nullptr;
  std::unique_ptr<CertificateManagerContext> context(new CertificateManagerContext(store));
  if (store == Store::Authorities)
    for (const AuthorityEntry& entry : authorities->Entries()) context->entries_.push_back({entry});
  return context;
}

const CertificateManagerContext::Entry* CertificateManagerContext::At(int index) const {
  if (index < 0) return nullptr;
  for (const Entry& entry : entries_) {
    if (entry.deleted) continue;
    if (index-- == 0) return &entry;
  }
  return nullptr;
}

int CertificateManagerContext::GetCount() const {
  return static_cast<int>(std::ranges::count(entries_, false, &Entry::deleted));
}

std::optional<CertificateManagerContext::Item> CertificateManagerContext::GetItem(int index) const {
  const Entry* entry = At(index);
  if (!entry) return std::nullopt;
  CertificateHandler handler;
  if (!handler.SetChain(std::span(&entry->authority.certificate, 1))) return std::nullopt;
  Item item{.summary = handler.Summaries().front(), .allow = !entry->authority.deny, .warn = entry->authority.warn};
  if (!entry->authority.name.empty()) item.summary.short_name = FromUtf8(entry->authority.name);
  return item;
}

void CertificateManagerContext::SetFlags(int index, bool warn, bool allow) {
  if (Entry* entry = At(index)) {
    entry->authority.warn = warn;
    entry->authority.deny = !allow;
  }
}

bool CertificateManagerContext::Delete(int index) {
  Entry* entry = At(index);
  if (!entry) return false;
  entry->deleted = true;
  return true;
}

Status CertificateManagerContext::Import(WideView path) {
  if (store_ != Store::Authorities) return STATUS_NOT_SUPPORTED;
  const std::vector<ByteVector> certificates = ReadCertificateFile(ToUtf8(ResolvePath(path, Folder::Absolute)));
  if (certificates.empty()) return STATUS_NOT_FOUND;
  for (const ByteVector& der : certificates) {
    const bool known = std::ranges::any_of(
        entries_, [&](const Entry& entry) { return !entry.deleted && entry.authority.certificate == der; });
    if (!known) entries_.push_back({{.certificate = der}});
  }
  return STATUS_OK;
}

Status CertificateManagerContext::Commit() {
  if (store_ != Store::Authorities) return STATUS_OK;
  AuthorityStore* authorities = AuthorityStore::TryGet();
  if (!authorities) return STATUS_ERROR;
  std::vector<AuthorityEntry> kept;
  for (const Entry& entry : entries_)
    if (!entry.deleted) kept.push_back(entry.authority);
  return authorities->Replace(std::move(kept));
}

}  // namespace torvi
