// A plug-in library for the tests, of the type "application/x-torvi-plugin". It writes down every call that the
// browser makes, fills its window with the colour of its "color" argument, and offers scripts an object:
//   log        the calls so far, such as "new|window|stream:/data|ready|write:9|destroy:0|notify:0", and pointer
//              events as "pointer:kind:x:y"; with a "keys" argument it takes keys: "active:1", "key:up:code:repeat"
//   streamed   the data of its streams, as it arrived
//   args       its arguments, "name=value" joined by "&"
//   greeting   a property that scripts may set
//   add(...)   the sum of its arguments;  echo(x) x;  kind(x) the type in which x arrived
//   request(url[, target])  asks for the address from its next timer, with a notification
//   post(url, body)         posts the body to the address from its next timer, with a notification
//   postFile(url, path)     the same with the body read from the file at the path
//   evaluate(text)          runs the text in the page from its next timer; the result is in "evaluated"
//   visibilityChanges       how often the browser said that what is shown of the page may have changed
// With an "onwrite" argument it runs that script in the page while it takes its data, and waits for it; with a
// "trace" argument it also appends its log, and "gone" when it is destroyed, to the file that argument names.
// With a "formvalue" argument it gives a form's submission the greeting, which starts as that argument's value.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/version_resource.h"
#include "plugins/npapi/npapi_types.h"

// How the browser learns, without loading the library, which types it shows.
TORVI_VERSION_RESOURCE(TORVI_VERSION_STRING("ProductName", "Test plug-in")
                           TORVI_VERSION_STRING("FileDescription", "Draws and streams")
                               TORVI_VERSION_STRING("MIMEType", "application/x-torvi-plugin|video/x-ms-wmv")
                                   TORVI_VERSION_STRING("FileExtents", "tvp|wmv")
                                       TORVI_VERSION_STRING("FileOpenName", "Test plug-in files|Media"));

namespace {

// Shared by all instances, set by NP_Initialize and cleared by NP_Shutdown. The functions below
// use it without a test, so they may run only between those two calls.
const NPNetscapeFuncs* browser = nullptr;

// The state of one plug-in on a page. New makes it and hangs it on npp->pdata, the browser's calls
// find it again through Of, and Destroy deletes it. Scripts reach it through the ScriptObject that
// GetValue creates, and the pending fields carry their wishes from Invoke to RunPending.
struct Instance {
  NPP npp = nullptr;
  std::string log;
  std::string streamed;
  std::string args;
  std::string greeting = "hello";
  std::string evaluated = "nothing";
  // Alpha in the top byte, then red, green and blue, matching the surface that SetWindow creates;
  // the default is opaque.
  uint32_t color = 0xFF20A040;
  // What WriteReady answers. The large default leaves the size of the pieces to the browser, and
  // the "chunk" argument lowers it.
  int32_t chunk = 0x0FFFFFFF;
  // There is one slot for a request, not a queue: a second request made before the timer fires
  // replaces the first.
  std::string pending_url;
  std::string pending_target;
  bool has_pending_request = false;
  std::string pending_body;
  bool pending_is_post = false;
  bool pending_is_file = false;
  bool pending_wants_notify = true;
  // Empty means that no script waits. It is separate from the request slot, so one timer event can
  // serve both.
  std::string pending_script;
  // Null before SetWindow has supplied one and again after a call without one; users of it test
  // for that.
  NpWindowInterface* window = nullptr;
  // Made when the browser first asks for it. The instance holds one reference, which Destroy gives
  // back.
  NPObject* object = nullptr;
  int paints = 0;
  int visibility_changes = 0;
  bool takes_keys = false;
  bool notes_places = false;  ///< Notes each place that its window is given.
  bool gives_form_value = false;
  bool own_surface = true;  ///< Without one it draws into the screen.
  std::string on_write;
  std::string trace;
};

// The log puts "|" between entries, while the trace file gets one after each entry: "new|window"
// against "new|window|". The file is opened and closed for every entry, so a test can read it
// while the plug-in lives and after it is gone. A file that cannot be opened is passed over.
void Note(Instance& instance, const std::string& entry) {
  if (!instance.log.empty()) instance.log += '|';
  instance.log += entry;
  if (instance.trace.empty()) return;
  if (FILE* file = std::fopen(instance.trace.c_str(), "ab")) {
    std::fprintf(file, "%s|", entry.c_str());
    std::fclose(file);
  }
}

/// The path of an address, which the tests know without the server's port.
std::string PathOf(const char* url) {
  std::string text = url ? url : "";
  // The search for the path starts behind the three characters of "://", or its own slashes would
  // be taken for the start. A query stays in the result, an address with only a host gives "/",
  // and text without a scheme is returned unchanged.
  const size_t scheme = text.find("://");
  if (scheme == std::string::npos) return text;
  const size_t path = text.find('/', scheme + 3);
  return path == std::string::npos ? "/" : text.substr(path);
}

// Strings are copied by their length, since an NPString need not end in a zero byte. Doubles go
// through %g, so 2.0 becomes "2".
std::string StringOf(const NPVariant& value) {
  switch (value.type) {
    case NPVariantType_String:
      return std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
    case NPVariantType_Double: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", value.value.doubleValue);
      return text;
    }
    case NPVariantType_Int32: return std::to_string(value.value.intValue);
    case NPVariantType_Bool: return value.value.boolValue ? "true" : "false";
    case NPVariantType_Null: return "null";
    case NPVariantType_Object: return "object";
    default: return "undefined";
  }
}

