// Type conversion: ToNumber of texts, ToString of numbers, ToInt32 and ToUint32, ToPrimitive.
cases([
  "+\"  12  \"", 12,
  "+\"\\t\\n 12 \\u00a0\"", 12,
  "+\"1e1000\"", Infinity,
  "+\"-0\"", -0,
  "+\".5\"", 0.5,
  "+\"5.\"", 5,
  "+\".\"", NaN,
  "+\"0x\"", NaN,
  "+\"0X1f\"", 31,
  "+\"-0x10\"", -16,
  "+\"1_0\"", NaN,
  "+\"Infinity\"", Infinity,
  "+\"+Infinity\"", Infinity,
  "+\"infinity\"", NaN,
  "+\"1e\"", NaN,
  "+\"e5\"", NaN,
  "+\" \"", 0,
  "+\"00012\"", 12,
  "+\"012\"", 12,
  "+\"1.5e+3\"", 1500,
  "+[]", 0,
  "+[5]", 5,
  "+[1,2]", NaN,
  "+{}", NaN,
  "+null", 0,
  "+undefined", NaN,
  "+true", 1,
  "+new Date(5)", 5,
  "+\"\\u20001\"", 1,
  "[String(), String(undefined), String(null), String(true), String('x'), Number(), Number(undefined), Number(null)," +
  " Number(' 12 '), Number('x'), Number(true), typeof String(1), typeof Number('1')]",
  ["", "undefined", "null", "true", "x", 0, NaN, 0, 12, NaN, 1, "string", "number"],
  "String(-0)", "0",
  "String(1e21)", "1e+21",
  "String(1e-7)", "1e-7",
  "String(123e-20)", "1.23e-18",
  "String(0.000001)", "0.000001",
  "String(1.5e-7)", "1.5e-7",
  "String(-1e21)", "-1e+21",
  "String(123456789012345680000)", "123456789012345680000",
  "String(0.1+0.2)", "0.30000000000000004",
  "String(1/3)", "0.3333333333333333",
  "String(2/3)", "0.6666666666666666",
  "String(5e-324)", "5e-324",
  "String(1.7976931348623157e308)", "1.7976931348623157e+308",
  "String(100)", "100",
  // A whole number joined to a text is written digit pair by digit pair, so each length and sign is worth a case.
  "\"x\" + 0", "x0",
  "\"x\" + 7", "x7",
  "\"x\" + 10", "x10",
  "\"x\" + 99", "x99",
  "\"x\" + 100", "x100",
  "\"x\" + 4009", "x4009",
  "\"x\" + 1000000000", "x1000000000",
  "\"x\" + 2147483647", "x2147483647",
  "\"x\" + -7", "x-7",
  "\"x\" + -10", "x-10",
  "\"x\" + (-305 | 0)", "x-305",
  "\"x\" + (1 << 31)", "x-2147483648",
  "String(-90817)", "-90817",
  "String(4294967296)", "4294967296",
  "String(-1.5)", "-1.5",
  "String(NaN)", "NaN",
  "String(-Infinity)", "-Infinity",
  "String(123.456)", "123.456",
  "String(9007199254740993)", "9007199254740992",
  "String(0.000123)", "0.000123",
  "String(1.23e-5)", "0.0000123",
  "String(12345678901234567890)", "12345678901234567000",
  "\"\" + 1e300*10", "1e+301",
  "String(0.1)", "0.1",
  "String(1.0000000000000002)", "1.0000000000000002",
  "(-1)>>>0", 4294967295,
  "(4294967296.5)|0", 0,
  "(-4294967297)|0", -1,
  "2147483648|0", -2147483648,
  "1e20|0", 1661992960,
  "NaN|0", 0,
  "Infinity|0", 0,
  "-0.9|0", 0,
  "(-1.5)>>>0", 4294967295,
  "\"3\" * \"4\"", 12,
  "true + true", 2,
  "null + null", 0,
  "undefined + 1", NaN,
  "\"a\" + null", "anull",
  "[1,[2,3]] + \"\"", "1,2,3",
  "({}) + \"\"", "[object Object]",
  "({valueOf: function(){return 1}, toString: function(){return \"s\"}}) + \"\"", "1",
  "String({valueOf: function(){return 1}, toString: function(){return \"s\"}})", "s",
  "({valueOf: function(){return {}}, toString: function(){return \"s\"}}) * 1", NaN,
  "({valueOf: function(){return {}}, toString: function(){return {}}}) * 1", TypeError,
  "new Date(0) + 0 == new Date(0).toString() + \"0\"", true,
  "Boolean(\"\")", false,
  "Boolean(\"0\")", true,
  "Boolean(NaN)", false,
  "Boolean(-0)", false,
  "Boolean({})", true,
  "Boolean(new Boolean(false))", true,
  "Object(null) instanceof Object", true,
  "typeof Object(\"s\")", "object",
  "Object(1) + 1", 2,
  "new Object(true).valueOf()", true,
  "[1,2,3][\"1\"]", 2,
  "[1,2,3][1.0]", 2,
  "({\"1.0\":5})[1]", undefined,
  "({1e3:1})[\"1000\"]", 1,
  "({0.1:1})[\"0.1\"]", 1,
  "\"abc\"[1]", "b",
  "\"abc\".length", 3,
  // An object's conversion by the library's own methods, and by a method of the script's found after one of them.
  "[new Date(5) - 0, new Date(0) + \"\" == new Date(0).toString(), ({}) + \"\", new Number(255) + \"\", new String(\"ab\") + \"c\", new Boolean(false) + 1]",
  [5, true, "[object Object]", "255", "abc", 1],
  "[[1, {toString: function () { return \"x\"; }}], 2] + \"\"", "1,x,2",
  "function Named() {} Named.prototype.toString = function () { return \"named\"; }; [new Named() + \"\", String(new Named())]",
  ["named", "named"],
  "var tried = [], kept = Object.prototype.valueOf; Object.prototype.valueOf = function () { tried.push(\"v\"); return {}; }; var made = [new Date(7) * 1, ({toString: function () { return \"3\"; }}) * 1]; Object.prototype.valueOf = kept; [made, tried.length]",
  [[7, 3], 1],
  "try { ({valueOf: Date.prototype.valueOf}) * 1; } catch (e) { e instanceof TypeError }", true,
  "var o = {toString: Object.prototype.valueOf}; try { \"\" + o; } catch (e) { e instanceof TypeError }", true
]);

