// A control's description of itself, as the script bridge reads it to tell its properties from its methods. The
// input builds a few descriptions that name each other, in rings or out of range, and fail where it says; every
// member id is then looked up. Whatever the bridge was handed it must give back.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/com/com_type_info.h"
#include "plugins/activex/member_kind.h"

using namespace torvi;
using namespace torvi::platform;

namespace {

// Control::Hand picks its root modulo this number, so three bits of the first byte reach each
// description there can be. Reference bytes from 8 to 0xEF are therefore out of range in
// GetRefTypeInfo.
constexpr size_t kMostDescriptions = 8;

/// What is still handed out: references, attributes and member descriptions.
struct Outstanding {
  // The counts are signed, so a release too many goes below zero and traps at once instead of
  // wrapping round.
  int references = 0;
  int attributes = 0;
  int members = 0;
};
// Shared by the control and all descriptions, and expected to be back at zero after each lookup.
Outstanding outstanding;

class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Gives zeros once the input is spent, so a description begun on the last byte is still
  // completed.
  uint8_t Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  bool empty() const { return at_ >= bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

class Description;
// A reference is an index into this list. The pointers are borrowed from `owned` in the entry
// point, so the list must be cleared before a run ends, or the next run would follow dangling
// ones.
std::vector<Description*> descriptions;

// Release only counts and deletes nothing; the entry point's unique_ptr owns the object.
class Description final : public ITypeInfo {
 public:
  struct Implemented {
    int32_t flags;
    uint8_t reference;
    bool flags_fail;
  };

  explicit Description(Bytes& bytes) {
    // The low three bits give the kind, 0x08 makes GetTypeAttr fail and 0x10 makes GetFuncDesc
    // fail for odd indices. 0x1A is kind 2 with both failures.
    const uint8_t head = bytes.Next();
    attributes_.kind = static_cast<TypeKind>(head % 8);
    attributes_fail_ = head & 0x08;
    members_fail_ = head & 0x10;
    // One byte gives both lengths and both false claims. 0x6A is 106: 106 % 5 makes one member, 13
    // % 4 makes one implemented type, and bits 5 and 6 are set, so each count claims two.
    const uint8_t counts = bytes.Next();
    // Braced initializers are evaluated in order, so each member takes four bytes in the order
    // written. The signed casts let ids and parameter counts be negative: 0xFE is id -2.
    for (int i = counts % 5; i > 0; --i)
      members_.push_back({.member_id = static_cast<int8_t>(bytes.Next()),
                          .invoke_kind = bytes.Next() % 16u,
                          .parameter_count = static_cast<int8_t>(bytes.Next()),
                          .optional_parameter_count = static_cast<int8_t>(bytes.Next())});
    for (int i = (counts >> 3) % 4; i > 0; --i) {
      // The top bit makes GetImplTypeFlags fail, while GetRefTypeOfImplType still succeeds for the
      // same index.
      const uint8_t flags = bytes.Next();
      implemented_.push_back({.flags = flags % 4, .reference = bytes.Next(), .flags_fail = (flags & 0x80) != 0});
    }
    // A count may claim more than there is.
    attributes_.function_count = static_cast<uint16_t>(members_.size() + (counts >> 5 & 1));
    attributes_.implemented_count = static_cast<uint16_t>(implemented_.size() + (counts >> 6 & 1));
  }

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_ITypeInfo ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++outstanding.references; }
  uint32_t Release() override {
    if (--outstanding.references < 0) __builtin_trap();
    return 1;
  }
  HRESULT GetTypeAttr(TypeAttr** attributes) override {
    if (attributes_fail_) return E_FAIL;
    ++outstanding.attributes;
    *attributes = &attributes_;
    return S_OK;
  }
  HRESULT GetFuncDesc(uint32_t index, FuncDesc** description) override {
    // Reached with an index below function_count when that count claims one member too many.
    if (index >= members_.size()) return E_INVALIDARG;
    // Even indices still succeed, so a failure can come after a member has been handed out.
    if (members_fail_ && index % 2) return E_OUTOFMEMORY;
    ++outstanding.members;
    *description = &members_[index];
    return S_OK;
  }
  HRESULT GetRefTypeOfImplType(uint32_t index, RefType* reference) override {
    if (index >= implemented_.size()) return E_INVALIDARG;
    *reference = implemented_[index].reference;
    return S_OK;
  }
  HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) override {
    if (index >= implemented_.size() || implemented_[index].flags_fail) return E_INVALIDARG;
    *flags = implemented_[index].flags;
    return S_OK;
  }
  HRESULT GetRefTypeInfo(RefType reference, ITypeInfo** info) override {
    // A reference past the descriptions but in the last few succeeds with nothing.
    if (reference >= 0xF0) {
      *info = nullptr;
      // A caller has to test the pointer as well as the result.
      return S_OK;
    }
    // The index may be this description's own or that of one which names it, which is how rings
    // arise.
    if (reference >= descriptions.size()) return E_INVALIDARG;
    *info = descriptions[reference];
    (*info)->AddRef();
    return S_OK;
  }
  void ReleaseTypeAttr(TypeAttr* attributes) override {
    // The attributes must go back to the description that gave them, not merely to one of the same
    // kind.
    if (attributes != &attributes_ || --outstanding.attributes < 0) __builtin_trap();
  }
  void ReleaseFuncDesc(FuncDesc* description) override {
    if (description < members_.data() || description >= members_.data() + members_.size() || --outstanding.members < 0)
      __builtin_trap();
  }

