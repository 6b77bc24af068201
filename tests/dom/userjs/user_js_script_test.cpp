/*
 * Checks how the bytes of a user script file become a script with a header, a text and address
 * patterns, and how a list of paths is loaded into scripts. The first tests build scripts straight
 * from bytes; the later ones write files to a test device and go through the list loader. Loaded
 * scripts are also kept in a shared list, from which later loads get the same object until it is
 * dropped.
 */
#include "dom/userjs/user_js_script.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/console/message_console.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

// The path is the same for each script made here, so the kind depends on the flag alone. The
// result is null for an empty text.
std::unique_ptr<UserJsScript> Script(std::string_view text, bool greasemonkey = false) {
  return UserJsScript::FromBytes(text, u"a.js", greasemonkey);
}

TEST(UserJsScriptTest, TheHeaderNamesTheScriptAndTheAddressesItRunsOn) {
  // Blanks before the slashes, a missing blank after them and a trailing carriage return do no
  // harm. The empty @include adds no pattern that would let other addresses in, the empty @name
  // does not clear the name, and the @name behind the end line is ignored.
  const auto script = Script(
      "  // ==UserScript==\n"
      "// @name   Shop helper  \r\n"
      "// @namespace example\n"
      "//@description trims\n"
      "// @include *://*/shop/?.html\n"
      "// @include\n"
      "// @exclude http://bad.test/*\n"
      "// @name\n"
      "// ==/UserScript==\n"
      "// @name after\n"
      "var x = 1;");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetName(), u"Shop helper");
  EXPECT_EQ(script->GetNamespace(), u"example");
  EXPECT_EQ(script->GetDescription(), u"trims");
  // The question mark stands for exactly one character, so 1.html fits and 12.html does not. The
  // dot is literal, which rules out 1xhtml, and case is ignored. The bad.test address matches the
  // include, but the exclude wins.
  const struct {
    std::u16string_view address;
    bool applies;
  } kAddresses[] = {{u"http://a.test/shop/1.html", true},    {u"HTTPS://A.TEST/SHOP/X.HTML", true},
                    {u"http://a.test/shop/12.html", false},  {u"http://a.test/shop/1xhtml", false},
                    {u"http://bad.test/shop/1.html", false}, {u"http://a.test/other/1.html", false}};
  for (const auto& [address, applies] : kAddresses) EXPECT_EQ(script->AppliesTo(address), applies) << ToUtf8(address);

  EXPECT_EQ(UserJsScript::PatternToRegExp(u"*://*/shop/?.html"), u"^.*://.*/shop/.\\.html$");
}

TEST(UserJsScriptTest, AScriptWithoutHeaderRunsEverywhere) {
  // An opening mark without an end line is no header, so the script has no name and no limits.
  const auto script = Script("alert(1) // ==UserScript== but no end");
  ASSERT_TRUE(script);
  EXPECT_FALSE(script->GetName());
  EXPECT_TRUE(script->AppliesTo(u"http://any.test/"));
  EXPECT_FALSE(Script(""));
}

TEST(UserJsScriptTest, TheTextIsUtf16WithAByteOrderMarkElseTheDeclaredCharsetElseUtf8) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes; a plain literal would end at the first one. The joined
  // string is gone after this statement, so the script must own its text by the time GetText is
  // called.
  const auto big = Script("\xFE\xFF\0x\0="s + "\0\xE9"s);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->GetText(), u"x=\u00E9");
  const auto little = Script("\xFF\xFEx\0"s);
  ASSERT_TRUE(little);
  EXPECT_EQ(little->GetText(), u"x");
  // A lone E9 byte is not valid UTF-8, so this passes only if the declared charset is used.
  const auto latin1 = Script("// ==UserScript==\n// @encoding iso-8859-1\n// ==/UserScript==\n\xE9");
  ASSERT_TRUE(latin1);
  EXPECT_EQ(latin1->GetText().back(), u'\u00E9');
  const auto utf8 = Script("\xC3\xA9");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(utf8->GetText(), u"\u00E9");
}

using UserJsListTest = EngineTest;

