// Functions: arguments and its aliasing, this, apply and call, the Function constructor, declarations, closures,
// constructors and prototypes, eval in a function.
cases([
  "(function(a, b){ return arguments.length; })(1)", 1,
  "(function(a, b){ return arguments.length; }).length", 2,
  "(function(a){ arguments[0] = 5; return a; })(1)", 5,
  "(function(a){ a = 5; return arguments[0]; })(1)", 5,
  "(function(a){ arguments[1] = 5; return arguments.length; })(1)", 1,
  "(function(a, b){ arguments[1] = 5; return b; })(1)", undefined,
  "(function(){ return arguments.callee; })() !== undefined", true,
  "(function(){ return typeof arguments; })()", "object",
  "(function(){ return Object.prototype.toString.call(arguments); })()", "[object Object]",
  "(function(){ return arguments instanceof Array; })()", false,
  "(function(){ return typeof arguments.push; })()", "undefined",
  "[].concat((function(){ return arguments; })(1, 2)).length", 1,
  "(function(){ var r = \"\"; for (var k in arguments) r += k; return r; })(1, 2)", "",
  "(function(a, a){ return a; })(1, 2)", 2,
  "(function(a, a){ return a; })(1)", undefined,
  "(function(){ return this; }).call(null) === this", true,
  "typeof (function(){ return this; }).call(5)", "object",
  "(function(){ return this; }).call(\"s\") instanceof String", true,
  "(function(a, b){ return a + b; }).apply(null, [1, 2])", 3,
  "(function(){ return arguments.length; }).apply(null)", 0,
  "(function(){ return arguments.length; }).apply(null, {length: 3})", 3,
  "(function(){ return arguments.length; }).apply(null, undefined)", 0,
  "(function(){ return 1; }).apply(null, 1)", TypeError,
  "Function.prototype.apply.call(1)", TypeError,
  "Function.prototype.call.length", 1,
  "Function.prototype.apply.length", 2,
  "Function.prototype()", undefined,
  "Function.prototype.length", 0,
  "typeof Function.prototype", "function",
  "Function.length", 0,
  "new Function(\"a\", \"b\", \"return a + b\")(1, 2)", 3,
  "new Function(\"a, b\", \"return a + b\")(1, 2)", 3,
  "Function(\"return this\")() === this", true,
  "new Function(\"a,b\", \"c\", \"return a+b+c\").length", 3,
  "Function(\"{\")", SyntaxError,
  "Function(\"a b\", \"\")", SyntaxError,
  "(function(){ function f(){ return 1; } return f(); function f(){ return 2; } })()", 2,
  "(function(){ return typeof g; var g = 1; function g(){} })()", "function",
  "(function(){ var g = 1; function g(){} return typeof g; })()", "number",
  "(function(){ var f = function g(){ return typeof g; }; return f() + typeof g; })()", "functionundefined",
  "(function(){ var x = \"outer\"; var f = function(){ return x; }; x = \"changed\"; return f(); })()", "changed",
  "(function(){ var fs = []; for (var i = 0; i < 3; i++) fs[i] = function(){ return i; }; return fs[0]() + fs[2](); })()", 6,
  "(function(){ function mk(n){ return function(){ return n++; }; } var c = mk(5); c(); return c(); })()", 6,
  "(function(){ function F(){ this.a = 1; } F.prototype.b = 2; var o = new F(); return o.a + o.b + (o.constructor === F); })()", 4,
  "(function(){ function F(){ return {z: 1}; } return new F().z; })()", 1,
  "(function(){ function F(){ return 1; } return typeof new F(); })()", "object",
  "(function(){ function F(){} return F.prototype.constructor === F; })()", true,
  "(function(){ function F(){} var r = \"\"; for (var k in F) r += k; for (k in F.prototype) r += k; return r; })()", "",
  "(function(){ function F(){} return delete F.prototype; })()", false,
  // Constructions repeated from one place: the prototype as it is at each, and what each returns.
  "(function(){ function F(a){ this.a = a; } var r = []; for (var i = 0; i < 4; i++) { if (i == 2) F.prototype = {p: i};" +
    " var o = new F(i); r.push(o.a + \":\" + o.p + \":\" + (o instanceof F)); } return r.join(); })()",
    "0:undefined:true,1:undefined:true,2:2:true,3:2:true",
  "(function(){ function F(){ this.x = 1; } var o = new F(); F.prototype = 3; var p = new F();" +
    " return [o.constructor === F, p.x, p.toString(), p.constructor === Object].join(); })()", "true,1,[object Object],true",
  "(function(){ function F(k){ this.k = k; if (k == 1) return {k: 9}; if (k == 2) return \"s\"; } var r = [];" +
    " for (var i = 0; i < 4; i++) { var o = new F(i); r.push(o.k + \"\" + (o instanceof F)); } return r.join(); })()",
    "0true,9false,2true,3true",
  "(function(){ function F(a, b){ this.s = a + \"\" + b; } return [new F(1).s, new F(1, 2, 3).s, new F().s].join(); })()",
    "1undefined,12,undefinedundefined",
  "(function(){ function F(n){ this.n = n; this.next = n ? new F(n - 1) : null; } var o = new F(300), k = 0;" +
    " while (o) { k += o.n; o = o.next; } return k; })()", 45150,
  "(function(){ var f = Math.max; for (var i = 0; i < 3; i++) try { new f(); } catch (e) { return e instanceof TypeError; } })()", true,
  "(function(){ var r = \"\"; for (var i = 0; i < 3; i++) try { new ([1, {}, \"f\"][i])(); } catch (e) { r += e.name; } return r; })()",
    "TypeErrorTypeErrorTypeError",
  "(function(){ var log = []; function F(){ this.q = 1; this.z = 2; } new F(); new F();" +
    " F.prototype.__defineSetter__(\"z\", function(v){ log.push(v); }); var o = new F();" +
    " return [log.join(), o.hasOwnProperty(\"z\"), o.q].join(); })()", "2,false,1",
  "(function(){ function F(a,b){} return delete F.length; })()", false,
  "(function(){ function F(a,b){} F.length = 9; return F.length; })()", 2,
  "(function f(n){ return n ? n * f(n - 1) : 1; })(10)", 3628800,
  "(function(){ return function(){ return this; }(); })() === this", true,
  "var o = {m: function(){ return this.v; }, v: 7}; o.m()", 7,
  "var o = {m: function(){ return this.v; }, v: 7}; o[\"m\"]()", 7,
  "var o = {m: function(){ return this; }}; var m = o.m; m() === this", true,
  "(function(){ eval(\"var inner = 1\"); return inner; })()", 1,
  "(function(){ var e = eval; e(\"var globalFromEval = 1\"); return typeof globalFromEval; })()", "number",
  "(function(){ var x = 1; return eval(\"x + 1\"); })()", 2,
  "(function(){ return eval(\"this\"); }).call(5) == 5", true,
  "eval(5)", 5,
  "eval({a: 1}).a", 1,
  "eval(\"(function(){ return 3 })\")()", 3,
  "eval(\"({a: 2})\").a", 2,
  "eval(\"1 +\")", SyntaxError,
  "function seen(x) { eval(\"var y = x * 2\"); return eval(\"y + x\"); } seen(1) + \":\" + seen(5)", "3:15",
  "var made = []; for (var i = 0; i < 3; i++) made[i] = eval(\"(function () { return i; })\");" +
    " [made[0] === made[1], made[2](), typeof y]", [false, 3, "undefined"],
  "var failed = 0; for (var i = 0; i < 2; i++) try { eval(\"1 +\"); } catch (e) { failed++; } failed", 2,
  "function dup(){ return 1 } function dup(){ return 2 } dup()", 2,
  "typeof Function.prototype.toString.call(function(){})", "string",
  "Function.prototype.toString.call({})", TypeError,
  "(function(){ var arguments = 5; return arguments; })()", 5,
  "(function(arguments){ return arguments; })(3)", 3,
  "(function(){ function arguments(){}; return typeof arguments; })()", "function",
  "var called = 0; var o = {get: function(){ called++; }}; o.get(); called", 1,
  // Arguments beyond the parameters lie past the variables; missing ones and the variables start undefined.
  "(function(){ function f(a, b){ var c; c = 3; return [a, b, c].join(); } return f(1) + \"|\" + f(1, 2, 3, 4); })()",
    "1,,3|1,2,3",
  "(function(){ function f(a){ var x = 1, y; return a + x + typeof y; } return [0, f(1, 9, 9, 9), f(2)].join(); })()",
    "0,2undefined,3undefined",
  "(function f(n){ return n ? 1 + f(n - 1) : 0; })(4000)", 4000,
  // A function replaced between calls from one place is the one called; a return from inside a try leaves no
  // handler behind for a later throw; an exception passes up through many frames to the nearest handler, and the
  // calls after it go on as before.
  "(function(){ function f(a){ return a + 1; } var r = []; for (var i = 0; i < 3; i++) { r.push(f(i));" +
    " if (i == 1) f = function(a, b){ return a * 10 + (b === undefined); }; } return r.join(); })()", "1,2,21",
  "(function(){ function h(x){ try { return x; } catch (e) { return -1; } } var s = 0; for (var i = 0; i < 5; i++)" +
    " s += h(i); try { throw 7; } catch (e) { s += e; } return s; })()", 17,
  "(function(){ function f(n){ if (!n) throw new Error(\"deep\"); return f(n - 1) + 1; }" +
    " function g(n){ if (n == 250) { try { return f(n); } catch (e) { return e.message + n; } } return g(n + 1); }" +
    " return g(0) + \":\" + f.length + (function(a){ return a; })(2); })()", "deep250:12",
  "(function(){ function f(a){ return this.v + a; } var o = {v: 1}; return [f.call(o, 2), f.apply(o, [3])," +
    " Function.prototype.call.call(f, o, 4), Math.max.apply(Math, [5, 9, 2]), \"abc\".replace(\"b\", function(m){ return m + m; })," +
    " Math.max({valueOf: function(){ return 7; }}, 6), String.prototype.charAt.call(12, 1)].join(); })()", "3,4,5,9,abbc,7,2",
  "(function(){ Number.prototype.kind = function(){ return typeof this; }; var k = (5).kind(); delete Number.prototype.kind;" +
    " return k; })()", "object"
]);

