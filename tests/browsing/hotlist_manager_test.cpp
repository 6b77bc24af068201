/*
 * Drives the bookmark and saved-pages lists through their engine-wide instances and checks the
 * trees they hold. Most tests build a tree with AddEntry, or write the bookmark file by hand, then
 * compare the result as one line of names from Outline. Where storage matters, the list is saved,
 * the engine restarted and the instance fetched again, since the entries must then come from the
 * file. The saved-pages tests also check which files on the device went and which stayed. Ids
 * belong to one load, so after a restart entries are looked up again by name or address.
 */
#include "browsing/stores/hotlist_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine/engine_test.h"

namespace torvi {
namespace {

constexpr WideView kBookmarkFile = u"torvi6.adr";

class BookmarksTest : public EngineTest {
 protected:
  // Checks with EXPECT because a function that returns a value cannot use ASSERT, so a failed load
  // is reported and the test runs on. The test of an unreadable file calls Get() itself, as its
  // load has to fail.
  static BookmarkHotlist& Bookmarks() {
    BookmarkHotlist& bookmarks = BookmarkHotlist::Get();
    EXPECT_EQ(bookmarks.EnsureLoaded(), STATUS_OK);
    return bookmarks;
  }

  // An id without an entry yields a visible word, so a broken tree shows up in the compared
  // outline instead of an empty optional being dereferenced.
  static WideString NameOf(const HotlistManager& list, int id) {
    const auto entry = list.GetEntry(id);
    return entry ? entry->name : u"(none)";
  }

