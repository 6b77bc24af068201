#include "script/objects/es_object.h"
#include "script/script_test.h"

namespace torvi {
namespace {

using ObjectLayoutTest = ScriptTest;

TEST_F(ObjectLayoutTest, ObjectsMadeAlikeKeepTheirOwnValuesOrderAndAttributes) {
  // Every object of a row is made alike; then each is changed in its own way, and none may see another's change.
  EXPECT_EQ(Run(u"function keys(o) { var k = []; for (var n in o) k.push(n + '=' + o[n]); return k.join(' '); }"
                u"var row = []; for (var i = 0; i < 4; i++) row.push({a: i, b: i * 10, c: 'x' + i});"
                u"delete row[1].b; row[2].b = 'changed'; row[3].d = 'more'; delete row[3].a; row[3].a = 'back';"
                u"var shown = []; for (var i = 0; i < row.length; i++) shown.push(keys(row[i])); shown.join(' | ')"),
            "a=0 b=0 c=x0 | a=1 c=x1 | a=2 b=changed c=x2 | b=30 c=x3 d=more a=back");
  // Properties added one by one in differing orders.
  EXPECT_EQ(Run(u"var p = {}, q = {}; p.x = 1; p.y = 2; q.y = 3; q.x = 4; var r = {}; r.x = 5; r.y = 6;"
                u"[keys(p), keys(q), keys(r), p.y + q.y + r.y].join(' | ')"),
            "x=1 y=2 | y=3 x=4 | x=5 y=6 | 11");

  // An attribute given to one object's property is not given to another's of the same layout.
  EsObject* first = EsObject::Create(nullptr);
  EsObject* second = EsObject::Create(nullptr);
  for (EsObject* object : {first, second}) {
    object->PutProperty(EsAtom::FromText(u"left"), EsValue::Int32(1));
    object->PutProperty(EsAtom::FromText(u"right"), EsValue::Int32(2));
  }
  first->DefineProperty(EsAtom::FromText(u"left"), EsValue::Int32(3), kEsConstant);
  for (EsObject* object : {first, second}) object->PutProperty(EsAtom::FromText(u"left"), EsValue::Int32(4));
  EXPECT_EQ(first->GetQuietly(EsAtom::FromText(u"left")).AsInt32(), 3);
  EXPECT_EQ(second->GetQuietly(EsAtom::FromText(u"left")).AsInt32(), 4);
  EXPECT_FALSE(first->DeleteProperty(EsAtom::FromText(u"left")));
  EXPECT_TRUE(second->DeleteProperty(EsAtom::FromText(u"left")));
  EXPECT_EQ(second->Properties().Count(), 2u);  // a deleted property keeps its place until there are many
  EXPECT_TRUE(first->FindOwn(EsAtom::FromText(u"left")));
}

TEST_F(ObjectLayoutTest, ManyPropertiesAndManyDeletionsKeepEveryValueFindable) {
  // Past the sizes that objects share, and past the count searched one by one; then most are deleted and added
  // again, so the deleted places are dropped while the rest keep their order.
  EXPECT_EQ(Run(u"var o = {}, n = 200; for (var i = 0; i < n; i++) o['p' + i] = i;"
                u"var sum = 0; for (var i = 0; i < n; i++) sum += o['p' + i];"
                u"for (var i = 0; i < n; i++) if (i % 4) delete o['p' + i];"
                u"for (var i = 0; i < n; i += 8) o['p' + (i + 1)] = -i;"
                u"var names = []; for (var k in o) names.push(k);"
                u"var again = 0; for (var i = 0; i < n; i += 4) again += o['p' + i];"
                u"[sum, names.length, names.slice(0, 5).join(), again, o.p1, o.p9, typeof o.p2, names[50]].join(' ')"),
            "19900 75 p0,p4,p8,p12,p16 4900 0 -8 undefined p1");
  // Two objects that grew the same long way still share nothing they should not.
  EXPECT_EQ(Run(u"var a = {}, b = {}; for (var i = 0; i < 100; i++) { a['k' + i] = i; b['k' + i] = -i; }"
                u"delete a.k50; [a.k49, a.k50, a.k99, b.k50, b.k99].join()"),
            "49,,99,-50,-99");
}

TEST_F(ObjectLayoutTest, ALiteralMadeAgainHasRoomForWhatTheLastOneGot) {
  // The room a literal's objects get follows what the last one had, which may be more or less than the next needs.
  EXPECT_EQ(
      Run(u"var made = []; for (var i = 0; i < 50; i++) { var o = {a: i, b: i + 1};"
          u"  if (i % 3 == 0) { o.c = i; o.d = i; o.e = i; o.f = i; o.g = i; o.h = i; o.j = i; o.k = i; o.l = i; }"
          u"  made.push(o); }"
          u"var sum = 0; for (var i = 0; i < made.length; i++) for (var k in made[i]) sum += made[i][k];"
          u"var arrays = []; for (var i = 0; i < 50; i++) { var a = [i, i, i]; if (i % 2) a.push(i, i); "
          u"arrays.push(a); }"
          u"var total = 0; for (var i = 0; i < 50; i++) total += arrays[i].length;"
          u"[sum, total, made[3].l, typeof made[4].c, arrays[7].join()].join(' ')"),
      "6172 200 3 undefined 7,7,7,7,7");
  // The same for the objects that a constructor makes, whatever it gives them and whatever it returns.
  EXPECT_EQ(Run(u"function P(n) { for (var k = 0; k < n; k++) this['p' + k] = k; }"
                u"var sum = 0, count = 0; for (var i = 0; i < 30; i++) { var p = new P(i % 12);"
                u"  for (var k in p) { sum += p[k]; count++; } }"
                u"function Q() { this.a = 1; return {b: 2}; } function R() { this.x = 1; } R.prototype = 5;"
                u"var r = new R(); [sum, count, new Q().b + new Q().b, r.x, r instanceof Object].join(' ')"),
            "460 147 4 1 true");
}

TEST_F(ObjectLayoutTest, APlaceThatReadsOrWritesObjectsOfOneShapeSeesEveryChangeToThem) {
  // The same reads and writes go over objects of one shape while their properties become accessors, are deleted,
  // or move behind a prototype, and after the objects they first saw are collected.
  EXPECT_EQ(Run(u"function get(o) { return o.x; } function put(o, v) { o.x = v; }"
                u"var a = {x: 1, y: 0}, b = {x: 2, y: 0}, c = {x: 3, y: 0}, seen = [];"
                u"put(a, 10); put(b, 20); seen.push(get(a), get(b));"
                u"b.__defineGetter__('x', function () { return 'got'; });"
                u"b.__defineSetter__('x', function (v) { seen.push('set ' + v); });"
                u"put(b, 30); put(a, 11); seen.push(get(a), get(b), get(c));"
                u"delete c.x; seen.push(get(c)); var d = {x: 4, y: 0};"
                u"var e = function () {}; e.prototype = d; var f = new e(); seen.push(get(f), get(d));"
                u"a = b = c = d = f = null; seen.join()"),
            "10,20,set 30,11,got,3,,4,4");
  EsEngine::Get().RunCollection();
  EXPECT_EQ(Run(u"var g = {y: 1, x: 'other order'}, h = {x: 'first', y: 2}; put(h, 'again');"
                u"[get(g), get(h), get({}), get({x: 5, y: 6, z: 7})].join()"),
            "other order,again,,5");
  // A place that adds a property takes each object of the shape it added to along the same way, and no other.
  EXPECT_EQ(
      Run(u"function add(o, v) { o.z = v; } var objects = [{x: 1}, {x: 2}, {y: 3}, {}, {}, function () {}];"
          u"for (var i = 0; i < objects.length; i++) add(objects[i], i);"
          u"var o = {x: 9}; o.z = 'own'; add(o, 'again'); var shown = [];"
          u"for (var i = 0; i < objects.length; i++) { var k = []; for (var n in objects[i]) k.push(n + objects[i][n]);"
          u"  shown.push(k.join('')); }"
          u"shown.join() + ' ' + o.z"),
      "x1z0,x2z1,y3z2,z3,z4,z5 again");
}

// Reads and writes of one name in one function share what they keep: a read of a read-only property must not open
// it to the writes.
TEST_F(ObjectLayoutTest, AReadOnlyPropertyThatWasReadStaysUnwritten) {
  EXPECT_EQ(Run(u"function set(o) { o.PI = 5; return o.PI; } var seen = [set({}), set(Math), set(Math)];"
                u"Math.PI = 3; var read = Math.PI; Math.PI = 4; seen.push(Math.PI == read, read == 3);"
                u"var plain = {PI: 1}; seen.push(set(plain), plain.PI); seen.join()"),
            "5,3.141592653589793,3.141592653589793,true,false,5,5");
}

TEST_F(ObjectLayoutTest, SmallObjectsArraysAndStringsTakeLittleMoreThanTheirValues) {
  EXPECT_EQ(Run(u"var held = []; for (var i = 0; i < 20000; i++) held.push(i); held.length"), "20000");
  EsEngine::Get().RunCollection();
  const size_t numbers = EsEngine::Get().heap.BytesInUse();
  // A header word, a prototype, a shape and the elements' place, then the values: the first two properties lie in
  // the cell, and an array's length in its header; a literal's few elements lie in its cell too, behind a word that
  // counts them.
  const std::pair<const char16_t*, size_t> kKinds[] = {
      {u"{left: i, right: i}", 56},
      {u"new Pair(i)", 56},
      {u"[i, i, i, i, i, i, i, i, i, i]", 56 + 10 * sizeof(EsValue)},
      {u"'s' + (100000 + i)", 48},
  };
  for (const auto& [value, most] : kKinds) {
    EXPECT_EQ(Run(Concat(u"function Pair(i) { this.left = i; this.right = i; }"
                         u"held = []; for (var i = 0; i < 20000; i++) held.push(",
                         value, u"); held.length")),
              "20000");
    EsEngine::Get().RunCollection();
    EXPECT_LE((EsEngine::Get().heap.BytesInUse() - numbers) / 20000, most) << ToUtf8(value);
  }
}

TEST_F(ObjectLayoutTest, AGlobalReadAgainSeesEveryChangeToTheGlobalObject) {
  // The same read of a global goes on while the name comes and goes, the global object's slots move as it grows,
  // and the property becomes an accessor.
  EXPECT_EQ(Run(u"function read() { return typeof named == 'undefined' ? 'none' : named; } var seen = [read()];"
                u"named = 1; seen.push(read()); for (var i = 0; i < 40; i++) this['grown' + i] = i; seen.push(read());"
                u"named = 2; seen.push(read()); delete named; seen.push(read()); named = 3; seen.push(read());"
                u"this.__defineGetter__('named', function () { return 'got'; }); seen.push(read()); seen.join()"),
            "none,1,1,2,none,3,got");
}

TEST_F(ObjectLayoutTest, ElementsFarBeyondTheRestKeepTheirPlaceAsTheArrayGrowsAndShrinks) {
  // The far elements are kept apart from the rest, and move with them whenever the rest move.
  EXPECT_EQ(Run(u"var a = [1, 2]; a[1000000] = 'far'; for (var i = 2; i < 100; i++) a[i] = i;"
                u"a[999999] = 'near far'; var o = {}; o[70000] = 'o far'; o[0] = 'o near'; o.name = 'o';"
                u"var sum = 0; for (var i = 0; i < 100; i++) sum += a[i];"
                u"var before = [a.length, a[1000000], a[999999], sum, o[70000], o[0], o.name].join();"
                u"a.length = 50; delete o[70000];"
                u"[before, a.length, a[1000000], a[49], a[50], o[70000], o[0]].join()"),
            "1000001,far,near far,4952,o far,o near,o,50,,49,,,o near");
  // A literal's elements begin in its cell and leave it as they grow, far or near, or as the natives rewrite them.
  EXPECT_EQ(
      Run(u"var rows = []; for (var i = 0; i < 300; i++) rows.push([i, 2, 1, 'x' + i]);"
          u"rows[1].push(5, 6, 7, 8, 9); rows[2][100000] = 'far'; rows[3].sort(); rows[4].splice(1, 2, 'a', 'b', 'c');"
          u"rows[5].unshift(0); rows[6].reverse(); rows[7].length = 1; rows[8] = rows[8].concat(rows[9]);"
          u"var shown = []; for (var i = 1; i < 10; i++) shown.push(rows[i].join(' ').slice(0, 30));"
          u"shown.push(rows[299].join(' '), rows[2][100000]); shown.join('|')",
          {.collect_between_runs = true}),
      "1 2 1 x1 5 6 7 8 9|2 2 1 x2" + std::string(22, ' ') +
          "|1 2 3 x3|4 a b c x4|0 5 2 1 x5|x6 1 2 6|7|8 2 1 x8 9 2 1 x9|9 2 1 x9|"
          "299 2 1 x299|far");
}

}  // namespace
}  // namespace torvi
