// The published interfaces that the browser and its controls call each other through, in their published order.
#pragma once

#include <cstdint>

#include "platform/com/com_types.h"
#include "platform/com/com_variant.h"

namespace torvi::platform {

// Declares the COM interfaces for object lifetime, automation, streams, persistence, monikers and
// downloads as abstract classes whose declaration order fixes each method's table position. Every
// interface starts with the three methods here: QueryInterface gives another interface of the
// object with a reference added, and Release gives a reference back. A download runs from a
// moniker bound with a bind context to a status callback, which receives an IBinding to control
// the transfer and then the data as a stream. Results come back through pointers, with the HRESULT
// telling whether they may be read.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  // A non-null `outer` asks for the new object to become part of another one; COM then requires
  // `iid` to be that of IUnknown, so that the outer object gets the inner object's own IUnknown.
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// With three arguments a, b, c the array holds c, b, a, so argument i, counted from 0, is at
// argument_count - 1 - i. Named arguments come first in the array, and named_ids[k] belongs to
// arguments[k]. In a property put, the new value is arguments[0], named by DISPID_PROPERTYPUT.
struct DispParams {
  Variant* arguments = nullptr;  ///< Last argument first.
  int32_t* named_ids = nullptr;
  uint32_t argument_count = 0;
  uint32_t named_count = 0;
};
struct ExcepInfo;
class ITypeInfo;
inline constexpr int32_t DISPID_UNKNOWN = -1;
inline constexpr int32_t DISPID_PROPERTYPUT = -3;
// These are bits that a caller may combine. A script that cannot tell a call from a property read
// passes 1 | 2 = 3, so Invoke should test them with & rather than compare for equality.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  /// The description of the interface; `index` is 0.
  virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, ITypeInfo** info) = 0;
  // The first name is the member and any further ones are its parameters. `ids` needs room for
  // `count` entries, and a name that is not known gets DISPID_UNKNOWN in its place along with a
  // failing result.
  virtual HRESULT GetIDsOfNames(const Guid& iid, char16_t** names, uint32_t count, uint32_t locale, int32_t* ids) = 0;
  virtual HRESULT Invoke(int32_t id, const Guid& iid, uint32_t locale, uint16_t flags, DispParams* parameters,
                         Variant* result, ExcepInfo* exception, uint32_t* argument_error) = 0;

 protected:
  ~IDispatch() = default;
};

class ISequentialStream : public IUnknown {
 public:
  // Fewer bytes than asked for may arrive, so a caller must go by the count in `read` and not by
  // `size`.
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t size, uint32_t* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct StatStg;

class IStream : public ISequentialStream {
 public:
  virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
  virtual HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
  virtual HRESULT Stat(StatStg* stat, uint32_t flags) = 0;
  // The copy shares the bytes of the original but has a position of its own, so reading from one
  // does not move the other.
  virtual HRESULT Clone(IStream** copy) = 0;

 protected:
  ~IStream() = default;
};

class IErrorLog : public IUnknown {
 public:
  virtual HRESULT AddError(const char16_t* property, void* exception) = 0;

