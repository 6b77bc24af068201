// String and Boolean: every String method, split with limits and captures, replace with $ forms and functions,
// match and search, and the HTML methods.
cases([
  "String()", "",
  "String(undefined)", "undefined",
  "new String(\"ab\").length", 2,
  "var s = new String(\"abc\"); [s.hasOwnProperty(\"length\"), s.length = 7, s.length, delete s.length, s.length].join()", "true,7,3,false,3",
  "typeof String(1)", "string",
  // The characters of a String object read by a computed index, beside an element written past them and one that
  // writes over none of them; and a string's method called on a new wrapper of the string each time.
  "var w = new String(\"ab\\u00e9\"), seen = []; w[1] = \"z\"; w[7] = \"far\"; for (var i = 0; i < 4; i++) seen.push(w[i + 0]); seen.push(w[7]); seen.join()", "a,b,\u00e9,,far",
  "String.prototype.self = function () { return this; }; var t = [\"x\", \"y\"], made = []; for (var i = 0; i < 2; i++) made.push(t[i].self()); var found = [typeof made[0], made[0] == \"x\", t[0].self() !== t[0].self(), made[1] + made[0]]; delete String.prototype.self; found.join()", "object,true,true,yx",
  "String.fromCharCode()", "",
  "String.fromCharCode(65, 66.7, 65601)", "ABA",
  "String.fromCharCode(\"65\")", "A",
  "String.fromCharCode(65601) + String.fromCharCode(-1).charCodeAt(0)", "A65535",
  "\"abc\".charAt(-1)", "",
  "\"abc\".charAt(1.9)", "b",
  "\"abc\".charAt(NaN)", "a",
  "\"abc\".charCodeAt(-1)", NaN,
  "\"abc\".charCodeAt()", 97,
  "\"a\".concat(1, null, [2,3])", "a1null2,3",
  "\"abcabc\".indexOf(\"c\", -5)", 2,
  "\"abc\".indexOf(\"\")", 0,
  "\"abc\".indexOf(\"\", 5)", 3,
  "\"abc\".indexOf(undefined)", -1,
  "\"undefined\".indexOf()", 0,
  "\"abcabc\".lastIndexOf(\"c\", 4)", 2,
  "\"abcabc\".lastIndexOf(\"c\", -1)", -1,
  "\"abcabc\".lastIndexOf(\"a\", NaN)", 3,
  "\"abc\".lastIndexOf(\"\", 1)", 1,
  "\"abcabc\".lastIndexOf(\"abc\", 99)", 3,
  "\"a\".localeCompare(\"b\")", -1,
  "\"b\".localeCompare(\"a\")", 1,
  "\"a\".localeCompare(\"a\")", 0,
  "\"abc\".slice(-2)", "bc",
  "var s = new String(\"x\"); s.substring() === s", true,
  "String.prototype.substring.call({toString: function () { return \"abc\"; }}, 1)", "bc",
  "\"abc\".slice(2, 1)", "",
  "\"abc\".slice(NaN)", "abc",
  "\"abc\".slice(0, -Infinity)", "",
  "\"abc\".substring(2, 0)", "ab",
  "\"abc\".substring(-1, 99)", "abc",
  "\"abc\".substring(NaN, 2)", "ab",
  "\"abc\".substr(1)", "bc",
  "\"abc\".substr(-5, 2)", "ab",
  "\"abc\".substr(1, -1)", "",
  "\"abc\".substr(1, NaN)", "",
  "\"abc\".substr(undefined, 2)", "ab",
  "\"AbC\".toLowerCase()", "abc",
  "[\"ABC\".toUpperCase(), \"aBc\".toUpperCase(), \"x\".toUpperCase(), \"\\u00e9t\\u00e9\".toUpperCase(), new String(\"Ab\").toLowerCase(), \"\".toUpperCase()]",
  ["ABC", "ABC", "X", "\u00c9T\u00c9", "ab", ""],
  "\"\\u00df\".toUpperCase()", "\u00df",
  "\"\\u0130\".toLowerCase().length", 1,
  "\"ab\".toLocaleUpperCase()", "AB",
  "\"a,b,c\".split(\",\", 2)", ["a", "b"],
  "\"a,b,c\".split(\",\", 0)", [],
  "\"a,b,c\".split(\",\", -1)", ["a", "b", "c"],
  "\"a,b,c\".split()", ["a,b,c"],
  "\"a,b,c\".split(undefined)", ["a,b,c"],
  "\"abc\".split(\"\", 2)", ["a", "b"],
  "\"a1b22c\".split(/\\d+/)", ["a", "b", "c"],
  "\"a1b\".split(/(1)/)", ["a", "1", "b"],
  "\"abc\".split(/(?:)/)", ["a", "b", "c"],
  "\"A<B>bold</B>and<CODE>coded</CODE>\".split(/<(\\/)?([^<>]+)>/)", ["A", undefined, "B", "bold", "/", "B", "and", undefined, "CODE", "coded", "/", "CODE", ""],
  "\"ab\".split(/a*?/)", ["a", "b"],
  "\"ab\".split(/a*/)", ["", "b"],
  "\"\".split(/x/)", [""],
  "\"\".split(/(?:)/)", [],
  "\"test\".split(/(t)/)", ["", "t", "es", "t", ""],
  "\"aXbXc\".split(\"X\", 2.9)", ["a", "b"],
  "\"abc\".split(/b/, 1)", ["a"],
  "\"x\".split(/(x)?/)", ["", "x", ""],
  "\"a b  c\".split(\" \")", ["a", "b", "", "c"],
  "\"abc\".split(\"abc\")", ["", ""],
  "\"abc\".split(\"abcd\")", ["abc"],
  "\"aaa\".replace(\"a\", \"b\")", "baa",
  "\"aaa\".replace(/a/g, \"b\")", "bbb",
  "\"abc\".replace(/b/, \"$`$'$&\")", "aacbc",
  "\"abc\".replace(/(b)/, \"$0$1$2$01$10\")", "a$0b$2$01b0c",
  "\"abc\".replace(/(b)/, \"$$1\")", "a$1c",
  "\"abc\".replace(/(a)(b)(c)/, \"$3$2$1\")", "cba",
  "\"abcdefghijk\".replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)/, \"$11-$10-$1\")", "k-j-a",
  "\"abc\".replace(/(x)?b/, \"[$1]\")", "a[]c",
  "\"abc\".replace(\"b\", function(m, i, s){ return m + i + s; })", "ab1abcc",
  "\"abc\".replace(/(x)?(b)/, function(m, a, b, i){ return typeof a + b + i; })", "aundefinedb1c",
  "\"aaa\".replace(/a/g, function(){ return \"$&\"; })", "$&$&$&",
  "\"abc\".replace(/b/g)", "aundefinedc",
  "\"abc\".replace(\"b\")", "aundefinedc",
  "\"a.b\".replace(\".\", \"-\")", "a-b",
  "\"aaa\".replace(/^a/gm, \"b\")", "baa",
  "\"a\\na\".replace(/^a/gm, \"b\")", "b\nb",
  "\"abc\".replace(/$/, \"!\")", "abc!",
  // Nothing replaced, the first or last units taken away, a long rest kept.
  "var t = \"0123456789abcdef\"; [t.replace(\"x\", \"y\"), t.replace(/^0/, \"\"), t.replace(\"f\", \"\"), t.replace(/[0-9]/g, \"\"), \"aa\".replace(/a/g, \"\")]", ["0123456789abcdef", "123456789abcdef", "0123456789abcde", "abcdef", ""],
  "\"abc\".replace(/(?=b)/g, \"|\")", "a|bc",
  "var r = /a/g; r.lastIndex = 2; \"aaaa\".replace(r, \"b\") + r.lastIndex", "bbbb0",
  "\"a-b\".replace(/\\w/g, String) + \"ab\".replace(/b/, /(b)/) + \"7\".replace(7, Number)", "a-bab,b7",
  "\"abc\".replace(/b/, function () { return {toString: function () { return \"B\"; }}; })", "aBc",
  // A replacement by a function gets the match, the captures, the place and the subject as its arguments, whatever
  // it declares; it may throw to the caller of the replace, keep its variables past the call or call many times over.
  "\"abc\".replace(/(b)/g, function (m, c, i, s, extra) { return typeof extra + arguments.length + c + i + s; })",
  "aundefined4b1abcc",
  "\"abc\".replace(/b/, function () { return arguments[2]; })", "aabcc",
  "try { \"abc\".replace(/./g, function (m) { if (m == \"b\") throw m + \"!\"; return m; }); } catch (e) { e + 1 }", "b!1",
  "\"ab\".replace(/./g, function (m) { return eval(\"m + m\"); })", "aabb",
  "var fs = []; \"ab\".replace(/./g, function (m) { fs.push(function () { return m; }); return m; }); fs[0]() + fs[1]()",
  "ab",
  "var t = \"\"; for (var i = 0; i < 5000; i++) t += \"a\"; var n = 0; t = t.replace(/a/g, function (m, i) { n += i; return i % 10; }); [t.length, t.substring(4990), n]",
  [5000, "0123456789", 12497500],
  "function deep(n) { return n ? \"a\".replace(/a/, function (m) { return deep(n - 1) + m; }) : \"\"; } deep(200).length", 200,
  "\"a-b--c.\".replace(/\\w/g, function (w) { return w == \"b\" ? \"\" : new Array(9).join(w); })", "aaaaaaaa---cccccccc.",
  "\"a1b2\".replace(/\\d/g, function (d) { return \"<\" + \"xy\".replace(/./g, function (c) { return c + d; }) + \">\"; })",
  "a<x1y1>b<x2y2>",
  // What a replacement by a function makes is an ordinary string once it is handed out: joins on it do not overwrite.
  "var r = \"a-b\".replace(/\\w/g, function (w) { return w + w; }); [r + 1, r + 2, r.substring(1), r]",
  ["aa-bb1", "aa-bb2", "a-bb", "aa-bb"],
  "var n = 0; try { \"aaa\".replace(/a/g, function () { if (++n == 2) throw \"stop\"; return n; }); } catch (e) { n += e; } n",
  "2stop",
  // Each call of the function gets its arguments in its own places, whatever it declares, however many times it is
  // called back: what it does to the pattern's lastIndex or to arguments does not change the search or the next call.
  "var r = /a/g; [\"aaa\".replace(r, function (m, i) { r.lastIndex = 5; return i; }), r.lastIndex]", ["012", 5],
  "[\"ab\".replace(/(a)/, function (m, c) { arguments[1] = \"z\"; return c; })," +
      " \"ab\".replace(/(a)/, function (m, c) { c = \"y\"; return arguments[1]; })]", ["zb", "yb"],
  "function f(m) { return m.length > 1 ? m.replace(/\\w/g, f) : m + \".\"; } \"ab cd\".replace(/\\w+/g, f)", "a.b. c.d.",
  "\"a1b22\".replace(/\\d+/g, function (d, at, s, more, most) { return [typeof more, typeof most, at, s, d].join(); })",
  "aundefined,undefined,1,a1b22,1bundefined,undefined,3,a1b22,22",
  "\"abab\".replace(/(a)|(b)/g, function (m, a, b) { return (a === undefined) + \"\" + (b === undefined); })",
  "falsetruetruefalsefalsetruetruefalse",
  "new Array(301).join(\"ab\").replace(/b/g, function (b, at) { return at % 7; }).substring(580)", "a0a2a4a6a1a3a5a0a2a4",
  "[\"abc\".replace(/\\w/g, function () { return \"\"; }), \"xbcb\".replace(/b/g, function () { return \"\"; }), \"abc\".replace(/x/g, String)," +
      " \"abab\".replace(/a/g, function () { return {toString: function () { return \"<>\"; }}; })]",
  ["", "xc", "abc", "<>b<>b"],
  "String.prototype.replace.call(12321, 2, \"$&$&\") + new String(\"aa\").replace(\"a\", \"b\")", "122321ba",
  "\"abc\".match(/b/)", ["b"],
  "\"abc\".match(/(b)(x)?/)", ["b", "b", ,],
  "\"abab\".match(/a/g)", ["a", "a"],
  "\"abc\".match(\"b\")", ["b"],
  "\"a.c\".match(\".\")", ["a"],
  "\"abc\".match()", [""],
  "var r = /a/g; r.lastIndex = 3; \"aaaa\".match(r).length + \":\" + r.lastIndex", "4:0",
  "\"abc\".search(/c/)", 2,
  "\"abc\".search(\"x\")", -1,
  "\"abc\".search()", 0,
  "var r = /b/g; r.lastIndex = 2; \"abc\".search(r) + \":\" + r.lastIndex", "1:2",
  "\"abc\".anchor(\"x\")", "<A NAME=\"x\">abc</A>",
  "\"a\".fontcolor(\"red\")", "<FONT COLOR=\"red\">a</FONT>",
  "\"a\".big()", "<BIG>a</BIG>",
  "\"a\".sub()", "<SUB>a</SUB>",
  "\"a\".link('\"')", "<A HREF=\"\"\">a</A>",
  "String.prototype.toString.call(1)", TypeError,
  "String.prototype.valueOf.call({})", TypeError,
  "new String(\"x\") + \"y\"", "xy",
  "\"ab\".concat()", "ab",
  "String.prototype.length", 0,
  "String.prototype.charAt.call(123, 1)", "2",
  "\"abc\".charAt()", "a",
  "\"  a  \".length", 5,
  "\"\\0\".length", 1,
  "\"\\v\" == \"\\u000b\"", true,
  "\"\\q\"", "q",
  "\"\\u00411\"", "A1",
  "Boolean.prototype.toString.call(true)", "true",
  "Boolean.prototype.valueOf.call(new Boolean(0))", false,
  "Boolean.prototype.toString.call(1)", TypeError,
  "new Boolean(false) ? 1 : 2", 1,
  "Boolean.prototype.valueOf()", false,
  "String(new Boolean(true))", "true",
  "Boolean()", false
]);

