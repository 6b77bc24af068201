/*
 * Opens the file dialog from a chooser widget by pointer or key and answers it from the test. The
 * host stores each request with its callback, so a test decides when the answer comes, even after
 * the chooser has gone. An answer travels through the callback into the chooser's text, where
 * names stand quoted, and the listener's log shows whether a change was reported. Each test runs
 * with and without a skin.
 */
#include <functional>
#include <vector>

#include "foundation/files/folder_manager.h"
#include "widgets/forms/file_chooser_widget.h"
#include "widgets/widget_host.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

/// Keeps the dialogs that widgets ask for, for the test to answer.
struct DialogHost final : WidgetHost {
  void ShowEditMenu(DocumentTab*, const EditMenuRequest&) override {}
  void OpenFileDialog(DocumentTab*, FileDialogRequest request) override { requests.push_back(std::move(request)); }
  void OnDropdownOpened(const Rect&) override {}
  void OnDropdownClosed() override {}
  // Answers the oldest request, so one must be waiting. The request is taken out of the list
  // before its callback runs, so the callback may ask for another dialog without disturbing the
  // one in hand.
  void Answer(WideView names) {
    FileDialogRequest request = std::move(requests.front());
    requests.erase(requests.begin());
    request.done(names);
  }

  std::vector<FileDialogRequest> requests;
};

class FileChooserTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  FileChooserTest() : WidgetScreenTest(GetParam()) { chooser_.SetListener(&log_); }
  // Taps five pixels inside the right edge, where the button is, then moves the clock on a little
  // before the test looks for the request.
  void Browse() {
    const Rect rect = chooser_.ToScreen(chooser_.GetBounds());
    Tap({rect.Right() - 5, rect.Center().y});
    clock_.Advance(5);
  }
  WideString Names() const { return chooser_.GetText(); }

  DialogHost host_;
  FileChooserWidget& chooser_ = Add<FileChooserWidget>({20, 20, 440, 44});
  WidgetLog log_;
};

TEST_P(FileChooserTest, TheButtonOpensOneDialogAndItsAnswerIsQuoted) {
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_FALSE(host_.requests[0].multiple);
  // While the first dialog waits for its answer a second tap adds no request.
  Browse();
  EXPECT_EQ(host_.requests.size(), 1u);
  host_.Answer(u"\\My Documents\\photo.jpg");
  EXPECT_EQ(Names(), u"\"\\My Documents\\photo.jpg\"");
  EXPECT_EQ(log_.Take(), "change0 ");
  // The folder of the chosen file is remembered, up to and including the last backslash.
  EXPECT_EQ(FolderManager::Get().GetFolder(Folder::Open), u"\\My Documents\\");
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  // The next dialog starts from the field's text as it stands, quotes included.
  EXPECT_EQ(host_.requests[0].initial_path, u"\"\\My Documents\\photo.jpg\"");
}

TEST_P(FileChooserTest, TheKeysOpenTheDialogToo) {
  chooser_.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Enter));
  clock_.Advance(200);
  EXPECT_EQ(host_.requests.size(), 1u);
}

TEST_P(FileChooserTest, AnswersWithSeveralNames) {
  chooser_.SetFileNames(u"\"a.txt\" \"b.txt\"");
  // With room for one file, each name replaces the one before it, so the last remains.
  EXPECT_EQ(Names(), u"\"b.txt\"");
  // Above one, names are added to those already there. The number does not cut the list: six names
  // stand after the next call.
  chooser_.SetMaxFiles(3);
  chooser_.SetFileNames(u"\"c d.txt\" \"e.txt\"");
  EXPECT_EQ(Names(), u"\"b.txt\";\"c d.txt\";\"e.txt\"");
  // Commas and semicolons part names as blanks after a quoted name do, and an escaped quote stays
  // inside its name.
  chooser_.SetFileNames(u"\"a\\\"b\",c.txt;  d.txt");
  EXPECT_EQ(Names(), u"\"b.txt\";\"c d.txt\";\"e.txt\";\"a\\\"b\";\"c.txt\";\"d.txt\"");
  // A quote without its partner stops the text from being read as a list. It replaces what was
  // there, trimmed of blanks but not quoted.
  chooser_.SetFileNames(u"  half.txt\" ");
  EXPECT_EQ(Names(), u"half.txt\"");
}

TEST_P(FileChooserTest, TheCaptionFollowsHowManyFilesMayBeChosen) {
  // The first child is the text field and the next one the button, whose text is the caption.
  const WideString one = chooser_.Children().First()->Next()->GetText();
  chooser_.SetMaxFiles(3);
  const WideString several = chooser_.Children().First()->Next()->GetText();
  EXPECT_NE(one, several);
  chooser_.SetMaxFiles(5);
  // The caption tells one file from several, so going from 3 to 5 leaves it alone.
  EXPECT_EQ(chooser_.Children().First()->Next()->GetText(), several);
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_TRUE(host_.requests[0].multiple);
}

TEST_P(FileChooserTest, NothingChangesWhenTheUserCancels) {
  Browse();
  // An empty answer means cancelled: no change is reported, and the chooser is free to open a
  // dialog again.
  host_.Answer(u"");
  EXPECT_EQ(Names(), u"");
  EXPECT_EQ(log_.Take(), "");
  Browse();
  EXPECT_EQ(host_.requests.size(), 1u);
}