  /// The names of the tree in pre-order, each folder's children in brackets.
  static WideString Outline(const HotlistManager& list, int folder) {
    WideString text;
    for (const int child : list.GetChildren(folder)) {
      // The space goes before every child but the first. An entry with an empty name therefore
      // still leaves a trace: an unnamed entry followed by One in the folder Work reads "Work[
      // One]", and an empty folder reads "Inner[]".
      if (child != list.GetChildren(folder).front()) text += u' ';
      text += NameOf(list, child);
      if (list.GetKind(child) == HotlistKind::Folder) text += Concat(u"[", Outline(list, child), u"]");
    }
    return text;
  }
};

TEST_F(BookmarksTest, TheTreeSurvivesARestart) {
  BookmarkHotlist& bookmarks = Bookmarks();
  // Parent 0 stands for the top level, so no root id is needed here. AddEntry returns the new id,
  // or 0 when it refuses, as it does below for an entry that is neither a folder nor has an
  // address.
  const int news = bookmarks.AddEntry(0, {.is_folder = true, .name = u"News"});
  const int daily = bookmarks.AddEntry(news, {.is_folder = true, .name = u"Daily"});
  ASSERT_NE(bookmarks.AddEntry(daily, {.name = u"Paper", .url = u"http://paper.test/", .description = u"Read"}), 0);
  ASSERT_NE(bookmarks.AddEntry(0, {.name = u"Search", .url = u"http://search.test/"}), 0);
  // A line break in a title would otherwise start a field of its own.
  ASSERT_NE(bookmarks.AddEntry(0, {.name = u"Two\nSHORT NAME==\\Windows", .url = u"http://two.test/"}), 0);
  EXPECT_EQ(bookmarks.AddEntry(0, {.name = u"No address"}), 0);
  ASSERT_EQ(bookmarks.Save(), STATUS_OK);
  EXPECT_TRUE(bookmarks.FileExists());

  RestartEngine();
  BookmarkHotlist& again = Bookmarks();
  // The line break in the third title has become a space, so the text after it is still part of
  // the name. The empty short name checked at the end shows that it was not read as a field.
  EXPECT_EQ(Outline(again, again.GetRootId()), u"News[Daily[Paper]] Search Two SHORT NAME==\\Windows");
  // The address was stored in small letters, so this also shows that the search ignores case.
  const int paper = again.FindByText(u"HTTP://PAPER.TEST/", HotlistManager::Match::Url);
  ASSERT_NE(paper, 0);
  EXPECT_EQ(again.GetEntry(paper)->description, u"Read");
  // A path joins folder names with slashes and leaves out the root, which alone gives "/". An
  // entry that is no folder gives an empty path.
  EXPECT_EQ(again.GetFolderPath(again.GetParentId(paper)), u"News/Daily");
  EXPECT_EQ(again.GetFolderPath(again.GetRootId()), u"/");
  EXPECT_EQ(again.GetFolderPath(paper), u"");
  // A folder without a name is allowed but adds no step to a path: Inner, inside the unnamed
  // folder inside News, gives "News/Inner" and not "News//Inner".
  const int unnamed = again.AddEntry(again.FindByText(u"News", HotlistManager::Match::Name), {.is_folder = true});
  const int inner = again.AddEntry(unnamed, {.is_folder = true, .name = u"Inner"});
  EXPECT_EQ(again.GetFolderPath(unnamed), u"News");
  EXPECT_EQ(again.GetFolderPath(inner), u"News/Inner");
  const int two = again.FindByText(u"http://two.test/", HotlistManager::Match::Url);
  EXPECT_EQ(again.GetEntry(two)->short_name, u"");
}

TEST_F(BookmarksTest, DamagedLinesAreSkippedAndTheRestLoads) {
  // One or two equals signs end a field's key and the rest is the value: "NAME=One" gives One,
  // "NAME===Odd" gives "=Odd". The first "-" closes Work and the second finds no open folder, so
  // Odd lands at the top level.
  device_.WriteFile(kBookmarkFile,
                    "#FOLDER\n\tNAME==Work\n\tCREATED=5\n\n"
                    "#URL\n\tNAME=\n\tURL==http://empty-name.test/\n\n"  // an empty field
                    "#URL\n\tname==lower\n\tNAME=One\n\tURL==http://one.test/\n\n"
                    "-\n-\n"  // one end too many stays at the top
                    "#URL\n\tNAME===Odd\n\tURL==http://odd.test/\n\tCREATED=garbage\n"
                    "\xff\xfe broken bytes\n",
                    Folder::Home);
  BookmarkHotlist& bookmarks = Bookmarks();
  const int root = bookmarks.GetRootId();
  ASSERT_NE(root, 0);
  EXPECT_EQ(Outline(bookmarks, root), u"Work[ One] =Odd");
  const int work = bookmarks.FindByText(u"work", HotlistManager::Match::Name);
  EXPECT_EQ(bookmarks.GetEntry(work)->created, 5);
  // The entry with the empty name is kept, since its address is still of use; it is the first
  // child of Work.
  EXPECT_EQ(bookmarks.GetEntry(bookmarks.GetChildren(work)[0])->url, u"http://empty-name.test/");

  // Saving what was read keeps all of it.
  ASSERT_EQ(bookmarks.Save(), STATUS_OK);
  // The restart forces a second read, so the empty name and the one that begins with an equals
  // sign must both survive being written out.
  RestartEngine();
  EXPECT_EQ(Outline(Bookmarks(), Bookmarks().GetRootId()), u"Work[ One] =Odd");
}

TEST_F(BookmarksTest, AFileThatCannotBeReadIsNeverSavedOver) {
  // Something that cannot be opened stands where the file should be.
  device_.WriteFile(Concat(kBookmarkFile, u"\\inside"), "", Folder::Home);
  // The list can still be used in memory after a failed load: the root is 0 until an entry is
  // added, and adding works. Save has to refuse, because the list now holds just the new entry and
  // would replace bookmarks that were never read.
  BookmarkHotlist& bookmarks = BookmarkHotlist::Get();
  EXPECT_NE(bookmarks.EnsureLoaded(), STATUS_OK);
  EXPECT_EQ(bookmarks.GetRootId(), 0);
  EXPECT_NE(bookmarks.AddEntry(0, {.name = u"New", .url = u"http://new.test/"}), 0);
  EXPECT_EQ(bookmarks.Save(), STATUS_ERROR);
  EXPECT_EQ(device_.ReadFile(Concat(kBookmarkFile, u"\\inside"), Folder::Home), "");
}

// The file opens 1000 folders inside each other. Those beyond the limit are not made, and what
// they hold goes into the deepest folder that was, so Deep is kept. The surplus end marks must not
// disturb what follows, so Top belongs to the root.
TEST_F(BookmarksTest, FoldersNestNoDeeperThanTheLimit) {
  std::string file;
  for (int level = 0; level < 1000; ++level) file += "#FOLDER\n\tNAME==f\n\n";
  file += "#URL\n\tNAME==Deep\n\tURL==http://deep.test/\n\n";
  for (int level = 0; level < 1000; ++level) file += "-\n";
  file += "#URL\n\tNAME==Top\n\tURL==http://top.test/\n\n";
  device_.WriteFile(kBookmarkFile, file, Folder::Home);

  BookmarkHotlist& bookmarks = Bookmarks();
  const int deep = bookmarks.FindByText(u"Deep", HotlistManager::Match::Name);
  ASSERT_NE(deep, 0);
  int depth = 0;
  // Counts the folders between Deep and the root, leaving out the root itself.
  for (int folder = bookmarks.GetParentId(deep); folder != bookmarks.GetRootId();
       folder = bookmarks.GetParentId(folder))
    ++depth;
  EXPECT_EQ(depth, HotlistManager::kMaxFolderDepth);
  EXPECT_EQ(bookmarks.GetParentId(bookmarks.FindByText(u"Top", HotlistManager::Match::Name)), bookmarks.GetRootId());
  EXPECT_EQ(bookmarks.AddEntry(bookmarks.GetParentId(deep), {.is_folder = true, .name = u"Deeper"}), 0);
  const int top_folder = bookmarks.AddEntry(0, {.is_folder = true, .name = u"Other"});
  // The first child of the root is a chain of folders that already uses the whole limit. One level
  // further down its innermost folder would be too deep, so a move has to consider everything
  // below the moved folder and not just the folder itself.
  EXPECT_FALSE(bookmarks.MoveEntry(bookmarks.GetChildren(bookmarks.GetRootId()).front(), top_folder));
  ASSERT_EQ(bookmarks.Save(), STATUS_OK);
}

TEST_F(BookmarksTest, IdsAreNewOnEveryLoadAndWalksRestart) {
  BookmarkHotlist& bookmarks = Bookmarks();
  const int folder = bookmarks.AddEntry(0, {.is_folder = true, .name = u"F"});
  const int inside = bookmarks.AddEntry(folder, {.name = u"A", .url = u"http://a.test/"});
  const int after = bookmarks.AddEntry(0, {.name = u"B", .url = u"http://b.test/"});
  const int root = bookmarks.GetRootId();
  for (int round = 0; round < 2; ++round) {
    // NextEntry gives 0 after the last entry, which ends the loop, and the call after that begins
    // again at the root. The second round would come out empty or shifted if the position were not
    // reset.
    std::vector<int> walked;
    while (const int id = bookmarks.NextEntry()) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector{root, folder, inside, after}));
  }
  EXPECT_EQ(bookmarks.Walk(), (std::vector{root, folder, inside, after}));
  // The saved-pages list takes its ids from the same counter.
  EXPECT_EQ(SavedPagesManager::Get().Walk().size(), 1u);
  EXPECT_NE(SavedPagesManager::Get().Walk().front(), root);

