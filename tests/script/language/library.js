// Each Array method runs on a plain array, and through its general version on an object like one.
function both(method, elements, args, result, after) {
  var array = elements.slice(), like = {length: elements.length};
  for (var i in elements) like[i] = elements[i];
  for (var n = 0; n < 2; n++) {
    var list = n ? like : array, got = Array.prototype[method].apply(list, args);
    is([method, got === list ? "this" : got, [].slice.call(list)], [method, result, after || elements]);
  }
}
both("push", [1], [2, 3], 3, [1, 2, 3]);
both("pop", [1, , ], [], undefined, [1]);
both("shift", [1, , 3], [], 1, [, 3]);
both("unshift", [, 3], [1], 3, [1, , 3]);
both("reverse", [1, , 3, 4], [], "this", [4, 3, , 1]);
// An object that is no array loses, where its elements move, those whose value is undefined; an array keeps them.
(function () {
  var like = {length: 4, 0: undefined, 1: "b", 2: "c", 3: "d"}, array = [undefined, "b"];
  Array.prototype.reverse.call(like);
  var moved = {length: 2, 0: undefined, 1: "b"};
  Array.prototype.unshift.call(moved, "x");
  array.unshift("x");
  is([3 in like, like[0], 1 in moved, moved[2], moved.length, 1 in array], [false, "d", false, "b", 3, true]);
})();
both("slice", [1, , 3, 4], [-3, -1], [, 3]);
both("splice", [1, 2, , 4], [0, 2, "a"], [1, 2], ["a", , 4]);
both("splice", [1, 2, 3], [1, 0, "a", "b"], [], [1, "a", "b", 2, 3]);
both("splice", [1, 2, 3], [1], [2, 3], [1]);
both("join", [1, null, , [2, 3]], ["-"], "1---2,3");
both("sort", [3, undefined, 10, , 2], [], "this", [10, 2, 3, undefined, , ]);
both("sort", [5, 9, 1, 8, 2, 7, 3, 6, 4, 0], [function (a, b) { return b - a; }], "this", [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]);
is([[1].concat([2, , ], [[3]], 4), new Array(2).length, Array("2")], [[1, 2, , [3], 4], 2, ["2"]]);
var far = [];
far[4294967294] = far[4294967295] = 1;
is(far.length, 4294967295);
far.length = {valueOf: function () { return 1; }};
is([far.length, keys(far)], [1, ["4294967295"]]);
throws(RangeError, "far.length = 1.5");

is(["abcabc".lastIndexOf("b"), "abc".indexOf("", 9), "abcdef".substring(5, 1), "abcdef".substr(-2), "abc".slice(1, -1), "abc".charCodeAt(3)],
   [4, 3, "bcde", "ef", "b", NaN]);
is([String.prototype.charAt.call({toString: function () { return "xy"; }}, [1]), "\xE9".toUpperCase(), "a".link("b")], ["y", "\xC9", '<A HREF="b">a</A>']);
is(["aXbX".replace(/X/g, "[$&$$$`]"), "abc".replace("b", "$1$'"), "ab".replace(/(a)|(b)/g, "$2$12"), "ab".replace(/x*/g, "-")],
   ["a[X$a]b[X$aXb]", "a$1cc", "a2b2", "-a-b-"]);
is("a1b2".replace(/(\d)/g, function (all, digit, at) { /x/.test("x"); return digit * 2 + "@" + at; }), "a2@1b4@3");
// A built-in that calls back keeps its state on the stack between the calls: at every depth, whether the stack grows
// while it calls back or while the function it calls back recurses, a replacement or a sort inside another goes on
// where it left off.
(function () {
  var deep = function (n) { return n ? deep(n - 1) + 1 : 0; }, wrong = [];
  var nest = function (depth) {
    if (depth) return nest(depth - 1);
    return "abcd".replace(/[bd]/g, function (m, at) {
      return [3, 1, 2].sort(function (x, y) { return x - y; }).join("") + m.replace(/./, function () { return deep(at * 200); });
    });
  };
  for (var depth = 0; depth < 400; depth += 7) {
    var got = nest(depth);
    if (got != "a123200c123600") wrong.push(depth + ": " + got);
  }
  is(wrong, []);
})();
is(["a,b,".split(","), "ab".split(""), "a1b".split(/(\d)/), "abc".split(/x*/, 2), "".split(""), "".split(",")],
   [["a", "b", ""], ["a", "b"], ["a", "1", "b"], ["a", "b"], [], [""]]);
is(["aaa".match(/a*?/g), "abc".match(/z/g), "abc".search("c")], [["", "", "", ""], null, 2]);

var sticky = /a/y, all = /(?P<letter>[a-z])(\d)?/g, found = all.exec("-b");
is([found, found.index, found.letter, all.lastIndex, RegExp.$1, RegExp.leftContext], [["b", "b", , ], 1, "b", 2, "b", "-"]);
is([all.exec("-b"), all.lastIndex, sticky.test("ba"), /b/("ab"), String(/a/gimx)], [null, 0, false, ["b"], "/a/gim"]);
// The RegExp properties follow every match, of as many groups as the one before or not, and a failure leaves them.
/(a)(b)/.test("-ab");
var groups = [RegExp.$2, RegExp.rightContext];
/(c)(d)/.test("cd+");
groups.push(RegExp.$1 + RegExp.$2, RegExp.leftContext, RegExp.rightContext);
/(e)/.test("xe");
/(z)/.test("e");
groups.push(RegExp.$1, RegExp.$2, RegExp.leftContext);
is(groups, ["b", "", "cd", "", "+", "e", "", "x"]);
throws(SyntaxError, "new RegExp('a', 'gg')");

