// Object and Array: the methods of both, holes, length, sparse and general (array-like) receivers, sort.
cases([
  // The first reads of a function, before it has kept any place of a property, of objects with no property, with
  // some, and by a computed name.
  "function firstReads(o, k) { return [o.x, o.y, o[k], k in o]; } [firstReads({}, 'x'), firstReads({y: 2}, 'y'), firstReads({x: 1}, 'z')]",
  [[undefined, undefined, undefined, false], [undefined, 2, 2, true], [1, undefined, undefined, false]],
  "var a = []; for (var i = 0; i < 100; i++) a[a.length] = i; a[a.length + 1] = 'gap'; [a.length, a[99], 100 in a, a[101]]", [102, 99, false, "gap"],
  "var a = [1]; a.length = 3; a[3] = 4; [a.length, 1 in a, a[3]]", [4, false, 4],
  // A name that spells an index is that index, whether it was read from a loop, a literal or made by joining.
  "var a = [5, 6], s = 0; for (var k in a) s += a[k]; a[k] = 7; a['2'] = 8; a['x1'.substring(1)] += 1; a['02'] = 9; [s, a, a.length]", [11, [5, 8, 8], 3],
  "var a = new Array(3); a[0] = 1; a[1] = 2; a[5] = 6; [a.length, a[1], 2 in a, a[5]]", [6, 2, false, 6],
  // Holes and places past the end read as what the prototypes hold there, after elements and a getter are put on them
  // and taken away.
  "var a = [1, , 3], seen = []; function readAll() { for (var i = 0; i < 6; i++) seen.push(a[i]); } readAll(); Object.prototype[1] = 'p'; Object.prototype[4] = 'o'; Object.prototype.__defineGetter__('5', function () { return 'got'; }); readAll(); delete Object.prototype[1]; delete Object.prototype[4]; delete Object.prototype[5]; readAll(); seen",
  [1, undefined, 3, undefined, undefined, undefined, 1, "p", 3, undefined, "o", "got", 1, undefined, 3, undefined, undefined, undefined],
  // A setter of an index on the prototype takes the write of an array that lacks the element.
  "var a = [1], seen = []; Object.prototype.__defineSetter__('1', function (v) { seen[seen.length] = v; }); a[a.length] = 2; delete Object.prototype[1]; a[a.length] = 3; [seen, a]", [[2], [1, 3]],
  // A write of a name that a prototype holds read-only is refused, however often the place of the write has added
  // the name to objects of the same shape before; a writable one on the prototype is shadowed by an own property.
  "function F() {} F.prototype = Math; function G() {} G.prototype = {PI: 1};" +
  " function put(o) { o.PI = 3; o['E'] = 4; return o; } var out = [];" +
  " for (var i = 0; i < 6; i++) { var o = put(i % 3 ? new G() : new F()); out[i] = [o.PI == Math.PI, o.hasOwnProperty('PI'), o.E == Math.E]; }" +
  " out", [[true, false, true], [false, true, false], [false, true, false], [true, false, true], [false, true, false], [false, true, false]],
  "function F() {} F.prototype = new String('ab'); var o = new F(); o.length = 5; with (o) length = 6; [o.length, o.hasOwnProperty('length')]", [2, false],
  "function F() {} F.prototype = Math; function H() {} H.prototype = new F(); var o = new H(); o.LN2 = 0; o.x = 1; [o.LN2 == Math.LN2, o.x]", [true, 1],
  // A key made at run time names the property that its text spells, however many the object holds; one that spells
  // an index is that element, a setter or a read-only property of a prototype still takes or refuses the write.
  "var d = {}, keys = []; for (var i = 0; i < 100; i++) { var k = 'k' + i; keys[i] = k; d[k] = i; } d['k' + 7] += 10;" +
  " var s = 0; for (var j = 0; j < 100; j++) s += d[keys[j]]; [s, d.k7, d.k99]", [4960, 17, 99],
  "var seen = '', p = {}; p.__defineSetter__('s' + 1, function (v) { seen += v; }); function O() {} O.prototype = p;" +
  " var o = new O(); o['s' + 1] = 'x'; o['s' + 2] = 'y'; [seen, o.hasOwnProperty('s1'), o.s2]", ["x", false, "y"],
  "var a = [1, 2, 3]; a['len' + 'gth'] = 1; a['1' + ''] = 5; a[String(2)] = 6; var t = new String('ab'); t['len' + 'gth'] = 7;" +
  " function F() {} F.prototype = Math; var f = new F(); f['P' + 'I'] = 0; [a, t.length, f.PI == Math.PI, f.hasOwnProperty('PI')]",
  [[1, 5, 6], 2, true, false],
  "var a = [0]; a['-' + 1] = 1; a['1.' + 5] = 2; a['429496729' + 5] = 3; a['429496729' + 4] = 4; a['0' + 1] = 5;" +
  " [a.length, a[-1], a[1.5], a[4294967295], a[4294967294], a['01'], 1 in a]", [4294967295, 1, 2, 3, 4, 5, false],
  "Object.prototype.toString.call([])", "[object Array]",
  "Object.prototype.toString.call(null)", "[object Object]",
  "Object.prototype.toString.call(new Date(0))", "[object Date]",
  "Object.prototype.toString.call(/x/)", "[object RegExp]",
  "Object.prototype.toString.call(Math)", "[object Math]",
  "Object.prototype.toString.call(new Error)", "[object Error]",
  "Object.prototype.toString.call(function(){})", "[object Function]",
  "Object.prototype.toString.call(new Boolean(1))", "[object Boolean]",
  "({}).hasOwnProperty(\"toString\")", false,
  "[].hasOwnProperty(\"length\")", true,
  "({a:1}).propertyIsEnumerable(\"a\")", true,
  "[].propertyIsEnumerable(\"length\")", false,
  "Object.prototype.isPrototypeOf([])", true,
  "Array.prototype.isPrototypeOf([])", true,
  "Object.prototype.isPrototypeOf(1)", false,
  "({}).toLocaleString()", "[object Object]",
  "Object.length", 1,
  "Object(undefined) + \"\"", "[object Object]",
  "new Object(5) instanceof Number", true,
  "var o = {}; Object(o) === o", true,
  "Object.prototype.constructor === Object", true,
  "typeof Object.prototype.valueOf.call(1)", "object",
  "\"abc\".hasOwnProperty(\"length\")", true,
  "\"abc\".hasOwnProperty(0)", true,
  "Array.length", 0,
  "Array.prototype.length", 0,
  "Array(1,2).length", 2,
  "Array(-1)", RangeError,
  "new Array(4294967296)", RangeError,
  "new Array(2.5)", RangeError,
  "Array(\"a\", \"b\")", ["a", "b"],
  "var a = [1,2,3]; a.length = 1; a", [1],
  "var a = [1,2,3]; a.length = 5; a", [1, 2, 3, , ,],
  "var a = []; a[5] = 1; a.length", 6,
  "var a = []; a[\"5\"] = 1; a.length", 6,
  "var a = []; a[\"05\"] = 1; a.length", 0,
  "var a = [1]; a[-1] = 2; a.length", 1,
  "var a = [1]; a[4294967295] = 2; a.length", 1,
  "var a = [1,2,3]; a.length = \"2\"; a", [1, 2],
  "var a = []; a.length = -1", RangeError,
  "[1,2,3].toString()", "1,2,3",
  "[1,[2,[3]]].toString()", "1,2,3",
  "[null, undefined, 1].join()", ",,1",
  "[1,2].join(undefined)", "1,2",
  "[1,2].join(null)", "1null2",
  "[].join()", "",
  "new Array(3).join(\"-\")", "--",
  // Strings alone are measured and then written into the result, holes, null and undefined as nothing.
  "[[\"ab\", , null, \"c\", undefined, \"\"].join(\"--\"), [\"\", \"x\"].join(\"\"), [\"\", \"\"].join(), [\"a\", \"b\", \"c\"].join(\"\")]",
  ["ab------c----", "x", ",", "abc"],
  "[1,2].toLocaleString()", "1,2",
  "[1,2].concat(3, [4, [5]])", [1, 2, 3, 4, [5]],
  "[].concat.call(1, 2).length", 2,
  "[1,2,3].reverse()", [3, 2, 1],
  "[1,2,3,4].reverse()", [4, 3, 2, 1],
  "[].reverse()", [],
  "[3,1,2].sort()", [1, 2, 3],
  "[10,9,1].sort()", [1, 10, 9],
  "[\"b\", undefined, \"a\", , \"c\"].sort()", ["a", "b", "c", undefined, ,],
  "[1,2,3].sort(function(a,b){return b-a})", [3, 2, 1],
  "[5,1,4].sort(undefined)", [1, 4, 5],
  "[1,2,3].slice(1)", [2, 3],
  "[1,2,3].slice(-2, -1)", [2],
  "[1,2,3].slice(2, 1)", [],
  "[1,2,3].slice()", [1, 2, 3],
  "[1,2,3].slice(1.5, 2.5)", [2],
  "[1,2,3].slice(NaN, Infinity)", [1, 2, 3],
  "var a = [1,2,3,4,5]; [a.splice(1, 2, \"x\"), a]", [[2, 3], [1, "x", 4, 5]],
  "var a = [1,2,3]; [a.splice(-1), a]", [[3], [1, 2]],
  "var a = [1,2,3]; [a.splice(), a]", [[], [1, 2, 3]],
  "var a = [1,2,3]; [a.splice(1, undefined), a]", [[], [1, 2, 3]],
  "var a = [1,2,3]; [a.splice(0, -1, 9), a]", [[], [9, 1, 2, 3]],
  "var a = [1,2,3]; [a.splice(5, 1, 9), a]", [[], [1, 2, 3, 9]],
  "var a = [1,2,3]; [a.splice(1, 100), a]", [[2, 3], [1]],
  "var a = [1,2]; [a.push(), a.push(3, 4), a]", [2, 4, [1, 2, 3, 4]],
  "var a = [1,2]; [a.pop(), a.pop(), a.pop(), a.length]", [2, 1, undefined, 0],
  "var a = [1,2]; [a.shift(), a]", [1, [2]],
  "var a = []; a.shift()", undefined,
  "var a = [1,2]; [a.unshift(0), a]", [3, [0, 1, 2]],
  "var a = [1,2]; [a.unshift(), a]", [2, [1, 2]],
  "Array.prototype.push.length", 1,
  "Array.prototype.concat.length", 1,
  "Array.prototype.splice.length", 2,
  "Array.prototype.slice.length", 2,
  "Array.prototype.unshift.length", 0,
  "Array.prototype.join.length", 1,
  "Array.prototype.sort.length", 1,
  "Array.prototype.reverse.length", 0,
  "var o = {length: \"2\", 0: \"a\", 1: \"b\"}; Array.prototype.join.call(o)", "a,b",
  "var o = {}; Array.prototype.push.call(o, 1); o.length", 1,
  "var o = {length: 4294967296, 0: 1}; Array.prototype.pop.call(o); o.length", 0,
  "[,1].sort()", [1, ,],
  "var a = [3,,1]; a.sort(); [a.length, 2 in a, a[0], a[1]]", [3, false, 1, 3],
  "[1,2,3].sort(function(){ return 0; })", [1, 2, 3],
  "[2,1].sort(function(a,b){ return a > b; })", [2, 1],
  "[\"a\",\"B\",\"c\"].sort()", ["B", "a", "c"],
  "Array.prototype.toString.call({})", "",
  "Array.prototype.toLocaleString.call({})", "",
  "var a = [1,2,3]; delete a[1]; [a.length, 1 in a]", [3, false],
  "var a = new Array(5); a.splice(1, 1).length", 1,
  "var a = [1,,3]; a.reverse(); [0 in a, 1 in a, 2 in a]", [true, false, true],
  "var a = [1,,3]; var b = a.slice(0); 1 in b", false,
  "var a = [1,,3]; var b = a.concat(); 1 in b", false,
  "var a = [1,,3]; a.splice(0, 0, 5); 2 in a", false,
  "var a = [,1]; a.shift(); 0 in a", true,
  "var a = [,1]; a.unshift(0); 1 in a", false,
  "var a = [1,2,3]; a.length = 0; a[0]", undefined,
  "var a = []; a[4294967294] = 1; a.length", 4294967295,
  "var a = []; a[1e3] = 1; a.length", 1001,
  "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10].sort()", [0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9],
  "[0.5, -1, 1e21, \"x\", null].sort()", [-1, 0.5, 1e+21, null, "x"],
  "var a = [2, 1]; a.sort(function(x, y){ return x < y ? -1 : 1; }) === a", true,
  "var a = [3, 1, 2]; a.sort(function(x, y){ return x > y ? \"1\" : \"-1\"; })", [1, 2, 3],
  "[3,1,2].sort(function(x, y){ return {valueOf: function(){ return x - y; }}; })", [1, 2, 3],
  "var a = [5, 2, 9, 1, 7, 3, 8, 6, 4, 0], pairs = []; a.sort(function (x, y) { pairs.push(x + '' + y); return x - y; }); a.join('') + ' ' + pairs.join()", "0123456789 53,43,63,83,03,23,93,73,13,20,12,10,89,69,68,49,48,46,59,58,56,54,79,78,76",
  "var a = []; for (var i = 0; i < 40; i++) a.push(i); a.sort(function () { return 1; }); a.join()", "20,21,23,24,26,27,29,30,32,33,1,22,3,5,25,7,9,28,11,13,31,15,17,34,35,36,37,38,0,2,4,6,8,10,12,14,16,18,19,39",
  "var a = [4, 8, 1, 6, 3, 9, 0, 7, 2, 5], calls = 0; a.sort(function (x, y) { var n = 0; return {valueOf: function () { calls++; return n++ ? x - y : 0; }}; }); a.join('') + ' ' + calls", "4816350729 18",
  "var a = [3, 1, 2, 9, 8, 7, 6, 5, 4, 0]; a.sort(function (x, y) { return x < y ? '-1' : x > y ? true : null; }); a.join('')", "0123456789",
  "var a = [1,2,3]; a.sort(function(x, y){ a.length = 0; return x - y; }); a.length", 3,
  "var o = {0: \"b\", 1: \"a\", length: 2}; Array.prototype.sort.call(o); o[0]", "a",
  "var o = {}; o.__defineGetter__(\"g\", function(){ return 5; }); o.g", 5,
  "var n = 0; var o = {valueOf: function(){ n++; return 1; }}; o + o; n", 2,
  "(function(){ var r = []; for (var i = 0; i < 5; i++) { r.push(function(j){ return function(){ return j; }; }(i)); } return r[3](); })()", 3,
  "(function fib(n){ return n < 2 ? n : fib(n-1) + fib(n-2); })(20)", 6765,
  "var s = \"x\"; s.foo = 1; s.foo", undefined,
  "var b = true; b.x = 1; b.x", undefined,
  "(5).constructor === Number", true,
  "\"a\".constructor === String", true,
  "var o = {a:1}; var r = \"\"; for (var k in o) { o.b = 2; r += k; } r", "a",
  "(function(){ var o = {f: function () { return this === o; }}; o.__defineGetter__('g', function () { return function () { return this === o; }; }); var u, caught; try { u.f(); } catch (e) { caught = e instanceof TypeError; } return [o.f(), o.g(), 'ab'.charAt(1), (5).toString(2), caught]; })()", [true, true, "b", "101", true],
  "(function(){ var a = {x: 1, y: 2}, b = {y: 3, x: 4}, r = []; for (var i = 0; i < 2; i++) for (var k in a) r.push(a[k], b[k]); return r; })()", [1, 4, 2, 3, 1, 4, 2, 3],
  "(function(){ var o = {x: 1, y: 2}, r = []; for (var i = 0; i < 2; i++) { for (var k in o) r.push(o[k]); o.__defineGetter__('y', function () { return 9; }); } return r; })()", [1, 2, 1, 9],
  "(function(){ var o = {x: 1, y: 2}, r = []; for (var i = 0; i < 3; i++) { for (var k in o) r.push(o[k]); if (i == 0) delete o.x; else o.x = 5; } return r; })()", [1, 2, 2, 2, 5],
  "(function(){ function P(){} P.prototype.y = 7; var o = new P(), r = [], names = ['y', 'y']; o.y = 1; for (var i = 0; i < 2; i++) { r.push(o[names[i]]); delete o.y; } return r; })()", [1, 7],
  "var c = 0; for (var i = 0; i < 10; i++) { if (i % 2) continue; c++; } c", 5,
  "var x = 1; { var x = 2; } x", 2,
  "var f = function(){ return f; }; f() === f", true,
  "[1,2,3].join(\", \")", "1, 2, 3",
  "String([1,[2,[3,[4]]]])", "1,2,3,4",
  "[undefined].toString()", "",
  "[null].toString()", "",
  "[[]].toString()", "",
  "[{}].toString()", "[object Object]",
  "var a = [1]; a.x = a; a.join()", "1",
  // A number's or boolean's properties are its prototype's; a method of its own sees it as an object.
  "Number.prototype.kind = Boolean.prototype.kind = function () { return typeof this + (this instanceof Object); };"
    + "(5).kind() + true.kind() + (2.5).kind()", "objecttrueobjecttrueobjecttrue",
  "Object.prototype.shared = 7; var total = (1).shared + false.shared; delete Object.prototype.shared; total", 14,
  "[(1).missing, typeof false.kind, delete Number.prototype.kind && delete Boolean.prototype.kind, (3).kind, true.kind]",
    [undefined, "function", true, undefined, undefined],
  "[(255).toString(16), (0.5).toFixed(2), true.toString(), (7).constructor === Number, (1).length]",
    ["ff", "0.50", "true", true, undefined]
]);
// A list that holds itself joins as "" where it meets itself, and the next join is whole again.
var ring = [1, [2]];
ring[1].push(ring);
var thrower = [1, {toString: function () { throw "stop"; }}];
thrower.push(thrower);
is([String(ring), ring.join("-"), [ring, ring].toString(), ring.toLocaleString()], ["1,2,", "1-2,", "1,2,,1,2,", "1,2,"]);
is([(function () { try { return thrower.join(); } catch (e) { return e; } })(), (thrower[1] = 2, thrower.join())], ["stop", "1,2,"]);