  ASSERT_EQ(bookmarks.Save(), STATUS_OK);
  RestartEngine();
  // The name is found again but under another id, so an id must not be kept across a load.
  EXPECT_NE(Bookmarks().FindByText(u"A", HotlistManager::Match::Name), inside);
}

TEST_F(BookmarksTest, MovingKeepsTheTreeATree) {
  BookmarkHotlist& bookmarks = Bookmarks();
  const int outer = bookmarks.AddEntry(0, {.is_folder = true, .name = u"Outer"});
  const int inner = bookmarks.AddEntry(outer, {.is_folder = true, .name = u"Inner"});
  const int item = bookmarks.AddEntry(outer, {.name = u"Item", .url = u"http://item.test/"});
  const int root = bookmarks.GetRootId();

  // The four refusals are a folder into its own descendant, a folder into itself, an entry into
  // something that is no folder, and the root into anything. The first two would cut a loop off
  // from the root.
  EXPECT_FALSE(bookmarks.MoveEntry(outer, inner));
  EXPECT_FALSE(bookmarks.MoveEntry(outer, outer));
  EXPECT_FALSE(bookmarks.MoveEntry(inner, item));
  EXPECT_FALSE(bookmarks.MoveEntry(root, outer));
  // The first argument is the entry and the second the possible ancestor.
  EXPECT_TRUE(bookmarks.IsAncestor(inner, outer));
  EXPECT_FALSE(bookmarks.IsAncestor(outer, inner));

  // Inner was added before Item, so moving it within Outer changes the order from Inner, Item to
  // Item, Inner.
  EXPECT_TRUE(bookmarks.MoveEntry(inner, outer));  // to the end of its own folder
  EXPECT_EQ(Outline(bookmarks, root), u"Outer[Item Inner[]]");
  EXPECT_TRUE(bookmarks.MoveEntry(outer, root));
  EXPECT_TRUE(bookmarks.MoveEntry(item, inner));
  EXPECT_EQ(Outline(bookmarks, root), u"Outer[Inner[Item]]");

  // Only the name is given, and the address stays: a field left out of an edit is not cleared.
  EXPECT_TRUE(bookmarks.EditEntry(item, {.name = u"Renamed"}));
  EXPECT_EQ(bookmarks.GetEntry(item)->url, u"http://item.test/");
  EXPECT_FALSE(bookmarks.DeleteEntry(root));
  EXPECT_TRUE(bookmarks.DeleteEntry(outer));
  EXPECT_EQ(Outline(bookmarks, root), u"");
  // Item sat in Inner, which sat in Outer, so deleting Outer must have removed entries two levels
  // down.
  EXPECT_FALSE(bookmarks.GetEntry(item));
}