// Characters and properties of a string read by index, from a function's own variables and constants. The base is
// checked before the key is made primitive, which is done once.
String.prototype.extra = "x";
function characters(text, i, key) {
  return [text[i], text[0], text[5], text[-1], text[1.5], text[key], text["length"], text[i + 1]].join("|");
}
var asked = 0, one = {toString: function () { asked++; return "1"; }};
is([characters("abc", 1, "extra"), characters("\u0101\u0102", 0, one), characters(new String("ab"), 1, "charAt").slice(0, 4), asked],
   ["b|a||||x|3|c", "\u0101|\u0101||||\u0102|2|\u0102", "b|a|", 1]);
function element(base, key) { try { return base[key]; } catch (e) { return e.name; } }
var refused = {toString: function () { throw "key"; }};
is([element(null, 1), element(undefined, "a"), element(null, refused), element(5, 0), element("z", 0), element("z", one)],
   ["TypeError", "TypeError", "TypeError", undefined, "z", undefined]);
delete String.prototype.extra;
function written(base, value) {
  var key = 1;
  try { base[key] = value; base[0] = 7; } catch (e) { return e.name; }
  return [base[key], base[0]].join();
}
is([written([], "v"), written("ab", "v"), written(null, 1), written(undefined, 1), written(3, 1)], ["v,7", "b,a", "TypeError", "TypeError", ","]);
var made = 0;
function keyed(base, make) { var key = make(); try { base[key] = 5; } catch (e) { return e.name + made; } return base[1] + "," + made; }
function makeKey() { return {toString: function () { made++; return "1"; }}; }
is([keyed([], makeKey), keyed(null, makeKey), keyed({}, makeKey)], ["5,1", "TypeError1", "5,2"]);

