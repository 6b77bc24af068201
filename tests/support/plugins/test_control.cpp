// An ActiveX control for the tests, of the program id "Torvi.TestControl". Its members: the properties
// "greeting" and "color", the methods "add", "echo" and "describe", the collection "count" and "item", "nothing"
// and "none" that answer an empty and a null value, "self", which answers its own dispatch interface, "child", a
// control of its own that it keeps, and
// "download", which fetches an address through its site, with "downloaded" and "downloadState" to read the outcome,
// the property "url", as media players have, and calls back into the browser through its site: "navigate" (the
// browser's Navigate2, with an optional target and post data), "openWindow", "assign" (through the window's
// location), "location" (a part of the window's location), "locationUrl" (the browser's location) and "probe" (what
// the browser answers for a service it serves in part). "size" gives the "width" and "height" it was handed.
//
// It describes its members as a class with a default interface, which inherits the collection's members, and an
// interface of events that it does not serve. Two more classes make the same control: one that describes only its
// default interface, through its dispatch interface, and one that describes nothing.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "browsing/handoff/mime_handler.h"
#include "platform/com/com_browser_interfaces.h"
#include "platform/com/com_interfaces.h"
#include "platform/com/com_ole_interfaces.h"
#include "platform/com/com_type_info.h"
#include "platform/com/com_variant.h"

using namespace torvi::platform;

namespace {

// The class ids of the control differ in their last byte alone. DllGetClassObject picks a factory
// by them, and each factory makes the same TestControl with other constructor arguments. This one
// gives both the class description and the interface description.
constexpr Guid kTestControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53}");
// Made with Typing::None: it refuses IProvideClassInfo, and its GetTypeInfo answers E_NOTIMPL, so
// a host has to find the members by name alone.
constexpr Guid kUntypedControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A55}");
// Made with Typing::Interface: it refuses IProvideClassInfo but still hands out its default
// interface through GetTypeInfo.
constexpr Guid kInterfaceTypedControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A56}");
/// The same control, but one that says it is invisible at run time.
constexpr Guid kHiddenControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A57}");
/// The same control, but one that reads its greeting from a property bag, or else from a stream, and wants its client
/// site first.
constexpr Guid kBagControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A58}");
/// The same control, but one that is kept in a stream only.
constexpr Guid kStreamControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A59}");
/// The same control, but one without an in-place object for windowless activation, though it asks for it all the same.
constexpr Guid kPaneControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5A}");
/// The same control, but one without a view to draw itself with.
constexpr Guid kViewlessControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A5B}");
/// The outgoing interface of the control's events; "fire" calls each sink connected to it.
constexpr Guid kTestEventsIid = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A60}");

/// A service that only the site that the control gives its host serves.
constexpr Guid kOwnServiceId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A61}");

