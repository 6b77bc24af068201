// The HTTP client against nginx and tinyproxy.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "network/network_manager.h"
#include "prefs/collections/network_prefs.h"
#include "stop_once_listener.h"
#include "support/engine/load_test.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_hand_off_list.h"

namespace torvi {
namespace {

using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;

// Each test starts with page.html already in the www folder under the device's root, which is also
// the root that the nginx instances are started with.
class RealServersTest : public LoadTest {
 protected:
  RealServersTest() {
    // Creating "closed" makes www on the way. An ofstream does not create folders, so this has to
    // come before the first Publish.
    std::filesystem::create_directories(device_.Root() + "/www/closed");
    Publish("page.html", page_);
  }

  // Replaces a file of the same name. The stream is a temporary, so the content is flushed and the
  // file closed by the end of the statement, before a server can be asked for it.
  void Publish(const std::string& name, const std::string& content) {
    std::ofstream(device_.Root() + "/www/" + name) << content;
  }

  // 50,003 bytes. As a member it is initialised before the constructor's body publishes it.
  const std::string page_ = "<p>" + std::string(50'000, 'x');
};

TEST_F(RealServersTest, KeepsTheConnectionAndPipelinesChunkedGzip) {
  // /old only redirects, so the one Load below makes two requests: the 301 and then the page.
  const Nginx nginx(device_.Root(), "gzip on; location = /old { return 301 /page.html; }");
  const Url first = Load(nginx.Address("/old"));
  EXPECT_EQ(first.GetResponseHeader("Content-Encoding"), "gzip");
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two texts of 50,003 bytes.
  EXPECT_TRUE(ReadUrlBytes(first) == page_);
  // One line for the redirect and one for the page. Their first fields must agree, which shows
  // that the connection outlived the redirect.
  const auto log = nginx.AccessLog(2);
  EXPECT_EQ(Split(log.at(0), ' ')[0], Split(log.at(1), ' ')[0]);
  EXPECT_THAT(log.at(1), EndsWith(" chunked"));

  MessageHandler handler;
  std::vector<Url> urls;
  // The query makes thirty different addresses of one file, and all are started before any
  // messages run, so the requests are outstanding together.
  for (int i = 0; i < 30; ++i)
    urls.emplace_back(UrlApi::GetUrlNarrow(nginx.Address("/page.html?" + std::to_string(i)))).Load(&handler, {});
  ASSERT_TRUE(RunMessagesUntil([&] { return std::ranges::all_of(urls, &Url::IsLoaded); }));
  for (const Url& url : urls) EXPECT_TRUE(ReadUrlBytes(url) == page_);
  // 32 lines are the 2 from the redirect and the 30 from the loop. One line with the p mark is
  // enough, since how many requests get pipelined is left open.
  EXPECT_THAT(nginx.AccessLog(32), Contains(HasSubstr(" 200 p ")));
}

TEST_F(RealServersTest, RevalidatesFromTheDiskCacheAfterARestart) {
  const Nginx nginx(device_.Root(), "");
  Fetch(nginx.Address("/page.html"));
  RestartEngine();
  EXPECT_TRUE(Fetch(nginx.Address("/page.html")) == page_);
  // A 304 carries no body, so the page just compared came from the cache that outlived the
  // restart.
  EXPECT_THAT(nginx.AccessLog(2).back(), HasSubstr(" 304 "));
  // nginx builds its ETag from the modification time and the size, so the shorter text counts as
  // new even when written within the same second.
  Publish("page.html", "changed");
  EXPECT_EQ(Fetch(nginx.Address("/page.html")), "changed");
}

TEST_F(RealServersTest, ResumesAStoppedDownloadByteForByte) {
  StopOnceListener listener;
  std::string content(8 << 20, '\0');
  // The default seed gives the same 8 MiB in each run, and the bytes vary with their position, so
  // a resume from a wrong offset would show.
  std::ranges::generate(content, std::minstd_rand());
  Publish("big.bin", content);
  const Nginx nginx(device_.Root(), "");
  TransferManager::Get().AddListener(listener);
  // The folder has no default, and a bare name would otherwise land in the working folder.
  FolderManager::Get().SetFolder(Folder::Download, u"\\My Documents\\");
  TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(nginx.Address("/big.bin")));
  ASSERT_EQ(item.Start(u"big.bin"), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
  EXPECT_EQ(listener.last, TransferEvent::Stopped);
  // The stop must leave the transfer short, or Resume would have nothing to do.
  EXPECT_LT(item.BytesLoaded(), content.size());
  item.Resume();
  ASSERT_TRUE(RunMessagesUntil([&] { return !item.IsTransferring(); }));
  EXPECT_EQ(listener.last, TransferEvent::Finished);
  EXPECT_TRUE(device_.ReadFile(u"big.bin", Folder::Download) == content);
  // 206 means that the rest was fetched as a range and not the whole file again.
  EXPECT_THAT(nginx.AccessLog(2), Contains(HasSubstr(" 206 ")));

  TransferItem& missing = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(nginx.Address("/missing")));
  // Aims at the name of the finished file: a transfer that fails must leave that file at its full
  // length.
  ASSERT_EQ(missing.Start(u"big.bin"), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !missing.IsTransferring(); }));
  EXPECT_EQ(listener.last, TransferEvent::Failed);
  EXPECT_EQ(device_.ReadFile(u"big.bin", Folder::Download).size(), content.size());
  // The listener lives on this stack frame, so the manager must let go of it first.
  TransferManager::Get().RemoveListener(listener);
}

