#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "foundation/files/folder_lister.h"
#include "foundation/files/folder_manager.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/services/random.h"
#include "foundation/streams/data_file.h"
#include "support/allocation_failure.h"
#include "support/foundation_test.h"

namespace torvi {
namespace {

using testing::ElementsAre;

class FilesTest : public FoundationTest {
 protected:
  static std::vector<WideString> Names(WideView pattern = u"*") {
    std::vector<WideString> names;
    for (const FolderEntry& entry : ListFolder(Folder::Temp, pattern)) names.push_back(entry.name);
    return names;
  }
  void Write(WideView name, std::string_view content) { device_.WriteFile(name, content, Folder::Temp); }
  std::string Read(WideView name) { return device_.ReadFile(name, Folder::Temp); }
};

TEST_F(FilesTest, TextModeAndLines) {
  FileObject file(u"a\\b\\c.txt", Folder::Temp);
  EXPECT_EQ(file.Open(FILE_READ), STATUS_NOT_FOUND);
  ASSERT_EQ(file.Open(FILE_WRITE | FILE_TEXT | FILE_BUFFERED | FILE_DENY_WRITE), STATUS_OK);
  EXPECT_EQ(FileObject(file).Open(FILE_WRITE), STATUS_ACCESS_DENIED);
  const std::string long_line(700, 'y');
  ASSERT_EQ(file.WriteText("x\n" + long_line + "\r\nz"), STATUS_OK);
  EXPECT_EQ(file.GetLength(), 706u);
  ASSERT_EQ(file.Open(FILE_READ), STATUS_OK);
  EXPECT_EQ(Read(u"a/b/C.TXT"), "x\r\n" + long_line + "\r\nz");
  std::vector<std::string> lines;
  while (!file.AtEnd()) ASSERT_EQ(file.ReadLine(lines.emplace_back()), STATUS_OK);
  EXPECT_THAT(lines, ElementsAre("x", long_line, "z"));
}

// A read-only file is there, but the question answers that it may not be written; those who ask whether a file is
// there read the answer, not the status, and make another name beside it.
TEST_F(FilesTest, AReadOnlyFileExistsAndSaysSo) {
  Write(u"kept.txt", "x");
  Write(u"open.txt", "x");
  ASSERT_EQ(std::system(("chmod a-w '" + device_.HostPath(u"kept.txt", Folder::Temp) + "'").c_str()), 0);
  const std::tuple<const char16_t*, Status, bool> kCases[] = {
      {u"kept.txt", STATUS_ACCESS_DENIED, true}, {u"open.txt", STATUS_OK, true}, {u"none.txt", STATUS_OK, false}};
  for (const auto& [name, status, there] : kCases) {
    const FileObject file(name, Folder::Temp);
    bool found = !there;
    EXPECT_EQ(file.Exists(found), status) << ToUtf8(name);
    EXPECT_EQ(found, there) << ToUtf8(name);
    EXPECT_EQ(file.Exists(), there) << ToUtf8(name);
  }
  bool found = true;
  EXPECT_EQ(FileObject().Exists(found), STATUS_OK);
  EXPECT_FALSE(found);
  WideString path = ResolvePath(u"kept.txt", Folder::Temp);
  ASSERT_EQ(MakeUniqueFileName(path), STATUS_OK);
  EXPECT_TRUE(path.ends_with(u"kept (1).txt")) << ToUtf8(path);
}

// The write buffer reaches the file each time it fills; a write larger than the buffer goes past it.
TEST_F(FilesTest, BufferedWritesReachTheFileWhenTheBufferFills) {
  FileObject file(u"buffered.bin", Folder::Temp);
  ASSERT_EQ(file.Open(FILE_WRITE | FILE_BUFFERED | FILE_DENY_WRITE), STATUS_OK);
  const auto on_disk = [&] { return Read(u"buffered.bin").size(); };
  ASSERT_EQ(file.Write(ByteVector(10, 'a')), STATUS_OK);
  EXPECT_EQ(std::tuple(on_disk(), file.GetPosition(), file.GetLength()), std::tuple(0u, 10u, 10u));
  ASSERT_EQ(file.Write(ByteVector(65536, 'b')), STATUS_OK);
  EXPECT_EQ(std::tuple(on_disk(), file.GetPosition(), file.GetLength()), std::tuple(65536u, 65546u, 65546u));
  ASSERT_EQ(file.Write(ByteVector(65537, 'c')), STATUS_OK);
  EXPECT_EQ(on_disk(), 65546u + 65537u);
  ASSERT_EQ(file.Write(ByteVector(65536, 'd')), STATUS_OK);
  EXPECT_EQ(on_disk(), 65546u + 65537u + 65536u);
  ASSERT_EQ(file.Close(), STATUS_OK);
  const std::string content = Read(u"buffered.bin");
  EXPECT_EQ(content,
            std::string(10, 'a') + std::string(65536, 'b') + std::string(65537, 'c') + std::string(65536, 'd'));
}

TEST_F(FilesTest, ListsNamesAndDeletesTrees) {
  for (const WideView name : {u"page.htm", u"page (1).htm", u".profile", u"d\\e\\f"}) Write(name, "");
  EXPECT_THAT(Names(u"P?ge*.HTM"), ElementsAre(u"page (1).htm", u"page.htm"));
  for (const auto& [name, unique] :
       {std::pair(u"page.htm", u"page (2).htm"), {u".profile", u".profile (1)"}, {u"new", u"new"}}) {
    WideString path = ResolvePath(name, Folder::Temp);
    ASSERT_EQ(MakeUniqueFileName(path), STATUS_OK);
    EXPECT_EQ(FileObject(path).GetFileName(), unique);
  }
  ASSERT_EQ(symlink("..", device_.HostPath(u"d\\link", Folder::Temp).c_str()), 0);
  EXPECT_NE(FileObject(u"d", Folder::Temp).Delete(), STATUS_OK);
  EXPECT_EQ(FileObject(u"d", Folder::Temp).DeleteTree(), STATUS_OK);
  EXPECT_THAT(Names(), ElementsAre(u".profile", u"page (1).htm", u"page.htm"));
}

TEST(MemoryFile, GrowsByZerosWhenPositionedPastItsEnd) {
  MemoryFile file("ab");
  std::string content;
  ASSERT_EQ(file.SetPosition(5), STATUS_OK);
  ASSERT_EQ(file.WriteText("c"), STATUS_OK);
  ASSERT_EQ(file.ReadAll(content), STATUS_OK);
  EXPECT_EQ(content, std::string("ab\0\0\0c", 6));
  EXPECT_EQ(file.SetPosition(-1, SeekOrigin::Current), STATUS_ERROR);
}

// Lines and the end of a file read differently from disk and from memory: a line from memory keeps its CR and LF,
// and a read past its end fails.
TEST_F(FilesTest, AFileInMemoryKeepsLineEndsAndFailsPastItsEnd) {
  constexpr std::string_view kContent = "ab\r\ncd\nef";
  Write(u"lines.txt", kContent);
  FileObject on_disk(u"lines.txt", Folder::Temp);
  MemoryFile in_memory(kContent);
  const auto read_lines = [](FileBase& file, std::vector<uint64_t>& positions) {
    std::vector<std::string> lines;
    EXPECT_EQ(file.Open(FILE_READ), STATUS_OK);
    while (!file.AtEnd()) {
      EXPECT_EQ(file.ReadLine(lines.emplace_back()), STATUS_OK);
      positions.push_back(file.GetPosition());
    }
    return lines;
  };
  std::vector<uint64_t> positions;
  EXPECT_THAT(read_lines(on_disk, positions), ElementsAre("ab", "cd", "ef"));
  EXPECT_THAT(read_lines(in_memory, positions), ElementsAre("ab\r\n", "cd\n", "ef"));
  EXPECT_THAT(positions, ElementsAre(4, 7, 9, 4, 7, 9));

  NarrowString line = "x";
  EXPECT_EQ(in_memory.ReadLine(line), STATUS_OK);
  EXPECT_EQ(line, "");
  std::array<uint8_t, 4> buffer;
  size_t count = 99;
  EXPECT_EQ(on_disk.Read(buffer, count), STATUS_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(in_memory.Read(buffer, count), STATUS_ERROR);
  EXPECT_EQ(count, 0u);
  // From the end, the offset counts backwards.
  ASSERT_EQ(in_memory.SetPosition(3, SeekOrigin::End), STATUS_OK);
  EXPECT_EQ(in_memory.Read(buffer, count), STATUS_OK);
  EXPECT_EQ(count, 3u);
  // Whoever reads to the end asks where the end is, so a whole file reads the same from either.
  NarrowString whole;
  ASSERT_EQ(in_memory.SetPosition(0), STATUS_OK);
  ASSERT_EQ(in_memory.ReadAll(whole), STATUS_OK);
  EXPECT_EQ(whole, kContent);
}

Status WriteBigDataFile(bool die_before_closing = false) {
  SafeWriteFile file(u"store", Folder::Temp);
  RETURN_IF_ERROR(file.Open());
  DataFile data(file);
  IgnoreStatus(TrapFrame::Run([&] {
    data.WriteHeader(1, 1, 4);
    DataFileRecord record = data.CreateRecord(1);
    record.WriteStringField(2, std::string(200'000, 'n'));
    data.WriteRecord(record);
  }));
  if (die_before_closing) raise(SIGKILL);
  return data.Close();
}

TEST_F(FilesTest, SafeWriteLeavesTheOldFileAfterAFullDiskOrAKill) {
  Write(u"store", "old");
  // The disk fills up before the first block, inside the header, in the middle and just before the end.
  for (const rlim_t room : {0, 5, 100'000, 199'990}) {
    const auto write_to_full_disk = [room] {
      const rlimit limit{room, room};
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
      _exit(WriteBigDataFile() == STATUS_DISK_FULL ? 0 : 1);
    };
    EXPECT_EXIT(write_to_full_disk(), testing::ExitedWithCode(0), "") << room;
    EXPECT_THAT(Names(), ElementsAre(u"store"));
    EXPECT_EQ(Read(u"store"), "old");
  }
  EXPECT_EXIT(IgnoreStatus(WriteBigDataFile(true)), testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(Read(u"store"), "old");
  EXPECT_EQ(WriteBigDataFile(), STATUS_OK);
  EXPECT_GT(Read(u"store").size(), 200'000u);
}

/// Rewrites the file whole, with one letter, calling `written` after each block.
Status SafeWriteLetter(
    char letter, const std::function<void()>& written = [] {}) {
  constexpr size_t kSize = 300'000;
  constexpr size_t kBlock = 1000;
  SafeWriteFile file(u"store", Folder::Temp);
  RETURN_IF_ERROR(file.Open());
  const std::string block(kBlock, letter);
  for (size_t done = 0; done < kSize; done += kBlock) {
    RETURN_IF_ERROR(file.Write(AsBytes(block)));
    written();
  }
  RETURN_IF_ERROR(file.CommitAndClose());
  written();
  return STATUS_OK;
}

// A child rewrites the file again and again, telling each block it has written through a pipe, until it is killed
// after a random number of them within its first few rewrites.
TEST_F(FilesTest, SafeWriteLeavesAWholeFileWheneverTheWriterIsKilled) {
  constexpr int kBlocksInARewrite = 301;
  ASSERT_EQ(SafeWriteLetter('a'), STATUS_OK);
  const std::string first = Read(u"store");
  std::mt19937 random(3);
  std::set<char> seen;
  for (int round = 0; round < 100; ++round) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      const auto tell = [&] {
        if (write(pipe_ends[1], "b", 1) != 1) _exit(1);
      };
      for (char letter = 'b';; letter = letter == 'z' ? 'b' : letter + 1)
        if (IsError(SafeWriteLetter(letter, tell))) _exit(1);
    }
    close(pipe_ends[1]);
    const int blocks = std::uniform_int_distribution(0, 6 * kBlocksInARewrite)(random);
    char told;
    for (int heard = 0; heard < blocks; ++heard) ASSERT_EQ(read(pipe_ends[0], &told, 1), 1) << "the writer failed";
    kill(child, SIGKILL);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed";
    const std::string content = Read(u"store");
    ASSERT_EQ(content.size(), first.size()) << round;
    ASSERT_EQ(content.find_first_not_of(content[0]), std::string::npos) << round;
    seen.insert(content[0]);
  }
  EXPECT_GE(seen.size(), 2u) << "no kill came after a rewrite";
}

// A kill in the middle of a rewrite leaves its temporary file, which the next start deletes once nobody can be
// writing it any more.
TEST_F(FilesTest, AbandonedRewritesGoOnceTheyAreOld) {
  for (const WideView name : {u"vyrOld123.tmp", u"vyrNew456.tmp", u"vyr000001", u"old.tmp", u"store"})
    Write(name, "content");
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const WideView name : {u"vyrOld123.tmp", u"vyr000001", u"old.tmp"})
    std::filesystem::last_write_time(device_.HostPath(name, Folder::Temp), now - std::chrono::hours(2));
  clock_.SetWallMs(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  DeleteAbandonedRewrites(Folder::Temp);
  EXPECT_THAT(Names(), testing::UnorderedElementsAre(u"vyrNew456.tmp", u"vyr000001", u"old.tmp", u"store"));
}

TEST_F(FilesTest, SafeWriteCleansUpWhenMemoryRunsOut) {
  ExpectNoLeakWhenAllocationsFail([] {
    SafeWriteFile file(u"store", Folder::Temp);
    RaiseIfError(file.Open());
    RaiseIfError(file.WriteUtf8Line(u"a line that is too long to lie inside its string"));
    RaiseIfError(file.CommitAndClose());
  });
  EXPECT_THAT(Names(), ElementsAre(u"store"));
}

// Every folder but the program's own ends in a separator; a name in the program's folder still lies inside it.
TEST_F(FilesTest, EachFolderStartsInItsPlaceUnderTheDataFolder) {
  using enum Folder;
  const std::pair<Folder, std::u16string_view> kPlaces[] = {
      {Absolute, u""},
      {Serialized, u""},
      {Temp, u"D\\tmp\\"},
      {Resources, u"D\\"},
      {Ini, u"D\\"},
      {Styles, u"D\\styles\\"},
      {UserStyles, u"D\\styles\\user\\"},
      {LocalStyles, u"D\\mystyles\\"},
      {Home, u"D"},
      {UserPrefs, u"D\\"},
      {GlobalPrefs, u"D\\"},
      {FixedPrefs, u"D\\"},
      {Cache, u"D\\cache\\"},
      {Language, u"D\\locale\\"},
      {Images, u"D\\images\\"},
      {Scripts, u"D\\scripts\\"},
      {Help, u"D\\"},
      {Skin, u"D\\skin\\"},
      {ButtonSet, u"D\\skin\\"},
      {Open, u"D\\"},
      {Save, u"D\\download\\"},
      {Download, u""},
      {Feeds, u"D\\feeds\\"},
      {JsPlugins, u"D\\jsplugins\\"},
      {TempDownload, u"D\\tmpdownload\\"},
      {Secure, u"D\\secure\\"},
  };
  ASSERT_EQ(std::size(kPlaces), kFolderCount);
  const FolderPaths defaults = DefaultFolderPaths();
  for (const auto& [folder, place] : kPlaces) {
    WideString expected(place);
    if (expected.starts_with(u'D')) expected = Concat(WideView(u"\\Application Data\\Torvi9"), expected.substr(1));
    EXPECT_EQ(ToUtf8(defaults[static_cast<size_t>(folder)]), ToUtf8(expected)) << static_cast<int>(folder);
  }
  FolderManager& folders = FolderManager::Get();
  const WideString home = folders.GetFolder(Home);
  folders.SetFolder(Home, defaults[static_cast<size_t>(Home)]);
  EXPECT_EQ(ResolvePath(u"vlink4.dat", Home), u"\\Application Data\\Torvi9\\vlink4.dat");
  folders.SetFolder(Home, home);
}

// The download folder is the user's choice and starts unset; until then downloads land in the save folder, never
// beside the program.
TEST_F(FilesTest, DownloadsGoToTheSaveFolderUntilADownloadFolderIsChosen) {
  const FolderPaths defaults = DefaultFolderPaths();
  EXPECT_EQ(defaults[static_cast<size_t>(Folder::Download)], u"");
  EXPECT_EQ(defaults[static_cast<size_t>(Folder::Save)], u"\\Application Data\\Torvi9\\download\\");

  FolderManager& folders = FolderManager::Get();
  const WideString chosen = folders.GetFolder(Folder::Download);
  folders.SetFolder(Folder::Download, u"");
  EXPECT_EQ(ResolvePath(u"a.bin", Folder::Download), folders.GetFolder(Folder::Save) + u"a.bin");
  folders.SetFolder(Folder::Download, u"\\My Documents");
  EXPECT_EQ(ResolvePath(u"a.bin", Folder::Download), u"\\My Documents\\a.bin");
  folders.SetFolder(Folder::Download, chosen);
}

TEST_F(FilesTest, RandomGeneratorKeepsASeedFileOnceUsed) {
  RandomShutdown();
  EXPECT_FALSE(FileObject(u"vyrand.dat", Folder::Home).Exists());
  std::array<uint8_t, 32> hello{};
  RandomFillHelloRandom(hello, true);
  EXPECT_EQ(DecodeInteger(std::span(hello).first(4)), FakeClock::kStartWallMs / 1000);
  RandomShutdown();
  EXPECT_EQ(FileObject(u"vyrand.dat", Folder::Home).GetLength(), 8192u);
}

class ZipTest : public FilesTest {
 protected:
  void Zip(const std::string& command) {
    Write(u"images\\Button.png", content_);
    Write(u"images\\empty", "");
    ASSERT_EQ(std::system(("cd '" + device_.HostPath(u"", Folder::Temp) + "' && rm -f a.zip && " + command).c_str()),
              0);
  }
  const std::string content_ = "begin " + std::string(300, 'x') + " end";
};

// What zip writes to a pipe gives its sizes after the data, in descriptors; what it reads from one gets Zip64 fields.
constexpr std::pair<const char*, const char16_t*> kStreamedArchives[] = {
    {"zip -q - images/Button.png | cat > a.zip", u"images/Button.png"},
    {"cat images/Button.png | zip -q - - | cat > a.zip", u"-"}};

TEST_F(ZipTest, OpensWhatZipMakes) {
  for (const char* command :
       {"zip -qr0 a.zip images", "zip -qr9 a.zip images", "zip -qr - images | cat > a.zip",
        // A comment may be as long as its 16-bit length allows.
        "head -c 60000 /dev/zero | tr '\\0' c | zip -qrz a.zip images", "zip -qr a.zip images && chmod a-w a.zip"}) {
    SCOPED_TRACE(command);
    Zip(command);
    EXPECT_EQ(Read(u"a.zip\\images/button.PNG"), content_);
    FileObject member;
    EXPECT_EQ(member.Construct(u"a.zip\\images\\empty", Folder::Temp), STATUS_OK);
    EXPECT_EQ(member.WriteText("x"), STATUS_ERROR);
    EXPECT_EQ(member.Construct(u"a.zip\\other", Folder::Temp), STATUS_NOT_FOUND);
    clock_.Advance(59'999);
    EXPECT_EQ(ZipArchiveCache::Get().OpenArchiveCount(), 1u);
    clock_.Advance(1);
    EXPECT_EQ(ZipArchiveCache::Get().OpenArchiveCount(), 0u);
  }
  // Even for a user whom the host lets write anywhere.
  EXPECT_EQ(FileObject(u"a.zip", Folder::Temp).Open(FILE_WRITE), STATUS_ACCESS_DENIED);

  // Each of these replaces the archive while the one before is still kept open, which must not be read in its place.
  for (const auto& [command, member] : kStreamedArchives) {
    SCOPED_TRACE(command);
    Zip(command);
    EXPECT_NE(Read(u"a.zip").find("PK\7\x08"), std::string::npos) << "no data descriptor";
    EXPECT_EQ(Read(u"a.zip\\" + WideString(member)), content_);
  }

  // An archive that says its names are UTF-8 is read so.
  Zip("python3 -c \"import zipfile; zipfile.ZipFile('a.zip', 'w').writestr('caf\\u00e9.png', "
      "open('images/Button.png').read())\"");
  EXPECT_EQ(Read(u"a.zip\\CAF\u00C9.png"), content_);
}

// The archive is the first name with its extension that is not a real folder; the rest of the path is the member's.
TEST_F(ZipTest, APathRunsThroughTheFirstArchiveThatIsNoFolder) {
  Write(u"d.e\\f", "in d.e");
  Zip("zip -qr a.zip images d.e && mkdir -p f.zip x.zip.d && printf plain > f.zip/g.txt && cp a.zip f.zip/b.zip && "
      "cp a.zip x.zip.d/app.wgt");
  const std::pair<const char16_t*, std::string> cases[] = {
      {u"a.zip\\d.e\\f", "in d.e"},
      {u"a.zip\\images\\Button.png", content_},
      {u"x.zip.d\\app.wgt\\images/button.png", content_},
      {u"f.zip\\g.txt", "plain"},
      {u"f.zip\\b.zip\\d.e/F", "in d.e"},
  };
  for (const auto& [path, content] : cases) EXPECT_EQ(Read(path), content) << ToUtf8(path);
}

// A member reads by lines as a file on disk does, with a lone CR a break too; changing it changes nothing, and only
// writing, copying onto and replacing it fail.
TEST_F(ZipTest, AMemberReadsByLinesAndStaysAsItIs) {
  constexpr std::string_view kLines = "ab\r\ncd\ref\n\ngh";
  Write(u"lines.txt", kLines);
  Zip("zip -q a.zip lines.txt");
  FileObject member(u"a.zip\\lines.txt", Folder::Temp);
  ASSERT_EQ(member.Open(FILE_READ), STATUS_OK);
  std::vector<std::string> lines;
  std::vector<uint64_t> positions;
  while (!member.AtEnd()) {
    ASSERT_EQ(member.ReadLine(lines.emplace_back()), STATUS_OK);
    positions.push_back(member.GetPosition());
  }
  EXPECT_THAT(lines, ElementsAre("ab", "cd", "ef", "", "gh"));
  EXPECT_THAT(positions, ElementsAre(4, 7, 10, 11, 13));
  EXPECT_EQ(member.SetLength(0), STATUS_OK);
  EXPECT_EQ(member.Commit(), STATUS_OK);
  EXPECT_EQ(member.Delete(), STATUS_OK);
  EXPECT_EQ(member.DeleteTree(), STATUS_OK);
  EXPECT_EQ(member.WriteText("x"), STATUS_ERROR);
  FileObject on_disk(u"lines.txt", Folder::Temp);
  EXPECT_EQ(member.CopyContents(on_disk), STATUS_ERROR);
  EXPECT_EQ(member.ReplaceWith(on_disk), STATUS_ERROR);
  EXPECT_EQ(Read(u"a.zip\\lines.txt"), kLines);
}

TEST_F(ZipTest, DamageGivesAStatusOrTheTrueBytes) {
  std::vector<std::pair<const char*, const char16_t*>> archives = {
      {"zip -q0 a.zip images/Button.png", u"images\\Button.png"},
      {"zip -q9 a.zip images/Button.png", u"images\\Button.png"}};
  archives.insert(archives.end(), std::begin(kStreamedArchives), std::end(kStreamedArchives));
  for (const auto& [command, member_name] : archives) {
    SCOPED_TRACE(command);
    Zip(command);
    const std::string whole = Read(u"a.zip");
    for (size_t offset = 0; offset < whole.size(); ++offset) {
      ZipArchive archive;
      Write(u"b", whole.substr(0, offset));
      EXPECT_EQ(archive.Open(ResolvePath(u"b", Folder::Temp)), STATUS_ERROR) << offset;
      std::string flipped = whole;
      flipped[offset] ^= 0x55;
      Write(u"b", flipped);
      IgnoreStatus(archive.Open(ResolvePath(u"b", Folder::Temp)));
      const auto member = archive.OpenMember(member_name);
      EXPECT_TRUE(!member || AsText(member->Content()) == content_) << offset;
    }
    ZipArchive archive;
    ASSERT_EQ(archive.Open(ResolvePath(u"a.zip", Folder::Temp)), STATUS_OK);
    const auto member = archive.OpenMember(member_name);
    ASSERT_TRUE(member);
    EXPECT_EQ(AsText(member->Content()), content_);
  }
}

}  // namespace
}  // namespace torvi