/// The site that the control gives its host: a container that serves one service of its own. It counts the
/// references that it is given, to show that the host lets go of it.
class OwnSite final : public IServiceProvider, public IOleContainer {
 public:
  // Both bases derive from IUnknown, so IUnknown is answered through one fixed base to keep the
  // object's identity the same at each call. A pointer got for IOleContainer must be compared with
  // that base, as SiteOfItsHost does.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IServiceProvider)
      *object = static_cast<IServiceProvider*>(this);
    else if (iid == IID_IOleContainer)
      *object = static_cast<IOleContainer*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // The count starts at 0 and nothing is deleted when it gets back there, because the object lives
  // on the stack of SiteOfItsHost. The number is a tally of what the host holds, and 0 after the
  // site is taken back means that the host let go.
  uint32_t AddRef() override { return ++references; }
  uint32_t Release() override { return --references; }
  HRESULT QueryService(const Guid& service, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The service is the object itself, so the answer is a counted reference that the caller has
    // to release. Asked for IOleContainer under its own service id, it succeeds; under another
    // service id it fails whatever the interface.
    return service == kOwnServiceId ? QueryInterface(iid, object) : E_NOINTERFACE;
  }
  HRESULT ParseDisplayName(IBindCtx*, char16_t*, uint32_t*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT EnumObjects(uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT LockContainer(bool) override { return S_OK; }

  uint32_t references = 0;
};

/// What the control was last asked, in order, by the time it went.
std::u16string released_calls;

/// What the control is loaded from.
enum class Persistence { None, BagOrStream, Stream };

/// What the control tells of its members.
enum class Typing { Class, Interface, None };

// The dispatch ids, counted up from 1 to 28 for "fire". They begin at 1 because 0 is COM's id for
// an object's default member. A new member needs an entry in kNames and a case in Invoke, and an
// entry in a description if typed callers are to find it.
enum Member : int32_t {
  kGreeting = 1,
  kColor,
  kAdd,
  kEcho,
  kDescribe,
  kCount,
  kItem,
  kNothing,
  kNone,
  kSelf,
  kDownload,
  kDownloaded,
  kDownloadState,
  kUrl,
  kNavigate,
  kOpenWindow,
  kAssign,
  kLocation,
  kLocationUrl,
  kProbe,
  kActivation,
  kPointer,
  kWidth,
  kHeight,
  kSize,
  kChild,
  kCalls,
  kFire
};
// Read in both directions: GetIDsOfNames goes from the text to the id, and a put in Invoke goes
// from the id back to the text for the record.
struct Name {
  const char16_t* text;
  Member id;
};
// The spelling here is the one that the record of calls shows: a script that sets "GREETING" is
// noted as "put:greeting", since the lookup ignores case.
constexpr Name kNames[] = {{u"greeting", kGreeting},
                           {u"color", kColor},
                           {u"add", kAdd},
                           {u"echo", kEcho},
                           {u"describe", kDescribe},
                           {u"count", kCount},
                           {u"item", kItem},
                           {u"nothing", kNothing},
                           {u"none", kNone},
                           {u"self", kSelf},
                           {u"download", kDownload},
                           {u"downloaded", kDownloaded},
                           {u"downloadState", kDownloadState},
                           {u"url", kUrl},
                           {u"navigate", kNavigate},
                           {u"openWindow", kOpenWindow},
                           {u"assign", kAssign},
                           {u"location", kLocation},
                           {u"locationUrl", kLocationUrl},
                           {u"probe", kProbe},
                           {u"activation", kActivation},
                           {u"pointer", kPointer},
                           {u"width", kWidth},
                           {u"height", kHeight},
                           {u"size", kSize},
                           {u"child", kChild},
                           {u"calls", kCalls},
                           {u"fire", kFire}};

/// A description with the members and interfaces it is given; it lives as long as the library.
class Description final : public ITypeInfo {
 public:
  // An entry's place in the list is also its reference number, so the order matters to whoever
  // walks a description by index. The interface is not owned; it is a description that lives as
  // long as this one.
  struct Implemented {
    int32_t flags;
    Description* interface;
  };

  // The counts are taken from the fields, not from the parameters, which have been moved from by
  // then. The fields' order of declaration does not matter to this, as both lists are filled
  // before the body runs.
  Description(TypeKind kind, std::vector<FuncDesc> members, std::vector<Implemented> implemented)
      : members_(std::move(members)), implemented_(std::move(implemented)) {
    attributes_.kind = kind;
    attributes_.function_count = static_cast<uint16_t>(members_.size());
    attributes_.implemented_count = static_cast<uint16_t>(implemented_.size());
  }

  // It hands itself out without counting, which holds because a description is not deleted while
  // the library is loaded.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_ITypeInfo ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // Fixed numbers instead of a count: each description is made once with new, kept in a function's
  // static pointer and not deleted. A host may release more or less than it took without ending
  // it.
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  // The caller gets a pointer into this object, not a copy. That is why ReleaseTypeAttr and
  // ReleaseFuncDesc have nothing to free, and why the lists must not change once they are built.
  HRESULT GetTypeAttr(TypeAttr** attributes) override {
    *attributes = &attributes_;
    return S_OK;
  }
  HRESULT GetFuncDesc(uint32_t index, FuncDesc** description) override {
    if (index >= members_.size()) return E_INVALIDARG;
    *description = &members_[index];
    return S_OK;
  }
  // The reference is the index itself, and GetRefTypeInfo uses it as an index again. For the class
  // description, index 1 gives reference 1, which leads to the default interface.
  HRESULT GetRefTypeOfImplType(uint32_t index, RefType* reference) override {
    if (index >= implemented_.size()) return E_INVALIDARG;
    *reference = index;
    return S_OK;
  }
  HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) override {
    if (index >= implemented_.size()) return E_INVALIDARG;
    *flags = implemented_[index].flags;
    return S_OK;
  }
  // References mean something only to the description that gave them out: 0 is the events for the
  // class, but the collection for the default interface. One past the list is refused.
  HRESULT GetRefTypeInfo(RefType reference, ITypeInfo** info) override {
    if (reference >= implemented_.size()) return E_INVALIDARG;
    *info = implemented_[reference].interface;
    return S_OK;
  }
  void ReleaseTypeAttr(TypeAttr*) override {}
  void ReleaseFuncDesc(FuncDesc*) override {}

 private:
  ~Description() = default;
  TypeAttr attributes_;
  std::vector<FuncDesc> members_;
  std::vector<Implemented> implemented_;
};

// A member described with both bits is one entry, not two, so a reader has to test the bits rather
// than compare the kind for equality.
constexpr InvokeKind kReadWrite = INVOKE_PROPERTYGET | INVOKE_PROPERTYPUT;

// The part of the members that a caller finds only by following the default interface to what it
// inherits. A reader that stops at the first level misses "count", "item", "self" and "child".
// "item" takes one parameter, the index; the value of a put is not counted in it.
Description& CollectionDescription() {
  static auto* const description = new Description(
      TypeKind::Dispatch,
      {{kCount, INVOKE_PROPERTYGET}, {kItem, kReadWrite, 1}, {kSelf, INVOKE_PROPERTYGET}, {kChild, INVOKE_PROPERTYGET}},
      {});
  return *description;
}

// The 24 members here and the collection's four make up all 28. The last argument names the
// collection with no flags, which is how the inheritance is told. In an entry such as that of
// "navigate", 3 is the number of parameters and 2 how many of them may be left out: the target and
// the post data.
Description& InterfaceDescription() {
  static auto* const description = new Description(TypeKind::Dispatch,
                                                   {{kGreeting, kReadWrite},
                                                    {kColor, kReadWrite},
                                                    {kUrl, kReadWrite},
                                                    {kWidth, kReadWrite},
                                                    {kHeight, kReadWrite},
                                                    {kDownloaded, INVOKE_PROPERTYGET},
                                                    {kDownloadState, INVOKE_PROPERTYGET},
                                                    {kLocationUrl, INVOKE_PROPERTYGET},
                                                    {kPointer, INVOKE_PROPERTYGET},
                                                    {kActivation, INVOKE_PROPERTYGET},
                                                    {kCalls, INVOKE_PROPERTYGET},
                                                    {kSize, INVOKE_PROPERTYGET},
                                                    {kAdd, INVOKE_FUNC, 0, 0},
                                                    {kEcho, INVOKE_FUNC, 1},
                                                    {kDescribe, INVOKE_FUNC},
                                                    {kNothing, INVOKE_FUNC},
                                                    {kNone, INVOKE_FUNC},
                                                    {kDownload, INVOKE_FUNC, 1},
                                                    {kNavigate, INVOKE_FUNC, 3, 2},
                                                    {kOpenWindow, INVOKE_FUNC, 2, 1},
                                                    {kAssign, INVOKE_FUNC, 1},
                                                    {kLocation, INVOKE_FUNC, 1},
                                                    {kProbe, INVOKE_FUNC, 1},
                                                    {kFire, INVOKE_FUNC, 1}},
                                                   {{0, &CollectionDescription()}});
  return *description;
}

// The events come first and carry the default flag too, so a reader that takes the first default
// entry without looking at the source flag ends up with the events. Index 1, default without
// source, is the interface that the control really serves.
Description& ClassDescription() {
  // The events describe "greeting" as a method: the control calls it, and it is none of the control's own.
  static auto* const events = new Description(TypeKind::Dispatch, {{kGreeting, INVOKE_FUNC}}, {});
  static auto* const description = new Description(
      TypeKind::CoClass, {},
      {{IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, events}, {IMPLTYPEFLAG_FDEFAULT, &InterfaceDescription()}});
  return *description;
}

// Folds the letters A to Z alone. The loop ends at the shorter text, and the last comparison is
// then true only when both have ended: for "add" and "adds" it compares a zero with "s" and
// answers false.
bool SameIgnoringCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

// Converts into a variant of its own, so the argument it is given stays as it was, and frees that
// variant after copying. A value with no text form gives "?". The length comes from the string
// itself, so zero units inside it are kept, and a null string gives an empty text.
std::u16string TextOf(const Variant& value) {
  Variant text;
  if (Failed(VariantChangeType(&text, &value, 0, VT_BSTR))) return u"?";
  std::u16string result(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

// A caller may pass no place for the answer, and then nothing is allocated that no one would free.
// Otherwise the new string belongs to the result, and whoever clears the result frees it.
void SetText(Variant* result, const std::u16string& text) {
  if (!result) return;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

/// The least bind context that carries a download's callback.
class BindContext final : public IBindCtx {
 public:
  // The callback is kept without a reference: it is a field of the control, which fakes its own
  // count. The context starts with one reference, which belongs to its maker; Download gives it up
  // after binding, and whoever still needs the context must hold another.
  explicit BindContext(IUnknown* callback) : callback_(callback) {}
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IBindCtx ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  // The new count is kept in a local, because the field is gone once the object has deleted
  // itself.
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT RegisterObjectBound(IUnknown*) override { return S_OK; }
  HRESULT RevokeObjectBound(IUnknown*) override { return S_OK; }
  HRESULT ReleaseBoundObjects() override { return S_OK; }
  HRESULT SetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetRunningObjectTable(void**) override { return E_NOTIMPL; }
  HRESULT RegisterObjectParam(const char16_t*, IUnknown*) override { return E_NOTIMPL; }
  // One key is known, the customary one for a download's status callback, and any other fails. The
  // reference added here is the caller's to release.
  HRESULT GetObjectParam(const char16_t* key, IUnknown** object) override {
    if (std::u16string_view(key) != u"_BSCB_Holder_") return E_FAIL;
    *object = callback_;
    callback_->AddRef();
    return S_OK;
  }
  HRESULT EnumObjectParam(void**) override { return E_NOTIMPL; }
  HRESULT RevokeObjectParam(const char16_t*) override { return E_NOTIMPL; }

 private:
  ~BindContext() = default;
  std::atomic<uint32_t> references_ = 1;
  IUnknown* callback_;
};

class TestControl;

/// Collects what a download delivers.
class DownloadCallback final : public IBindStatusCallback {
 public:
  // The callback is a field of the control, so the interface pointers given out here are good for
  // as long as the control lives.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IBindStatusCallback ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // The object is part of TestControl and must not delete itself, so the numbers are fixed and
  // releasing has no effect.
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  // Download reads this state when BindToStorage returns. "running" tells it that the end is still
  // to come and that the stream must be kept until then.
  HRESULT OnStartBinding(uint32_t, IBinding*) override {
    state = u"running";
    return S_OK;
  }
  HRESULT GetPriority(int32_t*) override { return E_NOTIMPL; }
  HRESULT OnLowResource(uint32_t) override { return S_OK; }
  HRESULT OnProgress(uint32_t, uint32_t, uint32_t, const char16_t*) override { return S_OK; }
  HRESULT OnStopBinding(HRESULT result, const char16_t*) override {
    state = Succeeded(result) ? u"done" : u"failed";
    // The field is emptied before the release, so a call that comes back in the middle finds no
    // stream to release again. If the download ends inside BindToStorage, the field is still null
    // here, and Download releases the stream itself.
    if (stream) std::exchange(stream, nullptr)->Release();
    return S_OK;
  }
  HRESULT GetBindInfo(uint32_t*, void*) override { return S_OK; }
  // Reads until a read fails or brings nothing, and adds to what earlier calls brought. With 150
  // bytes waiting and full reads, the blocks are 64, 64 and 22 bytes; a short read is fine, since
  // the count read decides how much is appended.
  HRESULT OnDataAvailable(uint32_t, uint32_t, FormatEtc*, StgMedium* medium) override {
    char block[64];
    uint32_t read = 0;
    while (medium && medium->stream && Succeeded(medium->stream->Read(block, sizeof block, &read)) && read > 0)
      data.append(block, read);
    return S_OK;
  }
  HRESULT OnObjectAvailable(const Guid&, IUnknown*) override { return S_OK; }

  std::string data;
  std::u16string state = u"none";
  IStream* stream = nullptr;
};

// One object plays all the parts that a host may ask of an embedded control. A script reaches it
// through Invoke, the host through the other interfaces, and each side can be checked against the
// other: what the host does is gathered in texts that the script reads through "calls",
// "activation" and "pointer".
class TestControl final : public IDispatch,
                          public IProvideClassInfo,
                          public IObjectWithSite,
                          public IOleObject,
                          public IViewObjectEx,
                          public IOleInPlaceObjectWindowless,
                          public IOleInPlaceActiveObject,
                          public IPersistPropertyBag,
                          public IConnectionPointContainer,
                          public IOleControl {
 public:
  // The variants differ by these arguments alone. The typing, the persistence and the last two
  // flags decide which interfaces QueryInterface admits to; the status bits are what GetMiscStatus
  // reports. The defaults give a control that has a view and a windowless object but cannot be
  // loaded.
  explicit TestControl(Typing typing, uint32_t misc_status = 0, Persistence persistence = Persistence::None,
                       bool has_windowless_object = true, bool has_view = true)
      : typing_(typing),
        misc_status_(misc_status),
        persistence_(persistence),
        has_windowless_object_(has_windowless_object),
        has_view_(has_view) {}

  // With so many bases, IUnknown is answered through IDispatch each time, so that comparing
  // identities works. What is refused depends on the variant: without a windowless object,
  // IOleInPlaceObject is still answered and the windowless one is not. A stream is served by a
  // separate field, because InitNew is the same method in both persistence interfaces, and one
  // override could not tell which of them the host had called.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch)
      *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IProvideClassInfo && typing_ == Typing::Class)
      *object = static_cast<IProvideClassInfo*>(this);
    else if (iid == IID_IObjectWithSite)
      *object = static_cast<IObjectWithSite*>(this);
    else if (iid == IID_IOleObject)
      *object = static_cast<IOleObject*>(this);
    else if ((iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx) && has_view_)
      *object = static_cast<IViewObjectEx*>(this);
    else if (iid == IID_IOleInPlaceObject || (iid == IID_IOleInPlaceObjectWindowless && has_windowless_object_))
      *object = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
      *object = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IPersistPropertyBag && persistence_ == Persistence::BagOrStream)
      *object = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IPersistStreamInit && persistence_ != Persistence::None)
      *object = static_cast<IPersistStreamInit*>(&stream_);
    else if (iid == IID_IConnectionPointContainer)
      *object = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IOleControl)
      *object = static_cast<IOleControl*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // The new site is held before the old one is released. Setting the same site twice would
  // otherwise let its count touch zero in between. Taking the site away is noted as well, so the
  // record shows whether the host does so at the end.
  HRESULT SetSite(IUnknown* site) override {
    Note(site ? u"with site" : u"no site");
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  // The reference comes from the site's own QueryInterface and belongs to the caller. Without a
  // site there is nothing to ask, and it fails.
  HRESULT GetSite(const Guid& iid, void** site) override {
    if (!site_) return E_FAIL;
    return site_->QueryInterface(iid, site);
  }
  uint32_t AddRef() override { return ++references_; }
  // The last release ends the object, so a method that may drop the last reference must not touch
  // a field afterwards.
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // As an embeddable object: it asks its client site to activate it in place without a window, and notes in
  // "activation" what the site answered.
  HRESULT SetClientSite(IOleClientSite* site) override {
    // Only a real site is noted; unlike in SetSite, taking it away leaves no trace in the record.
    // The client site and the site of SetSite are kept apart: placement and activation go through
    // this one, services of the browser through the other.
    if (site) Note(u"site");
    if (site) site->AddRef();
    if (client_site_) client_site_->Release();
    client_site_ = site;
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    // The assignment in the condition also writes null when there is no client site, and the call
    // still succeeds. A reference is added only when there is something to give.
    if ((*site = client_site_)) client_site_->AddRef();
    return S_OK;
  }
  HRESULT SetHostNames(const char16_t* application, const char16_t*) override {
    Note(u"names:" + std::u16string(application ? application : u""));
    return S_OK;
  }
  // Leaves the in-place state once: the site is told, released and forgotten, so a second call
  // does nothing. From then on Draw and OnWindowMessage refuse, as both look at the same field.
  HRESULT Close(uint32_t) override {
    if (!in_place_site_) return S_OK;
    static_cast<void>(in_place_site_->OnInPlaceDeactivateEx(true));
    in_place_site_->Release();
    in_place_site_ = nullptr;
    return S_OK;
  }
  HRESULT SetMoniker(uint32_t, IMoniker*) override { return E_NOTIMPL; }
  HRESULT GetMoniker(uint32_t, uint32_t, IMoniker**) override { return E_NOTIMPL; }
  HRESULT InitFromData(void*, bool, uint32_t) override { return E_NOTIMPL; }
  HRESULT GetClipboardData(uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT DoVerb(int32_t verb, void*, IOleClientSite* site, int32_t, OleWindowHandle, const ComRect*) override {
    // Noted before any check, so a verb that is then refused is in the record too. In-place
    // activation, whose number is -5, is written as "verb-5".
    Note(u"verb" + Number(verb));
    // Activation for the user builds on activation in place. Without a site from an earlier
    // in-place activation, this verb falls through to the next line and is refused as not
    // implemented.
    if (verb == OLEIVERB_UIACTIVATE && in_place_site_) return ActivateForTheUser();
    if (verb != OLEIVERB_INPLACEACTIVATE || !site) return E_NOTIMPL;
    IOleInPlaceSiteEx* in_place = nullptr;
    if (Failed(site->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&in_place))) || !in_place) {
      activation_ = u"no in-place site";
      return E_FAIL;
    }
    // Compared with S_OK and not tested for success, because a site says no with S_FALSE, which
    // counts as a success code.
    if (in_place->CanInPlaceActivate() != S_OK) {
      in_place->Release();
      activation_ = u"refused";
      return E_FAIL;
    }
    bool no_redraw = false;
    // The site is told of the activation before it is asked for the place and the window, and the
    // flag tells it that no window will be made.
    static_cast<void>(in_place->OnInPlaceActivateEx(&no_redraw, ACTIVATE_WINDOWLESS));
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    ComRect position, clip;
    static_cast<void>(in_place->GetWindowContext(&frame, &document, &position, &clip, nullptr));
    // The handle starts as something other than null, namely its own address. The text " no
    // window" then appears only if the site wrote a null itself; a site that leaves the handle
    // alone is told apart.
    OleWindowHandle window = &window;
    const HRESULT windowed = in_place->GetWindow(&window);
    // It would draw at once; the site lends it a context before the host window has a place.
    auto* windowless = static_cast<IOleInPlaceSiteWindowless*>(in_place);
    // The surface is given back at once and nothing is drawn on it. How the site answered is kept
    // for the probe "activation dc".
    DrawingSurface* surface = nullptr;
    const HRESULT lent = windowless->GetDC(nullptr, 0, &surface);
    dc_at_activation_ = Code(lent);
    if (Succeeded(lent)) static_cast<void>(windowless->ReleaseDC(surface));
    // For a place 200 by 100 whose site answers S_FALSE and a null window, the text is "windowless
    // 200x100 no window".
    activation_ = u"windowless " + Number(position.right - position.left) + u"x" +
                  Number(position.bottom - position.top) + (windowed == S_FALSE && !window ? u" no window" : u"");
    // The reference that QueryInterface gave is kept here and is released by Close or the
    // destructor. A site from an earlier activation is released first, and the refusing path above
    // releases its own.
    if (in_place_site_) in_place_site_->Release();
    in_place_site_ = in_place;
    return S_OK;
  }
  HRESULT EnumVerbs(void**) override { return E_NOTIMPL; }
  HRESULT Update() override { return S_OK; }
  HRESULT IsUpToDate() override { return S_OK; }
  HRESULT GetUserClassID(Guid*) override { return E_NOTIMPL; }
  HRESULT GetUserType(uint32_t, char16_t**) override { return E_NOTIMPL; }
  HRESULT SetExtent(uint32_t, const int32_t*) override {
    Note(u"extent");
    return S_OK;
  }
  HRESULT GetExtent(uint32_t, int32_t*) override { return E_NOTIMPL; }
  // The sink is not kept, as the control has nothing to tell it. The host gets a fixed cookie, and
  // Unadvise takes that one alone, so "unadvise" in the record shows that the host kept its
  // cookie.
  HRESULT Advise(IAdviseSink* sink, uint32_t* cookie) override {
    if (!sink || !cookie) return E_INVALIDARG;
    Note(u"advise");
    *cookie = kAdviseCookie;
    return S_OK;
  }
  HRESULT Unadvise(uint32_t cookie) override {
    if (cookie != kAdviseCookie) return E_INVALIDARG;
    Note(u"unadvise");
    return S_OK;
  }
  HRESULT EnumAdvise(void**) override { return E_NOTIMPL; }
  // The same bits for each aspect. The host reads here, before it sets anything up, whether the
  // control is invisible or wants its client site first.
  HRESULT GetMiscStatus(uint32_t, uint32_t* status) override {
    if (status) *status = misc_status_;
    return S_OK;
  }
  HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