// The characters must come from the browser's allocator, because whoever receives the variant
// frees them through the browser. No zero byte is added; the length alone marks the end.
void SetString(NPVariant* result, const std::string& text) {
  auto* characters = static_cast<char*>(browser->memalloc(static_cast<uint32_t>(text.size())));
  std::memcpy(characters, text.data(), text.size());
  result->type = NPVariantType_String;
  result->value.stringValue = {characters, static_cast<uint32_t>(text.size())};
}

// The scriptable object.

struct ScriptObject : NPObject {
  Instance* instance;
};

Instance& OwnerOf(NPObject* object) { return *static_cast<ScriptObject*>(object)->instance; }

// Integer identifiers, such as an index, become decimal text. For the others the browser hands
// over a copy of the name, which has to be returned with memfree once it is in the string.
std::string NameOf(NPIdentifier identifier) {
  if (!browser->identifierisstring(identifier)) return std::to_string(browser->intfromidentifier(identifier));
  char* name = browser->utf8fromidentifier(identifier);
  std::string text = name ? name : "";
  browser->memfree(name);
  return text;
}

// Called by the browser from createobject. It has to make the full ScriptObject, not a bare
// NPObject, so that the instance pointer has room, and Deallocate must delete that same type.
NPObject* Allocate(NPP, NPClass*) { return new ScriptObject; }
void Deallocate(NPObject* object) { delete static_cast<ScriptObject*>(object); }

// The names must agree with the branches of Invoke; a method added there stays hidden from scripts
// until it is listed here too.
bool HasMethod(NPObject*, NPIdentifier name) {
  const std::string text = NameOf(name);
  return text == "add" || text == "echo" || text == "kind" || text == "request" || text == "evaluate" ||
         text == "fail" || text == "post" || text == "postFile" || text == "evaluateNow" || text == "fetch";
}

// Has to list the same names as GetProperty.
bool HasProperty(NPObject*, NPIdentifier name) {
  const std::string text = NameOf(name);
  return text == "log" || text == "streamed" || text == "args" || text == "greeting" || text == "evaluated" ||
         text == "paints" || text == "visibilityChanges";
}

bool GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  Instance& instance = OwnerOf(object);
  const std::string text = NameOf(name);
  if (text == "paints" || text == "visibilityChanges") {
    result->type = NPVariantType_Int32;
    result->value.intValue = text == "paints" ? instance.paints : instance.visibility_changes;
    return true;
  }
  // Picks the field by address, so no text is copied until SetString does it; null means the name
  // is not known.
  const std::string* value = text == "log"         ? &instance.log
                             : text == "streamed"  ? &instance.streamed
                             : text == "args"      ? &instance.args
                             : text == "greeting"  ? &instance.greeting
                             : text == "evaluated" ? &instance.evaluated
                                                   : nullptr;
  if (!value) return false;
  SetString(result, *value);
  return true;
}

// The value is turned into text, so 5 is read back as "5". GetValue also hands this text to a form
// when "formvalue" was given.
bool SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
  if (NameOf(name) != "greeting") return false;
  OwnerOf(object).greeting = StringOf(*value);
  return true;
}

