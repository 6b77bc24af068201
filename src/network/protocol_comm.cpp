/*
 * Gives a link of the chain its default behaviour: requests go to lower_, notices and questions to
 * upper_, and at either end of the chain they stop with an empty result. A derived link overrides
 * only the calls it wants to act on.
 */
#include "network/protocol_comm.h"

#include "network/network_manager.h"

namespace torvi {

void CommDeleter::operator()(ProtocolComm* comm) const { ProtocolComm::SafeDestroy(comm); }

void ProtocolComm::AttachLower(CommPtr<> lower) {
  // Has to come before the move, which leaves `lower` null. The assignment then lets go of any
  // former lower link through SafeDestroy.
  if (lower) lower->upper_ = this;
  lower_ = std::move(lower);
}

void ProtocolComm::SafeDestroy(ProtocolComm* comm) {
  // Cut off first, so that nothing Stop sets off can reach the link above. The object keeps its
  // own lower link until it is deleted, when that one takes the same way.
  comm->upper_ = nullptr;
  comm->Stop();
  NetworkManager::Get().DeleteLater(std::unique_ptr<ProtocolComm>(comm));
}

void ProtocolComm::Load() {
  if (lower_) lower_->Load();
}

void ProtocolComm::SendData(ByteView data) {
  if (lower_) lower_->SendData(data);
}

size_t ProtocolComm::ReadData(std::span<uint8_t> buffer) { return lower_ ? lower_->ReadData(buffer) : 0; }

void ProtocolComm::Stop() {
  if (lower_) lower_->Stop();
}

void ProtocolComm::SetIdle(bool idle) {
  if (lower_) lower_->SetIdle(idle);
}

SecurityInfo ProtocolComm::GetSecurityInfo() const { return lower_ ? lower_->GetSecurityInfo() : SecurityInfo(); }

void ProtocolComm::ConnectionEstablished() {
  if (upper_) upper_->ConnectionEstablished();
}

void ProtocolComm::RequestMoreData() {
  if (upper_) upper_->RequestMoreData();
}

void ProtocolComm::ProcessReceivedData() {
  if (upper_) upper_->ProcessReceivedData();
}

void ProtocolComm::ConnectionClosed(UrlError error) {
  if (upper_) upper_->ConnectionClosed(error);
}

void ProtocolComm::SetProgressInformation(ProgressKind kind, uint64_t number, WideView text) {
  if (upper_) upper_->SetProgressInformation(kind, number, text);
}

MessageHandler* ProtocolComm::RequestingHandler() const { return upper_ ? upper_->RequestingHandler() : nullptr; }

NarrowString ProtocolComm::PageAddress() const { return upper_ ? upper_->PageAddress() : NarrowString(); }

}  // namespace torvi