// A string this with Int32 positions, or a string to look for, takes a short course past the conversions; any other
// this or argument takes the long one. Both give the same at every edge.
(function (text, wide, pair, at) {
  var n = text.length, huge = 2147483647, least = -2147483648;
  is([text.charAt(-1), text.charAt(n), text.charAt(n - 1), text.charAt(huge), text.charAt(least), wide.charAt(1).charCodeAt(0)],
     ["", "", "f", "", "", 258]);
  is([text.charCodeAt(-1), text.charCodeAt(n), text.charCodeAt(0), pair.charCodeAt(0), pair.charCodeAt(1), pair.charAt(1).charCodeAt(0)],
     [NaN, NaN, 97, 55357, 56832, 56832]);
  is([String.fromCharCode(65), String.fromCharCode(-1).charCodeAt(0), String.fromCharCode(65601), String.fromCharCode(66.9),
      String.fromCharCode(NaN).charCodeAt(0), String.fromCharCode(4294967361), String.fromCharCode(0x101).charCodeAt(0)],
     ["A", 65535, "A", "B", 0, "A", 257]);
  is([text.substring(-3, 2), text.substring(4, 1), text.substring(2), text.substring(2, 99), text.substring(huge, least), text.substring(n, n)],
     ["ab", "bcd", "cdef", "cdef", "abcdef", ""]);
  is([text.slice(-2), text.slice(-99, 2), text.slice(2, -1), text.slice(4, 1), text.slice(least, huge), text.slice(n)],
     ["ef", "ab", "cde", "", "abcdef", ""]);
  is([text.substr(-2), text.substr(-99, 2), text.substr(1, -1), text.substr(4, huge), text.substr(huge), text.substr(least, 1)],
     ["ef", "ab", "", "ef", "", "a"]);
  is([at.indexOf("c", 99), at.indexOf("", 99), at.indexOf("c", -5), at.indexOf("bc", 2), at.indexOf("", 3), at.indexOf("abcabcd"), at.indexOf("c", least)],
     [-1, 6, 2, 4, 3, -1, 2]);
  // Positions and receivers of other types, and objects that convert, go the long way.
  var one = {valueOf: function () { return 1; }}, c = {toString: function () { return "c"; }};
  is([text.charAt(one), text.charAt(true), text.charAt(-0.5), text.charAt(2.9), text.charCodeAt(NaN), text.substring(one, 3), text.substring(null, 2),
      text.slice(one), text.substr(1.5, 1), at.indexOf(c), at.indexOf("c", one + 2), new String(text).charAt(1), String.prototype.charCodeAt.call(45, 1),
      String.fromCharCode(one), String.fromCharCode("66")],
     ["b", "b", "a", "c", 97, "bc", "ab", "bcdef", "b", 2, 5, "b", 53, "\x01", "B"]);
})("abcdef", "\u0101\u0102", "\ud83d\ude00", "abcabc");
// Pieces of two units: each has its own text and names what that text names, an index too, whatever pieces of the
// same units were made before it.
var pairSource = "ab$_Z910\ud83d\ude00a\u00e9";
var pairPieces = [], pairNamed = {ab: "named", 10: "ten"}, pairElements = [];
pairElements[10] = "element";
for (var i = 0; i + 2 <= pairSource.length; i++) pairPieces.push(pairSource.substr(i, 2));
is(pairPieces.join("|"), "ab|b$|$_|_Z|Z9|91|10|0\ud83d|\ud83d\ude00|\ude00a|a\u00e9");
is([pairNamed[pairPieces[0]], pairNamed[pairPieces[6]], pairElements[pairPieces[6]], pairPieces[0] === "ab",
    pairPieces[8].length, pairPieces[8].charCodeAt(1), "x10y".replace(/\d+/g, function (n) { return pairElements[n]; })],
   ["named", "ten", "element", true, 2, 0xde00, "xelementy"]);

