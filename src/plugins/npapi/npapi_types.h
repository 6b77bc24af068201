// What passes between the browser and a plug-in library of the published plug-in interface: the handles, records,
// values and the two function tables. Libraries include this header; its records keep their member order with the
// native layout, and pointers are pointer-wide.
#pragma once

#include <cstdint>

extern "C" {

using NPError = int16_t;
using NPBool = uint8_t;
using NPReason = int16_t;
using NPMIMEType = char*;

inline constexpr NPError NPERR_NO_ERROR = 0;
inline constexpr NPError NPERR_GENERIC_ERROR = 1;
inline constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
inline constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
inline constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
inline constexpr NPError NPERR_INVALID_URL = 10;

inline constexpr NPReason NPRES_DONE = 0;
inline constexpr NPReason NPRES_NETWORK_ERR = 1;
inline constexpr NPReason NPRES_USER_BREAK = 2;

/// Stream types that NPP_NewStream may choose.
inline constexpr uint16_t NP_NORMAL = 1;
inline constexpr uint16_t NP_SEEK = 2;
inline constexpr uint16_t NP_ASFILE = 3;
inline constexpr uint16_t NP_ASFILEONLY = 4;

/// Modes of NPP_New.
inline constexpr uint16_t NP_EMBED = 1;
inline constexpr uint16_t NP_FULL = 2;

/// One instance: the plug-in's word and the browser's.
struct NPP_t {
  void* pdata;
  void* ndata;
};
using NPP = NPP_t*;

struct NPSavedData {
  int32_t len;
  void* buf;
};

struct NPRect {
  uint16_t top;
  uint16_t left;
  uint16_t bottom;
  uint16_t right;
};

inline constexpr int32_t NPWindowTypeWindow = 1;
inline constexpr int32_t NPWindowTypeDrawable = 2;

struct NPWindow {
  /// The platform window record; its first word is the window object (NpWindowInterface*).
  void* window;
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
  NPRect clipRect;
  int32_t type;
};

struct NPStream {
  void* pdata;
  void* ndata;
  const char* url;
  uint32_t end;
  uint32_t lastmodified;
  void* notifyData;
  const char* headers;
};

// Script values.

struct NPObject;
struct NPClass;
using NPIdentifier = void*;

struct NPString {
  const char* UTF8Characters;
  uint32_t UTF8Length;
};

enum NPVariantType : int32_t {
  NPVariantType_Void = 0,
  NPVariantType_Null = 1,
  NPVariantType_Bool = 2,
  NPVariantType_Int32 = 3,
  NPVariantType_Double = 4,
  NPVariantType_String = 5,
  NPVariantType_Object = 6,
};

struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

using NPAllocateFunctionPtr = NPObject* (*)(NPP npp, NPClass* aClass);
using NPDeallocateFunctionPtr = void (*)(NPObject* npobj);
using NPInvalidateFunctionPtr = void (*)(NPObject* npobj);
using NPHasMethodFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name);
using NPInvokeFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                                     NPVariant* result);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                            NPVariant* result);
using NPHasPropertyFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name);
using NPGetPropertyFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name, NPVariant* result);
using NPSetPropertyFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject* npobj, NPIdentifier name);

struct NPClass {
  uint32_t structVersion;
  NPAllocateFunctionPtr allocate;
  NPDeallocateFunctionPtr deallocate;
  NPInvalidateFunctionPtr invalidate;
  NPHasMethodFunctionPtr hasMethod;
  NPInvokeFunctionPtr invoke;
  NPInvokeDefaultFunctionPtr invokeDefault;
  NPHasPropertyFunctionPtr hasProperty;
  NPGetPropertyFunctionPtr getProperty;
  NPSetPropertyFunctionPtr setProperty;
  NPRemovePropertyFunctionPtr removeProperty;
};

struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};

// Variables of NPN_GetValue / NPP_GetValue / NPN_SetValue.
inline constexpr int32_t NPNVnetscapeWindow = 3;
inline constexpr int32_t NPNVjavascriptEnabledBool = 4;
inline constexpr int32_t NPNVWindowNPObject = 15;
inline constexpr int32_t NPNVPluginElementNPObject = 16;
inline constexpr int32_t NPNVDocumentUrl = 100;
inline constexpr int32_t NPPVpluginWindowBool = 3;
inline constexpr int32_t NPPVpluginTransparentBool = 4;
inline constexpr int32_t NPPVpluginScriptableNPObject = 15;
inline constexpr int32_t NPPVformValue = 16;
inline constexpr int32_t NPPVshowLoadingStatus = 17;
inline constexpr int32_t NPPVvisibilityChanged = 101;

// The plug-in's table. The browser reads `size` and `version` and calls the entries that are not null.

struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*newp)(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                  NPSavedData* saved);
  NPError (*destroy)(NPP instance, NPSavedData** save);
  NPError (*setwindow)(NPP instance, NPWindow* window);
  NPError (*newstream)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void (*asfile)(NPP instance, NPStream* stream, const char* fname);
  int32_t (*writeready)(NPP instance, NPStream* stream);
  int32_t (*write)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
  void (*print)(NPP instance, void* platform_print);
  int16_t (*event)(NPP instance, void* event);
  void (*urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
  void* javaClass;
  NPError (*getvalue)(NPP instance, int32_t variable, void* value);
  NPError (*setvalue)(NPP instance, int32_t variable, void* value);
};

// The browser's table, of 49 entries.

struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*geturl)(NPP instance, const char* url, const char* target);
  NPError (*posturl)(NPP instance, const char* url, const char* target, uint32_t len, const char* buf, NPBool file);
  NPError (*requestread)(NPStream* stream, void* range_list);
  NPError (*newstream)(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
  int32_t (*write)(NPP instance, NPStream* stream, int32_t len, void* buffer);
  NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void (*status)(NPP instance, const char* message);
  const char* (*uagent)(NPP instance);
  void* (*memalloc)(uint32_t size);
  void (*memfree)(void* ptr);
  uint32_t (*memflush)(uint32_t size);
  void (*reloadplugins)(NPBool reloadPages);
  void* (*getJavaEnv)();
  void* (*getJavaPeer)(NPP instance);
  NPError (*geturlnotify)(NPP instance, const char* url, const char* target, void* notifyData);
  NPError (*posturlnotify)(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                           NPBool file, void* notifyData);
  NPError (*getvalue)(NPP instance, int32_t variable, void* value);
  NPError (*setvalue)(NPP instance, int32_t variable, void* value);
  void (*invalidaterect)(NPP instance, NPRect* rect);
  void (*invalidateregion)(NPP instance, void* region);
  void (*forceredraw)(NPP instance);
  NPIdentifier (*getstringidentifier)(const char* name);
  void (*getstringidentifiers)(const char** names, int32_t nameCount, NPIdentifier* identifiers);
  NPIdentifier (*getintidentifier)(int32_t intid);
  bool (*identifierisstring)(NPIdentifier identifier);
  char* (*utf8fromidentifier)(NPIdentifier identifier);
  int32_t (*intfromidentifier)(NPIdentifier identifier);
  NPObject* (*createobject)(NPP npp, NPClass* aClass);
  NPObject* (*retainobject)(NPObject* obj);
  void (*releaseobject)(NPObject* obj);
  bool (*invoke)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args, uint32_t argCount,
                 NPVariant* result);
  bool (*invokeDefault)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);
  bool (*evaluate)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
  bool (*getproperty)(NPP npp, NPObject* obj, NPIdentifier propertyName, NPVariant* result);
  bool (*setproperty)(NPP npp, NPObject* obj, NPIdentifier propertyName, const NPVariant* value);
  bool (*removeproperty)(NPP npp, NPObject* obj, NPIdentifier propertyName);
  bool (*hasproperty)(NPP npp, NPObject* obj, NPIdentifier propertyName);
  bool (*hasmethod)(NPP npp, NPObject* obj, NPIdentifier propertyName);
  void (*releasevariantvalue)(NPVariant* variant);
  void (*setexception)(NPObject* obj, const char* message);
  void (*pushpopupsenabledstate)(NPP npp, NPBool enabled);
  void (*poppopupsenabledstate)(NPP npp);
  NPError (*closewindow)(NPP npp);
  NPError (*getcookie)(const char* url, char* buffer, uint32_t* size);
  NPError (*setcookie)(const char* url, const char* cookie, uint32_t length);
  NPError (*geturlnotifywithheaders)(NPP instance, const char* url, const char* target, void* notifyData,
                                     const char* headers);
  int32_t (*resolveurl)(NPP instance, const char* url, char* buffer, uint32_t size, NPBool useStreamBase);
  NPError (*setshutdowncallback)(int32_t flag, void (*callback)(void* data), void* data);
  NPError (*reserved)();
};

/// The export through which a library takes the browser's table and fills its own.
using NP_InitializeFunc = NPError (*)(const NPNetscapeFuncs* browser, NPPluginFuncs* plugin);
/// The export called before the library is unloaded.
using NP_ShutdownFunc = NPError (*)();

// Events that NPP_HandleEvent receives: words, the type first.

enum NpEventType : int32_t {
  NpEventPaint = 0,     ///< x, y, width, height of the dirty part in window coordinates; pointer to its first pixel.
  NpEventTimer = 1,     ///< timer id
  NpEventKey = 2,       ///< up flag, key code, modifiers, repeat count
  NpEventPointer = 3,   ///< kind (0 move, 1 press, 2 release, 3 wheel), x, y, buttons, extra
  NpEventFocus = 4,     ///< 1: does the plug-in take keys (the event's result answers); 0: focus lost
  NpEventActivate = 5,  ///< 1 activated, 0 deactivated
};

struct NpEvent {
  int32_t type;
  int32_t words[5];
  void* pixels;  ///< Paint events only.
};

/// The pixel formats of a surface.
enum NpPixelFormat : int32_t {
  NpPixelArgb8888 = 0,  ///< The word 0xAARRGGBB, not premultiplied.
};

struct NpSurfaceInfo {
  int32_t width;
  int32_t height;
  int32_t bytes_per_pixel;
  int32_t bytes_per_row;
  int32_t pixel_format;
};

}  // extern "C"

/// The plug-in's window on this device: the object whose address is the first word of NPWindow::window.
class NpWindowInterface {
 public:
  /// Whether the plug-in takes key input: asked once with a focus event, then while active.
  virtual int32_t WantsKeys() = 0;
  virtual void RequestFocus(int32_t reason) = 0;
  virtual NpSurfaceInfo GetSurfaceInfo() = 0;
  /// 0, -1 for a second format, -9 for a format that cannot reach the screen, -2 out of memory.
  virtual int32_t CreateSurface(int32_t pixel_format) = 0;
  virtual void FreeSurface() = 0;
  virtual void* GetSurfaceBits() = 0;
  /// The timer's id, or -1.
  virtual int32_t ScheduleTimer(int32_t milliseconds) = 0;
  /// The milliseconds that were left.
  virtual int32_t CancelTimer(int32_t id) = 0;
  virtual void NotifyUi(int32_t value) = 0;
  virtual int32_t ClipboardHasText() = 0;
  virtual void SetClipboardText(const char16_t* text) = 0;
  virtual void GetClipboardText(char16_t* buffer, int32_t size) = 0;

 protected:
  ~NpWindowInterface() = default;
};