// Properties read by a string key from one place, which keeps where it found each name: own and inherited values, a
// getter, a property deleted or shadowed after the first reads, objects of other shapes, index keys written as text,
// and keys that are pieces of a longer text or name nothing at all.
function Base() {}
Base.prototype.inherited = "p";
function readAll(object, keys) {
  var found = [];
  for (var round = 0; round < 3; round++)
    for (var i = 0; i < keys.length; i++) found.push(object[keys[i]]);
  return found.slice(-keys.length).join("|");
}
var keyed = new Base();
keyed.a = 1;
keyed.b = 2;
keyed.__defineGetter__("got", function () { return "g" + this.a; });
var names = ["a", "b", "inherited", "got", "never" + "named", "abc".substring(0, 1), "xbx".charAt(1)];
var before = readAll(keyed, names);
delete keyed.a;
keyed.inherited = "own";
var list = [10, 20];
list.x = "named";
var numbered = {"01": "text", 1: "index"};
is([before, readAll(keyed, names), readAll({b: "other", a: "shape"}, names), readAll(list, ["1", "01", "x", "length", "2"]),
    readAll(numbered, ["01", "1", "0" + "1", "1.0"]), readAll("word", ["length", "1", "01", "charAt".slice(0, 0)])],
   ["1|2|p|g1||1|2", "|2|own|gundefined|||2", "shape|other||||shape|other", "20||named|2|",
    "text|index|text|", "4|o||"]);

