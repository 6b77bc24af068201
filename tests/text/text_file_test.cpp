/*
 * Writes and reads text files through TextFileWriter and TextFileReader and compares the
 * characters or the raw bytes. Most tests share one path in the Temp folder, which ReadText opens
 * with the source of the charset that the test names; the last reads from memory. A writer's text
 * reaches the file only with Close().
 */
#include "text/files/text_file.h"

#include "foundation/files/memory_file.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

using TextFileTest = FoundationTest;

WideString ReadText(CharsetSource source) {
  FileObject file(u"\\Temp\\text");
  TextFileReader reader;
  WideString text;
  EXPECT_EQ(reader.Open(file, source, true), STATUS_OK);
  EXPECT_EQ(reader.ReadAll(text), STATUS_OK);
  return text;
}

TEST_F(TextFileTest, KeepsEveryCharacterAcrossBlocks) {
  WideString text;
  // Makes 9000 UTF-16 units, or 24,000 bytes in UTF-32.
  for (int i = 0; i < 3000; ++i) text += u"a\U0001F600";
  TextFileWriter writer;
  ASSERT_EQ(writer.Open(u"\\Temp\\text", "utf-32le"), STATUS_OK);
  writer.WriteText(u"\uFEFF");
  // Surrogate pairs arrive in two calls, so the writer has to keep the first half until the second
  // comes.
  for (const char16_t unit : text) writer.WriteText({&unit, 1});
  ASSERT_EQ(writer.Close(), STATUS_OK);
  EXPECT_EQ(ReadText(CharsetSource::ByteOrderMark), text);
}

TEST_F(TextFileTest, AFileBeingWrittenKeepsItsOldTextUntilTheNewIsWhole) {
  device_.WriteFile(u"\\Temp\\text", "old");
  const WideString text(5000, u'\u00E9');
  {
    TextFileWriter writer;
    ASSERT_EQ(writer.Open(u"\\Temp\\text", "iso-8859-1"), STATUS_OK);
    writer.WriteText(text);
    EXPECT_EQ(device_.ReadFile(u"\\Temp\\text"), "old");
    ASSERT_EQ(writer.Close(), STATUS_OK);
  }
  EXPECT_EQ(device_.ReadFile(u"\\Temp\\text"), std::string(5000, '\xE9'));
}

TEST_F(TextFileTest, StopsAtAPartialLastUnitAndFallsBackOnLatin1) {
  // The length is given because the text contains a zero byte. After the mark, "x" is a whole unit
  // and "y" only half of one, which is dropped without an error.
  device_.WriteFile(u"\\Temp\\text", std::string_view("\xFF\xFEx\0y", 5));
  EXPECT_EQ(ReadText(CharsetSource::ByteOrderMark), u"x");
  device_.WriteFile(u"\\Temp\\text", "@charset \"none\";\xE9");
  EXPECT_TRUE(ReadText(CharsetSource::CssRule).ends_with(u"\u00E9"));
}

// An archive's member is held in memory, which fails a read past its end: the reader stops at the end instead.
TEST_F(TextFileTest, ReadsAFileInMemoryToItsEnd) {
  for (const std::string_view content : {"", "a\xC3\xA9"}) {
    MemoryFile file(content);
    TextFileReader reader;
    ASSERT_EQ(reader.Open(file, CharsetSource::Utf8, false), STATUS_OK);
    WideString text;
    EXPECT_EQ(reader.ReadAll(text), STATUS_OK);
    EXPECT_EQ(text, FromUtf8(content));
    EXPECT_FALSE(reader.MoreData());
  }
}

}  // namespace
}  // namespace torvi
