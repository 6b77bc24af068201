// The String methods that use regular expressions (ECMA-262 §15.5.4), and those that write HTML.
(function (global, engine) {
  var call = engine.call, apply = engine.apply, text = engine.text, isRegExp = engine.isRegExp;
  var find = engine.find, splitText = engine.splitText, matchEnd = engine.matchEnd, captures = engine.captures, expand = engine.expand;
  var prototype = String.prototype, substring = prototype.substring, indexOf = prototype.indexOf;
  var OriginalRegExp = RegExp, exec = RegExp.prototype.exec;

  function define(name, length, method) {
    engine.define(prototype, name, length, method);
  }

  function toRegExp(value) {
    return isRegExp(value) ? value : new OriginalRegExp(value);
  }

  define("match", 1, function (pattern) {
    var subject = text(this), regexp = toRegExp(pattern), matches = [], start, from = 0;
    if (!regexp.global) return call(exec, regexp, subject);
    regexp.lastIndex = 0;
    while ((start = find(regexp, subject, from)) >= 0) {
      from = matchEnd();
      matches[matches.length] = call(substring, subject, start, from);
      if (from == start) from++;
    }
    return matches.length > 0 ? matches : null;
  });

  define("search", 1, function (pattern) {
    var subject = text(this);
    return find(toRegExp(pattern), subject, 0);
  });

  function replaceText(subject, wanted, replacement) {
    var start = call(indexOf, subject, wanted);
    if (start < 0) return subject;
    var piece = typeof replacement == "string" ? expand(replacement, subject, start, wanted.length)
                                               : text(replacement(wanted, start, subject));
    return call(substring, subject, 0, start) + piece + call(substring, subject, start + wanted.length);
  }

  function callReplacement(replacement, subject, start) {
    var values = captures(subject);
    values[values.length] = start;
    values[values.length] = subject;
    return text(apply(replacement, null, values));
  }

  define("replace", 2, function (pattern, replacement) {
    var subject = text(this);
    if (!isRegExp(pattern)) pattern = text(pattern);
    if (!engine.isCallable(replacement)) replacement = text(replacement);
    if (typeof pattern == "string") return replaceText(subject, pattern, replacement);

    var repeat = pattern.global, result = "", copied = 0, from = 0, start;
    if (repeat) pattern.lastIndex = 0;
    while ((start = find(pattern, subject, from)) >= 0) {
      result += call(substring, subject, copied, start);
      copied = matchEnd();
      result += typeof replacement == "string" ? expand(replacement, subject) : callReplacement(replacement, subject, start);
      if (!repeat) break;
      from = copied > start ? copied : copied + 1;
    }
    return result + call(substring, subject, copied);
  });

  define("split", 2, function (separator, maximum) {
    var subject = text(this), length = subject.length, limit = maximum === void 0 ? 4294967295 : maximum >>> 0;
    var byRegExp = isRegExp(separator), pieces = [], count = 0, copied = 0, from = 0;
    if (!byRegExp && separator !== void 0) separator = text(separator);
    if (limit == 0) return pieces;
    if (separator === void 0) return [subject];
    if (length == 0) return (byRegExp ? find(separator, subject, 0) >= 0 : separator == "") ? pieces : [subject];
    if (!byRegExp) return splitText(subject, separator, limit);

    while (count < limit) {
      var start = find(separator, subject, from);
      if (start < 0 || start == length) break;
      var end = matchEnd();
      if (end == copied) {
        from++;
        continue;
      }
      var groups = captures(subject);
      pieces[count++] = call(substring, subject, copied, start);
      for (var i = 1; i < groups.length && count < limit; i++) pieces[count++] = groups[i];
      copied = from = end;
    }
    if (count < limit) pieces[count] = call(substring, subject, copied);
    return pieces;
  });

  function defineMarkup(name, tag, attribute) {
    define(name, attribute ? 1 : 0, function (value) {
      var content = text(this);
      return "<" + tag + (attribute ? " " + attribute + '="' + text(value) + '"' : "") + ">" + content + "</" + tag + ">";
    });
  }

  defineMarkup("big", "BIG");
  defineMarkup("blink", "BLINK");
  defineMarkup("bold", "B");
  defineMarkup("fixed", "TT");
  defineMarkup("italics", "I");
  defineMarkup("small", "SMALL");
  defineMarkup("strike", "STRIKE");
  defineMarkup("sub", "SUB");
  defineMarkup("sup", "SUP");
  defineMarkup("anchor", "A", "NAME");
  defineMarkup("fontcolor", "FONT", "COLOR");
  defineMarkup("fontsize", "FONT", "SIZE");
  defineMarkup("link", "A", "HREF");
});