// Reads from one place of names that the objects read lack, each kept where it was found on a prototype or found on
// none, after the prototypes change: a method added to or removed from Object.prototype or String.prototype, a
// prototype of the same shape that the next objects get, a getter put on a prototype, a name that a nearer prototype
// comes to hold, and one that an object whose shape is its own holds, loses and gains again.
function readName(object, name) {
  var seen = [];
  for (var round = 0; round < 3; round++) seen.push(name == "m" ? object.m : name == "trim" ? object.trim : object[name]);
  return seen[0] === seen[2] ? seen[0] : "changed within " + seen;
}
function Near() {}
function Far() {}
Far.prototype.v = "far";
Near.prototype = new Far();
var inherits = [readName({}, "m"), readName("text", "trim"), readName(new Near(), "v")];
var charAt = String.prototype.charAt;
String.prototype.charAt = function () { return "z"; };
inherits.push("text".charAt(0) + readName("text", "charAt")());
String.prototype.charAt = charAt;
inherits.push("text".charAt(0));
Object.prototype.m = "added";
String.prototype.trim = "replaced";
inherits.push(readName({}, "m"), readName("text", "trim"), readName(new Near(), "m"));
delete Object.prototype.m;
delete String.prototype.trim;
inherits.push(readName({}, "m"), readName("text", "trim"));
Near.prototype.v = "near";
inherits.push(readName(new Near(), "v"));
Near.prototype = {v: "swapped"};
inherits.push(readName(new Near(), "v"));
Far.prototype.__defineGetter__("w", function () { return "got " + this.v; });
inherits.push(readName(new Far(), "w"));
var dictionary = {};
for (var i = 0; i < 100; i++) dictionary["k" + i] = i;
inherits.push(readName(dictionary, "k7"));
delete dictionary.k7;
inherits.push(readName(dictionary, "k7"));
dictionary.k7 = "again";
inherits.push(readName(dictionary, "k7"), readName(true, "m"));
Boolean.prototype.m = "of booleans";
inherits.push(readName(true, "m"), readName(1, "m"));
delete Boolean.prototype.m;
is(inherits, [undefined, undefined, "far", "zz", "t", "added", "replaced", "added", undefined, undefined, "near", "swapped",
              "got far", 7, undefined, "again", undefined, "of booleans", undefined]);

