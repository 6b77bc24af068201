// What the other files here are written with. The first check that fails throws.
function show(value) {
  if (typeof value == "string") return '"' + value + '"';
  if (value === 0) return 1 / value < 0 ? "-0" : "0";
  if (!(value instanceof Array)) return String(value);
  for (var i = 0, items = []; i < value.length; i++) items[i] = i in value ? show(value[i]) : "hole";
  return "[" + items.join(", ") + "]";
}

function is(actual, expected) {
  is.count++;
  if (show(actual) != show(expected)) throw "check " + is.count + ": " + show(actual) + " is not " + show(expected);
}
is.count = 0;

function throws(errorClass, source) {
  var caught;
  try { eval(source); } catch (error) { caught = error; }
  is(source + ": " + (caught instanceof errorClass), source + ": true");
}

function keys(object) {
  var all = [];
  for (all[all.length] in object);
  return all;
}

// Runs a table of sources and what each gives: a value, or the constructor of the error that it throws. Each source
// has a scope of its own, in which its variables stay.
function evaluate(source) {
  return eval(source);
}

function cases(list) {
  for (var i = 0; i < list.length; i += 2) {
    var expected = list[i + 1], actual;
    try {
      actual = show(evaluate(list[i]));
    } catch (error) {
      actual = error instanceof Error ? "throws " + error.name : "throws " + show(error);
    }
    is(list[i] + " gives " + actual, list[i] + " gives " + (typeof expected == "function" ? "throws " + expected.prototype.name : show(expected)));
  }
}
