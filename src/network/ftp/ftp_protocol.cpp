/*
 * Runs one FTP control connection through login, setup and transfer, for one request at a time.
 * Send records the command in state_, and HandleReply uses that state to route the reply to a
 * handler, which picks the next command. A path is first tried whole; if the server refuses it, it
 * is walked folder by folder from the login folder. What the server turns out not to support goes
 * into its record, so that later connections skip it. A transfer needs both the closing reply and
 * the end of the data. Afterwards the connection takes another request from the record, idles or
 * quits.
 */
#include "network/ftp/ftp_protocol.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/time/clock.h"
#include "network/blocked_ports.h"
#include "network/ftp/ftp_server_record.h"
#include "network/names/url_escape.h"
#include "network/network_manager.h"
#include "network/socket_comm.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

/// A server that has not finished a reply in this much text is not speaking FTP.
constexpr size_t kMaxReplyText = 64 * 1024;
// Guards only the connection after EPSV, so that a data port that does not answer leads to the
// PASV fallback in good time.
constexpr uint32_t kPassiveConnectTimeoutMs = 10'000;
constexpr uint32_t kWatchdogIntervalMs = 60'000;
// Looked at only when the watchdog fires, so an idle connection closes between one and two minutes
// after its last activity.
constexpr double kIdleLifetimeMs = 60'000;
/// After this many reads the other messages get their turn.
constexpr int kReadsPerEvent = 16;

/// FTP reply codes (RFC 959 §4.2, RFC 2428 §3). 531 is no standard code, but servers refuse logins with it.
namespace ftp_code {
constexpr int kServiceReadySoon = 120;
constexpr int kDataConnectionOpen = 125;
constexpr int kOpeningDataConnection = 150;
constexpr int kCommandOkay = 200;
constexpr int kCommandSuperfluous = 202;
constexpr int kFileStatus = 213;
constexpr int kServiceReady = 220;
constexpr int kTransferComplete = 226;
constexpr int kEnteringPassiveMode = 227;
constexpr int kEnteringExtendedPassiveMode = 229;
constexpr int kLoggedIn = 230;
constexpr int kFileActionOkay = 250;
constexpr int kPathName = 257;
constexpr int kNeedPassword = 331;
constexpr int kNeedAccount = 332;
constexpr int kFileActionPending = 350;
/// Codes from here on refuse the command: transiently (4yz) or permanently (5yz).
constexpr int kFirstNegativeReply = 400;
constexpr int kServiceNotAvailable = 421;
constexpr int kCannotOpenDataConnection = 425;
constexpr int kTransferAborted = 426;
constexpr int kFileBusy = 450;
constexpr int kLocalError = 451;
constexpr int kSyntaxError = 500;
constexpr int kArgumentSyntaxError = 501;
constexpr int kCommandNotImplemented = 502;
constexpr int kParameterNotImplemented = 504;
constexpr int kNotLoggedIn = 530;
constexpr int kLoginDenied = 531;
constexpr int kFileUnavailable = 550;
constexpr int kFileNameNotAllowed = 553;
}  // namespace ftp_code

bool IsOneOf(int code, std::initializer_list<int> codes) { return std::ranges::find(codes, code) != codes.end(); }

bool IsOneOfCommands(FtpCommand command, std::initializer_list<FtpCommand> commands) {
  return std::ranges::find(commands, command) != commands.end();
}

bool IsDigit(char c) { return IsAsciiDigit(static_cast<unsigned char>(c)); }

// The range from 500 to 504 takes in 501 and 503 too, so a complaint about an argument or the
// order of commands also counts as not having the command.
bool IsNotImplemented(int code) { return code >= ftp_code::kSyntaxError && code <= ftp_code::kParameterNotImplemented; }

/// The file or folder is not there, or may not be named so.
bool IsMissingFile(int code) { return code == ftp_code::kFileUnavailable || code == ftp_code::kFileNameNotAllowed; }

bool IsTransferDone(int code) { return code == ftp_code::kTransferComplete || code == ftp_code::kFileActionOkay; }

bool IsDataComing(int code) {
  return code == ftp_code::kDataConnectionOpen || code == ftp_code::kOpeningDataConnection;
}

// 350 is the regular answer to REST; 250 and 200 are taken as consent as well.
bool AcceptsRestart(int code) {
  return IsOneOf(code, {ftp_code::kFileActionPending, ftp_code::kFileActionOkay, ftp_code::kCommandOkay});
}

/// The connection or the transfer broke: the path itself may be fine.
bool IsBrokenConnection(int code) {
  return IsOneOf(code, {ftp_code::kServiceNotAvailable, ftp_code::kCannotOpenDataConnection, ftp_code::kTransferAborted,
                        ftp_code::kLocalError});
}

// Several states share one word. The server sees the same CWD, while the state remembers why it
// was sent and so how its reply is to be read.
std::string_view Token(FtpCommand command) {
  using enum FtpCommand;
  switch (command) {
    case User: return "USER";
    case Pass: return "PASS";
    case CwdSegment:
    case CwdRoot:
    case CwdPath:
    case CwdHome: return "CWD";
    case RetrSegment:
    case RetrPath: return "RETR";
    case Type:
    case TypeImage: return "TYPE";
    case Pasv: return "PASV";
    case List: return "LIST";
    case Quit: return "QUIT";
    case SizeSegment:
    case SizeRest:
    case SizePath: return "SIZE";
    case Mode: return "MODE";
    case Rest:
    case RestProbe: return "REST";
    case Cdup: return "CDUP";
    case MdtmPath:
    case MdtmRest: return "MDTM";
    case Epsv:
    case EpsvAll: return "EPSV";
    case Pwd: return "PWD";
    case None: break;
  }
  return {};
}

/// The commands whose argument is the request's whole path, which the "Use Absolute FTP Path" setting roots.
bool TakesWholePath(FtpCommand command) {
  using enum FtpCommand;
  return IsOneOfCommands(command, {CwdPath, RetrPath, SizePath, MdtmPath, MdtmRest});
}

bool UsesAbsolutePaths() { return NetworkPrefs::Get().Boolean(NetworkPref::UseAbsoluteFtpPath); }

/// The first word of a reply's text.
std::string_view FirstWord(std::string_view text) {
  text = TrimAsciiSpace(text);
  // Without a separator the search gives npos, and the whole text is the word. A SIZE text of
  // "1234 bytes" gives "1234".
  return text.substr(0, text.find_first_of(" \t\r\n"));
}

/// The folder in a PWD reply: the text between its first quotes, in which a doubled quote stands for one.
std::optional<NarrowString> QuotedFolder(std::string_view text) {
  // The text `"/a""b" is current` gives /a"b. Without a closing quote there is no result, and the
  // caller then leaves the initial folder unset.
  const size_t open = text.find('"');
  if (open == text.npos) return std::nullopt;
  NarrowString folder;
  for (size_t at = open + 1; at < text.size(); ++at) {
    if (text[at] != '"') {
      folder += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '"') {
      folder += '"';
      ++at;
    } else {
      return folder;
    }
  }
  return std::nullopt;
}

