#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "plugins/activex/activex_module.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

std::string ShippedAllowedObjects() {
  std::ifstream file("data/axobjects.ini");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/// Pages of the time make their requests with the device's XMLHTTP control whenever scripts have ActiveXObject; the
/// device allows it, and nothing else, in the allowed-objects file that the browser ships.
class XmlHttpControlTest : public PageTest {
 protected:
  XmlHttpControlTest() {
    CloseTab();
    RestartEngine([&] {
      // A control of a library of its own, which the shipped file does not name.
      ASSERT_EQ(platform::RegistryKey(platform::RegistryHive::ClassesRoot,
                                      "CLSID\\{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53}\\InprocServer32")
                    .Write("", TEST_CONTROL_PATH),
                STATUS_OK);
      device_.WriteFile(kAllowedObjectsFile, ShippedAllowedObjects(), Folder::UserPrefs);
    });
    OpenNewTab();
  }

  /// Runs `script` in a page of the server until it calls done(text); gives that text.
  std::string Run(const std::string& script) {
    script_ = script;
    LoadUrl(server_.Address("/"));
    EXPECT_TRUE(RunMessagesUntil([&] { return Title().starts_with("="); }, 10'000)) << script;
    return Title().substr(std::min<size_t>(Title().size(), 1));
  }

  std::string script_;
  LoopbackServer foreign_{[](const LoopbackServer::Exchange& exchange) { exchange.Respond("foreign"); }};
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/text")
      return exchange.Respond("plain words", "Content-Type: text/plain\r\nX-Kind: words\r\n");
    if (exchange.Path() == "/xml")
      return exchange.Respond("<list><item>one</item><item>two</item></list>", "Content-Type: text/xml\r\n");
    if (exchange.Path() == "/echo") return exchange.Respond(exchange.head + exchange.body);
    exchange.Respond("<title></title><script>var foreign = '" + foreign_.Address("/") +
                         "';\nfunction done(text) { document.title = '=' + text; }\n" + script_ + "</script>",
                     "Content-Type: text/html\r\n");
  }};
};

TEST_F(XmlHttpControlTest, EitherProgramIdMakesARequestObjectOfThePageAndNoOtherControlIsAllowed) {
  for (const std::string id : {"Microsoft.XMLHTTP", "Msxml2.XMLHTTP", "microsoft.xmlhttp"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Run("var x = new ActiveXObject('" + id + R"(');
        var states = [x.readyState];
        x.onreadystatechange = function () {
          states.push(x.readyState);
          if (x.readyState != 4) return;
          done([states.join(''), x.status, x.statusText, x.responseText,
                            x.getResponseHeader('x-kind'), /X-Kind: words/.test(x.getAllResponseHeaders())].join());
        };
        x.open('GET', '/text');
        x.send(null);)"),
              "01234,200,OK,plain words,words,true");
  }
  EXPECT_EQ(Run("done(String(new ActiveXObject('{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53}')));"), "undefined");
}

TEST_F(XmlHttpControlTest, ARequestIsSentAsMadeAndItsResponseReadAsXmlOrAtOnceWhenSynchronous) {
  EXPECT_EQ(Run(R"(var x = new ActiveXObject('Microsoft.XMLHTTP');
      x.open('POST', '/echo', false);
      x.setRequestHeader('X-Requested-With', 'XMLHttpRequest');
      x.send('a=1');
      var echoed = x.readyState + ':' + /X-Requested-With: XMLHttpRequest/.test(x.responseText) + ':' +
                   /^POST \/echo/.test(x.responseText) + ':' + /a=1$/.test(x.responseText);
      x.open('GET', '/xml', false);
      x.send(null);
      done(echoed + ' ' + x.responseXML.getElementsByTagName('item')[1].firstChild.data);)"),
            "4:true:true:true two");
  // An aborted request is back at the start and tells no handler.
  EXPECT_EQ(Run(R"(var x = new ActiveXObject('Msxml2.XMLHTTP'), told = 0;
      x.open('GET', '/text');
      x.onreadystatechange = function () { ++told; };
      x.send(null);
      x.abort();
      setTimeout(function () { done(x.readyState + ':' + told); }, 200);)"),
            "0:0");
}

TEST_F(XmlHttpControlTest, ARequestToAnotherOriginIsRefusedAsXMLHttpRequestRefusesIt) {
  // The refused send throws, and the state it reached is told after the script, and no later one.
  const std::string refusal = R"(var states = [], thrown;
      x.onreadystatechange = function () { states.push(x.readyState); };
      x.open('GET', foreign);
      try { x.send(null); thrown = 'sent'; } catch (e) { thrown = e.name + ':' + (e.message === ''); }
      setTimeout(function () { done([thrown, states.join(''), x.readyState].join()); }, 200);)";
  const std::string outcome = Run("var x = new XMLHttpRequest();" + refusal);
  EXPECT_EQ(outcome, "Error:true,12,2");
  EXPECT_EQ(Run("var x = new ActiveXObject('Microsoft.XMLHTTP');" + refusal), outcome);
}

TEST_F(XmlHttpControlTest, TheInformationPageListsTheControlAsServedByTheBrowser) {
  LoadUrl("torvi:activex");
  const std::string text = Text();
  EXPECT_EQ(text.find("Not installed"), std::string::npos) << text;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  // The class in bold beside its server, as a class of a library is shown.
  EXPECT_NE(text.find("XMLHTTP {313AA414-6963-4E1C-9528-B68FC1E29FC0}" + program +
                      "Access: Can be created with ActiveXObject()."),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace torvi
