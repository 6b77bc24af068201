// What passes between the browser and a script plug-in library: the records and hooks of the library's export
// "jsplugin_capabilities". Libraries include this header; everything in it keeps a plain C layout.
#pragma once

#include <cstdint>

extern "C" {

/// The identity of one object of a library. `library_data` is the library's own, 0 when the object is made;
/// `host` leads back to the browser's object and is cleared when that object dies while the record lives on.
struct JspObject {
  void* library_data;
  void* host;
};

enum JspValueType : int32_t {
  JSP_TYPE_OBJECT = 0,
  JSP_TYPE_STRING = 1,  ///< Zero-terminated UTF-8, owned by the side that made it.
  JSP_TYPE_NUMBER = 2,
  JSP_TYPE_BOOLEAN = 3,
  JSP_TYPE_NULL = 4,
  JSP_TYPE_UNDEFINED = 5,
};

/// One value crossing to or from a library.
struct JspValue {
  int32_t type;  ///< A JspValueType.
  int32_t reserved;
  union {
    double number;
    const char* string;
    int32_t boolean;
    JspObject* object;  ///< May be null.
  } u;
};

/// What hooks and callbacks answer.
enum JspResult : int {
  JSP_GET_VALUE = 6,
  JSP_GET_VALUE_CACHE = 7,  ///< The value, which the browser may keep as an ordinary property.
  JSP_GET_NOTFOUND = 8,
  JSP_GET_NOMEM = 9,
  JSP_PUT_OK = 11,
  JSP_PUT_NOTFOUND = 12,
  JSP_PUT_NOMEM = 13,
  JSP_CALL_VALUE = 16,
  JSP_CALL_NOMEM = 18,
  JSP_OBJECT_MADE = 22,
  JSP_OBJECT_NONE = 23,
  JSP_OBJECT_NOMEM = 24,
  JSP_CREATE_OK = 25,
  JSP_CREATE_BAD_OBJECT = 26,
  JSP_CREATE_NOMEM = 27,
  JSP_EVAL_STARTED = 28,
  JSP_EVAL_FAILED = 29,
  JSP_EVAL_NOMEM = 30,
};

struct JspCapabilities;

using JspGetHook = int (*)(JspObject* object, const char* name, JspValue* result);
using JspPutHook = int (*)(JspObject* object, const char* name, const JspValue* value);
/// `this_object` is null when the caller's this is no object of the library.
using JspCallHook = int (*)(JspObject* this_object, JspObject* function, int argc, const JspValue* argv,
                            JspValue* result);
using JspObjectHook = void (*)(JspObject* object);

/// One attribute of an OBJECT element, as 8-bit text.
struct JspAttribute {
  const char* name;
  const char* value;
};

/// Offered an OBJECT element of one of the library's types; fills in the hooks of `object` when it takes it.
using JspObjectHandler = int (*)(JspObject* global, JspObject* object, int attribute_count,
                                 const JspAttribute* attributes, JspGetHook* get, JspPutHook* put,
                                 JspObjectHook* destroy, JspObjectHook* inserted, JspObjectHook* removed);
/// Decides for a document of that origin; non-zero allows.
using JspAccessHook = int (*)(const char* scheme, const char* host, int port, const JspCapabilities* capabilities);

/// Filled in by the library, and kept by it for as long as it is loaded.
struct JspCapabilities {
  const char* const* global_names;  ///< Null-terminated; names the window answers through `global_get`.
  const char* const* object_types;  ///< Null-terminated MIME types of OBJECT elements that the library serves.
  JspGetHook global_get;
  JspPutHook global_put;
  JspObjectHook global_created;
  JspObjectHook global_destroyed;
  JspObjectHandler handle_object;
  JspAccessHook allow_access;
};

/// Receives the end of an evaluation: JSP_EVAL_STARTED with the completion value, or JSP_EVAL_FAILED with undefined.
using JspEvalDone = void (*)(JspObject* object, int result, const JspValue* value);

/// The browser's side, handed to the library's export.
struct JspCallbacks {
  /// A function object of the library, made in the runtime of `reference`. The signature has a letter for each
  /// argument: "s" string, "n" number, "b" boolean, anything else as it comes.
  int (*create_function)(JspObject* reference, JspGetHook get, JspPutHook put, JspCallHook call, JspCallHook construct,
                         const char* signature, JspObjectHook destroy, JspObject** result);
  int (*create_object)(JspObject* reference, JspGetHook get, JspPutHook put, JspObjectHook destroy, JspObject** result);
  /// Runs script text in the document of `reference`, without waiting; `done` may be null.
  int (*eval)(JspObject* reference, const char* script, JspEvalDone done);
};

/// The export: 0 accepts and leaves the library's capability record in `*capabilities`.
using JspCapabilitiesExport = int (*)(JspCapabilities** capabilities, JspCallbacks* callbacks);
inline constexpr const char* kJspCapabilitiesExport = "jsplugin_capabilities";

}  // extern "C"