 protected:
  ~IErrorLog() = default;
};

class IPropertyBag : public IUnknown {
 public:
  virtual HRESULT Read(const char16_t* name, Variant* value, IErrorLog* log) = 0;
  virtual HRESULT Write(const char16_t* name, Variant* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

class IBindCtx : public IUnknown {
 public:
  virtual HRESULT RegisterObjectBound(IUnknown* object) = 0;
  virtual HRESULT RevokeObjectBound(IUnknown* object) = 0;
  virtual HRESULT ReleaseBoundObjects() = 0;
  virtual HRESULT SetBindOptions(void* options) = 0;
  virtual HRESULT GetBindOptions(void* options) = 0;
  virtual HRESULT GetRunningObjectTable(void** table) = 0;
  virtual HRESULT RegisterObjectParam(const char16_t* key, IUnknown* object) = 0;
  virtual HRESULT GetObjectParam(const char16_t* key, IUnknown** object) = 0;
  virtual HRESULT EnumObjectParam(void** enumerator) = 0;
  virtual HRESULT RevokeObjectParam(const char16_t* key) = 0;

 protected:
  ~IBindCtx() = default;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT GetClassID(Guid* class_id) = 0;

 protected:
  ~IPersist() = default;
};

class IPersistStream : public IPersist {
 public:
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, bool clear_dirty) = 0;
  virtual HRESULT GetSizeMax(uint64_t* size) = 0;

 protected:
  ~IPersistStream() = default;
};

inline constexpr Guid IID_IPersistPropertyBag = MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");

// An object is started either with InitNew or with Load, not with both. A class that also
// implements IPersistStream has two IPersist bases, so it must choose one of them when it converts
// itself to IUnknown, and keep to that choice, as COM identifies an object by that pointer.
class IPersistPropertyBag : public IPersist {
 public:
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, bool clear_dirty, bool save_all) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

// IPersistStream brings the table to eight methods, so BindToObject is at position 8. `left` is
// the moniker that stands before this one in a composite, and null when there is none.
class IMoniker : public IPersistStream {
 public:
  virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, const Guid& iid, void** object) = 0;
  virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, const Guid& iid, void** object) = 0;
  virtual HRESULT Reduce(IBindCtx* context, uint32_t how_far, IMoniker** left, IMoniker** reduced) = 0;
  virtual HRESULT ComposeWith(IMoniker* right, bool only_if_not_generic, IMoniker** composite) = 0;
  virtual HRESULT Enum(bool forward, void** enumerator) = 0;
  virtual HRESULT IsEqual(IMoniker* other) = 0;
  virtual HRESULT Hash(uint32_t* hash) = 0;
  virtual HRESULT IsRunning(IBindCtx* context, IMoniker* left, IMoniker* newly_running) = 0;
  virtual HRESULT GetTimeOfLastChange(IBindCtx* context, IMoniker* left, uint64_t* time) = 0;
  virtual HRESULT Inverse(IMoniker** inverse) = 0;
  virtual HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) = 0;
  virtual HRESULT RelativePathTo(IMoniker* other, IMoniker** relative) = 0;
  virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, char16_t** name) = 0;
  virtual HRESULT ParseDisplayName(IBindCtx* context, IMoniker* left, char16_t* name, uint32_t* eaten,
                                   IMoniker** out) = 0;
  virtual HRESULT IsSystemMoniker(uint32_t* kind) = 0;

 protected:
  ~IMoniker() = default;
};

// The object that answers may differ from the one asked. The result therefore need not lead back
// to this provider through QueryInterface, as an interface of the same object would.
class IServiceProvider : public IUnknown {
 public:
  virtual HRESULT QueryService(const Guid& service, const Guid& iid, void** object) = 0;

 protected:
  ~IServiceProvider() = default;
};

class IObjectWithSite : public IUnknown {
 public:
  // The object keeps a reference to the new site and releases the previous one; null takes the
  // site away. Clearing it matters when site and object refer to each other, since neither would
  // be freed otherwise.
  virtual HRESULT SetSite(IUnknown* site) = 0;
  virtual HRESULT GetSite(const Guid& iid, void** site) = 0;

 protected:
  ~IObjectWithSite() = default;
};

class IBindHost : public IUnknown {
 public:
  virtual HRESULT CreateMoniker(const char16_t* name, IBindCtx* context, IMoniker** moniker, uint32_t reserved) = 0;
  virtual HRESULT MonikerBindToStorage(IMoniker* moniker, IBindCtx* context, void* callback, const Guid& iid,
                                       void** object) = 0;
  virtual HRESULT MonikerBindToObject(IMoniker* moniker, IBindCtx* context, void* callback, const Guid& iid,
                                      void** object) = 0;

