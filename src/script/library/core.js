// The built-in functions that call back into script are script themselves, so that they can be suspended like any
// other. Each file is one function of the global object and of the engine's private functions. Pages can replace
// anything they can reach, so this code takes what it needs when it is installed and calls only through `call`.
(function (global, engine) {
  var define = engine.define, call = engine.call, apply = engine.apply, text = engine.text;
  var isObject = engine.isObject, isPlainList = engine.isPlainList, typeError = engine.typeError;
  var compileGlobal = engine.compileGlobal;

  // ECMA-262 §8.6.2.6, except that a missing method is an error at once.
  engine.toPrimitive = function (object, stringFirst) {
    var value = stringFirst ? object.toString() : object.valueOf();
    if (!isObject(value)) return value;
    value = stringFirst ? object.valueOf() : object.toString();
    return isObject(value) ? typeError() : value;
  };

  engine.callGetter = function (object, getter) {
    return call(getter, object);
  };

  engine.callSetter = function (object, setter, value) {
    call(setter, object, value);
  };

  engine.lookupGetter = function (object, key) {
    var getter = engine.findAccessor(object, key, true);
    if (getter || !engine.hostHas(object, key)) return getter;
    return function () { return engine.hostGet(this, key); };
  };

  engine.lookupSetter = function (object, key) {
    var setter = engine.findAccessor(object, key, false);
    if (setter || !engine.hostHas(object, key)) return setter;
    return function (value) { engine.hostPut(this, key, value); };
  };

  define(Object.prototype, "__lookupGetter__", 1, function (key) {
    return engine.lookupGetter(this, text(key));
  });

  define(Object.prototype, "__lookupSetter__", 1, function (key) {
    return engine.lookupSetter(this, text(key));
  });

  define(Object.prototype, "toLocaleString", 0, function () {
    return this.toString();
  });

  // Only indirect calls come here.
  engine.globalEval = define(global, "eval", 1, function (source) {
    if (this !== global) engine.evalError();
    return typeof source == "string" ? compileGlobal(source)() : source;
  });

  engine.defineFunctionConstructor(define(global, "Function", 0, function () {
    var last = arguments.length - 1, parameters = "";
    for (var i = 0; i < last; i++) parameters += (i > 0 ? "," : "") + text(arguments[i]);
    return compileGlobal("(function (" + parameters + "){" + (last < 0 ? "" : text(arguments[last])) + "});")();
  }));

  define(Function.prototype, "apply", 2, function (thisValue, list) {
    if (list == null) return call(this, thisValue);
    if (isPlainList(list)) return apply(this, thisValue, list);
    if (!isObject(list)) typeError();
    var copy = [], length = list.length >>> 0;
    for (var i = 0; i < length; i++) copy[i] = list[i];
    return apply(this, thisValue, copy);
  });

  define(Error.prototype, "toString", 0, function () {
    var result = "[" + engine.className(this) + ":\r\n", name = this.name, message = this.message;
    if (typeof name == "string") result += "name: " + name + "\r\n";
    if (typeof message == "string") result += "message: " + message + "\r\n";
    return result + "]";
  });
});
