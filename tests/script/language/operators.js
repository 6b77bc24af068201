// Expressions: references and this, postfix and unary operators, arithmetic with -0 and the infinities, shifts,
// comparison and equality, instanceof and in, assignment.
cases([
  "this === (function(){return this})()", true,
  "typeof this", "object",
  "(function(){ var a = \"6\", b = \"3\", t = true, u; return [a - b, a * b, a / b, a % b, a << b, a >> b, a >>> b, a & b, a | b, a ^ b, -a, ~a, a - 1, 7 - a, t * 2, u - 1, typeof (a - 1.5)].join(); })()", "3,18,2,0,48,0,0,2,7,5,-6,-7,5,1,2,NaN,number",
  "(function(){ var a = \"6\", b = \"2\"; return [+a + 1, +a + b, a + -b, -a + 1].join(); })()", "7,62,6-2,-5",
  "(function(){ var a = \"6\", r = \"\"; var o = {valueOf: function(){ r += a; a = \"1\"; return 2; }}; return [a - o, a, r].join(); })()", "4,1,6",
  // Common runs of a local's read, a small integer and an operator, or of a comparison and a branch, taken at once:
  // each with operands that are not integers, at the edges of the integers, and reached by a branch into its middle.
  "(function(){ var r = [], v = [5, -7, 2147483647, -2147483648, 1.5, '3', null, {valueOf: function(){ return 6; }}];" +
  " for (var i = 0; i < v.length; i++) { var x = v[i]; r[i] = [x + 1, x - 2, x & 6, x | 8, x ^ 3, x << 31, x >> 1, x >>> 28].join(' '); } return r; })()",
  ["6 3 4 13 6 -2147483648 2 0", "-6 -9 0 -7 -6 -2147483648 -4 15", "2147483648 2147483645 6 2147483647 2147483644 -2147483648 1073741823 7",
   "-2147483647 -2147483650 0 -2147483640 -2147483645 0 -1073741824 8", "2.5 -0.5 0 9 2 -2147483648 0 0", "31 1 2 11 0 -2147483648 1 0",
   "1 -2 0 8 3 0 0 0", "7 4 6 14 5 0 3 0"],
  "(function(){ var r = [], v = [2147483646, 1.5, 'a', -1]; for (var k = 0; k < v.length; k++) { var x = v[k]; x++; x += 1; r[k] = x; } return r; })()", [2147483648, 3.5, NaN, 1],
  "(function(){ var r = [], v = [[3, 4], [2147483647, 1], [-2147483648, 1], [1.5, 2], ['a', 1], [1, {valueOf: function(){ return 2; }}], [null, true], [[5], 2], [-0, 0]];" +
  " for (var i = 0; i < v.length; i++) { var a = v[i][0], b = v[i][1], s = [a + b, a - b, a & b]; if (a < b) s.push('l'); if (a <= b) s.push('e'); if (a > b) s.push('g'); if (a >= b) s.push('f'); r[i] = s.join(' '); } return r; })()",
  ["7 -1 0 l e", "2147483648 2147483646 1 g f", "-2147483647 -2147483649 0 l e", "3.5 -0.5 0 l e", "a1 NaN 0", "3 -1 0 l e", "1 -1 0 l e", "52 3 0 g f", "0 0 0 e f"],
  "(function(){ var a = [1, , 3], s = 'xy', o = {1: 'one'}, r = []; for (var i = -1; i < 4; i++) { var k = i; r.push(a[k], s[k], o[k]); } return r.join(); })()",
  ",,,1,x,,,y,one,3,,,,,",
  "(function(c, y, z){ var a = (c ? y : z) + 1, b = (c ? y : z) & 3, d; d = c ? y : z; return [a, b, d, c ? y : z]; })(true, 'x', 6)", ["x1", 0, "x", "x"],
  "(function(){ var r = [], v = [[1, 2], [2, 2], [3, 2], [1.5, 1.5], [NaN, 1], ['10', '9'], ['10', 9], [{valueOf: function(){ return 4; }}, 3]];" +
  " for (var i = 0; i < v.length; i++) { var a = v[i][0], b = v[i][1], s = ''; if (a < b) s += 'l'; if (a <= b) s += 'e'; if (a > b) s += 'g'; if (a >= b) s += 'f';" +
  " if (a == b) s += 'q'; if (a === b) s += 's'; if (a != b) s += 'n'; if (a !== b) s += 't'; if (a & 2) s += 'b'; if (a < 2) s += '2'; if (a == 1) s += '1'; r[i] = s; } return r; })()",
  ["lent21", "efqsb", "gfntb", "efqs2", "nt", "lentb", "gfntb", "gfnt"],
  "(function(){ var o = {}, p = {}, r = [], v = [[null, undefined], [undefined, undefined], [null, null], [null, 0], [undefined, false], [o, null], [o, o], [o, p], [true, true], [true, false], [false, 0], [o, '[object Object]']];" +
  " for (var i = 0; i < v.length; i++) { var a = v[i][0], b = v[i][1], s = ''; if (a == b) s += 'q'; if (a === b) s += 's'; if (a != b) s += 'n'; if (a !== b) s += 't'; r[i] = s; } return r; })()",
  ["qt", "qs", "qs", "nt", "nt", "nt", "qs", "nt", "qs", "nt", "qt", "qt"],
  "(function(){ var n = 0, x = 0.5; while (x < 3) { x += 0.5; n++; } for (var i = 10; i >= 0; i -= 3) n += 100; do n += 1000; while (n < 5000); while (x != 0) x--; return [n, x]; })()", [5405, 0],
  "[,].length", 1,
  "[1,].length", 1,
  "[,,1].length", 3,
  "0 in [,1]", false,
  "({a:1, a:2}).a", 2,
  "({\"a b\":1})[\"a b\"]", 1,
  "(function(){ var o = {f: function(){return this}}; return (o.f)() === o; })()", true,
  "(function(){ var o = {f: function(){return this}}; return (0, o.f)() === o; })()", false,
  "(function(){ var o = {f: function(){return this}}; var g; return (g = o.f)() === o; })()", false,
  "new Array(3).length", 3,
  "new Array(3, 4).length", 2,
  "new new Function(\"this.x=1\")().x", 1,
  "typeof new Function", "function",
  "new Date instanceof Date", true,
  "var i = 1; i++ + ++i", 4,
  "var s = \"5\"; s++; s", 6,
  "var u; u++; u", NaN,
  "var n = null; n--", 0,
  "var o = {}; o.x++; o.x", NaN,
  "delete Math.PI", false,
  "delete [].length", false,
  "(function(){ var x; return delete x; })()", false,
  "delete undefinedVariable", true,
  "(function(){ return delete arguments; })()", false,
  "var dd = 1; delete dd", true,
  "ee = 1; delete ee", true,
  "typeof ee", "undefined",
  "void 0", undefined,
  "typeof typeof 1", "string",
  "typeof undeclared", "undefined",
  "typeof Math", "object",
  "typeof new String(\"\")", "object",
  "-\"3\"", -3,
  "+-0", -0,
  "-(-0)", 0,
  "~-1", 0,
  "~0xFFFFFFFF", 0,
  "(function(){ var a = 0, b = -2147483648, c = '7', d = true, e; return [-a, -b, -c, -d, -e, ~c, ~1.5e10, ~e, ~b]; })()", [-0, 2147483648, -7, -1, NaN, -8, -2115098113, -1, 2147483647],
  "(function(){ var o = {valueOf: function(){ return 5; }}; return [-o, ~o, -[2], ~[3]]; })()", [-5, -6, -2, -4],
  "!\"0\"", false,
  "!\"\"", true,
  "5 % -3", 2,
  "-5 % 3", -2,
  "5.5 % -2", 1.5,
  "Infinity % 1", NaN,
  "1 % 0", NaN,
  "0 % 5", 0,
  "-0 % 5", -0,
  "1/0", Infinity,
  "-1/0", -Infinity,
  "0/0", NaN,
  "1/-0", -Infinity,
  "2147483647 * 2", 4294967294,
  "0.1 * 3", 0.30000000000000004,
  "1e308 * 10", Infinity,
  "-2147483648 / -1", 2147483648,
  "(-2147483648) % -1", -0,
  "7 / 2", 3.5,
  "-7 / 2 | 0", -3,
  "\"1\" + 2 + 3", "123",
  "\"\" + -2147483648", "-2147483648",
  "\"e\" + 0 + \"\" + -0 + 1.5", "e001.5",
  "(function(){ var s = \"row\"; for (var i = 100; i < 112; i++) s += i; var t = s + 99, u = s + -1;"
  + " return [s, t, u].join(\"|\"); })()",
  "row100101102103104105106107108109110111|row10010110210310410510610710810911011199|row100101102103104105106107108109110111-1",
  "1 + 2 + \"3\"", "33",
  "[] + []", "",
  "1 + {valueOf: function(){ return 2 }}", 3,
  "\"a\" + {toString: function(){ return \"b\" }}", "ab",
  "1 - \"x\"", NaN,
  "\"5\" - - \"2\"", 7,
  "1 << 31", -2147483648,
  "1 << 32", 1,
  "-1 >> 31", -1,
  "-1 >>> 28", 15,
  "1 << -1", -2147483648,
  "5 >> 33", 2,
  "-16 >>> 2", 1073741820,
  "\"a\" < \"aa\"", true,
  "\"B\" < \"a\"", true,
  "\"10\" < \"9\"", true,
  "10 < \"9\"", false,
  "null < 1", true,
  "undefined < 1", false,
  "undefined > 1", false,
  "NaN < NaN", false,
  "\"\" < 0", false,
  "null >= 0", true,
  "null == 0", false,
  "undefined == null", true,
  "NaN == NaN", false,
  "0 == -0", true,
  "\"\" == 0", true,
  "\"0\" == false", true,
  "[] == false", true,
  "[0] == false", true,
  "[1,2] == \"1,2\"", true,
  "new String(\"a\") == \"a\"", true,
  "new String(\"a\") == new String(\"a\")", false,
  "new Number(1) === 1", false,
  "null == false", false,
  "undefined == 0", false,
  "({}) instanceof Object", true,
  "1 instanceof Number", false,
  "new Number(1) instanceof Number", true,
  "\"length\" in []", true,
  "\"a\" in {a:undefined}", true,
  "(function(){ function F(){}; F.prototype = null; return new F() instanceof Object; })()", true,
  "({}) instanceof 5", TypeError,
  "\"a\" in \"abc\"", TypeError,
  "1 instanceof ({})", TypeError,
  "1 & 3 | 4 ^ 6", 3,
  "5 ^ -1", -6,
  "true & 1", 1,
  "0 && x", 0,
  "1 || x", 1,
  "null || undefined", undefined,
  "\"\" && 1", "",
  "true ? 1 : x", 1,
  "false ? x : 2", 2,
  "var a = 1; a += \"1\"", "11",
  "var a = 10; a >>>= 1", 5,
  "var a = 5; a %= 3", 2,
  "var a = 2; a <<= 3", 16,
  "var a = 7; a &= 3; a ^= 1; a |= 8", 10,
  "var a, b; a = b = 3; a + b", 6,
  "(1, 2, 3)", 3,
  "var obj = {x: 1}; obj.x += obj.x++ + ++obj.x", 5,
  "var z = 1; z = z++ + z; z", 3,
  "x = 5; var x; x", 5,
  "1 = 2", ReferenceError,
  "a++ = 1", ReferenceError,
  "++1", ReferenceError,
  "(function(){ var a = [1,2,3]; var i = 0; a[i++] += 10; return a + \"|\" + i; })()", "11,2,3|1",
  "typeof function(){}", "function",
  "(function f(){ return typeof f })()", "function",
  "typeof f", "undefined",
  "0.1 + 0.2 === 0.3", false,
  "9007199254740992 + 1", 9007199254740992,
  "-0 + 0", 0,
  "-0 + -0", -0,
  "-0 - 0", -0,
  "0 * -5", -0,
  "-0 * -0", 0,
  "\"3\" > \"12\"", true,
  "3 > \"12\"", false,
  "\"abc\" == new String(\"abc\")", true,
  "({toString: function(){ return \"1\" }}) == 1", true,
  "new Object() == new Object()", false,
  "var o = {}; o == o", true,
  "null === null", true,
  // Texts made apart, of one length, differing first, last or not at all.
  "var t = 'xab'.substring(1), u = 'x'; [t === 'ab', t === 'bb', t === 'ac', u === 'x', u === 'y', 'xa'.charAt(1) === 'a']", [true, false, false, true, false, true],
  "undefined === void 0", true,
  "1 !== \"1\"", true,
  "NaN !== NaN", true,
  "(function(){ var a = \"ab\", b = \"a\"; b += \"b\"; return [a == b, a === b, a != b, a !== b, a == \"ac\", true == true," +
    " true === false, null === undefined, undefined !== void 0, \"1\" === 1, true != false, null == null].join(); })()",
    "true,true,false,false,false,true,false,false,false,false,true,true",
  "(function(){ var r = []; for (var i = 0; i < 3; i++) { var a = [i, , i + 2]; r.push(a.length, 1 in a, a[2]); }" +
    " return r.join(); })()", "3,false,2,3,false,3,3,false,4"
]);

