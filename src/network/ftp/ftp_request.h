#pragma once

#include <optional>

#include "foundation/containers/ref.h"
#include "network/protocol_comm.h"
#include "network/server_name.h"

namespace torvi {

class FtpProtocol;
class FtpServerRecord;

constexpr uint16_t kFtpControlPort = 21;
/// The "YYYYMMDDHHMMSS" of an MDTM reply (RFC 3659 §3), to the second.
constexpr size_t kFtpModificationTimeDigits = 14;

/// A line break or NUL would end an FTP command early and let the text add one of its own.
bool BreaksFtpCommandLine(std::string_view text);

/// How a file is to come over the data connection.
enum class FtpTransferType : uint8_t { Unspecified = 0, Ascii = 1, Image = 2, Listing = 3 };

/// Who a control connection is logged in as. Connections are shared only between requests of the same login.
struct FtpLogin {
  FtpLogin() = default;
  FtpLogin(std::string_view user, std::optional<NarrowString> secret) : user_name(user), password(std::move(secret)) {}
  FtpLogin(const FtpLogin&) = default;
  FtpLogin& operator=(const FtpLogin&) = default;
  ~FtpLogin() {
    if (password) Wipe(*password);
  }
  bool operator==(const FtpLogin&) const = default;

  /// Empty for an anonymous login.
  NarrowString user_name;
  /// None when the user gave none at all, as opposed to an empty one.
  std::optional<NarrowString> password;
};

/// Hears the outcome of an FtpRequest. It may drop the request in any of these calls.
class FtpRequestListener {
 public:
  virtual ~FtpRequestListener() = default;
  /// Data follow: a listing, or the file from its start or, when the request says it was resumed, from the resume
  /// position on.
  virtual void OnTransferStarted(bool is_listing) = 0;
  virtual void OnTransferData(ByteView data) = 0;
  /// The server has confirmed that the whole transfer arrived.
  virtual void OnTransferFinished() = 0;
  virtual void OnRequestFailed(UrlError error) = 0;
};

/// One FTP retrieval or listing. Load hands it to the record of its server, which gives it to a control connection
/// logged in as the same user, or queues it until one is free.
class FtpRequest final : public ProtocolComm {
 public:
  explicit FtpRequest(FtpRequestListener& listener);
  ~FtpRequest() override;

  /// `path` is decoded and relative to the login folder; a path that ends with "/" names a folder. Refused when a
  /// text holds a line break, which would let it add commands of its own.
  [[nodiscard]] Status SetTarget(ServerName& server, uint16_t port, std::string_view path, FtpLogin login,
                                 FtpTransferType type);
  [[nodiscard]] Status SetCredentials(FtpLogin login);
  /// Asks for the file from `position` on, unless the server shows another modification time than `modified`.
  void SetResume(uint64_t position, std::string_view modified);

  const FtpLogin& Login() const { return login_; }
  bool WasResumed() const { return resumed_; }
  uint64_t ResumePosition() const { return resume_position_; }
  /// As the server reported them; none when it did not.
  std::optional<uint64_t> FileSize() const { return file_size_; }
  /// "YYYYMMDDHHMMSS" in UTC, as the server reported it; empty when it did not.
  const NarrowString& ModificationTime() const { return modification_time_; }
  /// The request failed because the server would not have this login.
  bool WasLoginRefused() const { return login_refused_; }
  /// What the server said at length on the way, such as a folder's welcome text.
  NarrowString TakeServerMessage() { return std::exchange(server_message_, {}); }

  void Load() override;
  void Stop() override;

  // What the server record and the connection that carries the request ask and tell it.

  /// The host as SetTarget took it, which decides the ports that a passive reply may name.
  WideView UniHostName() const { return server_ ? WideView(server_->UniName()) : WideView(); }
  /// Relative to the login folder, as SetTarget took it.
  const NarrowString& Path() const { return path_; }
  FtpTransferType Type() const { return type_; }
  bool WantsResume() const { return resume_position_ > 0 && wants_resume_; }
  /// The connection that carries the request; null while it waits for one.
  FtpProtocol* Carrier() const { return protocol_; }
  void SetCarrier(FtpProtocol* protocol) { protocol_ = protocol; }
  /// The record is going away before the request.
  void ForgetRecord() { record_ = nullptr; }
  /// The server cannot continue the file, or it has changed: it comes whole.
  void ForgoResume() { wants_resume_ = false; }
  void MarkResumed() { resumed_ = true; }
  void MarkLoginRefused() { login_refused_ = true; }
  void SetServerMessage(NarrowString text) { server_message_ = std::move(text); }
  void SetFileSize(std::optional<uint64_t> size) { file_size_ = size; }
  /// Takes the time of an MDTM reply, which may be unreadable. A file that changed since its first part came cannot be
  /// continued.
  void CheckModificationTime(std::string_view reported);
  void ReportStart(bool is_listing);
  void Deliver(ByteView data);
  void Finish();
  void Fail(UrlError error);

 private:
  /// Stops the request and gives the listener that is to hear of its end; null when it has ended before.
  FtpRequestListener* End();

  FtpRequestListener* listener_;
  Ref<ServerName> server_;
  uint16_t port_ = 0;
  FtpServerRecord* record_ = nullptr;
  FtpProtocol* protocol_ = nullptr;
  NarrowString path_;
  FtpLogin login_;
  FtpTransferType type_ = FtpTransferType::Unspecified;
  bool wants_resume_ = false;
  bool resumed_ = false;
  uint64_t resume_position_ = 0;
  NarrowString modification_time_;
  std::optional<uint64_t> file_size_;
  NarrowString server_message_;
  bool started_ = false;
  bool login_refused_ = false;
};

}  // namespace torvi
