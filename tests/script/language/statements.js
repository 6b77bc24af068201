var log = [];
outer: for (var i = 0; i < 3; i++) {
  for (var j = 0; ; j++) {
    if (j > i) continue outer;
    if (i == 2) break outer;
    log.push(i + "" + j);
  }
}
is(log, ["00", "10", "11"]);

function choose(value) {
  var path = "";
  switch (value) { case 1: path += "a"; default: path += "d"; case "2": path += "b"; break; case 3: path += "c"; }
  return path;
}
is([choose(1), choose(2), choose("2"), choose(3)], ["adb", "db", "b", "c"]);

log = [];
function leave(how) {
  for (var once = 0; once < 1; once++) {
    try {
      with ({inner: 1}) try {
        if (how == "throw") throw how;
        if (how == "break") break;
        return how;
      } catch (caught) {
        continue;
      } finally {
        log.push(typeof caught + inner);
      }
    } finally {
      log.push(typeof inner);
    }
  }
  return "end";
}
is([leave("return"), leave("break"), leave("throw")], ["return", "end", "end"]);
is(log.join(), "undefined1,undefined,undefined1,undefined,undefined1,undefined");
is((function () { try { throw 1; } finally { return 2; } })(), 2);

var steps = 0;
again: if (++steps < 3) goto again;
is(steps, 3);

var shrinking = {a: 1, b: 2, c: 3}, seen = "";
for (var key in shrinking) { seen += key; delete shrinking.b; }
for (key in null) seen += "!";
is(seen, "ac");
// A loop that reads each name it visits keeps where the names lie in objects of one shape; a name deleted on the way
// from the next object of that shape is still passed by.
function visitAll(objects) {
  var seen = "";
  for (var i = 0; i < objects.length; i++)
    for (var name in objects[i]) {
      seen += name + objects[i][name];
      if (i > 0 && name == "a") delete objects[i].c;
    }
  return seen;
}
is(visitAll([{a: 1, b: 2, c: 3}, {a: 4, b: 5, c: 6}, {a: 7, b: 8, c: 9}]), "a1b2c3a4b5a7b8");
// Objects of one shape list the names kept for it; one that gained or lost a name since lists what it has.
function namesOf(object) { var all = ""; for (var name in object) all += name; return all; }
var alike = {a: 1, b: 2}, other = {a: 3, b: 4}, seenNames = [namesOf(alike), namesOf(other)];
other.c = 5;
seenNames.push(namesOf(other), namesOf(alike));
delete alike.a;
seenNames.push(namesOf(alike), namesOf(other), namesOf([7, 8]));
is(seenNames, ["ab", "ab", "abc", "ab", "b", "abc", "01"]);
// The same with names that the prototypes list, after a name is added to a prototype or deleted from it, for an
// object of the same shape and another prototype, and after a prototype gains an element and loses it.
function Listed() {}
Listed.prototype.p = 2;
Object.prototype.x = 1;
var listedNames = [namesOf({a: 1, b: 2}), namesOf({a: 1, b: 2})];
Object.prototype.y = 3;
listedNames.push(namesOf({a: 1, b: 2}));
delete Object.prototype.x;
var fromListed = new Listed();
fromListed.a = 1;
fromListed.b = 2;
listedNames.push(namesOf({a: 1, b: 2}), namesOf(fromListed), namesOf(fromListed));
Listed.prototype.q = 4;
listedNames.push(namesOf(fromListed));
Object.prototype[0] = "element";
listedNames.push(namesOf({a: 1, b: 2}));
delete Object.prototype[0];
delete Object.prototype.y;
listedNames.push(namesOf({a: 1, b: 2}));
is(listedNames, ["abx", "abx", "abxy", "aby", "abpy", "abpy", "abpqy", "ab0y", "ab"]);

// Own names, an index, an inherited name, and one that a getter holds; "in" on a name made at run time.
function Base() {}
Base.prototype.inherited = 1;
var mixed = new Base(), names = [];
mixed.own = 1;
mixed[7] = 2;
mixed.__defineGetter__("got", function () { return 3; });
for (var name in mixed) names.push(name + (name in mixed));
names.sort();
is([names.join(), ("o" + "wn") in mixed, "7" in mixed, "gone" in mixed, "inherited" in mixed],
   ["7true,gottrue,inheritedtrue,owntrue", true, true, false, true]);

// Objects made alike, listed again and again while what they inherit and their elements change between the loops.
function listed(object) { var all = []; for (var name in object) all.push(name); return all.join(); }
function Alike() { this.p = 1; this.q = 2; }
var first = new Alike(), second = new Alike(), lists = [listed(first), listed(second)];
Alike.prototype.r = 3;
lists.push(listed(second));
delete Alike.prototype.r;
Object.prototype.s = 4;
lists.push(listed(first));
delete Object.prototype.s;
second[0] = 5;
lists.push(listed(second), listed(first));
for (var outer in first) for (var inner in second) lists.push(outer + inner);
is(lists, ["p,q", "p,q", "p,q,r", "p,q,s", "0,p,q", "p,q", "p0", "pp", "pq", "q0", "qp", "qq"]);

// Short texts evaluated in turn, more of them than are kept compiled, each give their own value every time.
var evaluated = [];
for (var round = 0; round < 3; round++) for (var n = 0; n < 100; n++) evaluated.push(eval(n + "+" + round));
is([evaluated.length, evaluated[99], evaluated[150], evaluated[299]], [300, 99, 51, 101]);

is([eval("1; if (0) 2"), eval("try { 3 } finally { 4 }"), eval("var v = 1 var w = 2\nv\n++w"), eval(5), eval("5; debugger")], [1, 3, 3, 5, 5]);
is([delete v, delete steps], [true, false]);
var malformed = ["return", "a: a: ;", "break", "a: { continue a; }", "goto b", "goto a; with (x) a: ;", "for (var a, b in c);",
                 "[a] += 1", "[1] += 1", "({get a() {}, a: 1})", "({a: 1, b: [2], get a() {}})", "const c", "a.if", "1e", "'a\nb'", "/*", "/(/", "a b"];
for (i = 0; i < malformed.length; i++) throws(SyntaxError, malformed[i]);
// An escape in a name spells a letter of it: never punctuation or space, nor a digit at its start.
var spelled = ["a\\u002bb", "var a\\u0020b", "\\u0031a = 1", "a\\u00a0", "\\u002e", "a\\x41", "a\\u41"];
for (i = 0; i < spelled.length; i++) throws(SyntaxError, spelled[i]);
is(eval("var \\u0069f\\u0031 = 3, $\\u005f = 4; if1 + $_"), 7);