// A variable of a function that is only ever given primitives is read without a conversion; one that may hold an
// object is still converted where it is read: a parameter, one aliased by the arguments object, one given a value of
// unknown kind or a choice of values, and one that a function inside can change.
var valued = {valueOf: function () { return 41; }, toString: function () { return "o"; }};
is([(function () { var i = "5"; i++; var j = "5"; return [i, j + 1, j < 10, {5: "key"}[j]]; })(),
    (function (p) { p++; return p; })(valued), (function (p) { var q = p; q++; return q; })(valued),
    (function (a) { arguments[0] = valued; return a + 1; })(0), (function () { var q = 0; q = valued; q++; return q; })(),
    (function () { var q = 2; q = q ? valued : 0; return q + ""; })(),
    (function () { var q = 1; (function () { q = valued; })(); q++; return q; })(),
    (function () { return arguments + ""; })(7)],
   [[6, "51", true, "key"], 42, 42, 42, 42, "41", 42, "[object Object]"]);

// Wrappers and dates that the library's own valueOf and toString convert give their values at once; methods of their
// own, or in place of the prototype's, are called, and the methods given another kind of this refuse it.
(function () {
  var n = new Number(5), s = new String("ab"), d = new Date(0), own = new Number(5), text = new String("q");
  own.valueOf = function () { return 7; };
  text.toString = function () { return "T"; };
  is([n + 1, s + "c", "x" + n, d - 0, d + "" == d.toString(), n * s.length, own + 1, "" + text, String(text), String(n),
      new Number(255).toString(16), new Number(1.5).toString(), String(new Date(NaN))],
     [6, "abc", "x5", 0, true, 10, 8, "q", "T", "5", "ff", "1.5", "NaN"]);
  var kept = Number.prototype.toString;
  Number.prototype.toString = function () { return "N"; };
  var replaced = [String(n), n + ""];
  Number.prototype.toString = kept;
  is(replaced, ["N", "5"]);
  function refused(method, value) { try { return method.call(value); } catch (e) { return e.name; } }
  is([refused(Number.prototype.toString, "5"), refused(Number.prototype.valueOf, {}), refused(String.prototype.valueOf, 5),
      refused(String.prototype.toString, new Number(1)), refused(Date.prototype.toString, {}), refused(Date.prototype.valueOf, 0)],
     ["TypeError", "TypeError", "TypeError", "TypeError", "TypeError", "TypeError"]);
  is([new String("x") instanceof String, typeof new String(3), new String(3) + 4, new Date(2000, 0, 1).getFullYear(), new Array(3).length],
     [true, "object", "34", 2000, 3]);
})();

// Where a conversion found the library's own method is kept for the objects made alike; a method written in its place,
// one of the object's own, and one put on a prototype on the way to it are each called from then on.
(function () {
  function joined(o) { var r = []; for (var i = 0; i < 3; i++) r.push(i + o); return r.join(); }
  function refused(o) { try { return "" + o; } catch (e) { return e.name; } }
  function put(method) { String.prototype.valueOf = method; }
  function Dated() {}
  Dated.prototype = new Date(0);
  var kept = String.prototype.valueOf, seen = [joined(new String("s"))];
  put(kept);
  put(function () { return "V"; });
  seen.push(joined(new String("t")));
  put(kept);
  var own = new String("w");
  own.valueOf = function () { return "O"; };
  seen.push(joined(new String("u")), joined(own), refused(new Dated()), refused(new Dated()));
  Dated.prototype.valueOf = function () { return "P"; };
  seen.push(joined(new Dated()));
  var dated = Date.prototype.toString, date = joined(new Date(0));
  Date.prototype.toString = function () { return "D"; };
  seen.push(date == joined(new Date(0)), joined(new Date(0)));
  Date.prototype.toString = dated;
  is(seen, ["0s,1s,2s", "0V,1V,2V", "0u,1u,2u", "0O,1O,2O", "TypeError", "TypeError", "0P,1P,2P", false, "0D,1D,2D"]);
})();