// An eval text of data alone is made at once, as its code would make it: each text gives what it gives by the compiled
// course, which a leading "0, " takes, holes, accessors and signs of strings among them.
function dump(value) {
  if (value === null || typeof value != "object") return typeof value + " " + show(value);
  var parts = [];
  for (var key in value) parts.push(key + ": " + dump(value[key]));
  return (value instanceof Array ? "[" + value.length + "]" : "{}") + "(" + parts.join(", ") + ")";
}
var dataTexts = ['{"a": [1, -2.5e3, 0x10, 010, -0, .5], b: "x\\ty\\u0041", 3: true, "007": false, "c": null}',
                 '{"a": 1, "a": 2, "1.5": {}, "": []}', '[1, 2, ]', '{a: 1, }', '[1, , 2]', '[[[]], {"x": [{}]}]',
                 '{get a() { return 1; }}', '[-"1", - 1]', '{}', '[]',
                 '{"k": "k", "q": \'single\', "n": [123, 1e2, 12.5, 9007199254740993], "1": "one", "PI": 3, "p": "PI"}',
                 '{\t"a"\r\n:\t1 ,"' + new Array(40).join("ab") + '" : "' + new Array(40).join("cd") + '"}'];
var madeAlike = [];
for (var i = 0; i < dataTexts.length; i++)
  madeAlike.push(dump(eval("(" + dataTexts[i] + ")")) == dump(eval("0, (" + dataTexts[i] + ")")) || dataTexts[i]);
