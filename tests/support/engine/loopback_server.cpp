/*
 * Serves HTTP to the engine from threads of the test process, and runs server programs such as
 * nginx beside it. One thread accepts connections and gives each a thread of its own, which reads
 * requests in turn, records them under a mutex and hands them to the test's callback to answer on
 * the same socket. A connection's thread raises a flag as it ends; the accepting thread then joins
 * it and closes its socket, and the destructor does so for the rest. A server program is retried
 * on new ports until /proc shows that it listens itself.
 */
#include "support/engine/loopback_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "foundation/memory/allocator.h"
#include "foundation/strings/ascii.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

sockaddr_in Loopback(uint16_t port) { return {AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}, {}}; }

/// Listens on a port of 127.0.0.1 that no earlier server of this process had: the client remembers what it learned
/// of each server by its address, and a later server on the same port would find those memories its own.
int Listen(uint16_t& port) {
  static std::mutex mutex;
  static std::set<uint16_t> taken;
  const std::lock_guard lock(mutex);
  constexpr int kTries = 100;
  for (int tries = 0; tries < kTries; ++tries) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 leaves the choice to the kernel; getsockname then writes the chosen port back into
    // `address`, in network byte order.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(listener, generic, length) || listen(listener, 32) || getsockname(listener, generic, &length)) {
      close(listener);
      break;
    }
    port = ntohs(address.sin_port);
    // The insertion fails for a port handed out before; that listener is closed and the kernel
    // asked again.
    if (taken.insert(port).second) return listener;
    close(listener);
  }
  throw std::runtime_error("cannot listen on loopback");
}

enum class Listener { None, Ours, Another };

/// Who listens on IPv4 `port`: the process `pid`, another one, or nobody yet.
Listener ListenerOf(uint16_t port, pid_t pid) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  char wanted[8];
  // The table writes ports as four upper-case hex digits after the address, so 8080 is looked for
  // as ":1F90" at the end of "0100007F:1F90".
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  constexpr std::string_view kListenState = "0A";
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state != kListenState || !local.ends_with(wanted)) continue;
    // A process's descriptor links read "socket:[inode]", so a link with this inode shows that
    // `pid` holds the listening socket.
    const std::string socket = "socket:[" + inode + "]";
    std::error_code error;
    // With `error` given, a folder that cannot be opened has no entries, and the answer becomes
    // Another.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
      if (std::filesystem::read_symlink(entry.path(), error).string() == socket) return Listener::Ours;
    return Listener::Another;
  }
  return Listener::None;
}

/// Other processes keep real time, whatever the engine's clock does.
bool WaitFor(const std::function<bool()>& condition) { return WaitInRealTime(condition, std::chrono::seconds(10)); }

std::string AddressOf(uint16_t port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> NginxCommand(const std::string& folder, const std::string& directives, uint16_t port) {
  // The stream is flushed and closed when this function returns, which is before the program is
  // spawned and reads the file.
  std::ofstream config(folder + "/nginx.conf");
  // Without a daemon or a master process, nginx stays in the process that was spawned: its pid is
  // the one that ListenerOf looks into and that the destructor kills.
  config << "daemon off; master_process off; pid nginx.pid; events {}\nhttp {\n";
  for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) config << kind << "_temp_path temp;\n";
  config << "log_format brief '$connection $status $pipe $uri $sent_http_transfer_encoding'; access_log access.log "
            "brief;\n"
         << "server { listen 127.0.0.1:" << port << "; root www; " << directives << " } }\n";
  // With -p, the relative names in the configuration, such as www and access.log, lie under
  // `folder`.
  return {"/usr/sbin/nginx", "-p", folder, "-c", "nginx.conf", "-e", "error.log"};
}

}  // namespace

std::string LoopbackServer::Exchange::Path() const { return std::string(Split(head, ' ')[1]); }

std::string LoopbackServer::Exchange::Header(const std::string& name) const {
  // The line break in front keeps "Length" from being found inside "Content-Length". The 4 below
  // counts that break and the ": ", so for "\r\nHost: x" the value starts 8 characters on.
  const size_t found = FindIgnoreCase(head, "\r\n" + name + ": ");
  const size_t start = found + name.size() + 4;
  return found == head.npos ? "" : head.substr(start, head.find('\r', start) - start);
}