is([(255).toString(16), (-5).toString("2"), (2.5).toString(2), (1e20).toFixed(20).length, (0.5).toPrecision(3), (15).toExponential(), 1e21 + ""],
   ["ff", "-101", "2.5", 42, "0.500", "1.5e+1", "1e+21"]);
is([Math.round(-0.5), Math.round(2.5), Math.pow(1, Infinity), Math.min(), Math.max(1, NaN)], [-0, 3, NaN, Infinity, NaN]);
throws(RangeError, "(1).toFixed(21)");
// An exact tie rounds away from zero; a value just below one does not.
is([(0.5).toFixed(0), (2.5).toFixed(0), (-2.5).toFixed(0), (1.005).toFixed(2), (0.125).toFixed(2), (25).toPrecision(1), (1.25).toExponential(1), (99.5).toPrecision(2)],
   ["1", "3", "-3", "1.00", "0.13", "3e+1", "1.3e+0", "1.0e+2"]);
is([NaN.toExponential(50), (-Infinity).toPrecision(99), (1e-7).toPrecision(1), (0).toExponential(2), (-1e-10).toFixed(2)], ["NaN", "-Infinity", "1e-7", "0.00e+0", "-0.00"]);
throws(TypeError, "Number.prototype.valueOf.call('1')");

var date = new Date(Date.UTC(99, 11, 31, 23, 59));
is([date.toUTCString(), date.getUTCDay(), Date.parse(date) == +date, new Date(date).getTime() == +date], ["Fri, 31 Dec 1999 23:59:00 GMT", 5, true, true]);
date.setUTCMinutes(60, 1);
is([date.getUTCFullYear(), date.getUTCSeconds(), new Date(2005, 0).getYear(), String(new Date(NaN))], [2000, 1, 2005, "NaN"]);

is([encodeURIComponent("\xE9 /\uD83D\uDE00"), decodeURI("%2F%C3%A9"), escape("\xE9\u20AC+"), unescape("%u20AC%4")],
   ["%C3%A9%20%2F%F0%9F%98%80", "%2F\xE9", "%E9%u20AC+", "\u20AC%4"]);
throws(URIError, "decodeURI('%C0%AF')");
throws(URIError, "encodeURI('\\uDC00')");

// Plug-in detection blocks, against a Flash plug-in of the given description (none when it is not a string) and a
// list of plug-in names.
function detect(block, description, names) {
  var types = {}, plugins = [];
  if (typeof description == "string")
    types["application/x-shockwave-flash"] = {enabledPlugin: {description: description}};
  for (var i = 0; i < names.length; i++) plugins[i] = {name: names[i]};
  navigator = {mimeTypes: types, plugins: plugins};
  try {
    return __Torvi_Internal_VHVBS("VHVBS::BEGIN\n" + block + "\nVHVBS::END");
  } catch (error) {
    return "threw " + error;
  }
}
var navigator;
is(detect("VB7_STRING", "Player 6.0", []), void 0);
is(flashver, 6);
flashed = flashver = "unset";
is([detect("x = VB7_STRING", void 0, []), flashed, flashver], [void 0, "unset", "unset"]);
is([detect("VB5_STRING", "Shockwave Flash 9.0 r45", []), flash2Installed, flash7Installed], [void 0, true, true]);
is([detect("VB5_STRING", "Shockwave Flash 10.1", []), flash2Installed], [void 0, false]);
is([detect("VB2_STRING", "Flash 5.0", []), typeof flashActX(5), flashActX(6)], [void 0, "object", void 0]);
is([detect("VB6_STRING", void 0, ["Java", "RealPlayer G2"]), ssit_RealPresent], [void 0, 1]);
is([detect("MsgBox 1", "Flash 9.0", []), detect("VB1_STRING", "Flash 9.0", [])], ["threw VHVBS", "threw VHVBS"]);

// What "new" makes of the built-in constructors, from primitives and from objects that their own methods convert.
cases([
  "var o = new String(5); [typeof o, o instanceof String, o.constructor === String, o.length, o + '']",
  ["object", true, true, 1, "5"],
  "[new String() + '', new String(undefined) + '', new Number() + 0, new Number('12') * 1, new Number(true) + 0]",
  ["", "undefined", 0, 12, 1],
  "[typeof new Boolean(0), new Boolean(0) + '', new Boolean('x') + '', new Boolean() instanceof Boolean]",
  ["object", "false", "true", true],
  "var a = new Array(3); [a.length, 0 in a, new Array(4294967295).length, new Array(-0).length, new Array(1, 2).join()]",
  [3, false, 4294967295, 0, "1,2"],
  "[new Array('3').length, new Array('3')[0], new Array(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)[16]]",
  [1, "3", 17],
  "new Array(-1).length", RangeError,
  "new Array(1.5).length", RangeError,
  "new Array(4294967296).length", RangeError,
  "[typeof new Object(), new Object(null) instanceof Object, new Object(5) instanceof Number, new Object('s').length]",
  ["object", true, true, 1],
  "var d = new Date(2000, 1, 29, 12); [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d instanceof Date]",
  [2000, 1, 29, 12, true],
  "[new Date(99, 0).getFullYear(), new Date(0).getTime(), new Date(8.64e15 + 1).getTime(), new Date('x').getTime()]",
  [1999, 0, NaN, NaN],
  "var seen = [], v = {valueOf: function () { seen.push('v'); return 7; }, toString: function () { seen.push('s'); return '8'; }};" +
  " [new Number(v) + 0, new String(v) + '', new Date(v, 0).getFullYear(), new Object(v) === v, seen.join('')]",
  [7, "8", 1907, true, "vsv"]
]);
