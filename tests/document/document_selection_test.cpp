/*
 * Loads a page with one inline frame and drives selection and text search from the top document
 * and from the frame's own, to see that both reach across the frame boundary. The fixture waits
 * for both documents before a test starts, and its accessors look up the document's selection anew
 * at each call. The tests then compare the selected text, or the document that a search record
 * names, on either side.
 */
#include "document/document_selection.h"

#include <gtest/gtest.h>

#include "browsing/frames_document.h"
#include "layout/interaction/html_document.h"
#include "layout/selection/text_search_record.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page with an inline frame, for the selection calls that walk the frames.
class DocumentSelectionTest : public PageTest {
 protected:
  void SetUp() override {
    AddFile("inner.html", "<body><p id=inner>inside words</p>");
    LoadHtml("<body><p id=outer>outside words</p><iframe src=inner.html width=300 height=100></iframe>");
    WaitUntilLoaded();
  }
  DocumentSelection& Top() const { return Doc().GetSelection(); }
  DocumentSelection& Frame() const { return DocOf("inner").GetSelection(); }
  static std::string Text(const DocumentSelection& selection) { return ToUtf8(selection.GetSelectedText()); }
};

TEST_F(DocumentSelectionTest, SelectingAllInTheWindowReachesEveryFrameFromAnyOfThemAndClearingFromTheTopClearsThem) {
  // Were both lookups to give the same document, the checks on the frame would merely repeat those
  // on the top.
  ASSERT_NE(&DocOf("inner"), &Doc());
  ASSERT_TRUE(Frame().SelectAllInWindow(true));
  EXPECT_EQ(Text(Top()), "outside words");
  EXPECT_EQ(Text(Frame()), "inside words");

  Top().ClearSelection({});
  EXPECT_FALSE(Top().HasSelection());
  EXPECT_FALSE(Frame().HasSelection());

  ASSERT_TRUE(Top().SelectAllInWindow(true));
  EXPECT_TRUE(Frame().HasSelection());
  Top().SelectAllInWindow(false);
  EXPECT_FALSE(Top().HasSelection());
  EXPECT_FALSE(Frame().HasSelection());
}

TEST_F(DocumentSelectionTest, FindingStepsIntoTheFrameWhoseDocumentTheRecordThenNames) {
  const auto find = [&](std::u16string_view text) {
    TextSearchRecord search;
    search.Set(text, {});
    const bool found = Top().FindNextMatch(search);
    return found ? search.GetDocument() : nullptr;
  };
  EXPECT_EQ(find(u"inside"), &DocOf("inner"));
  EXPECT_EQ(find(u"outside"), &Doc());
  EXPECT_EQ(find(u"nowhere"), nullptr);
}

}  // namespace
}  // namespace torvi