/// The six numbers of "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)", which may stand anywhere in the text.
std::optional<std::array<uint32_t, 6>> PassiveNumbers(std::string_view text) {
  const size_t last_digit = text.find_last_of("0123456789");
  if (last_digit == text.npos) return std::nullopt;
  // Searches backwards from the last digit, so digits earlier in the text do no harm: "Mode
  // (10,0,0,1,4,1)" stops at the parenthesis and leaves "10,0,0,1,4,1". If the numbers begin the
  // text, this is npos, and the unsigned subtraction below wraps to the right length, last_digit +
  // 1.
  const size_t before = text.find_last_not_of("0123456789,", last_digit);
  const std::string_view numbers = text.substr(before == text.npos ? 0 : before + 1, last_digit - before);
  const auto fields = Split(numbers, u',');
  if (fields.size() != 6) return std::nullopt;
  std::array<uint32_t, 6> values;
  for (size_t index = 0; index < values.size(); ++index) {
    const auto value = TextToInt64(fields[index]);
    // Each is one byte of an address or port; a larger one must not wrap into another port.
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    values[index] = static_cast<uint32_t>(*value);
  }
  return values;
}

/// The port of "229 Entering Extended Passive Mode (|||port|)", RFC 2428; any address between the delimiters is
/// ignored, for the data go to the control connection's address.
std::optional<uint32_t> ExtendedPassivePort(std::string_view text) {
  // In "(|||6446|)" the first character inside is the delimiter, its repeats are at 1, 2 and 7,
  // the port lies between the last two, and the parenthesis must close right after.
  const size_t open = text.find('(');
  if (open == text.npos || open + 1 >= text.size()) return std::nullopt;
  const std::string_view inside = text.substr(open + 1);
  const char delimiter = inside[0];
  // Printable characters can all serve as the delimiter except digits, which could not be told
  // from the port.
  if (delimiter < '!' || delimiter > '~' || IsAsciiDigit(static_cast<unsigned char>(delimiter))) return std::nullopt;
  const size_t second = inside.find(delimiter, 1);
  const size_t third = second == inside.npos ? second : inside.find(delimiter, second + 1);
  const size_t fourth = third == inside.npos ? third : inside.find(delimiter, third + 1);
  if (fourth == inside.npos || fourth + 1 >= inside.size() || inside[fourth + 1] != ')') return std::nullopt;
  const std::string_view digits = inside.substr(third + 1, fourth - third - 1);
  // Five digits cannot overflow the result. A number such as 99999 still gets through here and is
  // refused in OpenDataConnection.
  if (digits.empty() || digits.size() > 5 || !std::ranges::all_of(digits, IsDigit)) return std::nullopt;
  return static_cast<uint32_t>(*TextToInt64(digits));
}

}  // namespace

FtpProtocol::FtpProtocol(FtpServerRecord& record)
    : record_(record), quirks_(record.Knowledge().quirks), last_activity_ms_(GetRuntimeMS()) {
  watchdog_.Start(kWatchdogIntervalMs);
}

FtpProtocol::~FtpProtocol() {
  Stop();
  Wipe(replies_);
}

void FtpProtocol::AttachControlSocket(CommPtr<SocketComm> socket) {
  // A borrowed pointer, taken before the move gives the socket away. The passive steps need it for
  // the server's address.
  control_ = socket.get();
  AttachLower(std::move(socket));
}

FtpServerKnowledge& FtpProtocol::Knowledge() const { return record_.Knowledge(); }

// Written both to this connection's copy, so that the present request goes on with it, and to the
// server's record, from which later connections start.
void FtpProtocol::Learn(bool FtpServerQuirks::*quirk) { quirks_.*quirk = Knowledge().quirks.*quirk = true; }

// Runs a step under a trap and turns an error into a failed request and a closed connection. The
// failure handling is trapped as well, so an error raised there does not escape either.
void FtpProtocol::Guarded(const std::function<void()>& step) {
  const Status status = TrapFrame::Run(step);
  RecordStatusCondition(status);
  if (IsError(status)) IgnoreStatus(TrapFrame::Run([this] { FailRequest(UrlError::Internal, true); }));
}

// Requests.

bool FtpProtocol::StartRequest(FtpRequest& request, bool send_now) {
  // Refusal comes before anything is changed, so the request still belongs to the caller.
  if (request_ || IsStopped()) return false;
  transfer_reply_ = TransferReply::Awaited;
  data_end_ = DataEnd::Open;
  request_ = &request;
  upper_ = &request;
  request.SetCarrier(this);
  // A block-mode connection kept from the last file has its decoder standing at that file's end;
  // without this it would only hold the new file's data back.
  if (data_ && data_->IsBlockMode()) data_->StartNextFile();
  path_mode_ = PathMode::Whole;
  headers_reported_ = false;
  // Set for a request sent at once on a connection that is already logged in. Until the first
  // reply, a clean close means that the server had given the connection up, and ConnectionClosed
  // does not fail the request for it.
  unanswered_reuse_ = send_now;
  walk_ = Walk::NotStarted;
  path_ = request.Path();
  if (const FtpServerKnowledge& known = Knowledge(); known.rest_tested && !known.rest_supported) request.ForgoResume();
  last_activity_ms_ = GetRuntimeMS();
  SetIdle(false);
  // Otherwise the server's greeting sets the commands going, in HandleUnaskedReply.
  if (send_now) SetupStep();
  return true;
}

bool FtpProtocol::CanTakeRequest() const {
  return reusable_ && session_ == Session::LoggedIn && !request_ && state_ != FtpCommand::Quit && !TransferHalfDone();
}

bool FtpProtocol::IsInDirectory(const FtpRequest& request) const {
  const std::string_view path = request.Path();
  // The slash test keeps whole names apart: from "pub/a" the paths "pub/a" and "pub/a/x" match,
  // but "pub/ab" does not. An empty folder, which stands for the login folder, matches nothing.
  return !current_dir_.empty() && path.starts_with(current_dir_) &&
         (path.size() == current_dir_.size() || path[current_dir_.size()] == '/');
}

// Cuts the links in both directions. Callers that still have to report an end save the pointer
// first and tell the request afterwards, when it no longer leads back to this connection.
void FtpProtocol::LetRequestGo() {
  if (!request_) return;
  request_->SetCarrier(nullptr);
  request_ = nullptr;
  upper_ = nullptr;
}

void FtpProtocol::SetProgressInformation(ProgressKind kind, uint64_t number, WideView text) {
  if (request_) request_->SetProgressInformation(kind, number, text);
}

MessageHandler* FtpProtocol::RequestingHandler() const { return request_ ? request_->RequestingHandler() : nullptr; }

// Reading replies.