  // As a control that keeps its properties in a bag.
  HRESULT GetClassID(Guid* class_id) override {
    if (!class_id) return E_POINTER;
    *class_id = kBagControlClassId;
    return S_OK;
  }
  // Stands for a fresh start without saved properties. The stream's InitNew notes "init stream"
  // instead, so the record tells which interface the host chose.
  HRESULT InitNew() override {
    Note(u"init bag");
    return S_OK;
  }
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
    if (!bag) return E_POINTER;
    // The bag variant asks for its client site first. "load with site" shows that the host did so,
    // and a plain "load" that it loaded the control too early.
    Note(client_site_ ? u"load with site" : u"load");
    Variant value;
    // When the bag has no greeting, the field keeps "hello". Whatever type the bag answers is
    // turned into text.
    if (Succeeded(bag->Read(u"greeting", &value, log))) greeting_ = TextOf(value);
    VariantClear(&value);
    return S_OK;
  }
  HRESULT Save(IPropertyBag*, bool, bool) override { return E_NOTIMPL; }

  /// Fills what it is given with its "color": "blue", or six hexadecimal digits; green otherwise.
  HRESULT Draw(uint32_t aspect, int32_t, void*, void*, DrawingSurface*, DrawingSurface* surface, const ComRect* bounds,
               const ComRect*, bool (*)(uintptr_t), uintptr_t) override {
    // The pixels are written directly, so a surface without pixels is refused along with other
    // aspects than the content.
    if (aspect != DVASPECT_CONTENT || !surface || !surface->pixels || !bounds) return E_INVALIDARG;
    // Drawing before activation is an error of the host's. It returns ahead of the counter, so
    // "activation" does not gain ", drawn" from such a call.
    if (!in_place_site_) return E_UNEXPECTED;
    uint32_t color = 0xFF20A040;
    if (color_ == u"blue") color = 0xFF0000FF;
    // Six units are read as red, green and blue, two digits each, with the alpha forced to full:
    // "FF8000" gives 0xFFFF8000. A unit that is no digit adds 0 and clears the flag, and the
    // default green stays. "blue" has four units and does not come here.
    if (color_.size() == 6) {
      uint32_t value = 0;
      bool hex = true;
      for (const char16_t c : color_) {
        const char16_t lower = c >= u'A' && c <= u'F' ? static_cast<char16_t>(c + 32) : c;
        const int digit = lower >= u'0' && lower <= u'9'   ? lower - u'0'
                          : lower >= u'a' && lower <= u'f' ? lower - u'a' + 10
                                                           : -1;
        hex = hex && digit >= 0;
        value = value * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
      }
      if (hex) color = 0xFF000000u | value;
    }
    // The area is cut to both the bounds and the surface, so bounds that reach outside write no
    // pixel there. On a surface 100 wide, bounds from 10 to 110 fill the columns 10 to 89, since
    // the clear strip takes the last 20 of the bounds.
    for (int32_t y = std::max(bounds->top, 0); y < std::min(bounds->bottom, surface->height); ++y) {
      // Rows are found by the surface's own stride in bytes, which need not be its width times
      // four.
      auto* row = reinterpret_cast<uint32_t*>(surface->pixels + static_cast<ptrdiff_t>(y) * surface->bytes_per_row);
      for (int32_t x = std::max(bounds->left, 0); x < std::min(bounds->right - kClearStrip, surface->width); ++x)
        row[x] = color;
    }
    ++draws_;
    return S_OK;
  }
  // Active without a window, it notes each press and release of the pointer in "pointer".
  HRESULT GetWindow(OleWindowHandle* window) override {
    // An object without a window answers with a failure and a null handle; a host must not go
    // looking for a window to move.
    if (window) *window = nullptr;
    return E_FAIL;
  }
  HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return S_OK; }
  HRESULT UIDeactivate() override { return S_OK; }
  // The size alone is noted, not the position: a place 60 wide and 30 high gives "rects 60x30".
  // Both rectangles must be there, though the clip is not used.
  HRESULT SetObjectRects(const ComRect* position, const ComRect* clip) override {
    if (!position || !clip) return E_POINTER;
    Note(u"rects " + Number(position->right - position->left) + u"x" + Number(position->bottom - position->top));
    return S_OK;
  }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT OnWindowMessage(uint32_t message, uintptr_t buttons, intptr_t point, intptr_t* result) override {
    // The calls to Site() below need the in-place site, so before activation each message is left
    // to the host with S_FALSE.
    if (!in_place_site_) return S_FALSE;
    // A notification that its container sends back to it is noted, and answered with 7.
    if (message >= 0x2000 && message < 0x4000) {
      // Both numbers are written in decimal, so the message 0x2111 appears as "reflected 8465,"
      // and then the word parameter.
      Note(u"reflected " + Number(static_cast<int32_t>(message)) + u"," + Number(static_cast<int32_t>(buttons)));
      if (result) *result = 7;
      return S_OK;
    }
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) return TakeKey(message, buttons);
    // A press holds the pointer until its release, so a drag that leaves the control still reaches it.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
      static_cast<void>(Site()->SetCapture(message == WM_LBUTTONDOWN));
    // A move counts as a drag only while the site says with S_OK that this control has the
    // pointer. The capture is set just above, so it holds for moves after a press and ends with
    // the release. Other moves and other messages are not taken.
    const char16_t* kind = message == WM_LBUTTONDOWN                                 ? u"down"
                           : message == WM_LBUTTONUP                                 ? u"up"
                           : message == WM_MOUSEMOVE && Site()->GetCapture() == S_OK ? u"drag"
                                                                                     : nullptr;
    if (!kind) return S_FALSE;
    if (!pointer_.empty()) pointer_ += u"|";
    // The point has x in its low 16 bits and y in the next 16. A press at 10, 20 comes as
    // 0x0014000A and is noted as "down10,20", with "+" after it if the message says that the left
    // button is held.
    pointer_ += kind + Number(static_cast<int32_t>(point & 0xFFFF)) + u"," +
                Number(static_cast<int32_t>((point >> 16) & 0xFFFF)) + (buttons & MK_LBUTTON ? u"+" : u"");
    if (result) *result = 0;
    return S_OK;
  }
  HRESULT GetDropTarget(void**) override { return E_NOTIMPL; }

  // As an active object it takes a key that goes down as a shortcut of its own, and notes each message it is offered.
  HRESULT TranslateAccelerator(const ComMessage* message) override {
    if (!message) return E_POINTER;
    Note(u"shortcut " + Number(static_cast<int32_t>(message->message)) + u"," +
         Number(static_cast<int32_t>(message->wparam)));
    return message->message == WM_KEYDOWN ? S_OK : S_FALSE;
  }
  HRESULT OnFrameWindowActivate(bool) override { return S_OK; }
  HRESULT OnDocWindowActivate(bool) override { return S_OK; }
  HRESULT ResizeBorder(const ComRect*, IOleInPlaceUIWindow*, bool) override { return S_OK; }
  HRESULT EnableModeless(bool) override { return S_OK; }

  HRESULT GetColorSet(uint32_t, int32_t, void*, void*, DrawingSurface*, void**) override { return E_NOTIMPL; }
  HRESULT Freeze(uint32_t, int32_t, void*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT Unfreeze(uint32_t) override { return E_NOTIMPL; }
  // The sink is asked for its interface to see that it is a real one, and released at once, as no
  // view change is ever reported to it. A null sink is how the host withdraws, and is noted as
  // "view unadvise".
  HRESULT SetAdvise(uint32_t aspects, uint32_t, IAdviseSink* sink) override {
    if (aspects != DVASPECT_CONTENT) return E_INVALIDARG;
    IAdviseSink* answered = nullptr;
    if (sink && Failed(sink->QueryInterface(IID_IAdviseSink, reinterpret_cast<void**>(&answered))))
      return E_NOINTERFACE;
    if (answered) answered->Release();
    Note(sink ? u"view advise" : u"view unadvise");
    return S_OK;
  }
  HRESULT GetAdvise(uint32_t*, uint32_t*, IAdviseSink**) override { return E_NOTIMPL; }
  HRESULT GetExtent(uint32_t, int32_t, void*, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetRect(uint32_t, ComRect*) override { return E_NOTIMPL; }
  HRESULT GetViewStatus(uint32_t*) override { return E_NOTIMPL; }
  /// It leaves a strip of 20 pixels along its right edge undrawn, where the page behind it takes the pointer.
  HRESULT QueryHitPoint(uint32_t aspect, const ComRect* bounds, ComPoint location, int32_t,
                        uint32_t* hit_result) override {
    if (aspect != DVASPECT_CONTENT || !bounds || !hit_result) return E_INVALIDARG;
    // This looks at the left, top and bottom edges; the right edge is sorted out below, where the
    // strip begins. With bounds from 0 to 100, x at 79 is a hit, 80 is transparent and 100 is
    // outside.
    const bool inside = location.x >= bounds->left && location.y >= bounds->top && location.y < bounds->bottom;
    *hit_result = !inside                                    ? HITRESULT_OUTSIDE
                  : location.x < bounds->right - kClearStrip ? HITRESULT_HIT
                  : location.x < bounds->right               ? HITRESULT_TRANSPARENT
                                                             : HITRESULT_OUTSIDE;
    return S_OK;
  }
  HRESULT QueryHitRect(uint32_t, const ComRect*, const ComRect*, int32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetNaturalExtent(uint32_t, int32_t, void*, void*, void*, int32_t*) override { return E_NOTIMPL; }

  // As a control, it notes each ambient property that its site says has changed.
  HRESULT GetControlInfo(void*) override { return E_NOTIMPL; }
  HRESULT OnMnemonic(void*) override { return E_NOTIMPL; }
  // The id goes into the record as it is: a change of the user mode, -709, is noted as
  // "ambient-709".
  HRESULT OnAmbientPropertyChange(int32_t id) override {
    Note(u"ambient" + Number(id));
    return S_OK;
  }
  HRESULT FreezeEvents(bool) override { return S_OK; }

  // Its events go out through one connection point.
  HRESULT EnumConnectionPoints(void**) override { return E_NOTIMPL; }
  // The point is a field of the control and passes its counting on to it, so the reference is
  // added to the control. While a host holds the point, the control cannot go. Another interface
  // than the events' is refused with the code for a missing connection.
  HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != kTestEventsIid) return CONNECT_E_NOCONNECTION;
    *point = &events_;
    AddRef();
    return S_OK;
  }

  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t index, uint32_t, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    // Both other typings describe the default interface here. The class, with its events, is told
    // through GetClassInfo alone.
    if (typing_ == Typing::None) return E_NOTIMPL;
    if (index != 0) return DISP_E_BADINDEX;
    *info = &InterfaceDescription();
    return S_OK;
  }
  // It does not check the typing, since QueryInterface gives this interface only to a control that
  // describes its class.
  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = &ClassDescription();
    return S_OK;
  }
  // One name at a time: a caller that also wants ids for named parameters is refused. An unknown
  // name writes the unknown id as well as failing, so a caller that reads the id regardless does
  // not take a stale one.
  HRESULT GetIDsOfNames(const Guid&, char16_t** names, uint32_t count, uint32_t, int32_t* ids) override {
    if (count != 1) return E_INVALIDARG;
    for (const Name& name : kNames) {
      if (SameIgnoringCase(names[0], name.text)) {
        ids[0] = name.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(int32_t id, const Guid&, uint32_t, uint16_t flags, DispParams* parameters, Variant* result, ExcepInfo*,
                 uint32_t*) override {
    // The result starts out empty. A member that succeeds without writing to it, such as
    // "nothing", thereby answers an empty value.
    if (result) VariantInit(result);
    // Missing parameters count as none, which keeps the lambda below from being used on them. For
    // add(1, 2, 3) the array holds 3, 2, 1, so argument(0) reads place 2 and gets the 1.
    const uint32_t count = parameters ? parameters->argument_count : 0;
    // Arguments come last first.
    const auto argument = [&](uint32_t index) -> const Variant& { return parameters->arguments[count - 1 - index]; };
    // The flags are bits and may come together: a caller that cannot tell a property from a method
    // sets both the get and the method bit. So each is tested on its own.
    const bool get = flags & DISPATCH_PROPERTYGET;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const bool method = flags & DISPATCH_METHOD;
    switch (id) {
      case kGreeting:
      case kColor:
      case kUrl:
      case kWidth:
      case kHeight: {
        // The five properties share one path: the id picks the field, and what follows reads or
        // writes it through the reference. Anything not named here falls to the url, so a sixth
        // property needs its own branch.
        std::u16string& property = id == kGreeting ? greeting_
                                   : id == kColor  ? color_
                                   : id == kWidth  ? width_
                                   : id == kHeight ? height_
                                                   : url_;
        if (put && count == 1) {
          // Values are kept as text whatever type they come in: a width set to the number 200 is
          // read back as "200".
          property = TextOf(parameters->arguments[0]);
          for (const Name& name : kNames)
            if (name.id == id) Note(u"put:" + std::u16string(name.text));
          return S_OK;
        }
        // Called without arguments, as by a caller that does not know it for a property, it is read.
        if (!get && !(method && count == 0)) return DISP_E_MEMBERNOTFOUND;
        SetText(result, property);
        return S_OK;
      }
      // Any number of arguments will do, and none gives 0. Each is converted to a double first, so
      // the text "2" adds 2, while one that is no number fails the whole call. The sum is cut, not
      // rounded: 1.5 and 1.2 give 2.
      case kAdd: {
        if (!method) return DISP_E_MEMBERNOTFOUND;
        double sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
          Variant number;
          if (Failed(VariantChangeType(&number, &argument(i), 0, VT_R8))) return DISP_E_TYPEMISMATCH;
          sum += number.dblVal;
        }
        if (result) {
          result->vt = VT_I4;
          result->lVal = static_cast<int32_t>(sum);
        }
        return S_OK;
      }
      case kEcho:
        if (!method) return DISP_E_MEMBERNOTFOUND;
        // The result gets a copy of its own, so it stays good after the caller frees the
        // arguments. Without an argument the answer is empty.
        return count >= 1 && result ? VariantCopy(result, &argument(0)) : S_OK;
      // Tells in what type each argument arrived. Objects, nulls and empties are named by kind
      // before any conversion to text is tried: for 1, null and "a" the answer is "1,null,a".
      case kDescribe: {
        if (!method) return DISP_E_MEMBERNOTFOUND;
        std::u16string text;
        for (uint32_t i = 0; i < count; ++i) {
          if (i) text += u",";
          const Variant& value = argument(i);
          text += value.vt == VT_DISPATCH ? u"control"
                  : value.vt == VT_NULL   ? u"null"
                  : value.vt == VT_EMPTY  ? u"empty"
                                          : TextOf(value);
        }
        SetText(result, text);
        return S_OK;
      }
      case kCount:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_I4;
        result->lVal = static_cast<int32_t>(items_.size());
        return S_OK;
      case kItem: {
        if (count < 1) return DISP_E_BADINDEX;
        Variant index;
        // A put has the value first, as its named argument, and the index after it.
        if (Failed(VariantChangeType(&index, &parameters->arguments[put ? 1 : 0], 0, VT_I4)))
          return DISP_E_TYPEMISMATCH;
        // The sign is tested before the conversion to an unsigned size. With the three items of
        // the start, 0 to 2 are good and 3 is refused, also for a put, so the list cannot grow.
        if (index.lVal < 0 || static_cast<size_t>(index.lVal) >= items_.size()) return DISP_E_BADINDEX;
        if (put) {
          if (count != 2) return DISP_E_BADINDEX;
          items_[static_cast<size_t>(index.lVal)] = TextOf(parameters->arguments[0]);
          return S_OK;
        }
        SetText(result, items_[static_cast<size_t>(index.lVal)]);
        return S_OK;
      }
      // Success without touching the result is the whole point: the script sees an empty value,
      // where "none" gives it a null one.
      case kNothing: return method ? S_OK : DISP_E_MEMBERNOTFOUND;
      case kNone:
        if (!method) return DISP_E_MEMBERNOTFOUND;
        if (result) result->vt = VT_NULL;
        return S_OK;
      case kSelf:
      case kChild:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        // The child is made at the first request and kept, so later requests give the same object.
        // It shares the typing, but has the default for each other argument. Its first reference
        // stays with this control, and the caller gets another.
        if (id == kChild && !child_) child_ = new TestControl(typing_);
        result->vt = VT_DISPATCH;
        result->pdispVal = id == kSelf ? this : child_;
        result->pdispVal->AddRef();
        return S_OK;
      case kDownload: {
        if (!method || count != 1 || argument(0).vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        SetText(result, Download(argument(0).bstrVal));
        return S_OK;
      }
      case kDownloaded:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, std::u16string(callback_.data.begin(), callback_.data.end()));
        return S_OK;
      case kDownloadState:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, callback_.state);
        return S_OK;
      case kNavigate:
      case kOpenWindow:
      case kAssign:
      case kLocation:
      case kProbe: {
        if (!method || count < 1 || argument(0).vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        // The two later arguments are optional, and one that is not a string counts as left out.
        // The pointers stay good for the length of the call, as the caller owns the strings.
        const char16_t* second = count >= 2 && argument(1).vt == VT_BSTR ? argument(1).bstrVal : nullptr;
        const char16_t* third = count >= 3 && argument(2).vt == VT_BSTR ? argument(2).bstrVal : nullptr;
        SetText(result, id == kNavigate     ? Navigate(argument(0).bstrVal, second, third)
                        : id == kOpenWindow ? OpenWindow(argument(0).bstrVal, second)
                        : id == kAssign     ? Assign(argument(0).bstrVal)
                        : id == kLocation   ? LocationPart(argument(0).bstrVal)
                                            : Probe(argument(0).bstrVal));
        return S_OK;
      }
      case kLocationUrl: {
        if (!get) return DISP_E_MEMBERNOTFOUND;
        IWebBrowser2* browser = nullptr;
        if (Failed(Service(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
          // What fails on the way is told to the script as text with a successful call, so a test
          // reads the reason and does not have to catch an exception.
          SetText(result, u"no browser");
          return S_OK;
        }
        Bstr url = nullptr;
        const HRESULT got = browser->get_LocationURL(&url);
        browser->Release();
        // The text is copied before the string is freed. A null string with a good code gives an
        // empty text, and a failure gives its code in words.
        SetText(result, Succeeded(got) ? std::u16string(url ? url : u"", SysStringLen(url)) : Code(got));
        SysFreeString(url);
        return S_OK;
      }
      case kPointer:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, pointer_);
        return S_OK;
      case kActivation:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        // The first part is fixed by DoVerb, while ", drawn" is added when it is read, once Draw
        // has filled a surface at least one time.
        SetText(result, activation_ + (draws_ ? u", drawn" : u""));
        return S_OK;
      case kFire: {
        if (!method || count != 1) return DISP_E_TYPEMISMATCH;
        if (result) {
          result->vt = VT_I4;
          result->lVal = events_.Fire(TextOf(argument(0)));
        }
        return S_OK;
      }
      case kCalls:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, calls_);
        return S_OK;
      case kSize:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        // Built from the two texts as they were handed over. A control that got neither answers
        // "nonexnone", which tells a missing size from a size of zero.
        SetText(result, width_ + u"x" + height_);
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  // The record moves to a global because test_control_record is asked after the control is gone.
  // It is copied before the child is released: if that was the child's last reference, the child's
  // own destructor then writes its record over this one. The sinks of the events are released
  // later, by the destructor of the field that holds them.
  ~TestControl() {
    released_calls = calls_;
    if (child_) child_->Release();
    if (callback_.stream) callback_.stream->Release();
    if (site_) site_->Release();
    if (in_place_site_) in_place_site_->Release();
    if (client_site_) client_site_->Release();
  }

  // Gives the results that the tests expect a word, and any other its unsigned decimal value:
  // E_NOINTERFACE, 0x80004002, reads "code 2147500034".
  static std::u16string Code(HRESULT result) {
    if (result == S_OK) return u"ok";
    if (result == S_FALSE) return u"no";
    if (result == E_NOTIMPL) return u"not implemented";
    if (result == E_FAIL) return u"failed";
    if (result == E_INVALIDARG) return u"invalid";
    std::string digits = std::to_string(static_cast<uint32_t>(result));
    return u"code " + std::u16string(digits.begin(), digits.end());
  }

  /// What its in-place site tells of the frame around it, asked twice: its size, keys and whether it kept them.
  std::u16string FrameOfItsWindow() {
    if (!in_place_site_) return u"not active";
    // Both sizes start at 0, so "sized" in the answer proves that the host filled in the
    // structure's size. Two structures are filled one after the other to compare the key tables
    // they point to.
    OleInPlaceFrameInfo first{.size = 0}, second{.size = 0};
    for (OleInPlaceFrameInfo* info : {&first, &second}) {
      IOleInPlaceFrame* frame = nullptr;
      IOleInPlaceUIWindow* document = nullptr;
      ComRect position, clip;
      if (const HRESULT got = in_place_site_->GetWindowContext(&frame, &document, &position, &clip, info); Failed(got))
        return Code(got);
    }
    // The same pointer in both answers means that the host keeps one table and does not make a new
    // one for each call; the table's length must also match the count it reports.
    const bool kept = first.accelerators && first.accelerators == second.accelerators &&
                      first.accelerators->size() == first.accelerator_count;
    return (first.size == sizeof(OleInPlaceFrameInfo) ? u"sized, " : u"unsized, ") +
           Number(static_cast<int32_t>(first.accelerator_count)) + u" keys" + (kept ? u" kept" : u"") +
           (first.mdi_app ? u", MDI" : u"") + (first.frame ? u", a frame window" : u"");
  }

  /// Gives its host a site of its own through the host's IObjectWithSite, and tells what the host then answers for
  /// its container and services, and after it has taken the site back.
  std::u16string SiteOfItsHost() {
    IObjectWithSite* host = nullptr;
    if (!client_site_ || Failed(client_site_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&host))))
      return u"no site of its own";
    IServiceProvider* services = nullptr;
    if (Failed(client_site_->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services)))) {
      host->Release();
      return u"no services";
    }
    // The site lives on this stack, so it must be taken back from the host before the method
    // returns. The "unset" step below does that, and no early return may come between the two.
    OwnSite own;
    // The pointers are compared before the release and not followed afterwards. The cast matters:
    // the container part of the site has another address than the rest of the object.
    const auto container = [&] {
      IOleContainer* found = nullptr;
      if (Failed(client_site_->GetContainer(&found)) || !found) return u"none";
      const bool mine = found == static_cast<IOleContainer*>(&own);
      found->Release();
      return mine ? u"mine" : u"the host's";
    };
    // Only the code is of interest, so what was found is released at once; this also keeps the
    // site's count honest for the check at the end.
    const auto service = [&](const Guid& id, const Guid& iid) {
      IUnknown* found = nullptr;
      const HRESULT got = services->QueryService(id, iid, reinterpret_cast<void**>(&found));
      if (found) found->Release();
      return Code(got);
    };
    IUnknown* kept = nullptr;
    std::u16string answer = u"before: " + Code(host->GetSite(IID_IUnknown, reinterpret_cast<void**>(&kept)));
    answer += u"; set: " + Code(host->SetSite(static_cast<IServiceProvider*>(&own)));
    // Asked for as a container, to get a pointer that can be compared with the container part. The
    // reference is given back, or the count could not return to zero.
    if (Succeeded(host->GetSite(IID_IOleContainer, reinterpret_cast<void**>(&kept))) && kept) {
      answer += kept == static_cast<IOleContainer*>(&own) ? u", kept" : u", another kept";
      kept->Release();
    }
    // Each step on its own, since the host changes between them.
    answer += u", container " + std::u16string(container());
    answer += u", own service " + service(kOwnServiceId, IID_IOleContainer);
    answer += u", browser " + service(IID_IWebBrowser2, IID_IWebBrowser2);
    answer += u"; unset: " + Code(host->SetSite(nullptr));
    answer += u", container " + std::u16string(container());
    answer += u", own service " + service(kOwnServiceId, IID_IOleContainer);
    // Each reference that was handed out in the steps above has been returned by now, so a count
    // above zero is one that the host still has.
    answer += own.references == 0 ? u", let go" : u", still held";
    services->Release();
    host->Release();
    return answer;
  }

  // Gets a browser object by using one id for both the service and the interface. It goes through
  // the site that SetSite gave, not the client site, and fails when there is none. The object
  // found is the caller's to release.
  HRESULT Service(const Guid& iid, void** object) {
    IServiceProvider* services = nullptr;
    if (!site_ || Failed(site_->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))))
      return E_FAIL;
    const HRESULT found = services->QueryService(iid, iid, object);
    services->Release();
    return found;
  }

  /// The browser's Navigate2 with `target` when given, and `post` as bytes when given.
  std::u16string Navigate(const char16_t* url, const char16_t* target, const char16_t* post) {
    IWebBrowser2* browser = nullptr;
    if (const HRESULT found = Service(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)); Failed(found))
      return u"no browser: " + Code(found);
    // All five start empty, and empty is how an optional argument is left out. The flags stay so
    // in each case, the frame without a target, and the data and headers without a post.
    Variant address, flags, frame, data, headers;
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(url);
    if (target) {
      frame.vt = VT_BSTR;
      frame.bstrVal = SysAllocString(target);
    }
    if (post) {
      // Each unit becomes one byte, its low eight bits, and no zero is added at the end: "a=1"
      // makes an array of three bytes. The text is therefore meant to be form data already encoded
      // in ASCII.
      const std::u16string_view body(post);
      data.vt = VT_ARRAY | VT_UI1;
      data.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<uint32_t>(body.size()));
      for (size_t i = 0; i < body.size(); ++i)
        static_cast<uint8_t*>(data.parray->data)[i] = static_cast<uint8_t>(body[i]);
      headers.vt = VT_BSTR;
      // Sent with a body only, since it is the body's type that it declares.
      headers.bstrVal = SysAllocString(u"Content-Type: application/x-www-form-urlencoded\r\n\r\n");
    }
    const HRESULT navigated = browser->Navigate2(&address, &flags, &frame, &data, &headers);
    browser->Release();
    // Frees the strings and the array that were allocated above; clearing one that stayed empty
    // does nothing. The flags are left out, as they never own anything.
    for (Variant* value : {&address, &frame, &data, &headers}) VariantClear(value);
    return Code(navigated);
  }

  std::u16string OpenWindow(const char16_t* url, const char16_t* name) {
    IHTMLWindow2* window = nullptr;
    if (Failed(Service(IID_IHTMLWindow2, reinterpret_cast<void**>(&window)))) return u"no window";
    Bstr address = SysAllocString(url);
    // Without a name a null string is passed, which counts as an empty one, and freeing it later
    // does nothing.
    Bstr window_name = name ? SysAllocString(name) : nullptr;
    IHTMLWindow2* opened = nullptr;
    const HRESULT result = window->open(address, window_name, nullptr, VARIANT_FALSE, &opened);
    SysFreeString(address);
    SysFreeString(window_name);
    window->Release();
    // The new window is not kept; the answer tells only how the call went.
    if (opened) opened->Release();
    return Code(result);
  }

  // The caller has to release what it gets, and must expect null, both when the site offers no
  // window and when the window gives no location. The window itself is released here either way.
  IHTMLLocation* Location() {
    IHTMLWindow2* window = nullptr;
    if (Failed(Service(IID_IHTMLWindow2, reinterpret_cast<void**>(&window)))) return nullptr;
    IHTMLLocation* location = nullptr;
    if (Failed(window->get_location(&location))) location = nullptr;
    window->Release();
    return location;
  }

  std::u16string Assign(const char16_t* url) {
    IHTMLLocation* location = Location();
    if (!location) return u"no location";
    Bstr address = SysAllocString(url);
    // The address is a string of this method's own, freed after the call, whatever the call
    // answered.
    const HRESULT result = location->assign(address);
    SysFreeString(address);
    location->Release();
    return Code(result);
  }

  std::u16string LocationPart(const char16_t* part) {
    IHTMLLocation* location = Location();
    if (!location) return u"no location";
    using Getter = HRESULT (IHTMLLocation::*)(Bstr*);
    const std::u16string_view name(part);
    // The name picks a method, which is then called in one place, so that reading, releasing and
    // reporting are the same for each part. A name that is not listed falls to toString.
    const Getter getter = name == u"href"       ? &IHTMLLocation::get_href
                          : name == u"protocol" ? &IHTMLLocation::get_protocol
                          : name == u"host"     ? &IHTMLLocation::get_host
                          : name == u"hostname" ? &IHTMLLocation::get_hostname
                          : name == u"port"     ? &IHTMLLocation::get_port
                          : name == u"pathname" ? &IHTMLLocation::get_pathname
                          : name == u"search"   ? &IHTMLLocation::get_search
                          : name == u"hash"     ? &IHTMLLocation::get_hash
                                                : &IHTMLLocation::toString;
    Bstr text = nullptr;
    const HRESULT got = (location->*getter)(&text);
    location->Release();
    const std::u16string answer = Succeeded(got) ? std::u16string(text ? text : u"", SysStringLen(text)) : Code(got);
    SysFreeString(text);
    return answer;
  }

  /// "dc N": draws its left half on what its site lends it for the flags N, or has the site paint the background.
  /// "move" and "clip": places itself through its client site, at (5, 20) of the document 60 by 30, or through a clip
  /// of 50 by 25 with itself at (-10, -5) in it. "document": the title of the empty document object; "parent": the host
  /// document's window; "put": a write to the location, which controls may not make; "ambient": the browser's user
  /// mode; "design": puts the browser in design mode, then reads the mode; "container": its client site's container,
  /// locked; "extended": whether its control site extends it as itself.
  std::u16string Probe(const char16_t* what) {
    // The names are tried from the top, each branch returning its answer. One that matches none,
    // "ambient" among them, reaches the end and reads the user mode. A new name must therefore be
    // handled above that point.
    const std::u16string_view name(what);
    if (name == u"frame") return FrameOfItsWindow();
    if (name == u"hostsite") return SiteOfItsHost();
    if (name == u"activation dc") return dc_at_activation_;
    if (name == u"show") return client_site_ ? Code(client_site_->ShowObject()) : u"no client site";
    // One digit after the space, so exactly four units: "dc 4" asks with the flags 4.
    if (name.starts_with(u"dc ") && name.size() == 4) {
      if (!in_place_site_) return u"not active";
      const uint32_t flags = name[3] - u'0';
      DrawingSurface* surface = nullptr;
      const HRESULT lent = Site()->GetDC(nullptr, flags, &surface);
      if (Failed(lent) || !surface) return u"not lent: " + Code(lent);
      // Asked while the first surface is still out, to tell how the site answers a second request
      // at that time. The first one is given back in the answer below.
      DrawingSurface* again = nullptr;
      const HRESULT second = Site()->GetDC(nullptr, 0, &again);
      // It draws its left half, unless the site paints the background for it.
      if (!(flags & OLEDC_PAINTBKGND)) {
        for (int32_t y = 0; y < surface->height; ++y)
          std::fill_n(reinterpret_cast<uint32_t*>(surface->pixels + static_cast<ptrdiff_t>(y) * surface->bytes_per_row),
                      surface->width / 2, 0xFFC000C0u);
      }
      return Code(lent) + u", again " + Code(second) + u", given back " + Code(Site()->ReleaseDC(surface));
    }
    if (name == u"move" || name == u"clip") {
      IControlPlacement* placement = nullptr;
      if (!client_site_ ||
          Failed(client_site_->QueryInterface(IID_IControlPlacement, reinterpret_cast<void**>(&placement))))
        return u"no placement";
      // Move takes a position and then a size; for the clip, the first pair is the control's
      // offset within the clip and the second the clip's size.
      const HRESULT placed = name == u"move" ? placement->Move(5, 20, 60, 30) : placement->Clip(-10, -5, 50, 25);
      placement->Release();
      return Code(placed);
    }
    if (name == u"attach") return HandItsPlaceToItsChild();
    if (name == u"windowless") {
      if (!in_place_site_) return u"not active";
      IUnknown* asked = nullptr;
      // Asks whether the site owns up to the windowless interface. The calls below are made in
      // either case, through the table that Site() relies on, and the answer ends in "asked" or
      // "not asked" by this.
      const bool answers =
          Succeeded(in_place_site_->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&asked)));
      if (asked) asked->Release();
      return u"may " + Code(Site()->CanWindowlessActivate()) + u", focus " + Code(Site()->GetFocus()) + u", capture " +
             Code(Site()->GetCapture()) + (answers ? u", asked" : u", not asked");
    }
    if (name == u"container") {
      IOleContainer* container = nullptr;
      if (!client_site_) return u"no client site";
      const HRESULT found = client_site_->GetContainer(&container);
      if (Failed(found) || !container) return u"no container: " + Code(found);
      const HRESULT locked = container->LockContainer(true);
      container->Release();
      return Code(locked);
    }
    if (name == u"extended") {
      IOleControlSite* control_site = nullptr;
      if (!client_site_ ||
          Failed(client_site_->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control_site))))
        return u"no control site";
      IDispatch* extended = nullptr;
      const HRESULT got = control_site->GetExtendedControl(&extended);
      control_site->Release();
      if (Failed(got) || !extended) return u"none: " + Code(got);
      // Compared as IDispatch on both sides, since another base of the same control has another
      // address. The comparison comes before the release.
      const bool self = extended == static_cast<IDispatch*>(this);
      extended->Release();
      return self ? u"self" : u"other";
    }
    if (name == u"document" || name == u"parent") {
      IHTMLDocument2* document = nullptr;
      // Two roads to a document: the service that the site offers, or the browser object asked for
      // the interface directly. The lambda releases the browser on its way out, so just the
      // document is left to release.
      const HRESULT found =
          name == u"document" ? Service(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)) : [&] {
            IWebBrowser2* browser = nullptr;
            HRESULT asked = Service(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
            if (Succeeded(asked)) {
              asked = browser->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
              browser->Release();
            }
            return asked;
          }();
      if (Failed(found)) return u"no document: " + Code(found);
      HRESULT result = S_OK;
      // The title and the window are released unread; what counts is the code that the call
      // answers.
      if (name == u"document") {
        Bstr title = nullptr;
        result = document->get_title(&title);
        SysFreeString(title);
      } else {
        IHTMLWindow2* window = nullptr;
        result = document->get_parentWindow(&window);
        if (window) window->Release();
      }
      document->Release();
      return Code(result);
    }
    if (name == u"put") {
      IHTMLLocation* location = Location();
      if (!location) return u"no location";
      const HRESULT result = location->put_href(nullptr);
      location->Release();
      return Code(result);
    }
    IWebBrowser2* browser = nullptr;
    if (Failed(Service(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) return u"no browser";
    Variant value;
    DispParams none;
    // Puts false as the user mode and, if that is accepted, goes on to the read below. The answer
    // then shows whether the put took effect; a refused put returns its own code.
    if (name == u"design") {
      Variant off;
      off.vt = VT_BOOL;
      off.boolVal = VARIANT_FALSE;
      DispParams put{.arguments = &off, .argument_count = 1};
      if (const HRESULT set =
              browser->Invoke(-709, IID_IUnknown, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
          Failed(set)) {
        browser->Release();
        return Code(set);
      }
    }
    // Reading the mode is the last resort of the method. Any value but zero is "user mode", and a
    // failed read gives its code.
    const HRESULT got = browser->Invoke(-709, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    browser->Release();
    return Succeeded(got) ? (value.boolVal ? u"user mode" : u"design mode") : Code(got);
  }

  /// Asks the site's bind host for a moniker over the address and binds it to a stream; "started" or what failed.
  std::u16string Download(const char16_t* address) {
    IServiceProvider* services = nullptr;
    if (!site_ || Failed(site_->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))))
      return u"no site";
    IBindHost* bind_host = nullptr;
    const HRESULT found = services->QueryService(IID_IBindHost, IID_IBindHost, reinterpret_cast<void**>(&bind_host));
    services->Release();
    if (Failed(found)) return u"no bind host";
    IMoniker* moniker = nullptr;
    const HRESULT made = bind_host->CreateMoniker(address, nullptr, &moniker, 0);
    bind_host->Release();
    if (Failed(made)) return u"no moniker";
    // The context carries the address of the callback field, so the callback reports into this
    // control, and "downloaded" and "downloadState" read from it.
    auto* context = new BindContext(&callback_);
    // What an earlier download left is cleared before binding, not after, because the callbacks
    // may already run inside BindToStorage and bring data.
    if (callback_.stream) std::exchange(callback_.stream, nullptr)->Release();
    callback_.data.clear();
    IStream* stream = nullptr;
    const HRESULT bound = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    moniker->Release();
    // Gives up the maker's reference. If the binding goes on, it must hold the context itself.
    context->Release();
    if (Failed(bound)) return u"refused";
    // Kept until the download ends, unless it has already.
    if (callback_.state == u"running")
      callback_.stream = stream;
    else
      stream->Release();
    return u"started";
  }

  static std::u16string Number(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
  }

  // Calls are joined by "|" without one at the start, in the order in which the host made them:
  // "site|extent|verb-5".
  void Note(const std::u16string& call) { calls_ += (calls_.empty() ? u"" : u"|") + call; }

  /// Its in-place site, whose table carries the windowless operations as its host lays it out, though the site does
  /// not answer to that interface.
  IOleInPlaceSiteWindowless* Site() const { return static_cast<IOleInPlaceSiteWindowless*>(in_place_site_); }

  /// Made the user's object: it tells its control site that it has the focus, which opens the device's input method.
  HRESULT ActivateForTheUser() {
    // DoVerb has checked that there is an in-place site. The site hears of the activation first,
    // then the control site of the focus; without a control site the second step is left out and
    // the call still succeeds.
    static_cast<void>(in_place_site_->OnUIActivate());
    IOleControlSite* control_site = nullptr;
    if (client_site_ &&
        Succeeded(client_site_->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control_site)))) {
      static_cast<void>(control_site->OnFocus(true));
      control_site->Release();
    }
    return S_OK;
  }

  /// Asks the host that its client site names which control it holds, has it take the child in its place, and asks
  /// again: "held self, attached ok, then the child" when all goes well.
  std::u16string HandItsPlaceToItsChild() {
    IControlHost* host = nullptr;
    if (!client_site_ || Failed(client_site_->QueryInterface(IID_IControlHost, reinterpret_cast<void**>(&host))))
      return u"no host";
    // The reference is returned before the pointers are compared, which is fine as the pointer is
    // not followed. A failed query gives its code in place of a name.
    const auto held = [&] {
      IDispatch* control = nullptr;
      const HRESULT queried = host->QueryControl(IID_IDispatch, reinterpret_cast<void**>(&control));
      if (control) control->Release();
      return Failed(queried) ? Code(queried) : control == this ? u"self" : control == child_ ? u"the child" : u"other";
    };
    const std::u16string before = held();
    // The child may exist already, if a script has asked for "child". The host is given that same
    // object, so the script can look at it after the exchange.
    if (!child_) child_ = new TestControl(typing_);
    // The host lets go of this control while it takes the child.
    AddRef();
    const HRESULT attached = host->AttachControl(child_);
    const std::u16string after = held();
    // A query without a place for the answer should come back as E_POINTER. Any other code adds a
    // remark to the end of the answer.
    const HRESULT refused = host->QueryControl(IID_IDispatch, nullptr);
    host->Release();
    // This may be the last reference and end the control. What follows uses locals and a static
    // method alone, and must keep to that.
    Release();
    return u"held " + before + u", attached " + Code(attached) + u", then " + after +
           (refused == E_POINTER ? u"" : u", took no place for its answer");
  }

  /// Notes in "pointer" the code of each key pressed and each character typed; it leaves the tab key to the page.
  HRESULT TakeKey(uint32_t message, uintptr_t code) {
    if (code == 0x09) return S_FALSE;
    // A released key is claimed but not noted, so one keystroke does not show up twice as a key.
    if (message == WM_KEYUP) return S_OK;
    if (!pointer_.empty()) pointer_ += u"|";
    // The A key going down gives "key65", and the character it types gives "char a". They share
    // their text with the pointer's presses, so the order between the two kinds can be read from
    // it.
    pointer_ += message == WM_CHAR ? u"char " + std::u16string(1, static_cast<char16_t>(code)) : u"key" + Number(code);
    return S_OK;
  }

  // Begins at 1 for whoever made the control. The factory gives that reference up after
  // QueryInterface has taken one for the host; for the child, this control keeps it.
  std::atomic<uint32_t> references_ = 1;
  const Typing typing_;
  const uint32_t misc_status_;
  const Persistence persistence_;
  const bool has_windowless_object_;
  const bool has_view_;

  static constexpr uint32_t kAdviseCookie = 7;
  /// The width of the strip along its right edge that it leaves to the page: it draws nothing there and takes no
  /// pointer there.
  static constexpr int32_t kClearStrip = 20;

  /// Kept in a stream, it notes that it started afresh.
  class StreamPersistence final : public IPersistStreamInit {
   public:
    explicit StreamPersistence(TestControl& control) : control_(control) {}
    // Asking and counting are passed to the control, so the host sees one object with one
    // identity, and holding the stream part keeps the control alive.
    HRESULT QueryInterface(const Guid& iid, void** object) override { return control_.QueryInterface(iid, object); }
    uint32_t AddRef() override { return control_.AddRef(); }
    uint32_t Release() override { return control_.Release(); }
    HRESULT GetClassID(Guid* class_id) override {
      if (!class_id) return E_POINTER;
      *class_id = kStreamControlClassId;
      return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, bool) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }
    // The one step of loading that is served here; Load from a stream is not implemented, so a
    // host has to start the control afresh.
    HRESULT InitNew() override {
      control_.Note(u"init stream");
      return S_OK;
    }

   private:
    TestControl& control_;
  };
  // It takes a reference to a control that is still being made. That is sound because the
  // constructor only stores it.
  StreamPersistence stream_{*this};

  /// Where the sinks of its events are connected, each under its cookie.
  class EventPoint final : public IConnectionPoint {
   public:
    explicit EventPoint(TestControl& control) : control_(control) {}
    HRESULT QueryInterface(const Guid& iid, void** object) override {
      if (!object) return E_POINTER;
      *object = iid == IID_IUnknown || iid == IID_IConnectionPoint ? this : nullptr;
      if (!*object) return E_NOINTERFACE;
      AddRef();
      return S_OK;
    }
    // The point has no life of its own: a reference to it is one to the control, which contains
    // it.
    uint32_t AddRef() override { return control_.AddRef(); }
    uint32_t Release() override { return control_.Release(); }
    HRESULT GetConnectionInterface(Guid* iid) override {
      if (!iid) return E_POINTER;
      *iid = kTestEventsIid;
      return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
      if (!container) return E_POINTER;
      return control_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
    }
    // The sink must answer IDispatch, as the events are called by id. The reference from that
    // query is the one kept, and Unadvise or the destructor gives it back. Cookies count up from 1
    // and are not used again after a disconnection, so an old cookie does not hit a newer sink.
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override {
      if (!sink || !cookie) return E_POINTER;
      IDispatch* events = nullptr;
      if (Failed(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events))) || !events)
        return CONNECT_E_CANNOTCONNECT;
      sinks_.emplace_back(++last_cookie_, events);
      *cookie = last_cookie_;
      return S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override {
      const auto found =
          std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& sink) { return sink.first == cookie; });
      // A cookie that is unknown, or was withdrawn before, gets an error and changes nothing. The
      // sink is released before its entry goes, since the entry holds the only pointer to it here.
      if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
      found->second->Release();
      sinks_.erase(found);
      return S_OK;
    }
    HRESULT EnumConnections(void**) override { return E_NOTIMPL; }

    /// Calls the event "greeting" with `text` on each sink; how many were called.
    int32_t Fire(const std::u16string& text) {
      int32_t called = 0;
      // Each sink gets a new copy of the text, cleared after its call. A sink that fails is not
      // counted, and the ones after it are still called.
      for (const auto& [cookie, events] : sinks_) {
        Variant argument;
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
        DispParams parameters{.arguments = &argument, .argument_count = 1};
        if (Succeeded(
                events->Invoke(kGreeting, IID_IUnknown, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr)))
          ++called;
        VariantClear(&argument);
      }
      return called;
    }
    // Runs as the control is destroyed and returns the references of sinks that the host did not
    // disconnect.
    ~EventPoint() {
      for (const auto& [cookie, events] : sinks_) events->Release();
    }

   private:
    TestControl& control_;
    uint32_t last_cookie_ = 0;
    std::vector<std::pair<uint32_t, IDispatch*>> sinks_;
  };
  EventPoint events_{*this};
  // This pointer and the three below it each hold one reference when set, which the destructor of
  // the control returns. A setter has to release the old value, or the record of the control's end
  // would not come.
  IDispatch* child_ = nullptr;
  IUnknown* site_ = nullptr;
  IOleClientSite* client_site_ = nullptr;
  IOleInPlaceSiteEx* in_place_site_ = nullptr;
  std::u16string activation_ = u"none";
  std::u16string dc_at_activation_ = u"not asked";  ///< What its site answered when it asked to draw on activation.
  /// What its host asked of it as an embeddable object, and the properties it was given, in order.
  std::u16string calls_;
  // Holds presses, releases and drags of the pointer as well as keys and characters, joined by "|"
  // as in the record of calls.
  std::u16string pointer_;
  int draws_ = 0;
  DownloadCallback callback_;
  std::u16string greeting_ = u"hello";
  std::u16string color_ = u"none";
  std::u16string url_ = u"none";
  std::u16string width_ = u"none";
  std::u16string height_ = u"none";
  std::vector<std::u16string> items_ = {u"zero", u"one", u"two"};
};