TEST_F(RealServersTest, LogsInWithBasicCredentialsFromTheAddress) {
  // The password holds a space, so the address below has to spell it p%20w and the client has to
  // decode it before sending.
  Publish("users", "me:{PLAIN}p w\n");
  Publish("closed/a", "inside");
  const Nginx nginx(device_.Root(), "location /closed/ { auth_basic r; auth_basic_user_file www/users; }");
  EXPECT_EQ(Load(nginx.Address("/closed/a")).HttpResponseCode(), 401);
  EXPECT_EQ(Fetch(nginx.Address("/closed/a").insert(std::strlen("http://"), "me:p%20w@")), "inside");
  // Without credentials in the address this was a 401 before; now those of the previous request
  // are used again.
  EXPECT_EQ(Fetch(nginx.Address("/closed/a")), "inside");
}

TEST_F(RealServersTest, GoesThroughAProxyThatWantsCredentialsAndTunnels) {
  struct User : UrlHandOffListener {
    bool OnAuthenticationRequired(const DialogRequest& request) override {
      EXPECT_EQ(request.kind, DialogRequest::Kind::Proxy);
      // Answers from within the callback, and true tells the caller that the request was taken
      // care of.
      UrlHandOffList::Get().Activate(u"me", u"pw", request.url.Id());
      return true;
    }
    void OnHandOffChanged(UrlId, HandOffState) override {}
  } user;
  // In place of the secure link, one that passes everything through.
  struct PlainLink : ProtocolComm {};
  // This lets an https address be served by nginx's plain port at the far end of the tunnel.
  NetworkManager::Get().SetSecureLinkFactory([](ServerName&, uint16_t) { return MakeComm<PlainLink>(); });

  const Nginx nginx(device_.Root(), "");
  const std::string config = device_.Root() + "/proxy.conf";
  uint16_t port = 0;
  const ServerProcess proxy(
      [&](uint16_t free) {
        // The configuration must be on disk before the command line that names it is returned.
        // ConnectPort permits tunnels to nginx's port only, which the refusal at the end relies
        // on.
        std::ofstream(config) << "Listen 127.0.0.1\nPort " << free
                              << "\nBasicAuth me pw\nLogLevel Critical\nTimeout 30\nConnectPort " << nginx.Port()
                              << "\n";
        return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", config};
      },
      port);
  NetworkPrefs& prefs = NetworkPrefs::Get();
  for (auto server : {NetworkStringPref::HttpProxyServer, NetworkStringPref::HttpsProxyServer})
    ASSERT_EQ(prefs.Write(server, u"127.0.0.1:" + ToWideString(port)), STATUS_OK);
  for (auto enabled : {NetworkPref::UseHttpProxy, NetworkPref::UseHttpsProxy})
    ASSERT_EQ(prefs.Write(enabled, 1), STATUS_OK);

  const std::string plain = nginx.Address("/page.html");
  const std::string secure = std::string(plain).insert(std::strlen("http"), "s");
  // No listener is set yet, so nobody can supply the proxy's credentials and the load fails.
  EXPECT_EQ(Fetch(secure), Failure(UrlError::ProxyAuthorizationFailed));
  UrlHandOffList::Get().SetListener(&user);
  for (const std::string& address : {plain, secure}) {
    // Each address starts without the sessions of the requests before it.
    UrlApi::ClearPrivateData({.sessions = true});
    EXPECT_TRUE(Fetch(address) == page_) << address;
  }
  EXPECT_THAT(*UrlApi::GetUrlNarrow(plain).GetResponseHeader("Via"), HasSubstr("tinyproxy"));
  // A free port is not nginx's port, so the proxy turns the CONNECT down.
  const Url refused = Load("https://127.0.0.1:" + std::to_string(FreePort()));
  EXPECT_EQ(refused.GetLoadError(), UrlError::ProxyRefusedTunnel);
  // Whatever the proxy sends with its refusal must not pass for content of the https address.
  EXPECT_EQ(refused.GetContentSize(), 0u);
  UrlHandOffList::Get().SetListener(nullptr);
}

}  // namespace
}  // namespace torvi
