/*
 * Pins down how the type and language attributes select a script language, how a version number is
 * read, and how VBScript source is packed into one JavaScript call. These are plain function calls
 * that need no document. The recognition test runs once for each row of the table below it.
 */
#include "document/scripts/script_types.h"

#include <gtest/gtest.h>

#include <climits>

namespace torvi {
namespace {

// One pair of attributes and the expected result. A null pointer stands for an absent attribute,
// u"" for one that is present but empty.
struct TypeCase {
  const char16_t* type;
  const char16_t* language;
  ScriptLanguage expected;
  bool precompiled = false;
};

class ScriptTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(ScriptTypeTest, Recognizes) {
  const TypeCase& test = GetParam();
  // A view cannot be made from a null pointer, so null becomes nullopt.
  const auto attribute = [](const char16_t* text) { return text ? std::optional<WideView>(text) : std::nullopt; };
  // Starts as the opposite of the expected value, so a call that leaves the flag untouched fails
  // the check below.
  bool precompiled = !test.precompiled;
  EXPECT_EQ(ScriptTypeRecognize(attribute(test.type), attribute(test.language), &precompiled), test.expected);
  // For other languages the flag is left unchecked.
  if (test.expected == ScriptLanguage::JavaScript) {
    EXPECT_EQ(precompiled, test.precompiled);
  }
}

// A type that is not empty wins over the language: text/plain with "javascript" gives Other.
// JavaScript is accepted with version 1.5 but not 1.6, while the VBScript and precompiled types
// pass with 7.9 and 9.9. A language of "JavaScript2" passes although "JavaScript1.6" does not, so
// the suffix is not checked against a simple upper limit. A trailing space, a charset parameter or
// an empty version makes a type Other.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ScriptTypeTest,
    testing::Values(TypeCase{nullptr, nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"text/javascript", nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"TEXT/X-JAVASCRIPT", nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"text/jscript", nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"application/x-ecmascript", nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"application/jscript", nullptr, ScriptLanguage::Other},
                    TypeCase{u"text/vbscript", nullptr, ScriptLanguage::VbScript},
                    TypeCase{u"text/javascript;version=1.5", nullptr, ScriptLanguage::JavaScript},
                    TypeCase{u"text/javascript;version=1.6", nullptr, ScriptLanguage::Other},
                    TypeCase{u"text/javascript;charset=utf-8", nullptr, ScriptLanguage::Other},
                    TypeCase{u"text/javascript ", nullptr, ScriptLanguage::Other},
                    TypeCase{u"text/javascript;version=", nullptr, ScriptLanguage::Other},
                    TypeCase{u"text/vbscript;version=7.9", nullptr, ScriptLanguage::VbScript},
                    TypeCase{u"application/vnd.torvi.jsobj", nullptr, ScriptLanguage::JavaScript, true},
                    TypeCase{u"application/vnd.torvi.jsobj;version=9.9", nullptr, ScriptLanguage::JavaScript, true},
                    TypeCase{u"text/plain", u"javascript", ScriptLanguage::Other},
                    // An empty type is no type: the language decides.
                    TypeCase{u"", u"VBScript", ScriptLanguage::VbScript},
                    TypeCase{nullptr, u"LiveScript1.2", ScriptLanguage::JavaScript},
                    TypeCase{nullptr, u"JavaScript1.2", ScriptLanguage::JavaScript},
                    TypeCase{nullptr, u"JavaScript1.6", ScriptLanguage::Other},
                    TypeCase{nullptr, u"JavaScript1.2x", ScriptLanguage::Other},
                    TypeCase{nullptr, u"JavaScript2", ScriptLanguage::JavaScript},
                    TypeCase{nullptr, u"JScript.Encode", ScriptLanguage::Other},
                    TypeCase{nullptr, u"Tcl", ScriptLanguage::Other}));

// The minor part is a whole number, not a fraction, so "1.25" gives 25, and the length of 4 stops
// before the semicolon. Nothing else may follow the digits, not even a space. A major number too
// large for an unsigned int is held at UINT_MAX instead of wrapping round.
TEST(ScriptVersionTest, ReadsMajorAndMinorUpToASemicolon) {
  const auto version = ParseScriptVersion(u"1.25;x");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 1u);
  EXPECT_EQ(version->minor, 25u);
  EXPECT_EQ(version->length, 4u);
  for (const WideView bad : {u"", u"1.", u".5", u"1.5 ", u"x1"}) EXPECT_FALSE(ParseScriptVersion(bad)) << ToUtf8(bad);
  EXPECT_EQ(ParseScriptVersion(u"99999999999999")->major, UINT_MAX);
}

// The pieces are joined with nothing between them. Quotes, backslashes and line ends are escaped,
// since any of them left bare would end or break the literal.
TEST(VbScriptBridgeTest, EscapesTheSourceIntoOneLiteral) {
  const WideView pieces[] = {u"a = \"b\\c\"\r\n", u"d"};
  EXPECT_EQ(WrapVbScript(pieces),
            u"__Torvi_Internal_VHVBS(\"VHVBS::BEGIN\\na = \\\"b\\\\c\\\"\\r\\nd\\nVHVBS::END\");");
}

}  // namespace
}  // namespace torvi
