/*
 * Loads pages whose script elements carry compiled files and checks what ran through the status
 * text, and what was refused through the message console. Compiled turns source text into the
 * bytes of such a file, and Serve answers requests from a map of paths to contents. Where messages
 * matter, the console's last id is taken before the load, so that MessagesSince gives only what
 * that load added.
 */
#include <gtest/gtest.h>

#include <map>

#include "dom/environment/script_engine_module.h"
#include "foundation/console/message_console.h"
#include "prefs/collections/script_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/engine/precompiled_script_writer.h"

namespace torvi {
namespace {

// Serves both as the type attribute of the script elements and as the content type Serve sends for
// every file that is not a page.
constexpr char kPrecompiledType[] = "application/vnd.torvi.jsobj";

/// Pages whose scripts come compiled, served with the files beside them.
class PrecompiledScriptPageTest : public PageTest {
 protected:
  // Makes sure the engine is started first, since a test calls this before it loads any page. The
  // file gets the prefix that the preference holds at the time of the call.
  std::string Compiled(WideView source) const {
    EXPECT_EQ(EsEngineManager::Get().EnsureEngineStarted(), STATUS_OK);
    const std::string file =
        WritePrecompiledScript(source, ScriptPrefs::Get().Latin1(ScriptStringPref::PrecompiledScriptPrefix));
    EXPECT_FALSE(file.empty());
    return file;
  }

  // Keeps the map in a member because the handler looks files up at each request, after this call
  // has returned. A path that is not in the map is answered with 404.
  void Serve(std::map<std::string, std::string> files) {
    files_ = std::move(files);
    server_ = std::make_unique<LoopbackServer>([this](const LoopbackServer::Exchange& exchange) {
      const auto file = files_.find(exchange.Path());
      if (file == files_.end()) return exchange.Respond("", {}, "404 Not Found");
      const bool page = file->first.ends_with(".html");
      exchange.Respond(file->second, page ? "Content-Type: text/html\r\n"
                                          : "Content-Type: " + std::string(kPrecompiledType) + "\r\n");
    });
  }

  /// The console's messages since `first`, each "address: message".
  static std::vector<std::string> MessagesSince(uint32_t first) {
    std::vector<std::string> texts;
    const MessageConsole& console = MessageConsole::Get();
    // Ids start at the one after `first`, so a caller passes the LastId() it read before the load.
    // An id for which the console gives no message is skipped.
    for (uint32_t id = first + 1; id <= console.LastId(); ++id)
      if (const ConsoleMessage* message = console.GetMessage(id))
        texts.push_back(ToUtf8(message->url) + ": " + ToUtf8(message->message));
    return texts;
  }

  // Declared before server_, and so destroyed after it: the handler reads this map for as long as
  // the server exists.
  std::map<std::string, std::string> files_;
  std::unique_ptr<LoopbackServer> server_;
};

TEST_F(PrecompiledScriptPageTest, AFileRunsInItsPlaceAndOneThatFailsItsChecksRunsNothing) {
  // The file holds the instructions as compiled, whatever the engine runs in their place once it has checked them.
  const std::string good = Compiled(
      u"(function (n) { for (var i = 0, s = 0; i < n; i++) s += i & 3; order.push('compiled' + s); })(6);"
      u" document.write('<b>written</b> ');");
  // The digest is a file's last 32 bytes: a byte changed before it, or a file cut short, is refused.
  const std::string touched = Compiled(u"order.push('touched');").replace(20, 1, "\x7f");
  // Forty bytes keep the start of the file but lose its digest, so whatever now stands in the last
  // 32 bytes does not match.
  const std::string cut = Compiled(u"order.push('cut');").substr(0, 40);
  const std::string marker = std::string(kPrecompiledType);
  Serve({{"/page.html",
          "<body><script>var order = ['a'];</script>"
          "<script type='" +
              marker +
              "' src=good.tmf></script>"
              "<script type='" +
              marker +
              "' src=touched.tmf></script>"
              "<script type='" +
              marker +
              "' src=cut.tmf></script>"
              "<script>order.push('z'); status = order.join();</script>after</body>"},
         {"/good.tmf", good},
         {"/touched.tmf", touched},
         {"/cut.tmf", cut}});

  // Has to be read before the load, or the messages of the two refused files would be missed.
  const uint32_t before = MessageConsole::Get().LastId();
  LoadUrl(server_->Address("/page.html"));
  // The loop adds i & 3 for i from 0 to 5, that is 0 + 1 + 2 + 3 + 0 + 1 = 7. Neither refused file
  // leaves a mark between that and z, and the scripts after them still run.
  EXPECT_EQ(ScriptStatus(), "a,compiled7,z");
  // What the compiled script writes lands at its own element, ahead of the text that follows the
  // scripts.
  EXPECT_EQ(Text(), "written after");
  const std::vector<std::string> messages = MessagesSince(before);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("/touched.tmf: The precompiled script is damaged"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("/cut.tmf: "), std::string::npos) << messages[1];
}

// The file is bytes: a server's charset does not turn them into other characters.
TEST_F(PrecompiledScriptPageTest, AFileIsReadAsBytesWhateverTheServerSaysOfItsCharset) {
  // The second character lies outside a single byte, so its code comes out as 4e2d only if the
  // file's bytes arrived unchanged.
  const std::string file = Compiled(u"status = '\u00e9\u4e2d'.charCodeAt(1).toString(16);");
  // A server of its own, because Serve cannot send a charset. The handler refers to file, which is
  // declared earlier and therefore outlives the server.
  const LoopbackServer server([&file](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/a.tmf") return exchange.Respond(file, "Content-Type: text/plain; charset=utf-8\r\n");
    exchange.Respond("<script type=" + std::string(kPrecompiledType) + " src=a.tmf></script>",
                     "Content-Type: text/html\r\n");
  });
  LoadUrl(server.Address("/page.html"));
  EXPECT_EQ(ScriptStatus(), "4e2d");
}

// A script's own text is its file, a byte to a character; text with a character beyond a byte is refused.
TEST_F(PrecompiledScriptPageTest, AScriptWhoseTextIsTheFileRunsItWhenItIsInserted) {
  std::string codes;
  // The cast keeps bytes above 0x7f positive. Where char is signed, 0xff would otherwise be
  // written as -1, which String.fromCharCode turns into the character 0xffff.
  for (const char byte : Compiled(u"order.push('inline');"))
    codes += std::to_string(static_cast<unsigned char>(byte)) + ",";
  // Drops the last comma, which would otherwise end the argument list of String.fromCharCode.
  codes.pop_back();
  const uint32_t before = MessageConsole::Get().LastId();
  LoadHtml(
      "<body><script>var order = [];"
      "function insert(text) { var script = document.createElement('script');"
      " script.type = '" +
      std::string(kPrecompiledType) +
      "'; script.text = text;"
      " document.body.appendChild(script); }"
      "var file = String.fromCharCode(" +
      codes +
      "); insert(file); insert(file + '\\u0100');"
      "order.push('end'); status = order.join();</script>");
  EXPECT_EQ(ScriptStatus(), "inline,end");
  // The one message belongs to the second insert, whose added character 0x100 does not fit into a
  // byte; the first runs without a message.
  EXPECT_EQ(MessagesSince(before).size(), 1u);
}

}  // namespace
}  // namespace torvi