TEST_F(UserJsListTest, AFolderGivesItsScriptsAndOptionsDecideTheirKind) {
  device_.WriteFile(u"\\My Documents\\js\\plain.js", "var a;");
  device_.WriteFile(u"\\My Documents\\js\\late.user.js", "var b;");
  device_.WriteFile(u"\\My Documents\\js\\notes.txt", "not a script");
  device_.WriteFile(u"\\My Documents\\js\\empty.js", "");
  device_.WriteFile(u"\\My Documents\\one.user.js", "var c;");
  std::vector<std::shared_ptr<UserJsScript>> scripts;
  // In the folder the name decides: late.user.js becomes a Greasemonkey script. The file named
  // directly with options is not one, despite its .user.js ending. The text file and the empty
  // script are left out, and a blank after a comma, empty entries and a missing file do not make
  // the load fail.
  ASSERT_EQ(UserJsScript::LoadList(u"\\My Documents\\js\\, \\My Documents\\one.user.js;Torvi;other,,"
                                   u"\\My Documents\\missing.js",
                                   scripts),
            STATUS_OK);
  std::vector<std::pair<std::string, bool>> loaded;
  for (const auto& script : scripts) {
    const WideView path = script->GetPath();
    loaded.emplace_back(ToUtf8(path.substr(path.find_last_of(u'\\') + 1)), script->IsGreasemonkey());
  }
  // The order in which a folder yields its files is not fixed, so the pairs are sorted before
  // comparing.
  std::ranges::sort(loaded);
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>>{
                        {"late.user.js", true}, {"one.user.js", false}, {"plain.js", false}}));
}

// A file too large to be a script ends the list: the scripts named after it are not loaded.
TEST_F(UserJsListTest, AFileOfTwoGigabytesEndsTheList) {
  device_.WriteFile(u"\\My Documents\\a.js", "var a;");
  device_.WriteFile(u"\\My Documents\\b.js", "var b;");
  // The file has to exist before resize_file can stretch it to 2147483648 bytes, one more than a
  // signed 32-bit number holds.
  device_.WriteFile(u"\\My Documents\\huge.js", "");
  // Sparse: no disk space is taken.
  std::filesystem::resize_file(device_.HostPath(u"\\My Documents\\huge.js"), uint64_t{1} << 31);
  std::vector<std::shared_ptr<UserJsScript>> scripts;
  // The load still reports success, so the status alone does not tell a caller that the list was
  // cut short.
  ASSERT_EQ(UserJsScript::LoadList(u"\\My Documents\\a.js,\\My Documents\\huge.js,\\My Documents\\b.js", scripts),
            STATUS_OK);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_TRUE(EndsWithIgnoreCase(scripts[0]->GetPath(), u"a.js"));
}

// Every document shares one compiled copy of a file, until the file changes; a document keeps the copy it has.
TEST_F(UserJsListTest, AScriptIsCompiledOnceAndReadAgainWhenItsFileChanges) {
  device_.WriteFile(u"\\My Documents\\a.js", "var first;");
  device_.WriteFile(u"\\My Documents\\bad.js", "var = ;");
  constexpr std::u16string_view kList = u"\\My Documents\\a.js,\\My Documents\\bad.js";
  std::vector<std::shared_ptr<UserJsScript>> one;
  std::vector<std::shared_ptr<UserJsScript>> two;
  // Other tests may have left messages, so only a rise in the number counts.
  const uint32_t messages_before = MessageConsole::Get().LastId();
  ASSERT_EQ(UserJsScript::LoadList(kList, one), STATUS_OK);
  // The file that does not compile is named on the console.
  ASSERT_GT(MessageConsole::Get().LastId(), messages_before);
  const ConsoleMessage* reported = MessageConsole::Get().GetMessage(MessageConsole::Get().LastId());
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->context, u"User JS");
  EXPECT_TRUE(EndsWithIgnoreCase(reported->url, u"bad.js"));
  ASSERT_EQ(UserJsScript::LoadList(kList, two), STATUS_OK);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);
  // The same object, not an equal one: the second load took it from the shared list. The file that
  // failed to compile is in neither result, nor in the list.
  EXPECT_EQ(one[0], two[0]);
  EXPECT_TRUE(one[0]->GetProgram());
  EXPECT_EQ(UserJsScriptList::Count(), 1u);
  EXPECT_TRUE(EndsWithIgnoreCase(UserJsScriptList::GetPath(0), u"a.js"));
  EXPECT_EQ(UserJsScriptList::GetPath(1), u"");

  // Nothing has changed on disk yet, so the entry must survive this first call.
  UserJsScriptList::DropChanged();
  EXPECT_EQ(UserJsScriptList::Count(), 1u);
  device_.WriteFile(u"\\My Documents\\a.js", "var second;");
  UserJsScriptList::DropChanged();
  EXPECT_EQ(UserJsScriptList::Count(), 0u);
  std::vector<std::shared_ptr<UserJsScript>> three;
  ASSERT_EQ(UserJsScript::LoadList(kList, three), STATUS_OK);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0]->GetText(), u"var second;");
  // The first vector still owns the old script; dropping it from the list released only the list's
  // share.
  EXPECT_EQ(one[0]->GetText(), u"var first;");
  // The list is static and would carry its entries into the next test.
  UserJsScriptList::DeleteAll();
  EXPECT_EQ(UserJsScriptList::Count(), 0u);
}

}  // namespace
}  // namespace torvi