bool LoopbackServer::Exchange::Write(std::string_view bytes) const {
  // MSG_NOSIGNAL turns a write to a client that has gone into an error; otherwise SIGPIPE could
  // end the whole test process. A partly sent text counts as failure too.
  return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool LoopbackServer::Exchange::WaitUntilClientLeaves(std::chrono::milliseconds patience) const {
  // Fixed once, so that an interrupted poll goes on with the time that is left.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // POLLRDHUP reports the client's close even while bytes that it sent earlier are still unread.
    pollfd watched{socket, POLLRDHUP, 0};
    if (poll(&watched, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
  }
}

void LoopbackServer::Exchange::Respond(std::string_view content, const std::string& headers,
                                       const std::string& status) const {
  // The blank line follows `headers` directly, so each of them must end in "\r\n". Respond("hi")
  // sends a Content-Length of 2 and leaves the connection open for the next request.
  Write("HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n" + headers + "\r\n" +
        std::string(content));
}

// Only shuts down: the descriptor is closed after the connection's thread has been joined, so its
// number cannot pass to another file while Serve still reads from it.
void LoopbackServer::Exchange::Close() const { shutdown(socket, SHUT_RDWR); }

// Members are made in the order of their declaration. `port_` must come before `listener_`, whose
// making fills it in, and `acceptor_` last, since its thread uses the others at once.
LoopbackServer::LoopbackServer(std::function<void(const Exchange&)> answer)
    : answer_(std::move(answer)), listener_(Listen(port_)), acceptor_([this] { Accept(); }) {}

LoopbackServer::~LoopbackServer() {
  // Makes the blocked accept4 fail, which ends Accept. Only after the join may this thread touch
  // `connections_`, which has no lock of its own.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  for (Connection& connection : connections_) {
    // Wakes a thread that waits in recv. One that is inside the callback is joined only when the
    // callback returns.
    shutdown(connection.socket, SHUT_RDWR);
    connection.thread.join();
    close(connection.socket);
  }
}

std::string LoopbackServer::Address(const std::string& path) const { return AddressOf(port_, path); }

// A copy, since connection threads go on adding. The sockets in it are usable only while their
// connections are open; a closed number may be given out again.
std::vector<LoopbackServer::Exchange> LoopbackServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::WasAskedFor(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return std::ranges::any_of(requests_, [&](const Exchange& exchange) { return exchange.Path() == path; });
}

// The server's threads take memory outside the engine's count, so that what it keeps of the requests it answered is
// not taken for memory that the browser kept.
void LoopbackServer::Accept() {
  const UnlimitedAllocationScope server_memory;
  for (;;) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      // Only a listener that has been shut down ends the server.
      if (errno != EINTR && errno != ECONNABORTED && errno != EMFILE && errno != ENFILE) return;
      const bool out_of_files = errno == EMFILE || errno == ENFILE;
      CloseEndedConnections();
      // The refused connection stays in the queue, so without a pause accept4 would fail again at
      // once and the loop would spin.
      if (out_of_files) WaitForEndedConnection();
      continue;
    }
    CloseEndedConnections();
    const int on = 1;
    // Small separate writes leave at once instead of waiting for the client to acknowledge earlier
    // ones.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ++connection_count_;
    // Lives on the heap because the thread keeps a reference to it while `connections_` moves its
    // elements about.
    auto ended = std::make_unique<std::atomic<bool>>(false);
    std::atomic<bool>& flag = *ended;
    connections_.push_back({socket, std::move(ended), std::thread([this, socket, &flag] {
                              Serve(socket);
                              // Taken before the flag is set, so that WaitForEndedConnection
                              // cannot miss the signal between its check and its sleep.
                              const std::lock_guard lock(mutex_);
                              flag = true;
                              connection_ended_.notify_all();
                            })});
  }
}

// Files that the rest of the process lets go of give no signal, so the wait is also cut short after a while.
void LoopbackServer::WaitForEndedConnection() {
  std::unique_lock lock(mutex_);
  connection_ended_.wait_for(lock, std::chrono::milliseconds(10), [this] {
    return std::ranges::any_of(connections_, [](const Connection& connection) { return connection.ended->load(); });
  });
}

// Called on the accepting thread alone, the only one that changes `connections_` while the server
// runs.
void LoopbackServer::CloseEndedConnections() {
  std::erase_if(connections_, [](Connection& connection) {
    if (!*connection.ended) return false;
    connection.thread.join();
    close(connection.socket);
    return true;
  });
}

