/*
 * Feeds a DebugConnection with messages, first as bytes handed straight to Receive and then over a
 * real loopback socket, and checks what arrives at a registered service. A message on the wire is
 * a decimal length, a space and that many 16-bit units, and the first word of the text names the
 * service or a command. RecordingService writes down each call in order, so one list shows
 * delivery, order and the enabled state together.
 */
#include "dom/debug/debug_connection.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "dom/debug/xml_text_tree.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

/// Notes what reaches it, one line each.
class RecordingService final : public DebugService {
 public:
  WideView GetName() const override { return u"probe"; }
  // Another service's name leaves the flag as it was, in OnDisable too.
  void OnEnable(WideView name) override {
    heard.push_back("enable " + ToUtf8(name));
    enabled = name == GetName() || enabled;
  }
  void OnDisable(WideView name) override {
    heard.push_back("disable " + ToUtf8(name));
    enabled = enabled && name != GetName();
  }
  // Notes the root's name and the text of its first child, or nothing when it has no children.
  void OnXmlMessage(WideView service, const XmlTextNode& root) override {
    heard.push_back("xml " + ToUtf8(service) + " " + ToUtf8(root.name) + " " +
                    (root.children.empty() ? "" : ToUtf8(root.children[0]->text)));
  }
  void OnMessage(WideView service, WideView text) override {
    heard.push_back("text " + ToUtf8(service) + " [" + ToUtf8(text) + "]");
  }

  std::vector<std::string> heard;
};

// Each unit becomes two bytes, the high one first, so "1" is 00 31. Lengths count units, not
// bytes.
ByteVector Wire(std::u16string_view text) {
  ByteVector bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
    bytes.push_back(static_cast<uint8_t>(unit));
  }
  return bytes;
}

class DebugConnectionTest : public EngineTest {
 protected:
  DebugConnectionTest() { connection_.AddService(service_); }

  // Declared before the connection, so the service is destroyed after the connection it was added
  // to.
  RecordingService service_;
  DebugConnection connection_;
};

TEST_F(DebugConnectionTest, MessagesReachTheServicesWhateverTheReadsCutThemInto) {
  // The length counts what follows the space: "svc hello" is 9 units. A text of one word has no
  // service name and arrives under *data. The text "<?xml x" starts like XML but does not parse,
  // so it is delivered as plain text.
  const std::u16string stream =
      u"13 *enable probe"
      u"9 svc hello"
      u"4 bare"
      u"33 svc <?xml version='1.0'?><a>t</a>"
      u"11 svc <?xml x"
      u"14 *disable probe";
  const ByteVector bytes = Wire(stream);
  // One byte at a time, so that reads end inside a unit, a length and a text.
  for (const uint8_t byte : bytes) ASSERT_EQ(connection_.Receive(ByteView(&byte, 1)), STATUS_OK);
  const std::vector<std::string> expected = {"enable probe", "text svc [hello]",   "text *data [bare]",
                                             "xml svc a t",  "text svc [<?xml x]", "disable probe"};
  EXPECT_EQ(service_.heard, expected);
  EXPECT_FALSE(service_.enabled);
}

TEST_F(DebugConnectionTest, AMalformedLengthLosesWhatWasReceived) {
  // The three faults are a length of zero, digits without a space after them and a number of
  // twenty digits. The message "a b" stands before each in the same bytes and is still delivered,
  // although the call returns an error.
  for (const std::u16string_view bad : {u"0 x", u"5xhello", u"12345678901234567890 x"}) {
    EXPECT_EQ(connection_.Receive(Wire(Concat(u"3 a b", bad))), STATUS_ERROR) << ToUtf8(bad);
    // What follows starts afresh.
    EXPECT_EQ(connection_.Receive(Wire(u"5 c def")), STATUS_OK);
  }
  const std::vector<std::string> expected = {"text a [b]",   "text c [def]", "text a [b]",
                                             "text c [def]", "text a [b]",   "text c [def]"};
  EXPECT_EQ(service_.heard, expected);
}

/// A proxy on a loopback port that reads what the connection announces and then enables the service.
TEST_F(DebugConnectionTest, TheConnectionAnnouncesItsServicesAndHearsTheProxy) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the system choose a free one, and getsockname reads the choice back for Connect.
  // Listening starts before the thread does, so a connection made before accept is reached waits
  // in the queue.
  sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

  std::string announced;
  std::thread proxy([&] {
    const int peer = accept(listener, nullptr, nullptr);
    const size_t wanted = Wire(u"15 *services probe").size();
    char buffer[256];
    // A stream may hand over the announcement in pieces, so the proxy reads until it has all 18
    // units, which are 36 bytes, or the peer ends.
    while (announced.size() < wanted) {
      const ssize_t got = read(peer, buffer, sizeof buffer);
      if (got <= 0) break;
      announced.append(buffer, static_cast<size_t>(got));
    }
    const ByteVector reply = Wire(u"13 *enable probe");
    EXPECT_EQ(write(peer, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    close(peer);
  });
  ASSERT_EQ(connection_.Connect(u"127.0.0.1", ntohs(address.sin_port)), STATUS_OK);
  // The service hears the proxy while messages run here. The proxy closes its end after the reply,
  // which is what ends this wait.
  EXPECT_TRUE(RunMessagesUntil([&] { return !connection_.IsConnected(); }, 10'000));
  // The thread writes to announced, so it is read only after the join.
  proxy.join();
  close(listener);

  const ByteVector expected = Wire(u"15 *services probe");
  EXPECT_EQ(announced, std::string(expected.begin(), expected.end()));
  // The proxy enabled the service and went; the end of the connection disables it again.
  EXPECT_EQ(service_.heard, (std::vector<std::string>{"enable probe", "disable probe"}));
}

TEST_F(DebugConnectionTest, OnlyADottedAddressIsConnectedTo) {
  EXPECT_EQ(connection_.Connect(u"localhost", 7001), STATUS_ERROR);
  EXPECT_FALSE(connection_.IsConnected());
}

}  // namespace
}  // namespace torvi