// apply with an array or an arguments object calls at once; other lists, and a this that cannot be called, take the
// library's course.
(function () {
  function all() { var list = []; for (var i = 0; i < arguments.length; i++) list.push(arguments[i]); return this.tag + ":" + list.join("/"); }
  function passOn() { return all.apply(this, arguments); }
  var o = {tag: "o"};
  Array.prototype[1] = "p";
  var holes = all.apply(o, [0, , 2]);
  delete Array.prototype[1];
  is([all.apply(o, [1, 2, 3]), all.apply(o, []), passOn.call(o, "a", "b"), all.apply(o, {length: 2, 0: "x"}), all.apply(o, null),
      all.apply(o), holes, Function.prototype.apply.apply(all, [o, [4, 5]]), Math.max.apply(null, [1, 7, 3]),
      String.fromCharCode.apply(null, [72, 105]), all.apply(o, [6], "extra")],
     ["o:1/2/3", "o:", "o:a/b", "o:x/", "o:", "o:", "o:0/p/2", "o:4/5", 7, "Hi", "o:6"]);
  function refused(target, list) { try { return Function.prototype.apply.call(target, null, list); } catch (e) { return e.name; } }
  is([refused({}, []), refused(5, [1]), refused(all, 3)], ["TypeError", "TypeError", "TypeError"]);
})();
