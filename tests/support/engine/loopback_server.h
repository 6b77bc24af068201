#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvi {

/// A scripted HTTP server on 127.0.0.1, with a thread for each connection.
class LoopbackServer {
 public:
  /// One request, and the means to answer it.
  struct Exchange {
    /// The request line's target.
    std::string Path() const;
    /// Empty when missing.
    std::string Header(const std::string& name) const;
    /// False once the client has gone.
    bool Write(std::string_view bytes) const;
    /// Waits until the client closes the connection; false when it has not after `patience`.
    bool WaitUntilClientLeaves(std::chrono::milliseconds patience) const;
    /// A whole response. `headers` are complete lines.
    void Respond(std::string_view body, const std::string& headers = {}, const std::string& status = "200 OK") const;
    void Close() const;

    int socket;
    std::string head;
    std::string body;
    /// The client sent the next request before this one was answered.
    bool next_is_waiting;
  };

  explicit LoopbackServer(std::function<void(const Exchange&)> answer);
  ~LoopbackServer();

  uint16_t Port() const { return port_; }
  std::string Address(const std::string& path = "/") const;
  int ConnectionCount() const { return connection_count_; }
  std::vector<Exchange> Requests() const;
  /// Whether a request for `path` has come.
  bool WasAskedFor(const std::string& path) const;

 private:
  void Accept();
  void Serve(int socket);

  std::function<void(const Exchange&)> answer_;
  uint16_t port_ = 0;
  int listener_;
  std::atomic<int> connection_count_ = 0;
  mutable std::mutex mutex_;
  std::vector<Exchange> requests_;
  /// A connection whose client has gone is closed when the next one comes, so that a long run of them does not use
  /// up the process's files.
  struct Connection {
    int socket;
    std::unique_ptr<std::atomic<bool>> ended;
    std::thread thread;
  };
  void CloseEndedConnections();
  /// Waits a little for a connection to end, when the process has no file left for a new one.
  void WaitForEndedConnection();
  std::condition_variable connection_ended_;

  std::vector<Connection> connections_;
  std::thread acceptor_;
};

/// Keeps the server's answers waiting on it until the test opens it, so that the test sees the browser while they
/// are on their way. It must outlive the server whose threads wait here; a gate never opened lets them go after
/// some seconds, so that a test that fails early does not hang.
class Gate {
 public:
  void Open();
  /// On a server's thread: returns once the gate is open.
  void Pass();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

/// A port that nothing listens on.
uint16_t FreePort();

/// A server program that runs while this object lives, listening on 127.0.0.1.
class ServerProcess {
 public:
  /// The program's command line for a given port.
  using Command = std::function<std::vector<std::string>(uint16_t port)>;
  /// Starts the program on a free port, sets `port` to it, and waits until the program itself listens there. A
  /// port found free may be taken by another program before this one binds it, so a start that fails is tried
  /// again on another port.
  ServerProcess(const Command& command, uint16_t& port);
  ServerProcess(const ServerProcess&) = delete;
  ~ServerProcess();

 private:
  int process_ = 0;
};

/// nginx, serving the files in `folder`/www with the given directives in its server block.
class Nginx {
 public:
  Nginx(const std::string& folder, const std::string& directives);

  uint16_t Port() const { return port_; }
  std::string Address(const std::string& path) const;
  /// Waits for that many lines of "connection status pipelined(p or .) path transfer-coding(or -)".
  std::vector<std::string> AccessLog(size_t count) const;

 private:
  std::string folder_;
  uint16_t port_ = 0;
  ServerProcess process_;
};

}  // namespace torvi