// Works in two ways. The first methods answer before they return, while requests and "evaluate"
// only fill the pending fields, ask for a timer and return void; RunPending does the work later.
// False tells the browser that the call failed.
bool Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
  Instance& instance = OwnerOf(object);
  const std::string method = NameOf(name);
  if (method == "add") {
    double sum = 0;
    // Only doubles are counted; a number that arrives as an int32, like a string, adds 0. With 2.5
    // and 1.5 the sum is 4.
    for (uint32_t i = 0; i < count; ++i) sum += args[i].type == NPVariantType_Double ? args[i].value.doubleValue : 0;
    result->type = NPVariantType_Double;
    result->value.doubleValue = sum;
    return true;
  }
  if (method == "echo") {
    SetString(result, count ? StringOf(args[0]) : "");
    return true;
  }
  if (method == "kind") {
    // Indexed by the variant's type, so the order must be that of NPVariantType, from void at 0 to
    // object at 6.
    static const char* const kinds[] = {"void", "null", "bool", "int32", "double", "string", "object"};
    SetString(result, count ? kinds[args[0].type] : "none");
    return true;
  }
  if (method == "fail") {
    // The exception carries the message to the script, and the false return reports the failed
    // call.
    browser->setexception(object, "the plug-in refused");
    return false;
  }
  if (method == "evaluateNow" && count >= 1) {
    // Runs the page's script before it answers, which it may do only when no script waits on the stack for it.
    NPObject* window = nullptr;
    browser->getvalue(instance.npp, NPNVWindowNPObject, &window);
    // The NPString below borrows these characters, so the text has to live until evaluate has
    // returned.
    const std::string text = StringOf(args[0]);
    NPString script{text.c_str(), static_cast<uint32_t>(text.size())};
    // Starts as a void variant, so releasing it is harmless even if there was no window object and
    // evaluate never ran.
    NPVariant answer{};
    SetString(result,
              window && browser->evaluate(instance.npp, window, &script, &answer) ? StringOf(answer) : "failed");
    browser->releasevariantvalue(&answer);
    // The window object came from getvalue with a reference for the caller, which is given back
    // here.
    if (window) browser->releaseobject(window);
    return true;
  }
  if ((method == "request" || method == "post" || method == "postFile" || method == "fetch") && count >= 1) {
    // Every field of the request is written anew, so nothing of an earlier one can leak in. The
    // second argument is the body for the two posts and the target for "request" and "fetch"; the
    // field that does not apply becomes empty.
    instance.pending_is_post = method == "post" || method == "postFile";
    instance.pending_is_file = method == "postFile";
    instance.pending_wants_notify = method != "fetch";
    instance.pending_url = StringOf(args[0]);
    instance.pending_target = !instance.pending_is_post && count >= 2 ? StringOf(args[1]) : "";
    instance.pending_body = instance.pending_is_post && count >= 2 ? StringOf(args[1]) : "";
    instance.has_pending_request = true;
  } else if (method == "evaluate" && count >= 1) {
    instance.pending_script = StringOf(args[0]);
  } else {
    return false;
  }
  // Calls into the page wait for the plug-in's own time.
  if (instance.window) instance.window->ScheduleTimer(0);
  result->type = NPVariantType_Void;
  return true;
}

// Filled by position in the order of NPClass. The null entries are invalidate, invokeDefault and
// removeProperty, which this object does not offer.
NPClass kScriptClass = {3,       Allocate,    Deallocate,  nullptr,     HasMethod, Invoke,
                        nullptr, HasProperty, GetProperty, SetProperty, nullptr};

// The plug-in's functions.

Instance* Of(NPP npp) { return static_cast<Instance*>(npp->pdata); }