is(madeAlike, [true, true, true, true, true, true, true, true, true, true, true, true]);
is([dump(eval('({"a": 1, "a": 2, 3: [true, -0]})')), eval("([1, 2, ])").length, eval("([{}])")[0] === eval("([{}])")[0]],
   ["{}(3: [2](0: boolean true, 1: number -0), a: number 2)", 2, false]);
// A setter that the puts would call is called, and what is not data, or not all of one, is compiled.
var setterSaw = "";
Object.prototype.__defineSetter__("viaSetter", function (value) { setterSaw += value; });
Array.prototype.__defineSetter__("1", function (value) { setterSaw += " element " + value; });
var viaObject = eval("({viaSetter: 1, other: 2})"), viaArray = eval("([5, 6])");
var withSetters = viaObject.hasOwnProperty("viaSetter") + " " + viaObject.other + " " + viaArray.length + " " +
                  viaArray.hasOwnProperty(1) + " " + setterSaw;
delete Object.prototype.viaSetter;
delete Array.prototype[1];
is(withSetters, "false 2 1 false 1 element 6");
is([eval("({a: 1});").a, eval("({a: 1}) // a note").a, typeof eval("(function () {})")], [1, 1, "function"]);
// Before the parenthesis, spaces and comments; and texts that are no literal of data at all.
is([eval(" \n\t({a: 1})").a, eval("/* data */([2])")[0], eval("\u00a0({c: 3})").c, eval("x = 4"), eval("(5)"), eval("'s'"),
    eval("")], [1, 2, 3, 4, 5, "s", undefined]);
