#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory/allocator.h"
#include "script/script_test.h"

namespace torvi {
namespace {

using HeapTest = ScriptTest;

TEST_F(HeapTest, CollectionsKeepWhatIsReachedAndGiveBackTheRest) {
  EsHeap& heap = EsHeap::Get();
  EXPECT_EQ(Run(u"var kept = [], dropped = [];"
                u"for (var i = 0; i < 20000; i++) (i % 10 ? dropped : kept).push('text ' + i);"
                u"kept.length + dropped.length"),
            "20000");
  EsEngine::Get().RunCollection();
  const size_t full = heap.BytesInUse();
  EXPECT_EQ(Run(u"dropped = null; kept.length"), "2000");
  EsEngine::Get().RunCollection();
  EXPECT_LT(heap.BytesInUse(), full - 18000 * sizeof(EsString));
  // The survivors are whole and in order, and the heap goes on growing and shrinking around them.
  EXPECT_EQ(
      Run(u"var more = []; for (var i = 0; i < 30000; i++) more.push(i + ''); more = null;"
          u"var sum = 0; for (var i = 0; i < kept.length; i++) sum += +kept[i].slice(5); [sum, kept[1999]].join()",
          {.budget = 1000, .collect_between_runs = true}),
      "19990000,text 19990");
}

TEST_F(HeapTest, ACollectionKeepsEveryValueOfLargeArraysInsideLargeArrays) {
  // Long runs of elements are marked a part at a time, between the cells the parts lead to; every one must be reached.
  EXPECT_EQ(Run(u"var outer = []; for (var i = 0; i < 700; i++) { var inner = [];"
                u"  for (var j = 0; j < 700; j++) inner.push({v: j, s: 'x' + j}); outer.push(inner); }"
                u"var wide = {}; for (var i = 0; i < 600; i++) wide['p' + i] = [i]; outer.length"),
            "700");
  EsEngine::Get().RunCollection();
  EXPECT_EQ(Run(u"var junk = []; for (var k = 0; k < 200000; k++) junk.push('j' + k); junk = null;"
                u"var sum = 0; for (var i = 0; i < 700; i++) for (var j = 0; j < 700; j++)"
                u"  sum += outer[i][j].v + outer[i][j].s.length;"
                u"for (var i = 0; i < 600; i++) sum += wide['p' + i][0]; sum"),
            "173317700");
}

TEST_F(HeapTest, ALoopThatJoinsLargeStringsEndsItsSliceOnceTheHeapPassesItsThreshold) {
  // Ninety joins fit in one slice; without a collection between them, their megabytes would all stay in use.
  ASSERT_EQ(Run(u"var big = 'x'; for (var i = 0; i < 19; i++) big += big; big.length"), "524288");
  const std::pair<const char16_t*, const char*> kJoins[] = {
      {u"big + i", "2"}, {u"big + 'y'", "1"}, {u"'y' + big", "1"}};
  for (const auto& [join, added] : kJoins) {
    EXPECT_EQ(Run(Concat(u"var t; for (var i = 10; i < 100; i++) t = ", join, u"; t.length - big.length")), added);
    EXPECT_LT(EsHeap::Get().BytesInUse(), size_t{10} << 20) << ToUtf8(join);
  }
}

TEST_F(HeapTest, AShortTextAHostHandsOutAgainSharesItsStringUntilTheNextCollection) {
  EsString* joined = EsString::Concat(*EsString::FromText(u"e"), u"123");
  EXPECT_EQ(EsString::FromHostText(u"e123"), joined);
  EXPECT_EQ(EsString::FromHostText(u"e124"), EsString::FromHostText(u"e124"));
  EXPECT_NE(EsString::FromText(u"e124"), EsString::FromHostText(u"e124"));
  const WideString long_text(40, u'x');
  EXPECT_NE(EsString::FromHostText(long_text), EsString::FromHostText(long_text));
  // Nothing keeps them, so the collection frees them and forgets where they were; a sweep that left them in their
  // places would hand out a freed cell here.
  EsEngine::Get().RunCollection();
  EXPECT_EQ(EsString::FromHostText(u"e123")->Text(), u"e123");
  // Literals are told apart by their cells: each regular expression literal keeps its own object.
  EXPECT_EQ(Run(u"var r = /ab/g, s = eval('/ab/g'); r.exec('abab'); [r.lastIndex, s.lastIndex, r === s].join()"),
            "2,0,false");
}

TEST_F(HeapTest, APieceOfTwoUnitsOfANameIsTheAtomOfItsTextWhileThatLives) {
  EsString* text = EsString::FromText(u"x_9$\u00e9a \U0001F600");
  EsString* first = text->Substring(1, 2);
  EXPECT_EQ(first->Kind(), EsCellKind::Atom);
  EXPECT_EQ(first, EsAtom::FromText(u"_9"));
  EXPECT_EQ(text->Substring(2, 2), EsString::FromText(u"9$x")->Substring(0, 2));
  // Units that are no letters, digits, "_" or "$", a surrogate pair among them, make plain pieces.
  for (const size_t start : {3, 4, 6, 7}) EXPECT_EQ(text->Substring(start, 2)->Kind(), EsCellKind::String) << start;
  EXPECT_EQ(text->Substring(7, 2)->Text(), u"\U0001F600");
  // Nothing keeps the atom after the collection, which frees it and forgets it: a table that kept it would hand out
  // a freed cell here.
  EsEngine::Get().RunCollection();
  EXPECT_EQ(EsString::FromText(u"a_9")->Substring(1, 2)->Text(), u"_9");
}

TEST_F(HeapTest, AJoinWritesIntoSpareRoomOnlyBehindTheLastTextWrittenThere) {
  // Short joins are made to measure; from some length on a join keeps room behind it, which the next join of the
  // same string fills. A string that no longer ends where the room begins must be copied, or it would overwrite text
  // that another string still shows.
  EXPECT_EQ(Run(u"var a = 'abcdefghijklmnopqrstuvwxy', b = a + '1', c = a + '2', d = b + '3', e = b + '4';"
                u"[a, b, c, d, e, 'e' + 5, c + ''].join()"),
            "abcdefghijklmnopqrstuvwxy,abcdefghijklmnopqrstuvwxy1,abcdefghijklmnopqrstuvwxy2,"
            "abcdefghijklmnopqrstuvwxy13,abcdefghijklmnopqrstuvwxy14,e5,abcdefghijklmnopqrstuvwxy2");
  EXPECT_EQ(Run(u"var s = ''; for (var i = 0; i < 30; i++) s += 'ab';"
                u"var tail = s.substring(40), u = tail + 'Z', v = s + 'Y', w = tail + 'Q';"
                u"[s.length, tail, u, v.slice(55), w.slice(18)].join()"),
            "60,abababababababababab,ababababababababababZ,bababY,abQ");
  EXPECT_EQ(
      Run(u"var t = ''; for (var i = 0; i < 1000; i++) t += i % 10; [t.length, t.slice(990), t.charAt(517)].join()"),
      "1000,0123456789,7");
}

TEST_F(HeapTest, ABuilderTakesAPieceOfATextAndNothingPastIt) {
  // A short piece is copied as a block that reaches past it, into room that the next addition writes over; a piece
  // at the end of its text, a long one and one that would take the block past the room are copied as they stand.
  const WideView text = u"0123456789abcdefghij";
  EsString* built = EsString::Builder(24);
  built = EsString::AppendPiece(built, u"<", text, 2, 3);
  built = EsString::AppendPiece(built, u"", text, 18, 2);
  built = EsString::AppendPiece(built, u">", text, 0, 10);
  built = EsString::AppendPiece(built, u"", text, 5, 1);
  built = EsString::AppendPiece(built, u"!", text, 6, 0);
  EXPECT_EQ(ToUtf8(built->Text()), "<234ij>01234567895!");
}

TEST_F(HeapTest, JoinsMadeToMeasureAndJoinsWrittenInPlaceShowTheSameTexts) {
  // Short joins are made at once and long ones may be written behind their left half: each case crosses from one to
  // the other, and a string that another variable still holds must show its own text after the first is joined to.
  const struct {
    const char16_t* source;
    const char* result;
  } cases[] = {
      {u"var a = 'abc', b = a; a += 'd'; b += 'e'; [a, b].join()", "abcd,abce"},
      {u"var a = 'abcdefghijklmnopqrstuvwxyz'; a += '0'; var b = a; a += '1'; b += '2'; a += '3';"
       u"[a, b, a.length, b.length].join()",
       "abcdefghijklmnopqrstuvwxyz013,abcdefghijklmnopqrstuvwxyz02,29,28"},
      {u"var s = '', seen = 0; for (var i = 0; i < 60; i++) { s += String.fromCharCode(65 + i % 26);"
       u"  seen += s.length + s.charCodeAt(i) + (s[i] == s.charAt(s.length - 1) ? 1 : 0); } [seen, s.slice(20, "
       u"30)].join()",
       "6468,UVWXYZABCD"},
      {u"var s = 'ab'; for (var i = 0; i < 6; i++) s += s; var t = s; s += s; [s.length, t.length, s.slice(125, 131),"
       u" s === t + t].join()",
       "256,128,bababa,true"},
      // A surrogate pair split across joins, short and then long.
      {u"var s = '\\uD83D', high = s; s += '\\uDE00'; s += 'abcdefghijklmnopqrstuvwxyz\\uD83D'; s += '\\uDE01';"
       u"[high.length, s.length, s.charCodeAt(1), s.charCodeAt(s.length - 2), s.charCodeAt(s.length - 1)].join()",
       "1,30,56832,55357,56833"},
      // Joined strings as keys: a name, an array index, and a long name read back by a literal.
      {u"var o = {}, k = 'pro'; k += 'p'; o[k] = 1; var n = '1'; n += '2'; var list = []; list[n] = 'x';"
       u"var long = 'abcdefghijklmnopqrstuvwxyz'; long += 'Z'; o[long] = 2;"
       u"[o.prop, list.length, list[12], o['abcdefghijklmnopqrstuvwxyzZ'], k in o].join()",
       "1,13,x,2,true"},
      {u"var codes = []; for (var i = 0; i < 300; i++) codes.push(i % 3 ? 65 + i % 26 : 65536 + 97 + i % 26);"
       u"var s = String.fromCharCode.apply(null, codes); [s.length, s.slice(0, 6), s.charCodeAt(299)].join()",
       "300,aBCdEF,78"},
  };
  for (const auto& [source, result] : cases) EXPECT_EQ(Run(source), result) << ToUtf8(source);
}

TEST_F(HeapTest, TheTextsOfSmallWholeNumbersAreSharedAndOutliveCollections) {
  EXPECT_EQ(
      Run(u"var n = 0; for (var i = -2; i < 1100; i++) n += String(i).length; [n, String(5) === String(5)].join()"),
      "3294,true");
  EsEngine::Get().RunCollection();
  // Nothing in the script holds those texts now. Names made since take the places of freed atoms, so a shared text
  // that the collection freed would show another name's.
  EXPECT_EQ(Run(u"var filler = {}; for (var i = 0; i < 5000; i++) filler['n' + i] = i;"
                u"var same = 0; for (var i = -2; i < 1100; i++) if (String(i) === '' + i && (i).toString() === '' + i"
                u"  && new String(i).length === ('' + i).length) same++;"
                u"var o = {}, list = []; o[String(7)] = 'seven'; list[String(1023)] = 1;"
                u"[same, o[7], list.length, String(1024), 12 + String(3)].join()"),
            "1102,seven,1024,1024,123");
}

TEST_F(HeapTest, AStringThatSharesAnothersTextKeepsItAlive) {
  // A long substring and a join written into another's spare room show text in the other string's cell, which
  // nothing else keeps once the script lets go of it.
  EXPECT_EQ(Run(u"var s = ''; for (var i = 0; i < 40; i++) s += String.fromCharCode(97 + i % 26);"
                u"var part = s.substring(3, 33), joined = s + '!'; s = null; part.length + joined.length",
                {.collect_between_runs = true}),
            "71");
  EsEngine::Get().RunCollection();
  EXPECT_EQ(Run(u"var filler = []; for (var i = 0; i < 5000; i++) filler.push('f' + i + 'g' + i);"
                u"[part, joined.slice(30), part.substring(20) + joined.length].join()"),
            "defghijklmnopqrstuvwxyzabcdefg,efghijklmn!,xyzabcdefg41");
}

/// Fills the heap while it is made: from then on, large requests are refused, and it makes texts until no more room
/// for them can be had.
class CellThatFillsTheHeap : public EsCell {
 public:
  static inline int alive = 0;
  static inline bool refuse_large = false;