// Reads the arguments in the order in which the page gives them and applies each at once, so a
// later one can build on or override an earlier one.
NPError New(NPMIMEType, NPP npp, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*) {
  auto* instance = new Instance;
  instance->npp = npp;
  npp->pdata = instance;
  for (int16_t i = 0; i < argc; ++i) {
    const std::string name = argn[i], value = argv[i] ? argv[i] : "";
    if (!instance->args.empty()) instance->args += '&';
    instance->args += name + "=" + value;
    // Read as hexadecimal and made opaque: "00ff00" gives 0xFF00FF00. An "alpha" of "80" that
    // follows changes that to 0x8000FF00, while one that came before would be overwritten here.
    if (name == "color") instance->color = 0xFF000000u | static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    // After the colour: the alpha of what it draws, and whether it lets the page show through that.
    if (name == "alpha")
      instance->color = (instance->color & 0xFFFFFFu) | static_cast<uint32_t>(std::stoul(value, nullptr, 16)) << 24;
    // The browser takes a boolean through the pointer itself, so npp serves as a value that is not
    // null, meaning true; "windowed" does the same.
    if (name == "transparent") browser->setvalue(npp, NPPVpluginTransparentBool, npp);
    if (name == "chunk") instance->chunk = std::stoi(value);
    if (name == "keys") instance->takes_keys = true;
    if (name == "places") instance->notes_places = true;
    if (name == "nosurface") instance->own_surface = false;
    if (name == "onwrite") instance->on_write = value;
    if (name == "trace") instance->trace = value;
    if (name == "windowed") browser->setvalue(npp, NPPVpluginWindowBool, npp);
    if (name == "formvalue") {
      instance->gives_form_value = true;
      instance->greeting = value;
    }
    if (name == "fail") {
      // The instance is freed here and pdata cleared, so a Destroy that still follows finds
      // nothing to delete. No "new" entry is written for it.
      delete instance;
      npp->pdata = nullptr;
      return NPERR_GENERIC_ERROR;
    }
  }
  // Written after the loop, because the trace file's name is known only once the arguments have
  // been read.
  Note(*instance, mode == NP_FULL ? "new:full" : "new");
  return NPERR_NO_ERROR;
}

// The log dies with the instance, so "gone" can be seen only in the trace file. The note has to
// come before the delete, as does the release of the script object.
NPError Destroy(NPP npp, NPSavedData**) {
  Instance* instance = Of(npp);
  if (!instance) return NPERR_NO_ERROR;
  if (instance->object) browser->releaseobject(instance->object);
  Note(*instance, "gone");
  delete instance;
  npp->pdata = nullptr;
  return NPERR_NO_ERROR;
}

NPError SetWindow(NPP npp, NPWindow* window) {
  Instance& instance = *Of(npp);
  // The browser may call this many times, and the log keeps one "window" entry; the places are
  // noted on every call, but only with the "places" argument.
  if (instance.log.find("window") == std::string::npos) Note(instance, "window");
  if (instance.notes_places && window)
    Note(instance, "at:" + std::to_string(window->x) + "," + std::to_string(window->y) + "," +
                       std::to_string(window->width) + "," + std::to_string(window->height));
  // The handle is a pointer to the interface pointer, hence the extra step. A missing window or
  // handle resets the field, and painting and timers then stop using the old one.
  instance.window = window && window->window ? *static_cast<NpWindowInterface**>(window->window) : nullptr;
  // A surface is created only if the window has none, so a repeated call keeps the existing one.
  // Its format of 32 bits a pixel is what HandleEvent relies on when it writes whole uint32_t
  // values.
  if (instance.own_surface && instance.window && !instance.window->GetSurfaceBits())
    instance.window->CreateSurface(NpPixelArgb8888);
  return NPERR_NO_ERROR;
}

NPError NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool, uint16_t* stype) {
  // Reads the stream type that the browser proposes and leaves it as it is. An entry looks like
  // "stream:/data:text/plain", with ":file" added when the data is to come only as a file.
  Note(*Of(npp), "stream:" + PathOf(stream->url) + ":" + (type ? type : "") + (*stype == NP_ASFILEONLY ? ":file" : ""));
  // 16 is the length of the compared text with its newline, so whatever headers follow the status
  // line do not matter.
  if (stream->headers && std::strncmp(stream->headers, "HTTP/1.1 200 OK\n", 16) == 0) Note(*Of(npp), "headers");
  return NPERR_NO_ERROR;
}

// The answer is the number of bytes that the plug-in is ready to take. With a "chunk" of 4, nine
// bytes are asked for as 4, 4 and 1.
int32_t WriteReady(NPP npp, NPStream*) {
  Note(*Of(npp), "ready");
  return Of(npp)->chunk;
}

// The data is noted and stored before the script runs, so a script that reads "log" or "streamed"
// from within already sees this piece. The full length is returned even if the script fails, which
// tells the browser that everything was taken.
int32_t Write(NPP npp, NPStream*, int32_t, int32_t length, void* buffer) {
  Instance& instance = *Of(npp);
  Note(instance, "write:" + std::to_string(length));
  instance.streamed.append(static_cast<const char*>(buffer), length);
  if (!instance.on_write.empty()) {
    NPObject* window = nullptr;
    browser->getvalue(instance.npp, NPNVWindowNPObject, &window);
    NPString script{instance.on_write.c_str(), static_cast<uint32_t>(instance.on_write.size())};
    NPVariant answer{};
    const bool ran = window && browser->evaluate(instance.npp, window, &script, &answer);
    Note(instance, "wrote:" + (ran ? StringOf(answer) : "failed"));
    browser->releasevariantvalue(&answer);
    if (window) browser->releaseobject(window);
  }
  return length;
}