throws(SyntaxError, "eval('({a: })')");
throws(SyntaxError, "eval('([12x])')");
throws(SyntaxError, "eval('({a: 1}')");
// Names picked out of a text and read from large dictionaries: each read finds its own dictionary's property at its
// own place, whatever a read of another dictionary, a deletion, a compaction, an accessor or a prototype did between.
var dictionaryWords = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split(" ");
function Dictionary() {}
Dictionary.prototype.theta = "inherited";
var forward = {}, backward = {}, derived = new Dictionary();
for (var i = 0; i < dictionaryWords.length; i++) forward[dictionaryWords[i]] = i;
for (var i = dictionaryWords.length - 1; i >= 0; i--) backward[dictionaryWords[i]] = 100 + i;
for (var i = 0; i < dictionaryWords.length; i++)
  if (dictionaryWords[i] != "theta") derived[dictionaryWords[i]] = "own " + i;
function lookUp(table, text) { return text.replace(/\w+/g, function (word) { return table[word]; }); }
var dictionaryReads = [lookUp(forward, "alpha kappa mu"), lookUp(backward, "alpha kappa mu"), lookUp(derived, "theta beta")];
delete forward.kappa;
dictionaryReads.push(lookUp(forward, "kappa mu"));
forward.kappa = "again";
forward.__defineGetter__("mu", function () { return "got"; });
dictionaryReads.push(lookUp(forward, "kappa mu lambda"));
derived.theta = "shadow";
dictionaryReads.push(lookUp(derived, "theta"));
delete derived.theta;
dictionaryReads.push(lookUp(derived, "theta"));
for (var i = 0; i < 8; i++) delete backward[dictionaryWords[i]];
backward.added = "new";
dictionaryReads.push(lookUp(backward, "alpha iota kappa lambda mu added"));
is(dictionaryReads, ["0 9 11", "100 109 111", "inherited own 1", "undefined 11", "again got 10", "shadow", "inherited",
                     "undefined 108 109 110 111 new"]);

// A function that reads each property of object after object by its name, calls a method found on a prototype, and
// writes the property back, as a reviver walks data: every name is read and written, whatever entries they share.
(function () {
  var has = Object.prototype.hasOwnProperty, names = ["tag", "popularity", "n", "name", "key", "k9"], rows = [];
  for (var r = 0; r < 40; r++) {
    var row = {};
    for (var i = 0; i < names.length; i++) row[names[i]] = r * 10 + i;
    rows.push(row);
  }
  function walk(v) {
    for (var key in v) if (has.apply(v, [key])) v[key] = typeof v[key] === "object" ? walk(v[key]) : v[key] + 1;
    return v;
  }
  walk(rows);
  var sums = [];
  for (var i = 0; i < names.length; i++) {
    var sum = 0;
    for (var r = 0; r < rows.length; r++) sum += rows[r][names[i]];
    sums.push(sum);
  }
  is(sums.join(), "7840,7880,7920,7960,8000,8040");
})();