// Operands that are objects are made primitive left first, before the right one is evaluated, whatever the right one
// is: a constant, a variable of a function of its own or a global, or an expression.
var log = "";
function logged(name, value) { return {valueOf: function () { log += name; return value; }}; }
function operate(a, b) {
  return [a - b, a * b, a / b, a % b, a << b, a >> b, a >>> b, a & b, a | b, a ^ b, a + b, a < b, a <= b, a > b,
          a >= b, -a, ~a, a - 1, a + 1, 2 * a, 1 - a, a - 1.5, a * 1.5, a < 7, a - ~1, a - -b, a - (log += "-", b)].join();
}
var a = logged("a", 6), b = logged("b", 2);
is([operate(a, b), log], ["4,12,3,0,24,1,1,2,6,4,8,false,false,true,true,-6,-7,5,7,12,-5,4.5,9,true,8,8,4",
                          "abababababababababababababababaaaaaaaaaaaba-b"]);
log = "";
is([a - b, a * 1.5, a + 1, -a, a - a, log], [4, 9, 7, -6, 0, "abaaaaa"]);
function primitive(a, b, c) { return [a + b, a < b, c + b, c - b, c * 2, c < b, b / c, -c]; }
// Add asks for no hint, so a date gives its text; the others ask for a number.
is(primitive(new Date(0), 1, logged("c", "3")).slice(2), ["31", 2, 6, false, 1 / 3, -3]);
is([typeof primitive(new Date(0), 1, 0)[0], primitive(new Date(5), 6, 0)[1], new Date(5) - 1], ["string", true, 4]);
function failing(a, b) { return a * b; }
var thrower = {valueOf: function () { throw "left"; }};
log = "";
throws(TypeError, "failing({valueOf: 1, toString: 1}, b)");
is([log, (function () { try { return failing(thrower, b); } catch (e) { return e + log; } })()], ["", "left"]);
// A variable that holds only primitives is made a number by the operator that takes it, but not for a comparison.
function texts() {
  var a = "10", b = "9", c = a;
  return [+a < b, a < +b, a < b, "10" < +b, a - b * 1, a * (b - 1), -a + +b, ~a, c++, c];
}
is(texts(), [false, false, true, false, 1, 80, -1, -11, 10, 11]);