// Adds the file's bytes to the same text that Write fills, behind whatever came that way. If the
// file cannot be opened, the "file" entry is the only trace of the call.
void StreamAsFile(NPP npp, NPStream*, const char* path) {
  Instance& instance = *Of(npp);
  Note(instance, "file");
  if (FILE* file = std::fopen(path, "rb")) {
    char block[256];
    for (size_t read; (read = std::fread(block, 1, sizeof block, file)) > 0;) instance.streamed.append(block, read);
    std::fclose(file);
  }
}

// The reason is logged as its number; 0 means that the stream ended normally.
NPError DestroyStream(NPP npp, NPStream*, NPReason reason) {
  Note(*Of(npp), "destroy:" + std::to_string(reason));
  return NPERR_NO_ERROR;
}

void UrlNotify(NPP npp, const char* url, NPReason reason, void*) {
  Note(*Of(npp), "notify:" + PathOf(url) + ":" + std::to_string(reason));
}

// Runs from the timer event, outside the script call that asked for the work. The request goes
// first and the script second.
void RunPending(Instance& instance) {
  if (instance.has_pending_request) {
    // Cleared before the browser is called, so a request that a script makes during that call is
    // kept for the next timer and not wiped out.
    instance.has_pending_request = false;
    // A null target makes the browser deliver the data to this plug-in as a stream; a name sends
    // it to that frame or window instead.
    const char* target = instance.pending_target.empty() ? nullptr : instance.pending_target.c_str();
    const NPError error = instance.pending_is_post
                              ? browser->posturlnotify(instance.npp, instance.pending_url.c_str(), nullptr,
                                                       static_cast<uint32_t>(instance.pending_body.size()),
                                                       instance.pending_body.c_str(), instance.pending_is_file, nullptr)
                          : instance.pending_wants_notify
                              ? browser->geturlnotify(instance.npp, instance.pending_url.c_str(), target, nullptr)
                              : browser->geturl(instance.npp, instance.pending_url.c_str(), target);
    // Covers requests that the browser turns down at once; the outcome of an accepted one is
    // reported through UrlNotify, except for "fetch", which asks for no notification.
    if (error != NPERR_NO_ERROR) Note(instance, "refused:" + std::to_string(error));
  }
  if (!instance.pending_script.empty()) {
    NPObject* window = nullptr;
    browser->getvalue(instance.npp, NPNVWindowNPObject, &window);
    NPString script{instance.pending_script.c_str(), static_cast<uint32_t>(instance.pending_script.size())};
    NPVariant result{};
    // Replaces the starting "nothing", so a test can tell a script that has not run yet from one
    // that gave "failed".
    instance.evaluated =
        window && browser->evaluate(instance.npp, window, &script, &result) ? StringOf(result) : "failed";
    browser->releasevariantvalue(&result);
    if (window) browser->releaseobject(window);
    instance.pending_script.clear();
  }
}

