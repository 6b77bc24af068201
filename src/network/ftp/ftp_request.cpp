/*
 * Holds what one FTP transfer needs, hands it to the record of its server and tells a listener how
 * it goes. SetTarget must have succeeded before Load, which looks up the record by the server and
 * port stored there. ReportStart and Deliver then pass the progress on, and Finish or Fail ends
 * the request through End, which detaches it from both record and listener, so at most one ending
 * is heard.
 */
#include "network/ftp/ftp_request.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "network/ftp/ftp_protocol.h"
#include "network/ftp/ftp_server_record.h"

namespace torvi {
namespace {

bool IsSafe(const FtpLogin& login) {
  return !BreaksFtpCommandLine(login.user_name) && !BreaksFtpCommandLine(login.password.value_or(""));
}

}  // namespace

bool BreaksFtpCommandLine(std::string_view text) {
  // The length 3 is needed because the set itself holds a NUL, at which a plain literal would end.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

FtpRequest::FtpRequest(FtpRequestListener& listener) : listener_(&listener) {}

FtpRequest::~FtpRequest() { Stop(); }

Status FtpRequest::SetTarget(ServerName& server, uint16_t port, std::string_view path, FtpLogin login,
                             FtpTransferType type) {
  if (BreaksFtpCommandLine(path) || !IsSafe(login)) return STATUS_BAD_ARGUMENT;
  server_ = &server;
  port_ = port == 0 ? kFtpControlPort : port;
  path_ = path;
  login_ = std::move(login);
  type_ = type;
  return STATUS_OK;
}

Status FtpRequest::SetCredentials(FtpLogin login) {
  if (!IsSafe(login)) return STATUS_BAD_ARGUMENT;
  login_ = std::move(login);
  return STATUS_OK;
}

void FtpRequest::SetResume(uint64_t position, std::string_view modified) {
  resume_position_ = position;
  wants_resume_ = position > 0;
  modification_time_ = modified;
}

void FtpRequest::Load() {
  file_size_.reset();
  resumed_ = started_ = login_refused_ = false;
  wants_resume_ = resume_position_ > 0;
  record_ = &FtpServerRecordList::Get().FindOrCreate(*server_, port_);
  if (!record_->StartRequest(*this)) Fail(UrlError::Internal);
}

void FtpRequest::Stop() {
  listener_ = nullptr;
  // Cleared before the call, so a second Stop, such as the destructor's after Finish, leaves the
  // record alone.
  if (record_) std::exchange(record_, nullptr)->RemoveRequest(*this);
}

void FtpRequest::CheckModificationTime(std::string_view reported) {
  const bool readable = reported.size() >= kFtpModificationTimeDigits &&
                        std::all_of(reported.begin(), reported.begin() + kFtpModificationTimeDigits,
                                    [](char c) { return IsAsciiDigit(static_cast<unsigned char>(c)); });
  const std::string_view stored = modification_time_;
  // Only the first 14 digits count: a stored "20240102030405" matches a reported
  // "20240102030405.123". With a stored time, an unreadable reply also gives up resuming; without
  // one, nothing can be compared and the wish stands.
  if (!stored.empty() &&
      (!readable || stored.substr(0, kFtpModificationTimeDigits) != reported.substr(0, kFtpModificationTimeDigits)))
    wants_resume_ = false;
  if (readable) modification_time_ = reported.substr(0, kFtpModificationTimeDigits);
}

void FtpRequest::ReportStart(bool is_listing) {
  if (std::exchange(started_, true)) return;
  if (listener_) listener_->OnTransferStarted(is_listing);
}

void FtpRequest::Deliver(ByteView data) {
  if (listener_ && started_) listener_->OnTransferData(data);
}

FtpRequestListener* FtpRequest::End() {
  // Fetched first because Stop clears it. Callers touch no member after the listener's call, which
  // may destroy the request.
  FtpRequestListener* listener = listener_;
  Stop();
  return listener;
}

void FtpRequest::Finish() {
  if (FtpRequestListener* listener = End()) listener->OnTransferFinished();
}

void FtpRequest::Fail(UrlError error) {
  if (FtpRequestListener* listener = End()) listener->OnRequestFailed(error);
}

}  // namespace torvi
