// How a class describes its members to the callers of its dispatch interface: which are properties to read, which
// are methods, by dispatch id, with the number of their parameters.
#pragma once

#include <cstdint>

#include "platform/com/com_interfaces.h"
#include "platform/com/com_types.h"

namespace torvi::platform {

inline constexpr Guid IID_ITypeInfo = MakeGuid("{00020401-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IProvideClassInfo = MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");

/// What a description describes: a class lists the interfaces it implements, an interface its members and those
/// it inherits.
enum class TypeKind : int32_t {
  Enum = 0,
  Record = 1,
  Module = 2,
  Interface = 3,
  Dispatch = 4,
  CoClass = 5,
  Alias = 6,
  Union = 7
};

/// How a member is reached. A member has one description, whose kind holds every way it may be reached: a
/// property that is read and written holds both INVOKE_PROPERTYGET and INVOKE_PROPERTYPUT.
using InvokeKind = uint32_t;
inline constexpr InvokeKind INVOKE_FUNC = 1;
inline constexpr InvokeKind INVOKE_PROPERTYGET = 2;
inline constexpr InvokeKind INVOKE_PROPERTYPUT = 4;
inline constexpr InvokeKind INVOKE_PROPERTYPUTREF = 8;

/// How a class implements one of its interfaces.
inline constexpr int32_t IMPLTYPEFLAG_FDEFAULT = 1;
/// The interface is one that the class calls, for its events, rather than one it serves.
inline constexpr int32_t IMPLTYPEFLAG_FSOURCE = 2;

struct TypeAttr {
  Guid guid;
  TypeKind kind = TypeKind::Interface;
  uint16_t function_count = 0;
  /// Interfaces that a class implements, or that an interface inherits.
  uint16_t implemented_count = 0;
};

struct FuncDesc {
  int32_t member_id = DISPID_UNKNOWN;
  InvokeKind invoke_kind = INVOKE_FUNC;
  /// The arguments of a call or a read, as the index of an indexed property; a write takes the value besides them.
  int16_t parameter_count = 0;
  /// How many of those, the last ones, may be left out.
  int16_t optional_parameter_count = 0;
};

/// Names another description from within one, as an implemented or inherited interface.
using RefType = uint32_t;

/// One description of a class or an interface. What GetTypeAttr and GetFuncDesc hand out stays valid until it is
/// given back to ReleaseTypeAttr and ReleaseFuncDesc.
class ITypeInfo : public IUnknown {
 public:
  virtual HRESULT GetTypeAttr(TypeAttr** attributes) = 0;
  /// Index below the attributes' function count.
  virtual HRESULT GetFuncDesc(uint32_t index, FuncDesc** description) = 0;
  /// Index below the attributes' implemented count.
  virtual HRESULT GetRefTypeOfImplType(uint32_t index, RefType* reference) = 0;
  virtual HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) = 0;
  virtual HRESULT GetRefTypeInfo(RefType reference, ITypeInfo** info) = 0;
  virtual void ReleaseTypeAttr(TypeAttr* attributes) = 0;
  virtual void ReleaseFuncDesc(FuncDesc* description) = 0;

 protected:
  ~ITypeInfo() = default;
};

/// A class that describes itself as a whole, with every interface it implements.
class IProvideClassInfo : public IUnknown {
 public:
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

}  // namespace torvi::platform