/// A handler of the MIME database for certificates: it notes the type and the address it is given.
constexpr Guid kTestHandlerClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A54}");
// Global, so that it can still be read after the handler is gone. A later handler replaces it.
std::u16string handler_record;

// It works in two steps: SetContentType stores the type, and Load joins it with the moniker's
// address and writes the record. The type has to come first; otherwise the record begins with a
// blank where the type would be.
class TestHandler final : public IPersistMoniker, public torvi::IMimeHandlerType {
 public:
  // The two bases each carry an IUnknown, and the one of IPersistMoniker is answered as the
  // object's identity. The factory hands out the same base.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IPersistMoniker)
      *object = static_cast<IPersistMoniker*>(this);
    else if (iid == torvi::kMimeHandlerTypeIid)
      *object = static_cast<torvi::IMimeHandlerType*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetContentType(uint32_t, const char16_t* mime_type) override {
    type_ = mime_type ? mime_type : u"";
    return S_OK;
  }
  HRESULT GetClassID(Guid* class_id) override {
    *class_id = kTestHandlerClassId;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(bool, IMoniker* moniker, IBindCtx*, uint32_t) override {
    char16_t* name = nullptr;
    // Without a moniker or a name for it, the load fails and the earlier record stays as it was.
    if (!moniker || Failed(moniker->GetDisplayName(nullptr, nullptr, &name))) return E_FAIL;
    handler_record = type_ + u" " + name;
    // The name was allocated for the caller. It is released with free, so the moniker must take it
    // from malloc. The record has its own copy by then.
    std::free(name);
    return S_OK;
  }
  HRESULT Save(IMoniker*, IBindCtx*, bool) override { return E_NOTIMPL; }
  HRESULT SaveCompleted(IMoniker*, IBindCtx*) override { return E_NOTIMPL; }
  HRESULT GetCurMoniker(IMoniker**) override { return E_NOTIMPL; }

 private:
  ~TestHandler() = default;
  std::atomic<uint32_t> references_ = 1;
  std::u16string type_;
};

class Factory final : public IClassFactory {
 public:
  using Make = IUnknown* (*)();
  explicit Factory(Make make) : make_(make) {}