// A literal's escapes, quotes of the other kind and line breaks, at each place within the runs of units that the
// scanner tests together.
(function () {
  var seen = [];
  for (var k = 0; k < 19; k++) {
    var before = "", after = "", broken;
    for (var i = 0; i < k; i++) before += "a";
    for (var i = k; i < 20; i++) after += "b";
    var escaped = eval("'" + before + "\\n" + after + "'"), quoted = eval('"' + before + "'" + after + '"');
    try { eval("'" + before + "\u2028" + after + "'"); broken = "none"; } catch (e) { broken = e.name; }
    seen.push([escaped.length, escaped.charCodeAt(k), quoted.length, quoted.charAt(k), broken].join());
  }
  for (var k = 0; k < 19; k++) is(seen[k], "21,10,21,',SyntaxError");
})();

// Runs of every length between escapes of each kind, to the end of the source and short of it: a run is copied in
// blocks of eight units as far as sixteen, and the rest of a longer one at once.
(function () {
  var wrong = [];
  for (var n = 0; n < 41; n++) {
    var run = "", other = "";
    for (var i = 0; i < n; i++) run += String.fromCharCode(97 + i % 26);
    for (var i = 0; i < n % 11; i++) other += "z";
    var source = "'\\t" + run + "\\\\" + other + "\\x41" + run + "\\\n" + other + "\\u00e9\\101" + run + "\\'" + "'";
    var expected = "\t" + run + "\\" + other + "A" + run + other + "\u00e9A" + run + "'";
    if (eval(source) !== expected || eval(source + ";") !== expected) wrong.push(n);
    try { eval(source.slice(0, -1)); wrong.push("open " + n); } catch (e) { if (e.name !== "SyntaxError") wrong.push(e.name); }
  }
  is(wrong.join(), "");
})();