void FtpProtocol::ProcessReceivedData() {
  const std::span<uint8_t> buffer = NetworkManager::Get().ReadBuffer();
  for (int reads = 0; reads < kReadsPerEvent && !IsStopped(); ++reads) {
    const size_t size = ReadData(buffer);
    if (size == 0) return;
    last_activity_ms_ = GetRuntimeMS();
    replies_.append(AsText(buffer.first(size)));
    // One read may bring several replies, and the handling of any of them may stop the connection.
    while (!IsStopped()) {
      const std::optional<Reply> reply = TakeReply();
      if (!reply) break;
      // Cleared before the reply is handled, since a reply of any kind proves that the reused
      // connection was alive.
      unanswered_reuse_ = false;
      HandleReply(*reply);
    }
    // Complete replies have been taken out by now, so the limit applies to a single unfinished
    // one.
    if (!IsStopped() && replies_.size() > kMaxReplyText) return FailRequest(UrlError::FtpUnexpectedReply, true);
  }
}

/// A reply is complete once a line begins with its code and a space; the lines before that began with the code and
/// a dash, or are further text.
std::optional<FtpProtocol::Reply> FtpProtocol::TakeReply() {
  while (true) {
    const size_t first_end = replies_.find('\n');
    if (first_end == replies_.npos) return std::nullopt;
    const std::string_view first(replies_.data(), first_end);
    const bool has_code =
        first.size() >= 3 && std::all_of(first.begin(), first.begin() + 3, IsDigit) && first.substr(0, 3) != "000";
    // Text that is no reply would otherwise keep every later reply from being read.
    if (!has_code) {
      replies_.erase(0, first_end + 1);
      continue;
    }
    const std::string_view code = first.substr(0, 3);
    // "230-Hello" followed by "230 Done" gives code 230, the preamble "Hello\n" and the text
    // "Hello\nDone\n": the preamble holds all but the last line.
    Reply reply{Atoi(code), {}, {}};
    size_t line_start = 0;
    while (true) {
      const size_t line_end = replies_.find('\n', line_start);
      // Nothing has been erased yet, so the next call reads the same reply again from its first
      // line, with more data behind it.
      if (line_end == replies_.npos) return std::nullopt;
      std::string_view line(replies_.data() + line_start, line_end - line_start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      const bool is_last = line.starts_with(code) && (line.size() == 3 || line[3] == ' ');
      if (line.starts_with(code) && line.size() >= 4 && (line[3] == ' ' || line[3] == '-')) line.remove_prefix(4);
      // A bare code has no text, and the code itself must not pass for it.
      if (is_last && line.size() == 3) line = {};
      if (!is_last) reply.preamble.append(line).append("\n");
      reply.text.append(line).append("\n");
      line_start = line_end + 1;
      if (!is_last) continue;
      // The code and the line are views into this buffer, so it may be cut only after their last
      // use.
      replies_.erase(0, line_start);
      return reply;
    }
  }
}

void FtpProtocol::HandleReply(const Reply& reply) {
  using enum FtpCommand;
  switch (state_) {
    case None:
    case User:
    case Pass:
    case Pwd:
    case EpsvAll:
    case RestProbe:
    case TypeImage:
    case CwdHome: return HandleLoginReply(reply);
    case CwdSegment:
    case CwdRoot:
    case Cdup:
    case CwdPath: return HandlePathReply(reply);
    case SizeSegment:
    case SizeRest:
    case SizePath:
    case MdtmPath:
    case MdtmRest: return HandleFileFactsReply(reply);
    case Type:
    case Mode:
    case Pasv:
    case Epsv:
    case Rest: return HandleDataSetupReply(reply);
    case RetrSegment:
    case RetrPath:
    case List: return HandleTransferReply(reply);
    // The connection is closing, and nothing that the server still says changes that.
    case Quit: return;
  }
}

void FtpProtocol::BeginSetup() {
  if (IsStopped()) return;
  session_ = Session::LoggedIn;
  // EPSV ALL finds out early whether extended passive mode is understood. A server known to need
  // PASV is not asked.
  Knowledge().use_pasv ? SetupStep() : Send(FtpCommand::EpsvAll);
}

/// With no command out: the greeting, or the end of a transfer whose data came first.
void FtpProtocol::HandleUnaskedReply(const Reply& reply) {
  const int code = reply.code;
  // 120 announces a delay; the real greeting follows, and the session goes on waiting for it.
  if (code == ftp_code::kServiceReadySoon) return;
  if (code == ftp_code::kServiceReady && session_ == Session::AwaitingGreeting) {
    session_ = Session::LoggingIn;
    // For such a server a file size settles that a name is a file, and HandleFileFactsReply then
    // skips the attempt to enter it as a folder.
    if (reply.text.find("WarFTPd") != NarrowString::npos) Learn(&FtpServerQuirks::warftpd);
    return Send(FtpCommand::User);
  }
  if (IsTransferDone(code)) {
    transfer_reply_ = TransferReply::Complete;
    return TryToFinish();
  }
  if (code == ftp_code::kServiceNotAvailable) return Unexpected(reply);
  // A late word about a transfer that is over already.
  if (code < ftp_code::kFirstNegativeReply) return;
  Unexpected(reply);
}

void FtpProtocol::HandleLoginReply(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  FtpServerKnowledge& known = Knowledge();
  switch (state_) {
    case None: return HandleUnaskedReply(reply);
    case User:
      // A login without a password goes straight to setup. PWD is not sent on this way, so the
      // initial folder stays unset and CwdHome works it out from the login.
      if (code == ftp_code::kLoggedIn) return BeginSetup();
      if (code == ftp_code::kNeedPassword && request_) {
        const FtpLogin& login = request_->Login();
        // PASS goes out with a given password or for an anonymous login, which has one from the
        // preferences. For a named user without a password the 331 is passed to Unexpected, which
        // reports that one is required.
        if (login.password || login.user_name.empty() || login.user_name == "anonymous") return Send(Pass);
      }
      return Unexpected(reply);
    case Pass:
      if (code == ftp_code::kLoggedIn || code == ftp_code::kCommandSuperfluous) return Send(Pwd);
      return Unexpected(reply);
    case Pwd:
      if (code == ftp_code::kPathName) {
        // Remembered as the place to which CwdHome returns. An unreadable folder is no failure;
        // setup goes on without it.
        if (auto folder = QuotedFolder(reply.text)) initial_dir_ = std::move(*folder);
      }
      return BeginSetup();
    case EpsvAll:
      // A refusal settles the matter for this server: PASV from now on, and no second change of
      // mode when a data connection fails.
      if (code != ftp_code::kCommandOkay && code != ftp_code::kServiceReady &&
          code != ftp_code::kEnteringExtendedPassiveMode)
        known.use_pasv = known.passive_settled = true;
      return SetupStep();
    case RestProbe:
      known.rest_tested = true;
      known.rest_supported = AcceptsRestart(code);
      // Told at once, so that the present request asks for the whole file instead of the missing
      // part.
      if (!known.rest_supported && request_) request_->ForgoResume();
      return SetupStep();
    // The type was noted when the command was put together, so SetupStep moves on to the next step
    // instead of asking again.
    case TypeImage: return SetupStep();
    case CwdHome:
      // The server wants an argument where a bare CWD was sent. "~" is tried once; the flag stops
      // a second 501 from starting another round and is kept for later requests.
      if (code == ftp_code::kArgumentSyntaxError && !known.home_by_tilde) {
        known.home_by_tilde = true;
        return Send(CwdHome);
      }
      if (!IsOneOf(code,
                   {ftp_code::kCommandOkay, ftp_code::kFileActionOkay, ftp_code::kPathName, ftp_code::kNotLoggedIn,
                    ftp_code::kFileUnavailable, ftp_code::kFileNameNotAllowed, ftp_code::kArgumentSyntaxError}))
        return Unexpected(reply);
      // An empty folder stands for the login folder. If the old value stayed, SetupStep would send
      // the same command again and again.
      current_dir_.clear();
      target_dir_.clear();
      CollectText(reply);
      return SetupStep();
    default: return;
  }
}

void FtpProtocol::HandlePathReply(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  const bool success = IsOneOf(code, {ftp_code::kFileActionOkay, ftp_code::kCommandOkay, ftp_code::kPathName});
  const bool refused = IsOneOf(code, {ftp_code::kArgumentSyntaxError, ftp_code::kNotLoggedIn,
                                      ftp_code::kFileUnavailable, ftp_code::kFileNameNotAllowed});
  switch (state_) {
    case CwdPath:
      if (success) {
        // The target was noted when the command was sent and becomes the current folder only now
        // that the server has agreed.
        current_dir_ = std::exchange(target_dir_, {});
        // Marks the path as a folder, so that CommandAfterPassive chooses LIST.
        walk_ = Walk::Folders;
        CollectText(reply);
        return TransferStep();
      }
      // A path refused as a whole may still be reached name by name.
      if (refused && request_) return WalkTheRequest();
      return Unexpected(reply);
    case CwdSegment:
    case CwdRoot:
      if (success) {
        current_dir_ = std::exchange(target_dir_, {});
        // The last name has not been reached, so the next one is tried from the folder just
        // entered.
        if (walk_ != Walk::AtFile) return WalkOn();
        // The last name was a folder after all.
        CollectText(reply);
        walk_ = Walk::Folders;
        return TransferStep();
      }
      // Without access to the root the walk starts from the folder where the connection stands.
      if (refused && state_ == CwdRoot) return WalkOn();
      // A file cannot be entered; it is fetched.
      if (refused && walk_ == Walk::AtFile) return TransferStep();
      return Unexpected(reply);
    case Cdup:
      if (!success) return SetupStep();
      current_dir_ = std::exchange(target_dir_, {});
      CollectText(reply);
      // LIST had been refused with 550, so the last name is now fetched from its parent folder.
      // The data connection was set up for the listing, so RETR takes the place of a passive
      // command.
      return TransferStep(RetrSegment);
    default: return;
  }
}

/// SIZE and MDTM: what the server says of a file before it is fetched, and whether the name is a file at all.
void FtpProtocol::HandleFileFactsReply(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  // Requires a request as well, because ReadFileSize uses it without a check of its own.
  const bool has_size = (code == ftp_code::kFileStatus || code == ftp_code::kFileActionOkay) && request_;
  const auto mdtm_or_passive = [this] { quirks_.mdtm_unsupported ? SendPassive() : Send(MdtmRest); };
  switch (state_) {
    case SizePath:
      if (has_size) {
        ReadFileSize(reply);
        // A size proves that the path names a file, so RETR and not LIST will follow.
        walk_ = Walk::AtFile;
        return quirks_.mdtm_unsupported ? TransferStep() : Send(MdtmPath);
      }
      if (IsNotImplemented(code) && request_) {
        // Without SIZE a whole path cannot be recognized as a file or a folder. Both marks make
        // SetupStep walk at once with this server from now on.
        Learn(&FtpServerQuirks::size_unsupported);
        Learn(&FtpServerQuirks::walk_learned);
        return WalkTheRequest();
      }
      // No such file, but perhaps a folder of that name.
      if (IsMissingFile(code)) return Send(CwdPath);
      return Unexpected(reply);
    case MdtmPath:
    case MdtmRest:
      if (code == ftp_code::kFileStatus || code == ftp_code::kFileActionOkay) {
        ReadModificationTime(reply);
        return TransferStep();
      }
      if (IsNotImplemented(code)) Learn(&FtpServerQuirks::mdtm_unsupported);
      // The time is an extra: a server that does not give it still gets the transfer command.
      if (IsNotImplemented(code) || IsMissingFile(code)) return TransferStep();
      return Unexpected(reply);
    case SizeSegment:
    case SizeRest:
      if (has_size) {
        ReadFileSize(reply);
        // SizeRest comes when the type is set and the name known to be the last, so the data
        // connection is next. After SizeSegment the name is still tried as a folder, because some
        // servers give sizes for folders too.
        if (state_ == SizeRest || quirks_.warftpd) return mdtm_or_passive();
        return Send(CwdSegment);
      }
      if (IsNotImplemented(code)) {
        Learn(&FtpServerQuirks::size_unsupported);
        return Send(CwdSegment);
      }
      if (state_ == SizeSegment && IsMissingFile(code)) return Send(CwdSegment);
      if (state_ == SizeRest && code == ftp_code::kFileUnavailable) return mdtm_or_passive();
      return Unexpected(reply);
    default: return;
  }
}

void FtpProtocol::HandleDataSetupReply(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  FtpServerKnowledge& known = Knowledge();
  const auto after_mode = [&] {
    const bool walked = IsWalked() || quirks_.walk_learned;
    // Asked after TYPE, because a file's size can depend on the transfer type. Whole paths have
    // had their SIZE already.
    if (walked && !quirks_.size_unsupported && walk_ == Walk::AtFile) return Send(SizeRest);
    SendPassive();
  };
  switch (state_) {
    case Type:
      if (code != ftp_code::kCommandOkay && code != ftp_code::kParameterNotImplemented) return Unexpected(reply);
      // Block mode is offered only when nothing is open yet; a data connection made earlier keeps
      // the mode that it was opened with.
      if (quirks_.mode_b_unsupported || data_ || block_mode_) return after_mode();
      block_mode_ = true;
      return Send(Mode);
    case Mode:
      if (IsOneOf(code, {ftp_code::kCommandSuperfluous, ftp_code::kServiceNotAvailable, ftp_code::kFileUnavailable}) ||
          IsNotImplemented(code)) {
        // Refusing block mode is no failure. Transfers go on in stream mode, and the server is not
        // asked again.
        Learn(&FtpServerQuirks::mode_b_unsupported);
        block_mode_ = false;
      } else if (code != ftp_code::kCommandOkay && code != ftp_code::kFileActionOkay) {
        return Unexpected(reply);
      }
      return after_mode();
    case Pasv:
      if (code != ftp_code::kEnteringPassiveMode) return Unexpected(reply);
      // On false the request has been failed already, so there is no command left to choose.
      if (!OpenPassive(reply)) return;
      return Send(CommandAfterPassive());
    case Epsv:
      if (code == ftp_code::kEnteringExtendedPassiveMode) {
        if (!OpenExtendedPassive(reply)) return;
        // The transfer command goes out without waiting for the data connection; the timer ends
        // the wait if that does not come about.
        passive_timer_.Start(kPassiveConnectTimeoutMs);
        return Send(CommandAfterPassive());
      }
      // Any other answer settles on PASV for this server. Only a command that is not implemented
      // lets the present request go on with it.
      known.use_pasv = known.passive_settled = true;
      if (IsNotImplemented(code)) return Send(Pasv);
      return Unexpected(reply);
    case Rest:
      if (AcceptsRestart(code)) {
        if (request_) request_->MarkResumed();
      } else if (!IsOneOf(code, {ftp_code::kCommandSuperfluous, ftp_code::kCommandNotImplemented,
                                 ftp_code::kParameterNotImplemented})) {
        return Unexpected(reply);
      }
      // Comes after MarkResumed: a request not marked by then receives the file from its beginning
      // and must not add it to what it has.
      if (request_ && !request_->WasResumed()) request_->ForgoResume();
      return Send(RetrCommand());
    default: return;
  }
}

void FtpProtocol::HandleTransferReply(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  const auto transfer_ends = [&](bool is_listing) {
    if (is_listing && IsWalked()) Learn(&FtpServerQuirks::walk_learned);
    // The closing reply may be read while data are still under way, so it is only noted here and
    // TryToFinish decides.
    transfer_reply_ = TransferReply::Complete;
    // An empty file or folder brings no data to announce the start, so the reply does it.
    ReportHeaders(is_listing);
    // Cleared before TryToFinish, because finishing may start the next request on this connection,
    // and its first command sets the state anew.
    state_ = None;
    TryToFinish();
  };
  switch (state_) {
    case RetrSegment:
    case RetrPath:
      // The state stays as it is, so the closing reply comes back to this same case.
      if (IsDataComing(code)) {
        // Data after a walk show that walking works here; later requests to this server start with
        // it and spare themselves the whole path.
        if (IsWalked()) Learn(&FtpServerQuirks::walk_learned);
        NoteDataComing();
        return;
      }
      if (IsTransferDone(code)) return transfer_ends(false);
      // The path may have to be walked folder by folder; a broken data connection needs no walk.
      if (state_ == RetrPath && request_ && !IsBrokenConnection(code)) return WalkTheRequest();
      return Unexpected(reply);
    case List:
      if (IsDataComing(code)) {
        NoteDataComing();
        return;
      }
      if (IsTransferDone(code)) return transfer_ends(true);
      // The folder may be a file that the server let the connection enter, so the way leads up and
      // the name is then fetched.
      if (code == ftp_code::kFileUnavailable && !current_dir_.empty() && current_dir_ != "/") return Send(Cdup);
      if (request_ && !IsWalked() && !quirks_.walk_learned && !IsBrokenConnection(code)) return WalkTheRequest();
      return Unexpected(reply);
    default: return;
  }
}

// Translates a reply that no handler could use into an error for the request, and decides whether
// the connection can serve others. Refused logins and 421 end it; a missing file or a failed data
// connection does not.
void FtpProtocol::Unexpected(const Reply& reply) {
  using enum FtpCommand;
  const int code = reply.code;
  const bool login_command = state_ == User || state_ == Pass;
  // A 550 after one of these commands concerns the path and is reported as not found; after other
  // commands it is taken for a login problem.
  const bool path_step = IsOneOfCommands(state_, {CwdSegment, RetrSegment, List, SizeSegment, SizeRest});
  UrlError error = UrlError::FtpUnexpectedReply;
  bool quit = false;
  if (code == ftp_code::kNeedPassword) {
    error = UrlError::FtpPasswordRequired;
    quit = true;
  } else if (IsOneOf(code, {ftp_code::kNeedAccount, ftp_code::kNotLoggedIn, ftp_code::kLoginDenied})) {
    // 530 in answer to USER or PASS means wrong login data. After a later command it means that
    // this login may not do so, whereas 531 always speaks of the login data.
    error = login_command || code == ftp_code::kLoginDenied ? UrlError::FtpLoginIncorrect : UrlError::FtpLoginRefused;
    quit = true;
  } else if (code == ftp_code::kServiceNotAvailable) {
    error = UrlError::FtpServiceUnavailable;
    quit = true;
  } else if (code == ftp_code::kCannotOpenDataConnection) {
    error = UrlError::FtpDataConnectionFailed;
  } else if (code == ftp_code::kTransferAborted || code == ftp_code::kLocalError) {
    error = UrlError::FtpTransferAborted;
  } else if (IsOneOf(code, {ftp_code::kFileBusy, ftp_code::kArgumentSyntaxError, ftp_code::kFileUnavailable,
                            ftp_code::kFileNameNotAllowed})) {
    error = path_step ? UrlError::FtpNotFound : UrlError::FtpLoginIncorrect;
  } else if (code >= ftp_code::kSyntaxError && state_ == Pass && request_ && !request_->Login().password) {
    error = UrlError::FtpLoginIncorrect;
    quit = true;
  }
  if (request_ && (login_command || IsOneOf(code, {ftp_code::kNeedPassword, ftp_code::kNeedAccount,
                                                   ftp_code::kNotLoggedIn, ftp_code::kLoginDenied})))
    request_->MarkLoginRefused();
  // This and the mark above must come before FailRequest, which lets the request go.
  SetProgressInformation(ProgressKind::ErrorText, 0, FromUtf8OrLatin1(TrimAsciiSpace(std::string_view(reply.text))));
  FailRequest(error, quit);
}

void FtpProtocol::CollectText(const Reply& reply) {
  // Only the lines before the last are passed on, where servers put a folder's welcome text; the
  // closing line is mere confirmation.
  if (request_) request_->SetServerMessage(reply.preamble);
}

// Choosing commands.

std::optional<NarrowString> FtpProtocol::ArgumentOf(FtpCommand command) {
  using enum FtpCommand;
  // Send makes sure that there is a request before it calls this. Building an argument also notes
  // where the command leads, in target_dir_ and type_sent_, so it must be done only for a command
  // that is about to be sent.
  const FtpLogin& login = request_->Login();
  switch (command) {
    case User: return login.user_name.empty() ? NarrowString("anonymous") : login.user_name;
    case Pass:
      return login.password ? *login.password
                            : ToUtf8(NetworkPrefs::Get().String(NetworkStringPref::FtpAnonymousPassword));
    case CwdSegment: {
      const std::string_view segment = CurrentSegment();
      // From "pub" the segment "a" leads to "pub/a". An empty segment, as the one before the slash
      // of "/a", is sent as the root.
      target_dir_ = current_dir_.empty() ? NarrowString(segment) : current_dir_ + "/" + NarrowString(segment);
      return segment.empty() ? NarrowString("/") : NarrowString(segment);
    }
    case RetrSegment:
    case SizeRest:
    case MdtmRest: return NarrowString(RestOfPath());
    case Type:
      // Listings and requests without a type count as binary, the type that SetupStep has set.
      type_sent_ = request_->Type() == FtpTransferType::Ascii ? FtpTransferType::Ascii : FtpTransferType::Image;
      return NarrowString(type_sent_ == FtpTransferType::Ascii ? "A" : "I");
    case CwdRoot: target_dir_ = "/"; return NarrowString("/");
    case SizeSegment: return NarrowString(CurrentSegment());
    case Mode: return NarrowString(block_mode_ ? "B" : "S");
    case Rest: return std::to_string(request_->ResumePosition());
    case Cdup: {
      // "pub/a" goes up to "pub", and "pub" to the empty text that stands for the login folder.
      const size_t slash = current_dir_.rfind('/');
      target_dir_ = slash == NarrowString::npos ? NarrowString() : current_dir_.substr(0, slash);
      return NarrowString();
    }
    case CwdPath: {
      const std::string_view path = request_->Path();
      // Kept without the closing slash, the form that IsInDirectory compares: "pub/" is noted as
      // "pub".
      target_dir_ = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
      return request_->Path();
    }
    case RetrPath:
    case SizePath:
    case MdtmPath: return request_->Path();
    case CwdHome: {
      target_dir_.clear();
      // The folder from PWD is the surest. Failing that, a named user gets a bare CWD or "~", and
      // anonymous logins or absolute paths get the root.
      if (initial_dir_) return *initial_dir_;
      const bool named_user = login.password && !login.user_name.empty() && login.user_name != "anonymous";
      if (named_user && !UsesAbsolutePaths()) return NarrowString(Knowledge().home_by_tilde ? "~" : "");
      return NarrowString("/");
    }
    // Position 0 asks whether REST is understood without skipping any data.
    case RestProbe: return NarrowString("0");
    case TypeImage: type_sent_ = FtpTransferType::Image; return NarrowString("I");
    case EpsvAll: return NarrowString("ALL");
    case None:
    case Pasv:
    case List:
    case Quit:
    case Epsv:
    case Pwd: return NarrowString();
  }
  return NarrowString();
}

void FtpProtocol::Send(FtpCommand command) {
  if (IsStopped()) return;
  // Without a request there is nothing to ask for, so the handlers may call this without checking;
  // the connection then just has no command out.
  if (!request_ && command != FtpCommand::Quit) {
    state_ = FtpCommand::None;
    return;
  }
  NarrowString line(Token(command));
  NarrowString argument = command == FtpCommand::Quit ? NarrowString() : ArgumentOf(command).value_or("");
  if (!argument.empty()) {
    line += ' ';
    // The path "pub/a" goes out as "/pub/a", counted from the root and not from the login folder.
    if (TakesWholePath(command) && UsesAbsolutePaths()) line += '/';
    line += argument;
  }
  // After PASS this is the password, so each copy is wiped as soon as it has been used.
  Wipe(argument);
  // The request refuses such texts already; nothing may add a command of its own.
  if (BreaksFtpCommandLine(line)) {
    Wipe(line);
    return FailRequest(UrlError::IllegalAddress, true);
  }
  line += "\r\n";
  state_ = command;
  last_activity_ms_ = GetRuntimeMS();
  SendData(AsBytes(line));
  Wipe(line);
}

// Sends the first setup command that is still missing and is called again after each reply: TYPE
// I, REST 0, CWD home, then the path. The handler of each reply must make that step's condition
// false, or the same command would be repeated.
void FtpProtocol::SetupStep() {
  using enum FtpCommand;
  const FtpServerKnowledge& known = Knowledge();
  // Servers refuse to restart transfers in ASCII, the type of a new login, so the probe waits for binary.
  if (type_sent_ != FtpTransferType::Image) return Send(TypeImage);
  if (!known.rest_tested) return Send(RestProbe);
  // Both ways begin in the login folder, unless paths are absolute.
  if (!current_dir_.empty() && !UsesAbsolutePaths()) return Send(CwdHome);
  if (quirks_.walk_learned || quirks_.size_unsupported || IsWalked()) {
    StartWalk();
    // With absolute paths the walk starts at the root; the reply to that CWD leads on to the first
    // name.
    return UsesAbsolutePaths() ? Send(CwdRoot) : WalkOn();
  }
  const std::string_view path = request_ ? std::string_view(request_->Path()) : "";
  // An empty path asks for the login folder, where the connection already stands, so the listing
  // needs no CWD.
  if (current_dir_.empty() && path.empty()) {
    walk_ = Walk::Folders;
    return TransferStep();
  }
  const bool names_folder = path.ends_with('/') || request_->Type() == FtpTransferType::Listing;
  if (!path.empty() && !names_folder) {
    // Assumes a file until SIZE says otherwise; a 550 then tries the same path as a folder.
    walk_ = Walk::AtFile;
    return Send(SizePath);
  }
  walk_ = Walk::Folders;
  Send(CwdPath);
}

void FtpProtocol::TransferStep(std::optional<FtpCommand> instead_of_passive) {
  using enum FtpCommand;
  // The name needs "this->", because the using declaration above makes a plain Quit the command.
  if (!request_) return this->Quit();
  const FtpTransferType wanted =
      request_->Type() == FtpTransferType::Ascii ? FtpTransferType::Ascii : FtpTransferType::Image;
  // Listings go in whatever type is set, so they cause no extra TYPE.
  if (request_->Type() != FtpTransferType::Listing && type_sent_ != wanted) return Send(Type);
  FtpCommand next = instead_of_passive.value_or(PassiveCommand());
  if (!quirks_.mode_b_unsupported && request_->WantsResume() && block_mode_) {
    // Block mode would need restart markers; a stream can start anywhere.
    DropDataConnection();
    // Changed before MODE is sent, since ArgumentOf takes the command's letter from it.
    block_mode_ = false;
    next = Mode;
  } else if (!quirks_.mode_b_unsupported && !data_ && !block_mode_) {
    block_mode_ = true;
    next = Mode;
  }
  // A data connection kept from the last file spares the passive command, and the transfer command
  // follows directly.
  if ((next == Pasv || next == Epsv) && data_) next = CommandAfterPassive();
  Send(next);
}

FtpCommand FtpProtocol::PassiveCommand() const { return Knowledge().use_pasv ? FtpCommand::Pasv : FtpCommand::Epsv; }

void FtpProtocol::SendPassive() { Send(data_ ? CommandAfterPassive() : PassiveCommand()); }

FtpCommand FtpProtocol::CommandAfterPassive() const {
  // RETR is for names taken to be files; everything else is listed. A resumed file sends REST
  // first, and the reply to that sends RETR.
  if (!request_ || request_->Type() == FtpTransferType::Listing || walk_ != Walk::AtFile) return FtpCommand::List;
  return request_->WantsResume() ? FtpCommand::Rest : RetrCommand();
}

FtpCommand FtpProtocol::RetrCommand() const {
  // After a walk the connection stands in the file's folder, so only the rest of the path is
  // named.
  return IsWalked() || quirks_.walk_learned ? FtpCommand::RetrSegment : FtpCommand::RetrPath;
}

void FtpProtocol::WalkTheRequest() {
  DropDataConnection();
  // Stays until the next StartRequest, so that a request that fails in this way too does not start
  // another walk from a refused transfer.
  path_mode_ = PathMode::Walked;
  StartWalk();
  Send(FtpCommand::CwdHome);
}

void FtpProtocol::StartWalk() {
  walk_ = Walk::NotStarted;
  segment_start_ = next_segment_ = 0;
  path_ = request_ ? request_->Path() : NarrowString();
}

void FtpProtocol::WalkOn() {
  // SIZE goes first where the server knows it, and its reply then decides about entering the name
  // as a folder.
  if (NextSegment()) return Send(quirks_.size_unsupported ? FtpCommand::CwdSegment : FtpCommand::SizeSegment);
  TransferStep();
}

std::optional<std::string_view> FtpProtocol::NextSegment() {
  if (walk_ == Walk::NotStarted) {
    walk_ = Walk::Folders;
    next_segment_ = 0;
  }
  // "pub/a/x" gives "pub", "a" and then "x" with the walk at the file. "pub/a/" ends after "a"
  // with the walk done, which leads to a listing.
  if (walk_ == Walk::Done || walk_ == Walk::AtFile || next_segment_ >= path_.size()) {
    if (walk_ != Walk::AtFile) walk_ = Walk::Done;
    return std::nullopt;
  }
  segment_start_ = next_segment_;
  const size_t slash = path_.find('/', segment_start_);
  if (slash != NarrowString::npos) {
    next_segment_ = slash + 1;
    return CurrentSegment();
  }
  next_segment_ = path_.size();
  walk_ = Walk::AtFile;
  // A file of a known type is fetched by its name, without trying it as a folder first.
  const FtpTransferType type = request_ ? request_->Type() : FtpTransferType::Unspecified;
  // The segment's start has been moved already, so RestOfPath names the file although no segment
  // is returned.
  if (type == FtpTransferType::Ascii || type == FtpTransferType::Image) return std::nullopt;
  return CurrentSegment();
}

std::string_view FtpProtocol::CurrentSegment() const {
  std::string_view segment = std::string_view(path_).substr(segment_start_, next_segment_ - segment_start_);
  // next_segment_ points behind the slash, so the slash is cut off here.
  if (segment.ends_with('/')) segment.remove_suffix(1);
  return segment;
}

std::string_view FtpProtocol::RestOfPath() const { return std::string_view(path_).substr(segment_start_); }

void FtpProtocol::ReadFileSize(const Reply& reply) {
  const auto size = TextToInt64(FirstWord(reply.text));
  // An unreadable or negative number makes the size unknown, not zero.
  request_->SetFileSize(size && *size >= 0 ? std::optional(static_cast<uint64_t>(*size)) : std::nullopt);
}

void FtpProtocol::ReadModificationTime(const Reply& reply) { request_->CheckModificationTime(FirstWord(reply.text)); }

// The data connection.

bool FtpProtocol::OpenPassive(const Reply& reply) {
  const auto numbers = PassiveNumbers(reply.text);
  if (!numbers || !control_) {
    SetProgressInformation(ProgressKind::ErrorText, 0, FromUtf8OrLatin1(TrimAsciiSpace(std::string_view(reply.text))));
    FailRequest(UrlError::FtpDataConnectionFailed, false);
    return false;
  }
  const auto& n = *numbers;
  // Data go only to the server itself, never to a host that the server names.
  const NarrowString named = Format("%u.%u.%u.%u", n[0], n[1], n[2], n[3]);
  if (named != control_->PeerAddress().ToText()) {
    SetProgressInformation(ProgressKind::ErrorText, 0, FromUtf8OrLatin1(TrimAsciiSpace(std::string_view(reply.text))));
    FailRequest(UrlError::FtpDataConnectionFailed, false);
    return false;
  }
  return OpenDataConnection(n[4] * 256 + n[5]);
}

bool FtpProtocol::OpenExtendedPassive(const Reply& reply) {
  const auto port = ExtendedPassivePort(reply.text);
  if (!port) {
    SetProgressInformation(ProgressKind::ErrorText, 0, FromUtf8OrLatin1(TrimAsciiSpace(std::string_view(reply.text))));
    FailRequest(UrlError::FtpDataConnectionFailed, true);
    return false;
  }
  return OpenDataConnection(*port);
}

bool FtpProtocol::OpenDataConnection(uint32_t port) {
  // Port 0, numbers that five digits can write but a port cannot hold, the control port and the
  // ports of other services are refused. The request is tested before its host name is read.
  const bool usable = port > 0 && port <= UINT16_MAX && port != kFtpControlPort && request_ &&
                      !IsPortBlocked(request_->UniHostName(), static_cast<uint16_t>(port), SchemeType::Ftp);
  if (!usable || !control_) {
    FailRequest(UrlError::FtpDataConnectionFailed, false);
    return false;
  }
  auto socket = MakeComm<SocketComm>(record_.Server(), static_cast<uint16_t>(port), SocketComm::Counting::NotCounted);
  // Uses the address that the control connection has reached, so a new look-up of the name cannot
  // lead to another machine.
  socket->SetFixedAddress(control_->PeerAddress());
  DropDataConnection();
  data_ = MakeComm<FtpDataComm>(static_cast<FtpDataComm::Owner&>(*this), block_mode_);
  data_->AttachLower(std::move(socket));
  // Set after DropDataConnection, which would put it back to Closed, and before Load, so that an
  // end reported while loading counts as a failed connect.
  data_state_ = DataState::Connecting;
  data_->Load();
  return true;
}

void FtpProtocol::DropDataConnection() {
  passive_timer_.Stop();
  data_.reset();
  // A failure stays on record when the connection is dropped after it, until the next one is
  // opened.
  if (data_state_ != DataState::Failed) data_state_ = DataState::Closed;
}

void FtpProtocol::OnDataConnected() {
  data_state_ = DataState::Connected;
  passive_timer_.Stop();
  FtpServerKnowledge& known = Knowledge();
  // Extended passive mode has got through once, so a later failure to connect is not blamed on it
  // and causes no change to PASV.
  if (!known.use_pasv) known.passive_settled = true;
}

void FtpProtocol::OnDataReceived(ByteView data) {
  if (!request_) return;
  last_activity_ms_ = GetRuntimeMS();
  // Data may overtake the reply that announces them, and they prove as well that the transfer has
  // begun.
  NoteDataComing();
  ReportHeaders(state_ == FtpCommand::List);
  // Reporting the start can end the request, so it is looked up again.
  if (request_) request_->Deliver(data);
}

void FtpProtocol::OnDataEnded(UrlError error, bool kept) {
  // Read first, because DropDataConnection changes the state.
  const bool was_connecting = data_state_ == DataState::Connecting;
  if (!kept) DropDataConnection();
  if (!request_) return;
  if (error != UrlError::None && was_connecting) {
    data_state_ = DataState::Failed;
    FtpServerKnowledge& known = Knowledge();
    if (!known.passive_settled && !known.use_pasv) {
      // Extended passive mode does not get through to this server: the request starts afresh in passive mode.
      known.use_pasv = known.passive_settled = true;
      FtpRequest* request = request_;
      LetRequestGo();
      // Set before the record looks for a connection, so that this one is not offered the same
      // request again. It then quits, and the request goes on elsewhere.
      reusable_ = false;
      if (!record_.StartRequest(*request)) request->Fail(UrlError::Internal);
      return Quit();
    }
    const bool reply_follows =
        IsOneOfCommands(state_, {FtpCommand::RetrSegment, FtpCommand::List, FtpCommand::RetrPath});
    // With a transfer command out, the server's reply is still to come and gives the reason.
    // Otherwise nothing would follow, and the request fails here.
    if (!headers_reported_ && !reply_follows) return FailRequest(UrlError::FtpDataConnectionFailed, false);
  }
  data_end_ = error == UrlError::None ? DataEnd::Ended : DataEnd::Failed;
  if (state_ == FtpCommand::List) ReportHeaders(true);
  TryToFinish();
}

void FtpProtocol::OnPassiveTimeOut() {
  if (data_state_ == DataState::Connecting) OnDataEnded(UrlError::ConnectFailed, false);
}

void FtpProtocol::NoteDataComing() {
  // Moves forward only: data that arrive after the closing reply must not undo Complete.
  if (transfer_reply_ == TransferReply::Awaited) transfer_reply_ = TransferReply::DataComing;
}

void FtpProtocol::ReportHeaders(bool is_listing) {
  // Data, closing replies and the data's end all call this; the first in a request counts.
  if (std::exchange(headers_reported_, true) || !request_) return;
  request_->ReportStart(is_listing);
}

/// A transfer is over when the server has said so and the data connection has brought everything; either may come
/// first. An end of the data alone may be a transfer that the server broke off.
void FtpProtocol::TryToFinish() {
  if (!request_ || transfer_reply_ != TransferReply::Complete || data_end_ == DataEnd::Open) return;
  // The control connection is still in order and stays open for other requests.
  if (data_end_ == DataEnd::Failed) return FailRequest(UrlError::FtpTransferAborted, false);
  FinishRequest();
}

// Ending.

void FtpProtocol::FailRequest(UrlError error, bool quit) {
  // The pointer is saved and everything about the transfer is reset before the request hears of
  // its failure, since its answer may lead back here.
  FtpRequest* request = request_;
  LetRequestGo();
  DropDataConnection();
  transfer_reply_ = TransferReply::Awaited;
  // Quit is kept, so that the call of Quit below does not send the command a second time.
  if (state_ != FtpCommand::Quit) state_ = FtpCommand::None;
  if (quit) reusable_ = false;
  if (request) request->Fail(error);
  if (IsStopped()) return;
  if (!reusable_) return Quit();
  NextRequest();
}

void FtpProtocol::FinishRequest() {
  FtpRequest* request = request_;
  LetRequestGo();
  // A block-mode connection stays open for the next file; in stream mode the connection belonged
  // to this file alone.
  if (!data_ || !data_->IsBlockMode()) DropDataConnection();
  transfer_reply_ = TransferReply::Awaited;
  state_ = FtpCommand::None;
  request->Finish();
  if (!IsStopped()) NextRequest();
}

void FtpProtocol::NextRequest() {
  // The last request's end may already have given this connection new work or stopped it.
  if (request_ || IsStopped()) return;
  transfer_reply_ = TransferReply::Awaited;
  if (FtpRequest* next = record_.FindRequestForConnection(*this)) {
    StartRequest(*next, true);
    return;
  }
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  // A request of another login waits for this connection's place.
  if (!reusable_ || prefs.Boolean(NetworkPref::NoConnectionKeepalive) || prefs.Boolean(NetworkPref::OfflineMode) ||
      record_.HasWaitingRequest())
    return Quit();
  last_activity_ms_ = GetRuntimeMS();
  // From here on the watchdog counts the idle time and closes the connection if no request comes.
  SetIdle(true);
}

void FtpProtocol::Quit() {
  if (IsStopped()) return;
  // QUIT is a courtesy: it is written once, and the connection closes without waiting for the
  // answer.
  if (state_ != FtpCommand::Quit && control_) {
    state_ = FtpCommand::Quit;
    SendData(AsBytes(std::string_view("QUIT\r\n")));
  }
  Close();
}

void FtpProtocol::Close() {
  if (IsStopped()) return;
  reusable_ = false;
  Stop();
  // Told last, when the connection is stopped and holds no request any more.
  record_.ConnectionEnded(*this);
}

void FtpProtocol::ConnectionClosed(UrlError error) {
  if (IsStopped()) return;
  reusable_ = false;
  FtpRequest* request = request_;
  LetRequestGo();
  // A reused connection that the server had closed already: the request goes to a new one.
  if (request && unanswered_reuse_ && error == UrlError::None) return Close();
  // The control connection should outlive the transfer, so even a clean close is a loss for a
  // request that is still waiting.
  UrlError failure = error == UrlError::None ? UrlError::ConnectionLost : error;
  // Some servers hang up instead of answering a bad login, so a close after USER or PASS counts as
  // one, and a clean close before any greeting as a refusal.
  if (state_ == FtpCommand::User || state_ == FtpCommand::Pass)
    failure = UrlError::FtpLoginIncorrect;
  else if (session_ == Session::AwaitingGreeting && error == UrlError::None)
    failure = UrlError::FtpLoginRefused;
  if (request) request->Fail(failure);
  Close();
}

void FtpProtocol::OnWatchdog() {
  // Started again before the check, because Quit ends in Stop, which must be the last to touch the
  // timer.
  watchdog_.Start(kWatchdogIntervalMs);
  if (!request_ && GetRuntimeMS() - last_activity_ms_ > kIdleLifetimeMs) Quit();
}

void FtpProtocol::Stop() {
  // Set first, so that whatever the following steps set off finds the session stopped. The request
  // is let go without a word; callers that want it failed do so themselves.
  session_ = Session::Stopped;
  passive_timer_.Stop();
  watchdog_.Stop();
  DropDataConnection();
  LetRequestGo();
  ProtocolComm::Stop();
}

}  // namespace torvi