// An equality of two strings runs as one with the branch after it: texts compare by their units, whatever cells hold
// them, and a string beside a number still converts.
function branches(pairs) {
  for (var i = 0, got = []; i < pairs.length; i++) {
    var a = pairs[i][0], b = pairs[i][1], seen = "";
    if (a == b) seen += "="; else seen += "!";
    if (a === b) seen += "="; else seen += "!";
    if (a != b) seen += "!"; else seen += "=";
    if (a !== b) seen += "!"; else seen += "=";
    got.push(seen);
  }
  return got.join();
}
is(branches([["xab".substring(1), "ab"], ["ab", "ab"], ["ab", "abc"], ["", ""], ["a", "b"], ["ab", "aB"], ["\ud800", "\ud800"],
             ["\ud800", "\udc00"], ["1", 1], [1, "1"], ["", 0]]),
   "====,====,!!!!,====,!!!!,!!!!,====,!!!!,=!=!,=!=!,=!=!");
// So does an ordering of two strings, by their units from the first; a string beside a number compares as numbers.
function orders(pairs) {
  for (var i = 0, got = []; i < pairs.length; i++) {
    var a = pairs[i][0], b = pairs[i][1], seen = "";
    if (a < b) seen += "<";
    if (a > b) seen += ">";
    if (a <= b) seen += "l";
    if (a >= b) seen += "g";
    got.push(seen + (a < b ? 1 : 0) + (a >= b ? 1 : 0));
  }
  return got.join();
}
is(orders([["a", "b"], ["b", "a"], ["a", "a"], ["a", "ab"], ["", "a"], ["Z", "a"], ["\u00e9", "z"], ["\ud800", "\uffff"],
           ["10", "9"], ["10", 9], ["abc".substring(1), "bc"]]),
   "<l10,>g01,lg01,<l10,<l10,<l10,>g01,<l10,<l10,>g01,lg01");
