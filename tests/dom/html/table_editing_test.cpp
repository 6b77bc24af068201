/*
 * Edits a table through its row, section, caption and cell methods and compares the resulting
 * tree. The fixture's script function names() prints child tags in lower case with their own
 * children in brackets. Scripts in a test work on the same table t in order, so a changed case
 * shifts the indexes that later ones use.
 */
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

class TableEditingTest : public NodeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        Run(u"var t = document.appendChild(document.createElement('table'));"
            u"function names(parent) { var out = []; for (var n = parent.firstChild; n; n = n.nextSibling)"
            u"  out.push(n.tagName.toLowerCase() + (n.firstChild ? '(' + names(n) + ')' : '')); return out.join(); }"
            u"'ok'"),
        "ok");
  }
};

TEST_F(TableEditingTest, RowsGoIntoTheSectionsTheyBelongTo) {
  // Rows count in tree order, so the footer row, whose section stands before the body, is row 0.
  // That is why insertRow(2) lands second in the body, with sectionRowIndex 1. Creating a header
  // that already exists returns the existing one.
  const ScriptCase cases[] = {
      {u"t.insertRow(0); names(t)", "tbody(tr)"},
      {u"t.createTFoot().insertRow(-1); t.insertRow(-1); names(t)", "tfoot(tr),tbody(tr,tr)"},
      {u"t.insertRow(2).id = 'third'; t.rows[2].id + t.rows.length", "third4"},
      {u"t.rows[2].rowIndex + ',' + t.rows[2].sectionRowIndex + ',' + t.rows[0].sectionRowIndex", "2,1,0"},
      {u"t.createTHead() == t.tHead && t.createTHead() == t.tHead", "true"},
      {u"t.createCaption(); names(t)", "caption,thead,tfoot(tr),tbody(tr,tr,tr)"},
      {u"t.deleteRow(-1); t.deleteRow(0); t.tBodies[0].deleteRow(0); names(t)", "caption,thead,tfoot,tbody(tr)"},
      {u"String(t.deleteCaption()) + t.caption + t.tBodies.length", "undefinednull1"},
      {u"var r = t.tBodies[0].rows[0]; r.insertCell(0); r.insertCell(-1).id = 'last'; r.insertCell(1);"
       u"r.cells.length + r.cells[2].id + r.cells[2].cellIndex",
       "3last2"},
      {u"r.deleteCell(-1); r.deleteCell(0); r.cells.length", "1"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The existing row is a direct child of the table, so the new row joins it there and no tbody is
  // made.
  EXPECT_EQ(Run(u"var bare = document.createElement('table'); bare.appendChild(document.createElement('tr'));"
                u"bare.createCaption(); bare.insertRow(); names(bare)"),
            "tr,caption,tr");
}

TEST_F(TableEditingTest, IndexesAndPartsAreChecked) {
  // The table is still empty here, so 0 rows make both insertRow(1) and deleteRow(-1) out of
  // range.
  EXPECT_EQ(Code(u"t.insertRow(1)"), "1");
  EXPECT_EQ(Code(u"t.insertRow(-2)"), "1");
  EXPECT_EQ(Code(u"t.deleteRow(-1)"), "1");
  // The row is inserted before insertCell fails, and the checks below rely on it being t.rows[0].
  EXPECT_EQ(Code(u"t.insertRow(0).insertCell(-2)"), "1");
  EXPECT_EQ(Code(u"t.rows[0].insertCell(2)"), "1");
  EXPECT_EQ(Code(u"t.tFoot = document.createElement('thead')"), "3");
  EXPECT_EQ(Code(u"t.rows = null"), "7");
  EXPECT_EQ(Code(u"t.rows[0].rowIndex = 3"), "7");
  EXPECT_EQ(Run(u"try { t.tBodies[0].insertRow.call(t, 0) } catch (e) { e.code }"), "7");
  // Assigning a second header replaces the first, which is left without a parent.
  EXPECT_EQ(Run(u"var h = document.createElement('thead'); t.tHead = h; var h2 = document.createElement('thead');"
                u"t.tHead = h2; String(t.tHead == h2) + String(h.parentNode) + names(t)"),
            "truenullthead,tbody(tr)");
}

TEST_F(TableEditingTest, EditsUnderCollectionStress) {
  // The empty header adds no row, so rows[1] is the second body row both before and after
  // deleteTHead. It gets two cells and loses one. The table never enters the document, so the
  // second run needs no cleanup.
  const char16_t* script =
      u"var s = document.createElement('table'); s.insertRow(0).insertCell(0); s.createTHead(); s.insertRow(-1);"
      u"s.rows[1].insertCell(0); s.rows[1].insertCell(0); s.deleteTHead(); s.rows[1].deleteCell(1); names(s)";
  const std::string plain = Run(script);
  EXPECT_EQ(plain, "tbody(tr(td),tr(td))");
  EXPECT_EQ(Run(script, true), plain);
}

}  // namespace
}  // namespace torvi