  CellThatFillsTheHeap() : EsCell(EsCellKind::AccessorPair) {
    ++alive;
    refuse_large = true;
    try {
      while (true) static_cast<void>(EsString::FromText(u"made while constructing"));
    } catch (const std::bad_alloc&) {
    }
  }
  ~CellThatFillsTheHeap() override { --alive; }

 protected:
  void Trace(EsHeap&) override {}
};

TEST_F(HeapTest, ACellWhoseConstructorFilledTheHeapIsFreedWhetherOrNotItCouldBeKept) {
  // A cell that finds no room to be kept once it is made is destroyed at once; one that is kept goes with the next
  // collection like any other.
  const AllocationGate previous =
      AllocatorSetGate([](size_t size) { return !CellThatFillsTheHeap::refuse_large || size < 4096; });
  try {
    static_cast<void>(EsHeap::New<CellThatFillsTheHeap>());
  } catch (const std::bad_alloc&) {
  }
  AllocatorSetGate(previous);
  CellThatFillsTheHeap::refuse_large = false;
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CellThatFillsTheHeap::alive, 0);
}

class CountedCell : public EsCell {
 public:
  static inline int alive = 0;

  CountedCell() : EsCell(EsCellKind::AccessorPair) { ++alive; }
  ~CountedCell() override { --alive; }

