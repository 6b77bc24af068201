is([0 * -1, 0 / -1, -1 % 1, -2147483648 / -1, -2147483648 % -1, 2147483647 + 1, 65536 * 65536, 5.5 % 2, 1 % Infinity],
   [-0, -0, -0, 2147483648, -0, 2147483648, 4294967296, 1.5, 1]);
is([1 << 33, -1 >>> 0, -8 >> 1, ~"5", 4294967297 | 0, 1 - -8388608, -(-8388608)], [2, 4294967295, -4, -6, 1, 8388609, 8388608]);
is([1 + "2", "3" - 1, [] + {}, null + 1, "a" < "b", "10" < 9, NaN <= NaN, new Date(0) - 1], ["12", 2, "[object Object]", 1, true, false, false, -1]);
is([null == undefined, null == 0, "1" == true, [2] == 2, ({}) == "[object Object]", NaN != NaN, "" === 0], [true, false, true, true, true, true, false]);
is([!typeof missing, typeof missing == "undefined", typeof null, typeof /a/, typeof isNaN], [false, true, "object", "object", "function"]);
is([0 || "a", 1 && 0, (1, 2), 0 ? 1 : 2, !(1 && 0 || 0) ? "y" : "n"], ["a", 0, 2, 2, "y"]);
is([010, 019, 0x, 0xFf, 1.e2, .5, "\101\x41\u0041\xg", "a\
b"], [8, 19, 0, 255, 100, 0.5, "AAAxg", "ab"]);
// Whole numbers read digit by digit up to fifteen digits, longer ones rounded; texts that hold the other quote, units
// beyond ASCII, or break their line.
is([123456789012345 === 1.23456789012345e14, 9007199254740993, 09, 'a"b' + "'", "éあ" === "\u00e9\u3042", eval('"\u3042x"').length],
   [true, 9007199254740992, 9, "a\"b'", true, 2]);
throws(SyntaxError, "eval('\"a\\u2028b\"')");
throws(SyntaxError, "eval('\"a\\nb\"')");
// A literal's quote, escape, unit beyond ASCII or line break, wherever it falls in a long run of plain units.
var lengths = [], expected = [];
for (var n = 0; n < 20; n++) {
  var run = new Array(n + 1).join("x");
  lengths.push(eval('"' + run + '"').length, eval("'" + run + "\\'" + run + "'").length, eval('"' + run + "\u3042" + run + '"').length,
               eval("'" + run + "\\\r\n" + run + "\\x41'").length);
  expected.push(n, 2 * n + 1, 2 * n + 1, 2 * n + 1);
  try { eval('"' + run + "\u2029" + run + '"'); lengths.push("open at " + n); } catch (error) { if (!(error instanceof SyntaxError)) throw error; }
}
is(lengths, expected);
// Literals longer than names usually are, with an escape or none, and as a property name; one left open at a "\".
var long = new Array(41).join("ab");
is([eval('"' + long + '"') === long, eval("'" + long + "\\x41'"), eval('({"' + long + '": 1})')[long], eval('"\\\n' + long + '"')],
   [true, long + "A", 1, long]);
throws(SyntaxError, "eval('\"abc\\\\')");
is([+" 0x1A ", +"", +"12px", +"-Infinity", +"inf", parseInt("0x10"), parseInt("12", 1), parseInt("z", 36), parseFloat("1e1x")],
   [26, 0, NaN, -Infinity, NaN, 16, NaN, 35, 10]);

var order = "";
function noisy(name) { return {valueOf: function () { order += name; return 1; }}; }
noisy("a") - (order += "-", noisy("b"));
is(order, "a-b");
throws(TypeError, "'' + {valueOf: undefined}");

var o = {b: 1, "007": 2, 3: 3, 1.5: 4, a: 5,};
is([keys(o), o["007"], o[7], o["3"]], [["3", "b", "007", "1.5", "a"], 2, undefined, 3]);
is([o.b++, ++o["b"], o.b *= 2, delete o.b, "b" in o, delete 5, delete null.x], [1, 3, 6, true, false, true, true]);
var x, y;
[x, , [y]] = [1, 2, [3]];
// Literals of data alone: every evaluation makes new objects, also where a direct eval evaluates its argument twice.
function table() { return [[1, , ], {a: [true, null, "s", -2.5, +"3"], 1: -0, "b c": {}}, [[]], this === self]; }
var self = this, made = table();
is([made, made[0].length, made[1].a, 1 / made[1][1], keys(made[1]), made[2][0].length], [[[1, , ], made[1], [[]], true], 2, [true, null, "s", -2.5, 3], -Infinity, ["1", "a", "b c"], 0]);
is([table() !== table(), table()[1].a !== made[1].a, eval([4, {d: [5]}])[1].d[0], eval({e: 6}).e], [true, true, 5, 6]);
for (var deep = eval(new Array(41).join("[{a: 1, b: ") + "7" + new Array(41).join("}]")), d = 0; d < 39; d++) deep = deep[0].b;
is([deep.length, deep[0].a, deep[0].b], [1, 1, 7]);
is([x, y, [1, , ].length, [, ]], [1, 3, 2, new Array(1)]);

for (var many = {}, i = 0; i < 40; i++) many["p" + i] = i;
for (i = 0; i < 38; i++) delete many["p" + i];
for (i = 0; i < 30; i++) many.again = i, delete many.again;
is([keys(many), many.p39], [["p38", "p39"], 39]);

var stored, accessors = {get a() { return this.b; }, set a(v) { stored = v; }, get 0() { return "zero"; }, get: 1, b: 7};
function Heir() { this.b = 8; }
Heir.prototype = accessors;
is([accessors.a, new Heir().a, new Heir().a = 3, stored, accessors[0], typeof accessors.__lookupSetter__("a")], [7, 8, 3, 3, "zero", "function"]);
throws(TypeError, "accessors[0] = 1");

with (Math) PI = 3;
var three = [1, 2, 3];
with (three) length = 1;
is([Math.PI > 3, three, "abc"[1], "abc".length], [true, [1], "b", 3]);
var objectText = Object.prototype.toString;
toString = 1;
is([Object.prototype.toString === objectText, typeof {}.toString, toString, this.hasOwnProperty("toString")],
   [true, "function", 1, true]);
throws(ReferenceError, "missing");
throws(ReferenceError, "isNaN()++");
throws(TypeError, "null.x");
throws(TypeError, "new Math.max");
throws(TypeError, "1 in 2");