  // Factories are globals of the library, so handing one out needs no counting, and the fixed
  // numbers below say the same.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The control cannot be made part of an outer object, as it answers IUnknown on its own
    // behalf.
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = make_();
    if (!made) return E_OUTOFMEMORY;
    // The new object starts with one reference. A successful query adds the host's, and the
    // release then leaves just that one. If the interface is refused, the same release takes the
    // count to zero and the object deletes itself, so neither way needs a branch.
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  Make make_;
};

// The variant is fixed by template arguments, so each instance is a plain function without
// parameters and fits the pointer that Factory stores. A failed allocation stays null through the
// cast, and CreateInstance reports it as out of memory.
template <Typing typing, uint32_t misc_status = 0, Persistence persistence = Persistence::None,
          bool has_windowless_object = true, bool has_view = true>
IUnknown* MakeControl() {
  return static_cast<IDispatch*>(new (std::nothrow)
                                     TestControl(typing, misc_status, persistence, has_windowless_object, has_view));
}

Factory control_factory(MakeControl<Typing::Class>);
Factory untyped_control_factory(MakeControl<Typing::None>);
Factory interface_typed_control_factory(MakeControl<Typing::Interface>);
Factory hidden_control_factory(MakeControl<Typing::Class, OLEMISC_INVISIBLEATRUNTIME>);
// The status bit asks the host for the client site before loading, and the control checks it by
// noting "load with site". As a bag or a stream is accepted, a host can choose between them.
Factory bag_control_factory(MakeControl<Typing::Class, OLEMISC_SETCLIENTSITEFIRST, Persistence::BagOrStream>);
Factory stream_control_factory(MakeControl<Typing::Class, 0, Persistence::Stream>);
// Only the windowless interface is withheld. DoVerb does not look at the flag, so this control
// still asks for windowless activation.
Factory pane_control_factory(MakeControl<Typing::Class, 0, Persistence::None, false>);
Factory viewless_control_factory(MakeControl<Typing::Class, 0, Persistence::None, true, false>);
// The lambda captures nothing and so turns into the plain function pointer that the factory takes.
// The cast picks one of the handler's two IUnknown bases.
Factory handler_factory([]() -> IUnknown* { return static_cast<IPersistMoniker*>(new (std::nothrow) TestHandler); });

}  // namespace