 protected:
  void Trace(EsHeap&) override {}
};

TEST_F(HeapTest, TheAtomTableFindsEveryNameItHoldsWhateverWasRemovedAroundIt) {
  // Enough names that their searches run into one another; every third one is removed, then the table shrinks.
  EsAtomTable table;
  std::vector<EsAtom*> atoms;
  for (int i = 0; i < 3000; ++i) {
    EsAtom* atom = EsAtom::MakeUnique(FromLatin1("name " + std::to_string(i)));
    EsHeap::Get().Protect(*atom);
    atoms.push_back(atom);
    table.Add(*atom, EsAtomTable::HashOf(atom->Text()));
  }
  for (size_t i = 0; i < atoms.size(); i += 3) table.Remove(*atoms[i]);
  table.Shrink();
  EXPECT_EQ(table.Size(), 2000u);
  for (size_t i = 0; i < atoms.size(); ++i)
    EXPECT_EQ(table.Find(atoms[i]->Text(), EsAtomTable::HashOf(atoms[i]->Text())), i % 3 ? atoms[i] : nullptr) << i;
  for (EsAtom* atom : atoms) EsHeap::Get().Unprotect(*atom);
}

TEST_F(HeapTest, AProtectedCellLivesUntilItIsLetGoAsOftenAsItWasProtected) {
  // Enough cells for the table to grow several times and for runs of neighbours to be broken in every order.
  constexpr int kCells = 300;
  EsHeap& heap = EsHeap::Get();
  std::vector<EsCell*> cells;
  for (int i = 0; i < kCells; ++i) {
    cells.push_back(EsHeap::New<CountedCell>());
    for (int times = 0; times <= i % 3; ++times) heap.Protect(*cells.back());
  }
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CountedCell::alive, kCells);

  // Once each, in a scattered order: a cell protected once goes, the others stay.
  for (int step = 0; step < kCells; ++step) heap.Unprotect(*cells[(step * 7) % kCells]);
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CountedCell::alive, 2 * kCells / 3);

  // Letting go of a cell that was never protected changes nothing.
  heap.Unprotect(*EsHeap::New<CountedCell>());
  for (int i = 0; i < kCells; ++i)
    if (i % 3 == 1) heap.Unprotect(*cells[i]);
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CountedCell::alive, kCells / 3);

  for (int i = kCells - 1; i >= 0; --i)
    if (i % 3 == 2) heap.Unprotect(*cells[i]);
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CountedCell::alive, kCells / 3);
  for (int i = 0; i < kCells; ++i)
    if (i % 3 == 2) heap.Unprotect(*cells[i]);
  EsEngine::Get().RunCollection();
  EXPECT_EQ(CountedCell::alive, 0);
}

}  // namespace
}  // namespace torvi