// Returns 1 for an event that the plug-in has handled and 0 for one it leaves to the browser. The
// meaning of the words array depends on the event's type.
int16_t HandleEvent(NPP npp, void* data) {
  Instance& instance = *Of(npp);
  const NpEvent& event = *static_cast<const NpEvent*>(data);
  if (event.type == NpEventTimer) {
    RunPending(instance);
    return 1;
  }
  // Only the loss of focus is noted. The answer tells the browser whether this plug-in wants the
  // focus, which it does only with the "keys" argument.
  if (event.type == NpEventFocus) {
    if (event.words[0] == 0) Note(instance, "blur");
    return instance.takes_keys ? 1 : 0;
  }
  if (event.type == NpEventActivate) {
    Note(instance, "active:" + std::to_string(event.words[0]));
    return 1;
  }
  if (event.type == NpEventKey) {
    Note(instance, "key:" + std::to_string(event.words[0]) + ":" + std::to_string(event.words[1]) + ":" +
                       std::to_string(event.words[3]));
    return 1;
  }
  if (event.type == NpEventPointer) {
    Note(instance, "pointer:" + std::to_string(event.words[0]) + ":" + std::to_string(event.words[1]) + ":" +
                       std::to_string(event.words[2]));
    return 1;
  }
  // Events of other types and paints without a window or pixels end here, so they do not count in
  // "paints".
  if (event.type != NpEventPaint || !instance.window || !event.pixels) return 0;
  const NpSurfaceInfo info = instance.window->GetSurfaceInfo();
  auto* row = static_cast<uint8_t*>(event.pixels);
  // Words 2 and 3 are the width and height to fill. Rows are stepped by the surface's own row
  // size, which may be larger than the filled width: 10 pixels of 4 bytes fill 40 bytes, whatever
  // the distance to the next row.
  for (int y = 0; y < event.words[3]; ++y, row += info.bytes_per_row) {
    // Without its own surface the pixel size is the screen's and may not be four bytes, so the row
    // is cleared by bytes and the colour is not used.
    if (!instance.own_surface) {
      // Black in any format of the screen.
      std::memset(row, 0, static_cast<size_t>(event.words[2]) * info.bytes_per_pixel);
      continue;
    }
    auto* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < event.words[2]; ++x) pixels[x] = instance.color;
  }
  // Only drawing into the screen logs its rectangle, as x, y, width and height; with an own
  // surface the counter is the only record.
  if (!instance.own_surface) {
    Note(instance, "paint:" + std::to_string(event.words[0]) + "," + std::to_string(event.words[1]) + "," +
                       std::to_string(event.words[2]) + "," + std::to_string(event.words[3]));
  }
  ++instance.paints;
  return 1;
}

NPError GetValue(NPP npp, int32_t variable, void* value) {
  Instance* instance = Of(npp);
  if (variable == NPPVformValue && instance && instance->gives_form_value) {
    // One byte more than the text, for the closing zero: "hello" takes 6. The memory is the
    // browser's kind because the browser frees it after use.
    auto* text = static_cast<char*>(browser->memalloc(static_cast<uint32_t>(instance->greeting.size() + 1)));
    if (!text) return NPERR_OUT_OF_MEMORY_ERROR;
    std::memcpy(text, instance->greeting.c_str(), instance->greeting.size() + 1);
    *static_cast<char**>(value) = text;
    return NPERR_NO_ERROR;
  }
  if (variable != NPPVpluginScriptableNPObject || !instance) return NPERR_GENERIC_ERROR;
  // Later calls find the object already made, so scripts keep meeting the same one.
  if (!instance->object) {
    instance->object = browser->createobject(npp, &kScriptClass);
    if (!instance->object) return NPERR_OUT_OF_MEMORY_ERROR;
    // Has to happen before the object is returned, since the script hooks follow this pointer
    // without a test. The reference added below is the caller's; the one from createobject stays
    // with the instance.
    static_cast<ScriptObject*>(instance->object)->instance = instance;
  }
  *static_cast<NPObject**>(value) = browser->retainobject(instance->object);
  return NPERR_NO_ERROR;
}

// Counts the change without looking at the value, and answers every variable with success, even
// those it ignores.
NPError SetValue(NPP npp, int32_t variable, void*) {
  if (Instance* instance = Of(npp); instance && variable == NPPVvisibilityChanged) ++instance->visibility_changes;
  return NPERR_NO_ERROR;
}

}  // namespace

// Stores the browser's functions and fills the table through which the browser makes all its later
// calls. If either pointer is null, nothing is changed.
extern "C" __attribute__((visibility("default"))) NPError NP_Initialize(const NPNetscapeFuncs* functions,
                                                                        NPPluginFuncs* table) {
  if (!functions || !table) return NPERR_INVALID_INSTANCE_ERROR;
  browser = functions;
  table->version = 17;
  table->newp = New;
  table->destroy = Destroy;
  table->setwindow = SetWindow;
  table->newstream = NewStream;
  table->destroystream = DestroyStream;
  table->asfile = StreamAsFile;
  table->writeready = WriteReady;
  table->write = Write;
  table->event = HandleEvent;
  table->urlnotify = UrlNotify;
  table->getvalue = GetValue;
  table->setvalue = SetValue;
  return NPERR_NO_ERROR;
}

// Instances must be destroyed before this, because Destroy may still need the browser's functions
// to release the script object.
extern "C" __attribute__((visibility("default"))) NPError NP_Shutdown() {
  browser = nullptr;
  return NPERR_NO_ERROR;
}