class SavedPagesTest : public BookmarksTest {
 protected:
  static SavedPagesManager& Pages() {
    SavedPagesManager& pages = SavedPagesManager::Get();
    EXPECT_EQ(pages.EnsureLoaded(), STATUS_OK);
    return pages;
  }

  // Lays out a page as it is on the device after saving: the document, a companion folder with one
  // picture, and an entry whose short name is the path of the document. Returns the entry's id.
  int SavePage(int folder, const std::string& name) {
    device_.WriteFile(Concat(u"\\My Documents\\", FromUtf8(name), u".html"), "<p>page");
    device_.WriteFile(Concat(u"\\My Documents\\", FromUtf8(name), u"_files\\a.png"), "png");
    return Pages().AddEntry(folder, {.name = FromUtf8(name),
                                     .url = Concat(u"http://", FromUtf8(name), u".test/"),
                                     .short_name = Concat(u"\\My Documents\\", FromUtf8(name), u".html")});
  }

  // Looks at the path itself without following a link, so a link counts as present even when its
  // target is gone. Errors other than absence also count as present, which keeps a check for
  // deletion from passing by accident.
  bool Exists(const std::string& device_path) const {
    std::error_code error;
    return std::filesystem::symlink_status(device_.HostPath(FromUtf8(device_path)), error).type() !=
           std::filesystem::file_type::not_found;
  }
};

TEST(SavedPageResourceFolderTest, TakesThePartBeforeTheExtension) {
  EXPECT_EQ(SavedPageResourceFolder(u"\\a\\page.html"), u"\\a\\page_files\\");
  EXPECT_EQ(SavedPageResourceFolder(u"\\a\\page"), u"\\a\\page_files\\");
  // The dot belongs to a folder's name, not to an extension, so nothing is cut off.
  EXPECT_EQ(SavedPageResourceFolder(u"\\a.b\\page"), u"\\a.b\\page_files\\");
}

