// The Array methods as ECMA-262 §15.4.4 gives them, for any object with a length. Plain arrays seldom get here: see
// es_array_natives.cpp.
(function (global, engine) {
  var text = engine.text, integer = engine.integer, position = engine.position, isArray = engine.isArray;
  var enterJoin = engine.enterJoin, leaveJoin = engine.leaveJoin, sortInPlace = engine.sortInPlace;
  var prototype = Array.prototype;

  function define(name, length, method) {
    engine.define(prototype, name, length, method);
  }

  // A list that holds itself, directly or through others, joins as "" where it meets itself again.
  function join(list, separator, elementText) {
    var length = list.length >>> 0, result = "";
    separator = separator === void 0 ? "," : text(separator);
    if (!enterJoin(list)) return "";
    try {
      for (var i = 0; i < length; i++) {
        var element = list[i];
        if (i > 0) result += separator;
        if (element != null) result += elementText(element);
      }
    } finally {
      leaveJoin();
    }
    return result;
  }

  function localeText(element) {
    return text(element.toLocaleString());
  }

  define("toString", 0, function () { return join(this, ",", text); });
  define("toLocaleString", 0, function () { return join(this, ",", localeText); });
  define("join", 1, function (separator) { return join(this, separator, text); });

  // Appends the elements from start to before end, holes included.
  function append(result, list, start, end) {
    var length = result.length;
    for (; start < end; start++, length++) {
      if (start in list) result[length] = list[start];
    }
    result.length = length;
    return result;
  }

  // Moves the elements from start to before end by a distance.
  function move(list, start, end, distance) {
    var step = distance < 0 ? 1 : -1;
    for (var i = distance < 0 ? start : end - 1; distance != 0 && i >= start && i < end; i += step) {
      if (i in list) list[i + distance] = list[i];
      else delete list[i + distance];
    }
  }

  function put(list, index, value) {
    if (value === void 0 && !isArray(list)) delete list[index];
    else list[index] = value;
  }

  define("concat", 1, function () {
    var result = [];
    for (var i = -1; i < arguments.length; i++) {
      var item = i < 0 ? this : arguments[i];
      if (isArray(item)) append(result, item, 0, item.length);
      else result[result.length] = item;
    }
    return result;
  });

  define("pop", 0, function () {
    var length = this.length >>> 0, last;
    if (length > 0) {
      last = this[--length];
      delete this[length];
    }
    this.length = length;
    return last;
  });

  define("push", 1, function () {
    var length = this.length >>> 0;
    for (var i = 0; i < arguments.length; i++) this[length++] = arguments[i];
    return this.length = length;
  });

  define("reverse", 0, function () {
    for (var low = 0, high = (this.length >>> 0) - 1; low < high; low++, high--) {
      var hasLow = low in this, lowValue = this[low];
      if (high in this) put(this, low, this[high]);
      else delete this[low];
      if (hasLow) put(this, high, lowValue);
      else delete this[high];
    }
    return this;
  });

  define("shift", 0, function () {
    var length = this.length >>> 0, first;
    if (length > 0) {
      first = this[0];
      move(this, 1, length, -1);
      delete this[--length];
    }
    this.length = length;
    return first;
  });

  define("unshift", 0, function () {
    var length = this.length >>> 0, count = arguments.length;
    // As in reverse, an element of an object that is no array moves as a hole when its value is undefined.
    for (var i = length - 1; count != 0 && i >= 0; i--) {
      if (i in this) put(this, i + count, this[i]);
      else delete this[i + count];
    }
    for (var i = 0; i < count; i++) this[i] = arguments[i];
    return this.length = length + count;
  });

  define("slice", 2, function (start, end) {
    var length = this.length >>> 0;
    return append([], this, position(start, length), end === void 0 ? length : position(end, length));
  });

  define("splice", 2, function (from, wanted) {
    var length = this.length >>> 0, start = position(from, length), rest = length - start;
    var count = arguments.length == 1 ? rest : integer(wanted);
    count = count < 0 ? 0 : count > rest ? rest : count;
    var removed = append([], this, start, start + count);
    var added = arguments.length > 2 ? arguments.length - 2 : 0, newLength = length - count + added;
    move(this, start + count, length, added - count);
    while (length > newLength) delete this[--length];
    for (var i = 0; i < added; i++) this[start + i] = arguments[i + 2];
    this.length = newLength;
    return removed;
  });

  function compareAsText(a, b) {
    a = text(a);
    b = text(b);
    return a < b ? -1 : a > b ? 1 : 0;
  }

  function insertionSort(values, begin, end, compare) {
    for (var i = begin + 1; i < end; i++) {
      var value = values[i];
      for (var j = i; j > begin && !(compare(value, values[j - 1]) >= 0); j--) values[j] = values[j - 1];
      values[j] = value;
    }
  }

  // Splits [begin, end) around the middle element into the smaller ones, those that compare equal to it and the
  // greater ones, and gives where the equal run starts and ends. Keeping equal elements out of both parts makes
  // many equal values cheap to sort; the pivot itself is never compared, so the run is never empty.
  function partition(values, begin, end, compare) {
    var middle = begin + ((end - begin) >>> 1), pivot = values[middle], less = begin, i = begin, greater = --end;
    values[middle] = values[end];
    while (i < greater) {
      var value = values[i], order = compare(value, pivot);
      if (order < 0) {
        values[i++] = values[less];
        values[less++] = value;
      } else if (order > 0) {
        values[i] = values[--greater];
        values[greater] = value;
      } else {
        i++;
      }
    }
    values[end] = values[greater];
    values[greater] = pivot;
    return [less, greater + 1];
  }

  // Moves the value at root down the max-heap of count elements that starts at begin.
  function siftDown(values, begin, root, count, compare) {
    var value = values[begin + root];
    for (var child; (child = 2 * root + 1) < count; root = child) {
      if (child + 1 < count && compare(values[begin + child], values[begin + child + 1]) < 0) child++;
      if (!(compare(value, values[begin + child]) < 0)) break;
      values[begin + root] = values[begin + child];
    }
    values[begin + root] = value;
  }

  function heapSort(values, begin, end, compare) {
    var count = end - begin;
    for (var root = (count >>> 1) - 1; root >= 0; root--) siftDown(values, begin, root, count, compare);
    for (var last = count - 1; last > 0; last--) {
      var top = values[begin];
      values[begin] = values[begin + last];
      values[begin + last] = top;
      siftDown(values, begin, 0, last, compare);
    }
  }

  // Recursing only into the smaller part keeps the stack shallow however the pivots fall. Pivots that keep falling
  // badly (a list that rises and then falls, say) use up the budget, and the rest is sorted as a heap, so that no
  // order of the values makes the sort take quadratic time.
  function quicksort(values, begin, end, compare, budget) {
    while (end - begin > 7) {
      if (budget-- == 0) return heapSort(values, begin, end, compare);
      var equal = partition(values, begin, end, compare);
      if (equal[0] - begin < end - equal[1]) {
        quicksort(values, begin, equal[0], compare, budget);
        begin = equal[1];
      } else {
        quicksort(values, equal[1], end, compare, budget);
        end = equal[0];
      }
    }
    insertionSort(values, begin, end, compare);
  }

  function pivotBudget(count) {
    for (var budget = 0; count > 1; count >>>= 1) budget += 2;
    return budget;
  }

  define("sort", 1, function (compare) {
    var length = this.length >>> 0, values = [], count = 0, present = 0, i;
    for (i = 0; i < length; i++) {
      var value = this[i];
      if (value !== void 0) values[count++] = value;
      if (value !== void 0 || i in this) present++;
    }
    if (compare === void 0 || typeof compare == "function") {
      var budget = pivotBudget(count);
      compare = compare || compareAsText;
      if (!sortInPlace(values, compare, budget)) quicksort(values, 0, count, compare, budget);
    }
    for (i = 0; i < present; i++) this[i] = i < count ? values[i] : void 0;
    for (; i < length; i++) delete this[i];
    return this;
  });
});