void LoopbackServer::Serve(int socket) {
  const UnlimitedAllocationScope server_memory;
  // Bytes read but not yet used. What follows one request's body stays here as the start of the
  // next request.
  std::string input;
  const auto read_more = [&] {
    char buffer[16384];
    const ssize_t size = recv(socket, buffer, sizeof buffer, 0);
    if (size > 0) input.append(buffer, static_cast<size_t>(size));
    return size > 0;
  };
  for (;;) {
    while (input.find("\r\n\r\n") == input.npos)
      if (!read_more()) return;
    // The head keeps its closing blank line, so its size is also the offset of the body.
    Exchange exchange{socket, input.substr(0, input.find("\r\n\r\n") + 4), {}, false};
    // A client that sent Expect may hold its body back until it gets this interim answer.
    if (!exchange.Header("Expect").empty()) exchange.Write("HTTP/1.1 100 Continue\r\n\r\n");
    // The leading zero makes a missing header count as 0, while "12" becomes "012", still read as
    // decimal 12.
    const size_t length = std::stoul("0" + exchange.Header("Content-Length"));
    while (input.size() < exchange.head.size() + length)
      if (!read_more()) return;
    exchange.body = input.substr(exchange.head.size(), length);
    input.erase(0, exchange.head.size() + length);
    exchange.next_is_waiting = !input.empty();
    {
      const std::lock_guard lock(mutex_);
      // Recorded before it is answered, so a test that has seen the answer finds the request. The
      // lock is released before the callback, which may therefore call Requests() itself.
      requests_.push_back(exchange);
    }
    // Callbacks for different connections may run at the same time, so state that they share needs
    // its own protection.
    answer_(exchange);
  }
}

void Gate::Open() {
  const std::lock_guard lock(mutex_);
  open_ = true;
  opened_.notify_all();
}

void Gate::Pass() {
  constexpr auto kLongestHold = std::chrono::seconds(10);
  std::unique_lock lock(mutex_);
  // The result is ignored: a thread goes on after the time-out just as if the gate had been
  // opened. Once open, the gate stays open.
  opened_.wait_for(lock, kLongestHold, [this] { return open_; });
}

uint16_t FreePort() {
  uint16_t port = 0;
  // The port stays in the set kept by Listen, so no later LoopbackServer of this process gets it.
  close(Listen(port));
  return port;
}

ServerProcess::ServerProcess(const Command& command, uint16_t& port) {
  constexpr int kStarts = 5;
  for (int start = 0; start < kStarts; ++start) {
    port = FreePort();
    const std::vector<std::string> line = command(port);
    std::vector<char*> words;
    // The pointers lead into `line`, which must live until the spawn.
    for (const std::string& word : line) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    if (posix_spawn(&process_, words[0], nullptr, nullptr, words.data(), environ) != 0)
      throw std::runtime_error("cannot start " + line[0]);
    Listener listener = Listener::None;
    bool ended = false;
    WaitFor([&] {
      listener = ListenerOf(port, process_);
      // waitpid also reaps an exited program. Its pid may then be given to another process, so
      // `ended` keeps the kill below from using it.
      ended = listener == Listener::None && waitpid(process_, nullptr, WNOHANG) == process_;
      return listener != Listener::None || ended;
    });
    if (listener == Listener::Ours) return;
    // It could not bind the port, or another program has it: the connections would go elsewhere.
    if (!ended) {
      kill(process_, SIGKILL);
      waitpid(process_, nullptr, 0);
    }
  }
  throw std::runtime_error("a server did not come to listen on a port of its own");
}

ServerProcess::~ServerProcess() {
  kill(process_, SIGKILL);
  // Reaps the program, so that no zombie is left and its port is let go before this returns.
  waitpid(process_, nullptr, 0);
}

// `port_` is declared before `process_`, whose constructor writes it; in the other order its
// initial 0 would overwrite the port found.
Nginx::Nginx(const std::string& folder, const std::string& directives)
    : folder_(folder), process_([&](uint16_t port) { return NginxCommand(folder, directives, port); }, port_) {}

std::string Nginx::Address(const std::string& path) const { return AddressOf(port_, path); }

std::vector<std::string> Nginx::AccessLog(size_t count) const {
  std::vector<std::string> lines;
  WaitFor([&] {
    // Each try reads the whole log again. On a time-out the caller gets the lines there are, which
    // may be fewer than `count`.
    lines.clear();
    std::ifstream log(folder_ + "/access.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines.size() >= count;
  });
  return lines;
}

}  // namespace torvi