 private:
  TypeAttr attributes_;
  bool attributes_fail_ = false;
  bool members_fail_ = false;
  std::vector<FuncDesc> members_;
  std::vector<Implemented> implemented_;
};

/// The control: it hands out its class's description, or its interface's, as the first byte says.
class Control final : public IDispatch, public IProvideClassInfo {
 public:
  // Bit 0 offers IProvideClassInfo, bit 1 makes GetClassInfo fail, bit 2 makes GetTypeInfo fail,
  // and bits 3 to 5 choose the root. 0x15 offers the class interface, fails GetTypeInfo and starts
  // at description 2.
  explicit Control(uint8_t how) : how_(how) {}

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = nullptr;
    // With two interface bases, the cast decides which base's address is stored; a bare `this`
    // would not be a valid pointer to both.
    if (iid == IID_IProvideClassInfo && (how_ & 1)) *object = static_cast<IProvideClassInfo*>(this);
    if (iid == IID_IUnknown || iid == IID_IDispatch) *object = static_cast<IDispatch*>(this);
    if (!*object) return E_NOINTERFACE;
    ++outstanding.references;
    return S_OK;
  }
  uint32_t AddRef() override { return ++outstanding.references; }
  uint32_t Release() override {
    if (--outstanding.references < 0) __builtin_trap();
    return 1;
  }
  HRESULT GetClassInfo(ITypeInfo** info) override { return Hand(how_ & 2, info); }
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, uint32_t, ITypeInfo** info) override { return Hand(how_ & 4, info); }
  HRESULT GetIDsOfNames(const Guid&, char16_t**, uint32_t, uint32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT Invoke(int32_t, const Guid&, uint32_t, uint16_t, DispParams*, Variant*, ExcepInfo*, uint32_t*) override {
    return E_NOTIMPL;
  }

 private:
  HRESULT Hand(bool fail, ITypeInfo** info) {
    *info = nullptr;
    if (fail) return E_FAIL;
    const size_t root = (how_ >> 3) % kMostDescriptions;
    // A root that was not built gives success with a null description.
    if (root >= descriptions.size()) return S_OK;
    *info = descriptions[root];
    (*info)->AddRef();
    return S_OK;
  }

  uint8_t how_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte belongs to the control, and size - 1 would wrap for an empty input.
  if (size == 0) return 0;
  Bytes bytes({data + 1, size - 1});
  std::vector<std::unique_ptr<Description>> owned;
  // Each description reads at least two bytes, so the loop ends. All are listed before the first
  // lookup, so that a description can refer to a later one.
  while (!bytes.empty() && owned.size() < kMostDescriptions) {
    owned.push_back(std::make_unique<Description>(bytes));
    descriptions.push_back(owned.back().get());
  }
  Control control(data[0]);
  for (int32_t id = -2; id < 8; ++id) {
    static_cast<void>(IsReadableProperty(control, id));
    // Checked after each id, so that a leak is caught at the lookup that caused it.
    if (outstanding.references || outstanding.attributes || outstanding.members) __builtin_trap();
  }
  descriptions.clear();
  return 0;
}