TEST_P(FileChooserTest, APageCannotChooseAFile) {
  EXPECT_EQ(chooser_.SetText(u"/etc/passwd"), STATUS_ERROR);
  EXPECT_EQ(Names(), u"");
  chooser_.SetFileNames(u"x.txt");
  // Clearing is the one change through SetText that is accepted here.
  EXPECT_EQ(chooser_.SetText(u""), STATUS_OK);
  EXPECT_EQ(Names(), u"");
}

TEST_P(FileChooserTest, TheAcceptListNamesTheKindsOfFileOffered) {
  // The patterns come out sorted and without duplicates, and the case of a type does not matter.
  // Unknown types are skipped, and a list that names no known type gives no filter.
  const std::pair<WideView, WideView> cases[] = {
      {u"image/gif,image/jpeg", u"*.gif;*.jpe;*.jpeg;*.jpg"},
      {u"image/jpeg,IMAGE/GIF,image/jpeg", u"*.gif;*.jpe;*.jpeg;*.jpg"},
      // The blank after the comma stays in the item, which then names no type.
      {u"image/png, image/gif", u"*.png"},
      {u"text/no-such-type,image/png", u"*.png"},
      {u"***", u""},
      {u"text/no-such-type", u""},
  };
  for (const auto& [accept, patterns] : cases) {
    const std::vector<FileTypeFilter> filters = FileChooserWidget::BuildAcceptFilter(accept);
    if (patterns.empty()) {
      EXPECT_TRUE(filters.empty()) << ToUtf8(accept);
      continue;
    }
    ASSERT_EQ(filters.size(), 2u) << ToUtf8(accept);
    EXPECT_EQ(filters[0], (FileTypeFilter{Concat(accept, u" (", patterns, u")"), WideString(patterns)}));
    // A second filter offers every file, so the accept list suggests and does not forbid.
    EXPECT_EQ(filters[1], (FileTypeFilter{u"*", u"*"}));
  }
  const WideString images = FileChooserWidget::BuildAcceptFilter(u"image/*")[0].patterns;
  for (const WideView each : {u"*.gif", u"*.png", u"*.jpg", u"*.bmp"})
    EXPECT_NE(images.find(each), WideString::npos) << ToUtf8(images);

  std::optional<WideString> accept = u"image/png";
  // The source reads the local through a reference, so the reset below reaches the chooser without
  // setting the source again.
  chooser_.SetAcceptSource([&] { return accept; });
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].filters.at(0).patterns, u"*.png");
  host_.Answer(u"");
  // The list is read again each time, as a page may change it.
  accept.reset();
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_TRUE(host_.requests[0].filters.empty());
}

TEST_P(FileChooserTest, AnAnswerAfterTheChooserWentIsDropped) {
  Browse();
  ASSERT_EQ(host_.requests.size(), 1u);
  chooser_.Delete();
  RunDueMessages();
  // The host still holds the callback of a chooser that no longer exists, and calling it must do
  // no harm.
  host_.Answer(u"late.txt");
}

// The page's text colour is the field's alone: the button keeps the colours of every button.
TEST_P(FileChooserTest, TheButtonKeepsTheTextColourOfEveryButton) {
  ASSERT_EQ(chooser_.SetText(u""), STATUS_OK);
  chooser_.SetForegroundColor(CssColor::FromRgb(0xFF00FF));
  const std::vector<Pixel> pixels = Pixels();
  const Rect rect = chooser_.ToScreen(chooser_.GetBounds());
  // Counts pixels with strong red and blue and little green, from from_x up to but not including
  // to_x.
  const auto magenta_in = [&](int from_x, int to_x) {
    int count = 0;
    for (int y = rect.y; y < rect.Bottom(); ++y) {
      for (int x = from_x; x < to_x; ++x) {
        const Pixel pixel = pixels[y * kScreen.width + x];
        count += (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) < 0x40 && (pixel & 0xFF) > 0xC0;
      }
    }
    return count;
  };
  // Looks at a square at the right end, as wide as the chooser is high, which lies on the button.
  EXPECT_EQ(magenta_in(rect.Right() - rect.height, rect.Right()), 0);
}

// The page's paddings reach both parts; the button is as wide as its caption needs, the field takes the rest.
TEST_P(FileChooserTest, ThePartsTakeThePaddingsAndShareTheWidth) {
  const WidgetEdges padding{1, 2, 3, 4};
  chooser_.SetPadding(padding);
  (void)Pixels();
  Widget* const edit = chooser_.Children().First();
  Widget* const button = edit->Next();
  EXPECT_EQ(edit->GetPadding(), padding);
  EXPECT_EQ(button->GetPadding(), padding);
  const int width = button->GetPreferredSize().width;
  EXPECT_EQ(button->GetRect(), (Rect{440 - width, 0, width, 44}));
  // Two pixels stay free between the parts. With a button 100 wide, it would start at 340 and the
  // field would end at 338.
  EXPECT_EQ(edit->GetRect(), (Rect{0, 0, 440 - width - 2, 44}));
}

INSTANTIATE_TEST_SUITE_P(Skins, FileChooserTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });

}  // namespace
}  // namespace torvi
