// A script plug-in library for the tests. Pages that it serves see the global "testplugin" and OBJECT elements of
// type "application/x-torvi-test"; what it is asked and told can be read back through them.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "dom/jsplugins/jsplugin_interface.h"

namespace {

// Set once by jsplugin_capabilities and used by the hooks without a null check, so that entry
// point has to run before the browser calls into the library.
JspCallbacks* browser = nullptr;
// GlobalCreated and GlobalDestroyed keep this count level; scripts read it as the "globals"
// property of the API object.
int globals_alive = 0;

// Neither list has a count beside it in the capabilities, so the closing nullptr is what marks its
// end and has to stay last.
const char* const kGlobalNames[] = {"testplugin", nullptr};
const char* const kObjectTypes[] = {"application/x-torvi-test", nullptr};

/// What the library keeps for one object.
struct ObjectData {
  std::map<std::string, std::string> attributes;
  // Until ApiPut or EvalDone has run, scripts read these starting words, which tell "never set"
  // from an empty text.
  std::string stored = "nothing";
  std::string last_result = "none";
  std::string insertions;  ///< "+" for each insertion, "-" for each removal.
  double value = 0;
};

// Makes the record on first use, so whichever hook comes first for an object may call this and
// finds the defaults. What it allocates is freed by Forget.
ObjectData& DataOf(JspObject* object) {
  if (!object->library_data) object->library_data = new ObjectData;
  return *static_cast<ObjectData*>(object->library_data);
}

// Clearing the pointer lets a second call do nothing, as deleting null is harmless, and makes a
// later DataOf start a fresh record instead of reading freed memory.
void Forget(JspObject* object) {
  delete static_cast<ObjectData*>(object->library_data);
  object->library_data = nullptr;
}

// The type tag decides which union member may be read. An object value with a null pointer is an
// object that is not this library's, hence "foreign".
std::string Text(const JspValue& value) {
  switch (value.type) {
    case JSP_TYPE_STRING: return value.u.string;
    case JSP_TYPE_NUMBER: {
      char text[32];
      // %g keeps six significant digits and drops trailing zeros: 2.0 gives "2" and 1234567 gives
      // "1.23457e+06".
      std::snprintf(text, sizeof text, "%g", value.u.number);
      return text;
    }
    case JSP_TYPE_BOOLEAN: return value.u.boolean ? "true" : "false";
    case JSP_TYPE_NULL: return "null";
    case JSP_TYPE_OBJECT: return value.u.object ? "object" : "foreign";
    default: return "undefined";
  }
}

/// The strings handed out stay the library's until the next one of the same kind.
JspValue String(std::string text) {
  // Eight slots are used in turn, so a returned pointer outlives the next seven calls and the
  // eighth overwrites its text. One call of a hook can therefore make several strings.
  static std::string kept[8];
  static int next = 0;
  std::string& slot = kept[next++ % 8];
  slot = std::move(text);
  JspValue value{};
  value.type = JSP_TYPE_STRING;
  value.u.string = slot.c_str();
  return value;
}

JspValue Number(double number) {
  JspValue value{};
  value.type = JSP_TYPE_NUMBER;
  value.u.number = number;
  return value;
}

JspValue Object(JspObject* object) {
  JspValue value{};
  value.type = JSP_TYPE_OBJECT;
  value.u.object = object;
  return value;
}

// Receives the outcome of a script that Evaluate handed to the browser and replaces the previous
// one. A script that yields 5 leaves "done:5" for "lastResult".
void EvalDone(JspObject* object, int result, const JspValue* value) {
  DataOf(object).last_result = (result == JSP_EVAL_STARTED ? "done:" : "failed:") + Text(*value);
}

int Greet(JspObject*, JspObject*, int argc, const JspValue* argv, JspValue* result) {
  *result = String("hello " + (argc > 0 ? Text(argv[0]) : std::string("nobody")));
  return JSP_CALL_VALUE;
}

int Add(JspObject*, JspObject*, int argc, const JspValue* argv, JspValue* result) {
  double sum = 0;
  // Arguments that are not numbers count as 0 and are not converted: 1, "2" and 3 add up to 4.
  for (int i = 0; i < argc; ++i) sum += argv[i].type == JSP_TYPE_NUMBER ? argv[i].u.number : 0;
  *result = Number(sum);
  return JSP_CALL_VALUE;
}

/// Tells what the argument is: "object" for one of this library's objects, "foreign" for any other object.
int Describe(JspObject*, JspObject*, int argc, const JspValue* argv, JspValue* result) {
  *result = String(argc > 0 ? Text(argv[0]) : "missing");
  return JSP_CALL_VALUE;
}

int ThingGet(JspObject* object, const char* name, JspValue* result) {
  if (std::strcmp(name, "value") != 0) return JSP_GET_NOTFOUND;
  *result = Number(DataOf(object).value);
  return JSP_GET_VALUE;
}

// Constructor behind "Thing". The number is kept in the new object's record, where ThingGet finds
// it; a missing or non-numeric argument is stored as -1. No put hook is given to the object.
int MakeThing(JspObject*, JspObject* function, int argc, const JspValue* argv, JspValue* result) {
  JspObject* thing = nullptr;
  if (browser->create_object(function, ThingGet, nullptr, Forget, &thing) != JSP_CREATE_OK) return JSP_CALL_NOMEM;
  DataOf(thing).value = argc > 0 && argv[0].type == JSP_TYPE_NUMBER ? argv[0].u.number : -1;
  *result = Object(thing);
  return JSP_CALL_VALUE;
}

// The script's own value does not come back here: the call returns the number that eval answered,
// and EvalDone stores the value on self. Without a self there is nowhere to store it, so nothing
// is run.
int Evaluate(JspObject* self, JspObject*, int argc, const JspValue* argv, JspValue* result) {
  if (argc < 1 || argv[0].type != JSP_TYPE_STRING || !self) return JSP_CALL_VALUE;
  *result = Number(browser->eval(self, argv[0].u.string, EvalDone));
  return JSP_CALL_VALUE;
}

// Answers data properties with JSP_GET_VALUE, since they change between reads, and functions with
// JSP_GET_VALUE_CACHE, since one function object can serve every later read.
int ApiGet(JspObject* object, const char* name, JspValue* result) {
  const std::string wanted = name;
  if (wanted == "version") {
    *result = String("1.0");
    return JSP_GET_VALUE;
  }
  if (wanted == "stored") {
    *result = String(DataOf(object).stored);
    return JSP_GET_VALUE;
  }
  if (wanted == "lastResult") {
    *result = String(DataOf(object).last_result);
    return JSP_GET_VALUE;
  }
  if (wanted == "globals") {
    *result = Number(globals_alive);
    return JSP_GET_VALUE;
  }
  if (wanted == "secret") return 99;  // refused
  // Each row sets either call or construct and leaves the other null, so "Thing" works with new
  // while the rest are plain calls.
  struct Method {
    const char* name;
    JspCallHook call;
    JspCallHook construct;
    const char* signature;
  };
  static const Method kMethods[] = {{"greet", Greet, nullptr, "s"},
                                    {"add", Add, nullptr, "nn"},
                                    {"describe", Describe, nullptr, ""},
                                    {"Thing", nullptr, MakeThing, "n"},
                                    {"evaluate", Evaluate, nullptr, "s"}};
  for (const Method& method : kMethods) {
    if (wanted != method.name) continue;
    // A new function object is made whenever this point is reached; the caching answer below is
    // what keeps repeated reads from making more.
    JspObject* function = nullptr;
    if (browser->create_function(object, nullptr, nullptr, method.call, method.construct, method.signature, nullptr,
                                 &function) != JSP_CREATE_OK)
      return JSP_GET_NOMEM;
    *result = Object(function);
    return JSP_GET_VALUE_CACHE;
  }
  return JSP_GET_NOTFOUND;
}

// Values are kept as text, so a stored 5 is read back as the string "5". Other names are declined
// with JSP_PUT_NOTFOUND.
int ApiPut(JspObject* object, const char* name, const JspValue* value) {
  if (std::strcmp(name, "stored") != 0) return JSP_PUT_NOTFOUND;
  DataOf(object).stored = Text(*value);
  return JSP_PUT_OK;
}

// Each run that matches makes a separate API object with its own record, so "stored" and
// "lastResult" belong to one global and are not shared between windows.
int GlobalGet(JspObject* global, const char* name, JspValue* result) {
  if (std::strcmp(name, "testplugin") != 0) return JSP_GET_NOTFOUND;
  JspObject* api = nullptr;
  if (browser->create_object(global, ApiGet, ApiPut, Forget, &api) != JSP_CREATE_OK) return JSP_GET_NOMEM;
  *result = Object(api);
  return JSP_GET_VALUE_CACHE;  // the window keeps it
}

void GlobalCreated(JspObject*) { ++globals_alive; }
void GlobalDestroyed(JspObject* global) {
  --globals_alive;
  Forget(global);
}

// The two fixed names are tested first and hide attributes of the same name. The rest come back
// with a prefix that proves the hook answered: "red" reads as "plugin saw red".
int ElementGet(JspObject* object, const char* name, JspValue* result) {
  ObjectData& data = DataOf(object);
  if (std::strcmp(name, "insertions") == 0) {
    *result = String(data.insertions);
    return JSP_GET_VALUE;
  }
  if (std::strcmp(name, "attributeCount") == 0) {
    *result = Number(static_cast<double>(data.attributes.size()));
    return JSP_GET_VALUE;
  }
  const auto found = data.attributes.find(name);
  if (found == data.attributes.end()) return JSP_GET_NOTFOUND;
  *result = String("plugin saw " + found->second);
  return JSP_GET_VALUE;
}

// Takes every name and adds it to the same map as the element's attributes, so a new name also
// raises "attributeCount".
int ElementPut(JspObject* object, const char* name, const JspValue* value) {
  DataOf(object).attributes[name] = Text(*value);
  return JSP_PUT_OK;
}

void Inserted(JspObject* object) { DataOf(object).insertions += "+"; }
void Removed(JspObject* object) { DataOf(object).insertions += "-"; }

int HandleObject(JspObject*, JspObject* object, int count, const JspAttribute* attributes, JspGetHook* get,
                 JspPutHook* put, JspObjectHook* destroy, JspObjectHook* inserted, JspObjectHook* removed) {
  ObjectData& data = DataOf(object);
  for (int i = 0; i < count; ++i) data.attributes[attributes[i].name] = attributes[i].value;
  // The presence of the attribute counts, whatever its value. The destroy hook has not been handed
  // over at this point, so the record must be freed here.
  if (data.attributes.count("refuse")) {
    Forget(object);
    return JSP_OBJECT_NONE;
  }
  *get = ElementGet;
  *put = ElementPut;
  *destroy = Forget;
  *inserted = Inserted;
  *removed = Removed;
  return JSP_OBJECT_MADE;
}

/// Documents of a host that begins with "ask." are allowed by the library itself.
int AllowAccess(const char*, const char* host, int, const JspCapabilities*) {
  // Compares just the first four characters, with case: "ask" alone and "ASK." do not match.
  return std::strncmp(host, "ask.", 4) == 0;
}

// Filled by position, so the order must follow the fields of JspCapabilities.
JspCapabilities capabilities = {kGlobalNames,  kObjectTypes,    GlobalGet,    nullptr,
                                GlobalCreated, GlobalDestroyed, HandleObject, AllowAccess};

}  // namespace

// The result points to static storage that stays the library's, and the callbacks are kept by
// pointer, so they must remain valid while hooks can run.
extern "C" __attribute__((visibility("default"))) int jsplugin_capabilities(JspCapabilities** result,
                                                                            JspCallbacks* callbacks) {
  browser = callbacks;
  *result = &capabilities;
  return 0;
}
