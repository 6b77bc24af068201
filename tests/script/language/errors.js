// Errors: the constructors, and the messages that the engine's own errors carry.
function message(source) {
  try { evaluate(source); } catch (error) { return error.name + ": " + error.message; }
  return "no error";
}

is([message("null.x"), message("var u; u.f()"), message("'abc'.foo.bar"), message("var q = 1; q()"), message("new Math.max"), message("'a' in 'abc'")],
   ["TypeError: null has no property 'x'", "TypeError: undefined has no property 'f'", "TypeError: undefined has no property 'bar'",
    "TypeError: 1 is not a function", "TypeError: [object Function] is not a constructor", 'TypeError: "abc" is not an object']);
is([message("[].length = -1"), message("(1).toFixed(99)"), message("decodeURI('%')"), message("new RegExp('(')"), message("missing"), message("null[0]")],
   ["RangeError: An array length must be a whole number from 0 to 4294967295", "RangeError: The number of digits must be from 0 to 20",
    "URIError: The URI holds a malformed escape sequence", "SyntaxError: Invalid regular expression: /(/", "ReferenceError: missing", "TypeError: null has no properties"]);
is([message("Number.prototype.valueOf.call('x')"), message("({valueOf: function () { return {}; }, toString: function () { return {}; }}) * 1")],
   ['TypeError: The method needs a number as this, not "x"', "TypeError: The object has no primitive value"]);
// A message of its own only when one is given; otherwise the prototype's.
is([new Error("m").message, Error("m") instanceof Error, new RangeError().hasOwnProperty("message"), new TypeError("") .message, TypeError.prototype.name],
   ["m", true, false, "", "TypeError"]);
is([new SyntaxError() instanceof Error, URIError.prototype instanceof Error, EvalError.prototype.constructor === EvalError, typeof new Error().message],
   [true, true, true, "string"]);
var caught;
try { undefined.x; } catch (error) { caught = error; }
is([caught instanceof TypeError, caught.constructor === TypeError, caught.hasOwnProperty("message"), caught.name], [true, true, true, "TypeError"]);