 protected:
  ~IBindHost() = default;
};

class IBinding : public IUnknown {
 public:
  virtual HRESULT Abort() = 0;
  virtual HRESULT Suspend() = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT SetPriority(int32_t priority) = 0;
  virtual HRESULT GetPriority(int32_t* priority) = 0;
  virtual HRESULT GetBindResult(Guid* protocol, uint32_t* result, char16_t** text, uint32_t* reserved) = 0;

 protected:
  ~IBinding() = default;
};

inline constexpr uint32_t TYMED_ISTREAM = 4;
inline constexpr uint32_t DVASPECT_CONTENT = 1;
// The three flags are bits: data that arrives in one piece can carry first and last together, 1 |
// 4 = 5, so test for the last bit with &.
inline constexpr uint32_t BSCF_FIRSTDATANOTIFICATION = 1;
inline constexpr uint32_t BSCF_INTERMEDIATEDATANOTIFICATION = 2;
inline constexpr uint32_t BSCF_LASTDATANOTIFICATION = 4;

struct FormatEtc {
  uint16_t format = 0;
  void* target_device = nullptr;
  uint32_t aspect = DVASPECT_CONTENT;
  int32_t index = -1;
  uint32_t tymed = TYMED_ISTREAM;
};

// When `release` is set, its Release call ends the use of the medium; when it is null, the
// receiver frees the medium itself.
struct StgMedium {
  uint32_t tymed = TYMED_ISTREAM;
  IStream* stream = nullptr;
  IUnknown* release = nullptr;
};

class IBindStatusCallback : public IUnknown {
 public:
  virtual HRESULT OnStartBinding(uint32_t reserved, IBinding* binding) = 0;
  virtual HRESULT GetPriority(int32_t* priority) = 0;
  virtual HRESULT OnLowResource(uint32_t reserved) = 0;
  virtual HRESULT OnProgress(uint32_t progress, uint32_t maximum, uint32_t status, const char16_t* text) = 0;
  virtual HRESULT OnStopBinding(HRESULT result, const char16_t* error) = 0;
  virtual HRESULT GetBindInfo(uint32_t* flags, void* info) = 0;
  // `size` is the total available so far, not the size of the newest piece: 100 bytes followed by
  // 50 more are reported as 100 and then 150.
  virtual HRESULT OnDataAvailable(uint32_t flags, uint32_t size, FormatEtc* format, StgMedium* medium) = 0;
  virtual HRESULT OnObjectAvailable(const Guid& iid, IUnknown* object) = 0;

 protected:
  ~IBindStatusCallback() = default;
};

class IHttpNegotiate : public IUnknown {
 public:
  // The callee allocates the extra headers with COM's task allocator and the caller frees them;
  // null means there are none to add.
  virtual HRESULT BeginningTransaction(const char16_t* url, const char16_t* headers, uint32_t reserved,
                                       char16_t** additional_headers) = 0;
  virtual HRESULT OnResponse(uint32_t code, const char16_t* response_headers, const char16_t* request_headers,
                             char16_t** additional_headers) = 0;

 protected:
  ~IHttpNegotiate() = default;
};

class IPersistMoniker : public IUnknown {
 public:
  // GetClassID is declared anew because this interface derives from IUnknown directly. It has the
  // same position, 3, as in IPersist, yet the pointer does not convert to IPersist.
  virtual HRESULT GetClassID(Guid* class_id) = 0;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(bool fully_available, IMoniker* moniker, IBindCtx* context, uint32_t mode) = 0;
  virtual HRESULT Save(IMoniker* moniker, IBindCtx* context, bool remember) = 0;
  virtual HRESULT SaveCompleted(IMoniker* moniker, IBindCtx* context) = 0;
  virtual HRESULT GetCurMoniker(IMoniker** moniker) = 0;

 protected:
  ~IPersistMoniker() = default;
};

inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);

}  // namespace torvi::platform
