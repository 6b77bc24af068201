function counter() { var n = 0; return function () { return function () { return ++n; }(); }; }
var first = counter(), second = counter();
is([first(), first(), second()], [1, 2, 1]);
is([(function (a, a) { return a; })(1, 2), (function (a) { var b; return b; })(1, 2), hoisted()], [2, undefined, "yes"]);
function hoisted() { return "yes"; }
is([(function fact(n) { return n ? n * fact(n - 1) : 1; })(5), typeof fact], [120, "undefined"]);
// A function expression's own name cannot be assigned from inside, unless something there declares it anew.
is([(function g() { var r = (g = 1); g += 1; g++; return [typeof g, r]; })(),
    (function g() { return (function () { g = 1; return typeof g; })(); })(),
    (function g(g) { g = 2; return g; })(1), (function g() { var g; g = 3; return g; })(),
    (function g() { try { throw 0; } catch (g) { g = 4; return g; } })()], [["function", 1], "function", 2, 3, 4]);

function aliased(a, b) { arguments[0] = "A"; b = "B"; return [a, arguments[1], arguments[2], arguments.length]; }
function aliasedByName(a, b) { try { arguments[0] = "A"; b = "B"; } finally { return [a, arguments[1]]; } }
is([aliased(1), aliased(1, 2, 3), aliasedByName(1, 2)], [["A", undefined, undefined, 1], ["A", "B", 3, 3], ["A", "B"]]);
is((function (a) { delete arguments[0]; arguments[0] = 2; return [a, arguments["65546"], keys(arguments)]; })(1), [1, undefined, ["0"]]);

function peek() { return watched.arguments[1]; }
function watched(a) { var local = "no"; return peek(); }
function thrower() { throw 0; }
try { thrower(1); } catch (e) {}
is([watched(1, "extra"), watched.arguments, thrower.arguments], ["extra", null, null]);

function Point(x) { this.x = x; }
function Other() { return [1]; }
is([new Point(1).x, new Point instanceof Point, new Other, Point.prototype.constructor == Point, Point.length], [1, true, [1], true, 1]);
function Point.prototype.twice() { return this.x * 2; }
is(new Point(2).twice(), 4);

var global = this;
function self() { return this; }
function list() { return [].slice.call(arguments); }
is([self() == global, self.call(null) == global, typeof self.call(1), self.call.call(self, Math) == Math], [true, true, "object", true]);
is([list.apply(0, [1, , 3]), list.apply(0, {length: 1, 0: "a"}), list.apply(), Math.max.apply(null, ["1", [2]])], [[1, undefined, 3], ["a"], [], 2]);
throws(TypeError, "list.apply(0, 1)");
Object.prototype[1] = "inherited";
var spread = [list.apply(0, [1, , 3]), list.apply(0, new Array(2)), list.apply(0, {length: 2, 0: "a"})];
delete Object.prototype[1];
is(spread, [[1, "inherited", 3], [undefined, "inherited"], ["a", "inherited"]]);

var where = "global";
function evals() { var where = "local", indirect = eval; eval("var made = 1"); return [eval("where"), indirect("where"), made]; }
is([evals(), typeof made, new Function("a", "b", "return a + b + where")(1, 2)], [["local", "global", 1], "undefined", "3global"]);
throws(EvalError, "eval.call({}, '1')");
is([String(self), String(new TypeError("x")), new Error().message], ["function self() { return this; }", "[Error:\r\nname: TypeError\r\nmessage: x\r\n]", "Generic error"]);
// A function written in a script gives its text as written, nested ones and named expressions too; built-in ones
// have none, so a marker takes the place of the body.
var Made = {m: function ($super) { return /* kept */ "m child"; }, n: (function inner(a) { return function(){}; })};
is([String(Made.m), String(Made.n), String(Made.n()), String(new Function("a", "return a")).replace(/\s+/g, " "),
    String([].sort)],
   ['function ($super) { return /* kept */ "m child"; }', "function inner(a) { return function(){}; }", "function(){}",
    "function (a){return a}", "function (compare) {\n    [native code]\n}"]);