TEST_F(SavedPagesTest, DeletingAPageDeletesItsFileAndFolder) {
  const int page = SavePage(0, "one");
  ASSERT_NE(page, 0);
  ASSERT_EQ(Pages().Save(), STATUS_OK);
  RestartEngine();

  // Deleting after a restart shows that the path was stored with the entry.
  const int again = Pages().FindByText(u"one", HotlistManager::Match::Name);
  EXPECT_TRUE(Pages().IsSavedPageItem(again));
  EXPECT_EQ(Pages().GetEntry(again)->short_name, u"\\My Documents\\one.html");
  EXPECT_TRUE(Pages().DeleteSavedPage(again));
  EXPECT_FALSE(Exists("\\My Documents\\one.html"));
  EXPECT_FALSE(Exists("\\My Documents\\one_files"));
  EXPECT_FALSE(Pages().GetEntry(again));
  // Files that are already gone are no reason to keep the entry.
  const int gone = Pages().AddEntry(0, {.name = u"Gone", .url = u"http://gone.test/", .short_name = u"\\Temp\\x.html"});
  EXPECT_TRUE(Pages().DeleteSavedPage(gone));
  const int pathless = Pages().AddEntry(0, {.name = u"No file", .url = u"http://none.test/"});
  EXPECT_TRUE(Pages().DeleteSavedPage(pathless));
}

TEST_F(SavedPagesTest, OnlyARegularFileAndItsFolderAreDeleted) {
  // The recorded path names a folder: nothing is deleted, and the entry stays.
  device_.WriteFile(u"\\My Documents\\precious\\keep.txt", "mine");
  const int folder_path =
      Pages().AddEntry(0, {.name = u"Folder", .url = u"http://f.test/", .short_name = u"\\My Documents\\precious"});
  EXPECT_FALSE(Pages().DeleteSavedPage(folder_path));
  EXPECT_TRUE(Exists("\\My Documents\\precious\\keep.txt"));
  EXPECT_TRUE(Pages().GetEntry(folder_path));

  // A companion folder that is a link goes as a link; what it points at stays.
  device_.WriteFile(u"\\My Documents\\linked.html", "<p>page");
  // Made on the host's file system, so that the companion folder of linked.html leads to the
  // folder holding keep.txt. Deleting through the link would remove that file.
  std::filesystem::create_directory_symlink(device_.HostPath(u"\\My Documents\\precious"),
                                            device_.HostPath(u"\\My Documents\\linked_files"));
  const int linked =
      Pages().AddEntry(0, {.name = u"Linked", .url = u"http://l.test/", .short_name = u"\\My Documents\\linked.html"});
  EXPECT_TRUE(Pages().DeleteSavedPage(linked));
  EXPECT_FALSE(Exists("\\My Documents\\linked_files"));
  EXPECT_TRUE(Exists("\\My Documents\\precious\\keep.txt"));

  // A folder of pages keeps the page that had to stay, and says so.
  const int group = Pages().AddEntry(0, {.is_folder = true, .name = u"Group"});
  SavePage(group, "two");
  Pages().AddEntry(group, {.name = u"Stays", .url = u"http://s.test/", .short_name = u"\\My Documents\\precious"});
  // Two goes with its file while Stays is kept, because its path is a folder. Group must then
  // remain to hold it, and the result is false although part of the work was done.
  EXPECT_FALSE(Pages().DeleteSavedPage(group));
  EXPECT_EQ(Outline(Pages(), Pages().GetRootId()), u"Folder Group[Stays]");
  EXPECT_FALSE(Exists("\\My Documents\\two.html"));
  EXPECT_FALSE(Pages().DeleteAllSavedPages());
  EXPECT_EQ(Outline(Pages(), Pages().GetRootId()), u"Folder Group[Stays]");
}

TEST_F(SavedPagesTest, RelocatingAFolderTakesItsPagesAlong) {
  const int from = Pages().AddEntry(0, {.is_folder = true, .name = u"From"});
  const int to = Pages().AddEntry(0, {.is_folder = true, .name = u"To"});
  const int page = SavePage(from, "three");
  // A folder can go neither into itself nor into a page.
  EXPECT_FALSE(Pages().RelocateEntry(from, from));
  EXPECT_FALSE(Pages().RelocateEntry(from, page));
  EXPECT_TRUE(Pages().RelocateEntry(from, to));
  EXPECT_EQ(Outline(Pages(), Pages().GetRootId()), u"To[From[three]]");
  // Relocating a folder gives it a new id, so the old one finds nothing, while the page inside
  // keeps its id. The files are not moved.
  EXPECT_FALSE(Pages().GetEntry(from));
  EXPECT_TRUE(Pages().GetEntry(page));
  EXPECT_TRUE(Exists("\\My Documents\\three.html"));
}

}  // namespace
}  // namespace torvi
