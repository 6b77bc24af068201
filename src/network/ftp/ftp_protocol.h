#pragma once

#include <optional>

#include "foundation/messages/timer.h"
#include "network/ftp/ftp_data_comm.h"
#include "network/ftp/ftp_request.h"
#include "network/ftp/ftp_server_record.h"
#include "network/protocol_comm.h"

namespace torvi {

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
  /// How far the control connection has come; a stopped one does nothing more.
  enum class Session { AwaitingGreeting, LoggingIn, LoggedIn, Stopped };
  enum class DataState { None, Connecting, Connected, Closed, Failed };
  /// What the server has said on the control connection of the current transfer.
  enum class TransferReply { Awaited, DataComing, Complete };
  /// How the data connection of the current transfer has ended.
  enum class DataEnd { Open, Ended, Failed };
  /// Whether the current request names its whole path in each command or enters its folders one by one.
  enum class PathMode { Whole, Walked };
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
  /// Notes a way of the server for this connection and for those that follow.
  void Learn(bool FtpServerQuirks::*quirk);
  bool IsStopped() const { return session_ == Session::Stopped; }
  bool IsWalked() const { return path_mode_ == PathMode::Walked; }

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
  /// The server has opened the transfer, or its first data have come.
  void NoteDataComing();
  void ReportHeaders(bool is_listing);
  bool TransferHalfDone() const { return transfer_reply_ == TransferReply::DataComing; }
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
  Session session_ = Session::AwaitingGreeting;
  DataState data_state_ = DataState::None;
  TransferReply transfer_reply_ = TransferReply::Awaited;
  DataEnd data_end_ = DataEnd::Open;
  bool block_mode_ = false;
  FtpTransferType type_sent_ = FtpTransferType::Unspecified;
  FtpCommand state_ = FtpCommand::None;
  NarrowString replies_;
  NarrowString current_dir_;
  NarrowString target_dir_;
  /// What PWD said after the login; none when the server did not say.
  std::optional<NarrowString> initial_dir_;
  NarrowString path_;
  size_t segment_start_ = 0;
  size_t next_segment_ = 0;
  PathMode path_mode_ = PathMode::Whole;
  Walk walk_ = Walk::NotStarted;
  FtpServerQuirks quirks_;
  bool headers_reported_ = false;
  /// The current request came to a connection that had served others, and the server has not answered since: a
  /// close now means that the server had closed the connection already.
  bool unanswered_reuse_ = false;
  bool reusable_ = true;
  double last_activity_ms_ = 0;
  Timer passive_timer_{[this] { Guarded([this] { OnPassiveTimeOut(); }); }};
  Timer watchdog_{[this] { Guarded([this] { OnWatchdog(); }); }};
};

}  // namespace torvi
