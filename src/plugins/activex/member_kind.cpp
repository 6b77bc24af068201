#include "plugins/activex/member_kind.h"

#include <algorithm>
#include <optional>

#include "platform/com/com_type_info.h"

namespace torvi {
namespace {

using namespace platform;

/// Descriptions may name each other in a ring, or without end; no control has more than this many.
constexpr int kMostDescriptionsSearched = 256;

/// A reference to a description, released when it goes.
class HeldInfo {
 public:
  HeldInfo() = default;
  HeldInfo(const HeldInfo&) = delete;
  HeldInfo& operator=(const HeldInfo&) = delete;
  ~HeldInfo() {
    if (info_) info_->Release();
  }
  ITypeInfo** Out() { return &info_; }
  ITypeInfo* get() const { return info_; }

 private:
  ITypeInfo* info_ = nullptr;
};

/// A description's attributes, given back when they go.
class Attributes {
 public:
  explicit Attributes(ITypeInfo& info) : info_(info) {
    if (Failed(info.GetTypeAttr(&attributes_))) attributes_ = nullptr;
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  ~Attributes() {
    if (attributes_) info_.ReleaseTypeAttr(attributes_);
  }
  const TypeAttr* get() const { return attributes_; }

 private:
  ITypeInfo& info_;
  TypeAttr* attributes_ = nullptr;
};

/// What a description tells of the member searched for.
struct Member {
  InvokeKind kind;
  int required_parameters;
};

class MemberSearch {
 public:
  explicit MemberSearch(int32_t id) : id_(id) {}

  /// A class searches the interfaces it serves by default; anything else is searched as an interface.
  std::optional<Member> InClass(ITypeInfo& info) {
    const Attributes attributes(info);
    if (!attributes.get() || !Visit()) return std::nullopt;
    if (attributes.get()->kind != TypeKind::CoClass) return InInterface(info, *attributes.get());
    for (uint32_t i = 0; i < attributes.get()->implemented_count; ++i) {
      int32_t flags = 0;
      if (Failed(info.GetImplTypeFlags(i, &flags))) continue;
      if (!(flags & IMPLTYPEFLAG_FDEFAULT) || (flags & IMPLTYPEFLAG_FSOURCE)) continue;
      HeldInfo implemented;
      if (!Referenced(info, i, implemented)) continue;
      const Attributes implemented_attributes(*implemented.get());
      if (!implemented_attributes.get() || !Visit()) continue;
      if (const auto kind = InInterface(*implemented.get(), *implemented_attributes.get())) return kind;
    }
    return std::nullopt;
  }

 private:
  bool Visit() { return visits_left_-- > 0; }

  static bool Referenced(ITypeInfo& info, uint32_t index, HeldInfo& out) {
    RefType reference = 0;
    return Succeeded(info.GetRefTypeOfImplType(index, &reference)) &&
           Succeeded(info.GetRefTypeInfo(reference, out.Out())) && out.get();
  }

  /// Its own members first, then the dispatch interfaces it inherits, depth first.
  std::optional<Member> InInterface(ITypeInfo& info, const TypeAttr& attributes) {
    for (uint32_t i = 0; i < attributes.function_count; ++i) {
      FuncDesc* description = nullptr;
      if (Failed(info.GetFuncDesc(i, &description)) || !description) continue;
      const bool found = description->member_id == id_;
      const Member member{description->invoke_kind,
                          description->parameter_count - std::max<int>(description->optional_parameter_count, 0)};
      info.ReleaseFuncDesc(description);
      if (found) return member;
    }
    for (uint32_t i = 0; i < attributes.implemented_count; ++i) {
      HeldInfo base;
      if (!Referenced(info, i, base)) continue;
      const Attributes base_attributes(*base.get());
      if (!base_attributes.get() || base_attributes.get()->kind != TypeKind::Dispatch || !Visit()) continue;
      if (const auto kind = InInterface(*base.get(), *base_attributes.get())) return kind;
    }
    return std::nullopt;
  }

  const int32_t id_;
  int visits_left_ = kMostDescriptionsSearched;
};

}  // namespace

bool IsReadableProperty(IDispatch& dispatch, int32_t id) {
  HeldInfo info;
  IProvideClassInfo* provider = nullptr;
  if (Succeeded(dispatch.QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider))) && provider) {
    const HRESULT got = provider->GetClassInfo(info.Out());
    provider->Release();
    if (Failed(got)) return false;
  } else if (Failed(dispatch.GetTypeInfo(0, 0, info.Out()))) {
    return false;
  }
  if (!info.get()) return false;
  const std::optional<Member> member = MemberSearch(id).InClass(*info.get());
  // A property that is read with arguments, as an indexed one, is called with them like a method.
  return member && (member->kind & INVOKE_PROPERTYGET) && member->required_parameters <= 0;
}

}  // namespace torvi
