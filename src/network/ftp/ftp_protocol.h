#pragma once

#include <optional>

#include "foundation/messages/timer.h"
#include "network/ftp/ftp_data_comm.h"
#include "network/ftp/ftp_request.h"
#include "network/protocol_comm.h"

namespace torvi {

class FtpServerRecord;
struct FtpServerKnowledge;
class SocketComm;

/// The command last sent on a control connection, which says how its reply is read. The numbers are those of the
/// connection's trace.
enum class FtpCommand : uint8_t {
  None = 0,  // waiting for the greeting, or for the end of a transfer
  User = 1,
  Pass = 2,
  CwdSegment = 3,
  RetrSegment = 4,
  Type = 5,
  Pasv = 6,
  List = 7,
  Quit = 9,
  CwdRoot = 11,
  SizeSegment = 12,
  SizeRest = 13,
  Mode = 14,
  Rest = 15,
  Cdup = 16,
  CwdPath = 17,
  RetrPath = 18,
  SizePath = 19,
  MdtmPath = 20,
  MdtmRest = 21,
  CwdHome = 23,
  RestProbe = 24,
  TypeImage = 25,
  Epsv = 26,
  EpsvAll = 27,
  Pwd = 28,
};

/// One FTP control connection: logs in, and for each request in turn finds the file or folder, opens a data
/// connection in passive mode and has the server send it. What it learns of the server it keeps in the record.
class FtpProtocol final : public ProtocolComm, private FtpDataComm::Owner {
 public:
  explicit FtpProtocol(FtpServerRecord& record);
  ~FtpProtocol() override;

  void AttachControlSocket(CommPtr<SocketComm> socket);
  /// A new connection waits for the greeting; a logged-in one sends its first command now. False when refused.
  bool StartRequest(FtpRequest& request, bool send_now);
  /// Idle, logged in and open.
  bool CanTakeRequest() const;
  /// Takes no further request once the current one is over.
  void MarkNotReusable() { reusable_ = false; }
  /// Whether the request's path lies in the folder that the connection is in.
  bool IsInDirectory(const FtpRequest& request) const;
  /// Forgets the current request without a word to it.
  void LetRequestGo();

  void Stop() override;
  void ConnectionEstablished() override {}
  void ProcessReceivedData() override;
  void ConnectionClosed(UrlError error) override;
  void SetProgressInformation(ProgressKind kind, uint64_t number = 0, WideView text = {}) override;
  MessageHandler* RequestingHandler() const override;

 private:
  enum class DataState { None, Connecting, Connected, Closed, Failed };
  enum class Walk { NotStarted, Folders, AtFile, Done };
  struct Reply {
    int code;
    /// The lines without their codes, each ending with LF.
    NarrowString text;
    /// Those before the last line.
    NarrowString preamble;
  };

  void Guarded(const std::function<void()>& step);
  FtpServerKnowledge& Knowledge() const;

  // Reading replies.
  std::optional<Reply> TakeReply();
  void HandleReply(const Reply& reply);
  void BeginSetup();
  void HandleUnaskedReply(const Reply& reply);
  void HandleLoginReply(const Reply& reply);
  void HandlePathReply(const Reply& reply);
  void HandleFileFactsReply(const Reply& reply);
  void HandleDataSetupReply(const Reply& reply);
  void HandleTransferReply(const Reply& reply);
  void Unexpected(const Reply& reply);
  void CollectText(const Reply& reply);

  // Choosing commands.
  void Send(FtpCommand command);
  std::optional<NarrowString> ArgumentOf(FtpCommand command);
  void SetupStep();
  void TransferStep(std::optional<FtpCommand> instead_of_passive = std::nullopt);
  FtpCommand PassiveCommand() const;
  void SendPassive();
  FtpCommand CommandAfterPassive() const;
  FtpCommand RetrCommand() const;
  void WalkTheRequest();
  void StartWalk();
  /// Sends SIZE or CWD for the next folder of the walk, or takes the transfer step when there is none.
  void WalkOn();
  std::optional<std::string_view> NextSegment();
  std::string_view CurrentSegment() const;
  std::string_view RestOfPath() const;
  void ReadFileSize(const Reply& reply);
  void ReadModificationTime(const Reply& reply);

  // The data connection.
  bool OpenPassive(const Reply& reply);
  bool OpenExtendedPassive(const Reply& reply);
  bool OpenDataConnection(uint32_t port);
  void DropDataConnection();
  void OnDataConnected() override;
  void OnDataReceived(ByteView data) override;
  void OnDataEnded(UrlError error, bool kept) override;
  void OnPassiveTimeOut();
  void ReportHeaders(bool is_listing);
  bool TransferHalfDone() const { return data_opened_ && !transfer_complete_; }
  void TryToFinish();

  // Ending.
  /// Lets the request go with `error`, and QUITs or goes on to the next.
  void FailRequest(UrlError error, bool quit);
  void FinishRequest();
  void NextRequest();
  void Quit();
  void Close();
  void OnWatchdog();

  FtpServerRecord& record_;
  SocketComm* control_ = nullptr;
  FtpRequest* request_ = nullptr;
  CommPtr<FtpDataComm> data_;
  DataState data_state_ = DataState::None;
  bool block_mode_ = false;
  FtpTransferType type_sent_ = FtpTransferType::Unspecified;
  FtpCommand state_ = FtpCommand::None;
  NarrowString replies_;
  NarrowString current_dir_;
  NarrowString target_dir_;
  NarrowString initial_dir_;
  bool initial_dir_known_ = false;
  NarrowString path_;
  size_t segment_start_ = 0;
  size_t next_segment_ = 0;
  Walk walk_ = Walk::NotStarted;
  bool headers_reported_ = false;
  bool size_unsupported_ = false;
  bool mode_b_unsupported_ = false;
  bool mdtm_unsupported_ = false;
  bool walk_learned_ = false;
  bool warftpd_ = false;
  /// The current request is walked folder by folder.
  bool walking_ = false;
  bool data_opened_ = false;
  bool transfer_complete_ = false;
  bool data_ended_ = false;
  bool data_failed_ = false;
  bool greeting_received_ = false;
  bool logged_in_ = false;
  /// The current request came to a connection that had served others.
  bool reused_ = false;
  bool replied_since_start_ = false;
  bool reusable_ = true;
  bool stopped_ = false;
  double last_activity_ms_ = 0;
  Timer passive_timer_{[this] { Guarded([this] { OnPassiveTimeOut(); }); }};
  Timer watchdog_{[this] { Guarded([this] { OnWatchdog(); }); }};
};

}  // namespace torvi
