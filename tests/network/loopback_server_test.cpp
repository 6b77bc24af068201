// The scripted server that the network tests and the page fuzzers answer from.
#include "support/engine/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace torvi {
namespace {

/// One request on a connection of its own, closed afterwards; empty when nothing came back within a second.
std::string Fetch(uint16_t port) {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) return {};
  const timeval second{.tv_sec = 1, .tv_usec = 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
    if (send(client, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[256];
      const ssize_t size = recv(client, buffer, sizeof buffer, 0);
      if (size > 0) answer.assign(buffer, static_cast<size_t>(size));
    }
  }
  close(client);
  return answer;
}

TEST(LoopbackServerTest, AnswersManyMoreConnectionsOneAfterAnotherThanTheProcessMayHaveFilesOpen) {
  LoopbackServer server([](const LoopbackServer::Exchange& exchange) { exchange.Respond("ok"); });
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
  // Room for what the process has open already, and a few more.
  rlimit low = old_limit;
  low.rlim_cur = 128;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int answered = 0;
  while (answered < 300 && Fetch(server.Port()).starts_with("HTTP/1.1 200 OK")) ++answered;
  setrlimit(RLIMIT_NOFILE, &old_limit);
  EXPECT_EQ(answered, 300);
}

}  // namespace
}  // namespace torvi
