// Errors: the constructors, and the messages that the engine's own errors carry.
function message(source) {
  try { evaluate(source); } catch (error) { return error.name + ": " + error.message; }
  return "no error";
}

// The engine's own errors carry an empty message of their own, which hides the prototype's; only an unknown name and
// a literal pattern that does not compile are named.
is([message("null.x"), message("var u; u.f()"), message("'abc'.foo.bar"), message("var q = 1; q()"), message("new Math.max"), message("'a' in 'abc'")],
   ["TypeError: ", "TypeError: ", "TypeError: ", "TypeError: ", "TypeError: ", "TypeError: "]);
is([message("[].length = -1"), message("(1).toFixed(99)"), message("decodeURI('%')"), message("new RegExp('(')"), message("missing"), message("null[0]")],
   ["RangeError: ", "RangeError: ", "URIError: ", "SyntaxError: ", "ReferenceError: missing", "TypeError: "]);
is([message("Number.prototype.valueOf.call('x')"), message("({valueOf: function () { return {}; }, toString: function () { return {}; }}) * 1"),
    message("eval('/(/')"), message("eval('a b')"), message("1 instanceof 2")],
   ["TypeError: ", "TypeError: ", "SyntaxError: /(/", "SyntaxError: ", "TypeError: "]);
var refused;
try { new 5; } catch (error) { refused = error; }
is([refused.hasOwnProperty("message"), refused.message, TypeError.prototype.message === ""], [true, "", false]);
// A message of its own only when one is given; otherwise the prototype's.
is([new Error("m").message, Error("m") instanceof Error, new RangeError().hasOwnProperty("message"), new TypeError("") .message, TypeError.prototype.name],
   ["m", true, false, "", "TypeError"]);
is([new SyntaxError() instanceof Error, URIError.prototype instanceof Error, EvalError.prototype.constructor === EvalError, typeof new Error().message],
   [true, true, true, "string"]);
var caught;
try { undefined.x; } catch (error) { caught = error; }
is([caught instanceof TypeError, caught.constructor === TypeError, caught.hasOwnProperty("message"), caught.name], [true, true, true, "TypeError"]);
