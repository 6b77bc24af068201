/*
 * Checks how a preference file is parsed, written and committed, how the fields of a single value
 * are split, and how a list behaves when it changes during a walk. Writes stay in the PrefsFile
 * object until Commit, so the tests open the same path with a second object, or read the raw text,
 * to see what was saved. No file exists at first; a test writes one or gets one by committing.
 */
#include "prefs/files/prefs_file.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "prefs/files/iterable_vector.h"
#include "prefs/files/value_tokenizer.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

class PrefsFileTest : public FoundationTest {
 protected:
  const WideString path_ = ResolvePath(u"test.ini", Folder::Home);
};

TEST_F(PrefsFileTest, AwkwardEntriesReadBackUnchanged) {
  // Each entry clashes with the file's own syntax: an equals sign, semicolon or bracket in the
  // key, or outer spaces, quotes or a backslash in the value.
  const std::pair<WideView, WideView> kEntries[] = {
      {u"a=b", u" padded "}, {u";c", u"\"quoted\""}, {u"[d", u""}, {u"É", u"x\\n=y"}};
  PrefsFile file(path_);
  for (const auto& [key, value] : kEntries) ASSERT_EQ(file.WriteStringUser(u"Section", key, value), STATUS_OK);
  ASSERT_EQ(file.Commit(), STATUS_OK);
  EXPECT_TRUE(device_.ReadFile(path_).starts_with("\uFEFFTorvi Preferences version 2.1\r\n"));

  PrefsFile reread(path_);
  for (const auto& [key, value] : kEntries) EXPECT_EQ(reread.FindValue(u"SECTION", key), value);
  // Case is ignored beyond ASCII as well: the key was written as É.
  EXPECT_TRUE(reread.HasKey(u"section", u"é"));
}

TEST_F(PrefsFileTest, NoWriteCanInjectOtherLines) {
  PrefsFile file(path_);
  EXPECT_EQ(file.WriteStringUser(u"S", u"k", u"1\n[Security Prefs]"), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(file.WriteStringUser(u"S", u"k\rj", u"1"), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(file.WriteStringUser(u"Overrides]x", u"k", u"1"), STATUS_BAD_ARGUMENT);
  // A refused write must not even create its section.
  EXPECT_THAT(file.GetSectionNames(), testing::IsEmpty());
}

TEST_F(PrefsFileTest, DamageCostsOnlyTheDamagedLines) {
  // Both kinds of line end occur. Numbers follow C notation, so 0x10 is 16 and 010 is 8, and the
  // later [a] continues section A.
  device_.WriteFile(path_, "junk=1\n[ A ] junk\rone = 0x10\n\xFF\xC3\n\"\n=\nbare\n[B\ntwo=010\n[a]\nthree=3");
  PrefsFile file(path_);
  // Makes the commit rewrite the file, so the checks cover reading and writing.
  ASSERT_EQ(file.WriteIntUser(u"B", u"four", 4), STATUS_OK);
  ASSERT_EQ(file.Commit(), STATUS_OK);

  PrefsFile reread(path_);
  EXPECT_EQ(reread.ReadInt(u"A", u"one"), 16);
  EXPECT_EQ(reread.ReadInt(u"B", u"two"), 8);
  EXPECT_EQ(reread.ReadInt(u"A", u"three"), 3);
  EXPECT_EQ(reread.ReadInt(u"A", u"bare", -1), -1);
}

TEST_F(PrefsFileTest, AnUnreadableFileIsNotOverwrittenAndTheChangesWait) {
  PrefsFile file(path_);
  ASSERT_EQ(file.WriteIntUser(u"A", u"new", 2), STATUS_OK);
  // A directory in the file's place makes reading fail, which must not be taken for an empty file.
  std::filesystem::create_directory(device_.HostPath(path_));
  EXPECT_TRUE(IsError(file.Commit()));

  std::filesystem::remove(device_.HostPath(path_));
  device_.WriteFile(path_, "[A]\nold=1\n");
  // The commit reads the file as it is now and adds the waiting change, so old and new are both
  // there.
  ASSERT_EQ(file.Commit(), STATUS_OK);
  EXPECT_THAT(device_.ReadFile(path_), testing::EndsWith("old=1\r\nnew=2\r\n"));
}

TEST_F(PrefsFileTest, AFullDiskKeepsTheOldFileAndTheChanges) {
  device_.WriteFile(path_, "[A]\nold=1\n");
  // Runs in a child process, as the size limit and the ignored signal affect the whole process.
  // The exit code tells which step failed.
  const auto commit_to_a_full_disk = [&] {
    PrefsFile file(path_);
    if (IsError(file.WriteStringUser(u"A", u"new", WideString(100'000, u'x')))) _exit(2);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is kept so that the soft one can be raised again below.
    const rlimit small{10'000, limit.rlim_max};
    // By default this signal ends the process; ignored, the oversized write returns an error
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    if (!IsError(file.Commit())) _exit(3);
    if (device_.ReadFile(path_) != "[A]\nold=1\n") _exit(4);

    setrlimit(RLIMIT_FSIZE, &limit);
    if (IsError(file.Commit())) _exit(5);
    PrefsFile reread(path_);
    _exit(reread.ReadInt(u"A", u"old") == 1 && reread.ReadString(u"A", u"new").size() == 100'000 ? 0 : 6);
  };
  EXPECT_EXIT(commit_to_a_full_disk(), testing::ExitedWithCode(0), "");
}

TEST(ValueTokenizer, ReadsAndWritesFields) {
  // Each read takes one field. An empty field is 0 as an integer, but past the last field there is
  // no value at all.
  ValueReader reader(u" a , \"b,c\", #ff8000,, \"x\\ny\"");
  EXPECT_EQ(reader.ReadToken(), u"a");
  EXPECT_EQ(reader.ReadString(), u"b,c");
  EXPECT_EQ(reader.ReadInteger(), 0x0080FF);
  EXPECT_EQ(reader.ReadInteger(), 0);
  EXPECT_EQ(reader.ReadText().text, u"x\ry");
  EXPECT_EQ(reader.ReadInteger(), std::nullopt);

  ValueWriter writer;
  for (const WideView token : {u"a", u"", u"c", u""}) writer.WriteToken(token);
  // Empty fields are written only when another field follows, so the last one vanishes.
  EXPECT_EQ(writer.Text(), u"a, , c");
}

TEST(IterableVector, AWalkSurvivesRemovalsWithoutSkippingOrRepeating) {
  int a = 0, b = 1, c = 2, d = 3;
  IterableVector<int> vector;
  for (int* element : {&a, &b, &c, &d}) EXPECT_TRUE(vector.AddUnique(element));
  EXPECT_FALSE(vector.AddUnique(&b));
  std::vector<int> seen;
  VectorIterator<int> walk(vector);
  {
    // A second walk, ended early, stops being corrected.
    VectorIterator<int> inner(vector);
    inner.Next();
  }
  while (walk.HasMore()) {
    int* element = walk.Next();
    seen.push_back(*element);
    if (element == &b) {
      // Two elements before the walk's position disappear, so it must move back by two to reach c
      // next.
      vector.Remove(&b);  // the one just visited
      vector.Remove(&a);  // one visited before
      vector.Remove(&a);  // absent: nothing happens
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(vector.Count(), 2u);
  vector.Remove(&d);
  EXPECT_FALSE(vector.Contains(&d));
}

}  // namespace
}  // namespace torvi
