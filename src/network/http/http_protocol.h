#pragma once

#include <deque>

#include "foundation/messages/timer.h"
#include "network/http/http_response_reader.h"
#include "network/protocol_comm.h"

namespace torvi {

class HttpRequest;
class HttpServerRecord;
class HttpTunnel;

/// One HTTP connection: writes its queue of requests, reads their responses in the same order, and when the
/// connection ends, finishes, fails or moves each request that is left.
class HttpProtocol final : public ProtocolComm {
 public:
  /// `tunnel` is the link below that goes through a proxy, if any.
  HttpProtocol(HttpServerRecord& record, const HttpTunnel* tunnel);

  bool CanAcceptRequest() const;
  void AddRequest(HttpRequest& request);
  /// Its owner no longer wants it. A request that was written takes the connection with it, unless little is left.
  void RemoveRequest(HttpRequest& request);
  size_t CountRequests() const;
  /// Of those that wait behind another request.
  size_t CountUnwrittenRequests() const;
  HttpRequest* TakeUnsentRequest();
  /// Takes no further request, and closes when those it has are answered.
  void MarkClose();

  void Stop() override;
  void ConnectionEstablished() override;
  void RequestMoreData() override;
  void ProcessReceivedData() override;
  void ConnectionClosed(UrlError error) override;
  void SetProgressInformation(ProgressKind kind, uint64_t number = 0, WideView text = {}) override;
  MessageHandler* RequestingHandler() const override;
  /// The address of the request now being answered.
  NarrowString PageAddress() const override;

 private:
  enum class Stage { Unwritten, AwaitingContinue, SendingBody, Written };
  struct Entry {
    /// Null once it was removed after being written.
    HttpRequest* request;
    Stage stage = Stage::Unwritten;
    /// Written before the response to the request ahead had ended.
    bool pipelined = false;
  };

  HttpRequest* Current() const { return queue_.empty() ? nullptr : queue_.front().request; }
  /// Runs a step from the message loop; when it raises, the connection fails.
  void Guarded(void (HttpProtocol::*step)());

  // Writing.
  void SendQueuedRequests();
  bool MayPipeline(const Entry& ahead, const Entry& entry) const;
  /// Adds the request's head to those that are written together.
  void WriteHead(Entry& entry, NarrowString& heads);
  void WriteBodyPiece(Entry& entry);
  void OnContinueTimeOut();

  // Reading.
  void BeginResponse();
  void Consume(std::string_view input);
  void HandleInterimResponse();
  void HandleFinalHead();
  void HandleFormatError();
  void FinishResponse();
  void TurnToNextRequest();

  // Ending.
  void BecomeIdle();
  void OnWatchdog();
  void OnEmptyBodyWaitOver();
  UrlError VerdictOn(const Entry& entry, UrlError error);
  void RequeueRequests(size_t from);
  /// Takes no request beyond the one in front; `others_too` asks the server's other connections the same.
  void FinishConnection(bool others_too);
  /// Closes the connection and moves its requests; the first fails with `failure` instead, unless that is None.
  void Close(UrlError failure);

  HttpServerRecord& record_;
  const HttpTunnel* const tunnel_;
  std::deque<Entry> queue_;
  HttpResponseReader reader_;
  bool established_ = false;
  bool closing_ = false;
  bool stopped_ = false;
  uint64_t requests_assigned_ = 0;
  uint64_t responses_finished_ = 0;
  uint64_t keep_alive_maximum_ = 0;
  double last_activity_ms_;
  bool delay_reported_ = false;
  Timer send_timer_{[this] { Guarded(&HttpProtocol::SendQueuedRequests); }};
  Timer continue_timer_{[this] { Guarded(&HttpProtocol::OnContinueTimeOut); }};
  Timer watchdog_{[this] { Guarded(&HttpProtocol::OnWatchdog); }};
  Timer empty_body_wait_{[this] { Guarded(&HttpProtocol::OnEmptyBodyWaitOver); }};
};

}  // namespace torvi