/// What the last control to go was asked in its life, its calls separated by "|".
extern "C" __attribute__((visibility("default"))) const char16_t* test_control_record() {
  // The pointer is into the global text and is good until another control goes, so a caller that
  // wants to compare two records must copy the first.
  return released_calls.c_str();
}

/// What the handler was last given: its type and address.
extern "C" __attribute__((visibility("default"))) const char16_t* test_handler_record() {
  return handler_record.c_str();
}

// The way into the library: a host gives a class id and gets the factory for it, on which it calls
// CreateInstance. Each id declared at the top for a class has one line here, and a new variant
// needs an id, a factory and a line.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const Guid& class_id, const Guid& iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (class_id == kTestControlClassId) return control_factory.QueryInterface(iid, object);
  if (class_id == kUntypedControlClassId) return untyped_control_factory.QueryInterface(iid, object);
  if (class_id == kInterfaceTypedControlClassId) return interface_typed_control_factory.QueryInterface(iid, object);
  if (class_id == kHiddenControlClassId) return hidden_control_factory.QueryInterface(iid, object);
  if (class_id == kBagControlClassId) return bag_control_factory.QueryInterface(iid, object);
  if (class_id == kStreamControlClassId) return stream_control_factory.QueryInterface(iid, object);
  if (class_id == kPaneControlClassId) return pane_control_factory.QueryInterface(iid, object);
  if (class_id == kViewlessControlClassId) return viewless_control_factory.QueryInterface(iid, object);
  if (class_id == kTestHandlerClassId) return handler_factory.QueryInterface(iid, object);
  // The ids of the events and of the site's service are not classes and end here too, with the
  // object pointer already set to null.
  return CLASS_E_CLASSNOTAVAILABLE;
}