// Libraries tell functions by their text and read the parameter names out of it, whether or not the body needs a scope.
function named($super, second) { return second; }
function scoped(a, b) { return eval("a"); }
is([/^[\s[]?function/.test(named + ""), String(scoped).match(/^[\s\(]*function[^(]*\(([^\)]*?)\)/)[1], String(named).match(/\(([^)]*)\)/)[1]], [true, "a, b", "$super, second"]);
// A place of the code that read or wrote a global once goes straight to it after; whatever moves, removes or turns
// the global into an accessor since is seen there all the same.
global.kept = 1;
function readKept() { return kept; }
function writeKept(value) { kept = value; }
function readKeptTwice() { var seen = []; for (var i = 0; i < 2; i++) seen[i] = typeof kept == "number" ? kept : "gone"; return seen; }
var keptReads = [readKept(), readKept()];
for (var n = 0; n < 2000; n++) global["filler" + n] = n;
writeKept(2);
keptReads.push(readKept(), global.kept);
global.kept = 3;
keptReads.push(readKept());
delete global.kept;
keptReads.push(readKeptTwice());
global.__defineGetter__("kept", function () { return "got"; });
keptReads.push(readKept());
is(keptReads, [1, 1, 2, 2, 3, ["gone", "gone"], "got"]);
global.__defineGetter__("kept", function () { throw "from the getter"; });
var thrown = [];
for (var n = 0; n < 2; n++) try { readKept(); } catch (error) { thrown.push(error); }
is(thrown, ["from the getter", "from the getter"]);
throws(ReferenceError, "delete global.kept; readKept()");
// The same after a global that the code kept turns into an accessor where it stands, and after a name that no global
// holds is given to the global object's prototype, and then to the global object itself.
global.standing = 1;
function readStanding() { return standing; }
function readInherited() { return typeof inheritedGlobal == "undefined" ? "none" : inheritedGlobal; }
var standingReads = [readStanding(), readStanding(), readInherited(), readInherited()];
global.__defineGetter__("standing", function () { return "got"; });
standingReads.push(readStanding() === "got");
Object.prototype.inheritedGlobal = "from the prototype";
standingReads.push(readInherited(), readInherited());
global.inheritedGlobal = "own";
standingReads.push(readInherited());
delete global.inheritedGlobal;
delete Object.prototype.inheritedGlobal;
standingReads.push(readInherited());
is(standingReads, [1, 1, "none", "none", true, "from the prototype", "from the prototype", "own", "none"]);
// A global counted up at the top level is written where it was read while it holds an integer, and takes the general
// course once it holds anything else, is gone, is an accessor or is hidden by a scope in front of it.
var counted = [];
for (tally = 2147483645; tally < 2147483649; tally++) counted.push(tally);
tally = "7";
for (var turn = 0; turn < 3; turn++) tally++;
counted.push(tally, typeof tally);
tally = {valueOf: function () { return 1.5; }};
tally++;
counted.push(tally);
for (tally = 0; tally < 9; tally++)
  if (tally == 3) {
    delete global.tally;
    global.tally = 7;
  }
counted.push(tally);
try {
  for (tally = 0; tally < 9; tally++) if (tally == 3) delete global.tally;
} catch (error) {
  counted.push(error instanceof ReferenceError);
}
var setterSaw = [];
for (tally = 0; tally < 4; tally++)
  if (tally == 2) {
    global.__defineGetter__("tally", function () { return 10; });
    global.__defineSetter__("tally", function (value) { setterSaw.push(value); });
  }
counted.push(setterSaw, tally);
delete global.tally;
tally = 0;
var hider = {tally: 100};
for (var pass = 0; pass < 4; pass++) {
  if (pass == 2) with (hider) tally++;
  tally++;
}
counted.push(tally, hider.tally);
is(counted, [2147483645, 2147483646, 2147483647, 2147483648, 10, "number", 2.5, 9, true, [11], 10, 4, 101]);
// A function's prototype, made when first read, read again from one place after it is made and after it is replaced.
function prototypeOf(f) { return f.prototype; }
function Constructed() {}
var prototypes = [prototypeOf(Constructed) === prototypeOf(Constructed), prototypeOf(Constructed).constructor === Constructed];
var replacedPrototype = {r: 1};
Constructed.prototype = replacedPrototype;
prototypes.push(prototypeOf(Constructed) === replacedPrototype, new Constructed().r,
                prototypeOf(Object) === Object.prototype, typeof prototypeOf(Math.max));
is(prototypes, [true, true, true, 1, true, "undefined"]);
// A function that calls eval, and those inside it, find its variables by name in an object of each call's own; a
// place of the code that found one there finds it in the next call's, and what eval declares later is seen there.
function counterViaEval() { var count = 0; eval(""); return function () { return ++count; }; }
var firstCounter = counterViaEval(), secondCounter = counterViaEval();
is([firstCounter(), firstCounter(), secondCounter(), firstCounter()], [1, 2, 1, 3]);
var shadowed = "global";
function readsViaEval(declare) {
  var seen = [], local = 1;
  for (var n = 0; n < 2; n++) {
    seen.push(local++, shadowed);
    if (declare) eval("var shadowed = 'local'");
  }
  return seen.join();
}
is([readsViaEval(false), readsViaEval(true), readsViaEval(false)], ["1,global,2,global", "1,global,2,local", "1,global,2,global"]);
// A global read past such objects is found again straight from another call's, while they lack its name: a variable
// that eval declares in either function, a "with" object between, or the global deleted is seen all the same.
global.passed = "global";
function readsPast(declareOuter, declareInner) {
  var read = function (declare) { var seen = passed; if (declare) eval("var passed = 'inner'"); return seen + passed; };
  var seen = [read(false), read(declareInner)];
  if (declareOuter) eval("var passed = 'outer'");
  seen.push(read(false));
  return seen.join();
}
function readsPastWith(object) { eval(""); with (object) return (function () { return passed; })(); }
is([readsPast(false, false), readsPast(true, false), readsPast(false, true), readsPast(false, false),
    readsPastWith({}), readsPastWith({passed: "with"}), readsPastWith({})],
   ["globalglobal,globalglobal,globalglobal", "globalglobal,globalglobal,outerouter",
    "globalglobal,globalinner,globalglobal", "globalglobal,globalglobal,globalglobal", "global", "with", "global"]);
delete global.passed;
throws(ReferenceError, "readsPast(false, false)");
// A variable found in one call's object is found again in another's only where it stands there too: eval may
// declare names in another order, a closure of another call reads its own call's, and a "with" object in front has
// the name first.
function declaresInOrder(first, second) {
  eval("var " + first + " = '" + first + "1'"); eval("var " + second + " = '" + second + "1'");
  var read = function () { return q; }, write = function (value) { q = value; };
  var seen = [q, read()];
  write("set"); q += "!";
  return seen.concat(q, read(), p).join();
}
is([declaresInOrder("p", "q"), declaresInOrder("q", "p"), declaresInOrder("p", "q")],
   ["q1,q1,set!,set!,p1", "q1,q1,set!,set!,p1", "q1,q1,set!,set!,p1"]);
function readsThroughWith(object) {
  eval(""); var x = "own", seen = [];
  for (var n = 0; n < 2; n++) { seen.push(x); with (object) { seen.push(x); x = "in with"; } x = "set"; }
  return [seen.join(), x, object.x].join(";");
}
is([readsThroughWith({}), readsThroughWith({x: "with"})], ["own,own,set,set;set;", "own,with,set,in with;set;in with"]);
// Each call declares its variables in an object of its own, and one eval text in the objects of several functions:
// each declaration finds what its object already holds, and gives an eval's variables their own attributes.
function declares(a) { var before = typeof b; eval("var a = a || 'own'; var b = 'b'"); var c; return [a, before, b, delete b, typeof b].join(); }
function declaresToo() { var b = "mine"; eval("var a = a || 'own'; var b = 'b'"); return [a, b, delete b, typeof a].join(); }
var declared = [];
for (var n = 0; n < 2; n++) declared.push(declares(1), declares(undefined), declaresToo());
is(declared.slice(3), declared.slice(0, 3));
is(declared.slice(0, 3), ["1,undefined,b,true,undefined", "own,undefined,b,true,undefined", "own,b,false,string"]);
// One that declares more names than its other caches keep entries, at each call.
var manyVars = [];
for (var n = 0; n < 80; n++) manyVars.push("v" + n + " = " + n);
var declaresMany = new Function("eval(''); var " + manyVars.join(", ") + "; return [v0, v40, v79, typeof v80].join()");
is([declaresMany(), declaresMany(), declaresMany()], ["0,40,79,undefined", "0,40,79,undefined", "0,40,79,undefined"]);
// Past the entries its code keeps, a function's globals share them, and each read still finds its own.
var manyNames = [];
for (var n = 0; n < 80; n++) { global["many" + n] = n; manyNames.push("many" + n); }
var sumMany = new Function("return " + manyNames.join("+")), bumpMany = new Function(manyNames.join("++;") + "++");
var sums = [sumMany(), sumMany()];
bumpMany(); bumpMany();
sums.push(sumMany(), many0, many79);
is(sums, [3160, 3160, 3320, 2, 81]);

// A place that reads or writes a global over and over sees it made, deleted, given a getter and a setter.
var seen = [];
function readGlobal() { try { return made; } catch (e) { return "none"; } }
function writeGlobal(value) { made = value; }
for (var round = 0; round < 6; round++) {
  seen.push(readGlobal());
  if (round == 0) writeGlobal(1);
  if (round == 1) delete made;
  if (round == 2) this.__defineGetter__("made", function () { return "got"; });
  if (round == 3) delete made, writeGlobal(5);
  if (round == 4) this.__defineSetter__("made", function (value) { seen.push("set " + value); }), writeGlobal(6);
}
is(seen, ["none", 1, "none", "got", 5, "set 6", undefined]);

// A function that calls eval keeps its names in an object of each call's own, declared along the shape that the
// last call's took; calls alike, calls whose eval declared more on the way, and names that a parameter holds already
// each keep their own values and kinds.
(function () {
  function declares(code, kept) {
    var before = typeof later;
    eval(code);
    var a = kept;
    function later() { return a; }
    return [before, later(), typeof b, delete b, delete a].join();
  }
  function shadows(x) { var x; function inner() {} eval(""); return [x, typeof inner].join(); }
  var got = [];
  for (var i = 0; i < 3; i++) got.push(declares("var b = 2", i), declares("", i), shadows(i));
  is(got.join("|"), "function,0,number,true,false|function,0,undefined,true,false|0,function|" +
                    "function,1,number,true,false|function,1,undefined,true,false|1,function|" +
                    "function,2,number,true,false|function,2,undefined,true,false|2,function");
})();
