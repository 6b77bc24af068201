// Automation values: texts with their length in front, tagged values, and arrays of one dimension.
#pragma once

#include <cstdint>

#include "platform/com/com_types.h"

namespace torvi::platform {

class IUnknown;
class IDispatch;

/// UTF-16, zero-terminated, with its byte length in the four bytes before the first character. Null is the empty text.
using Bstr = char16_t*;
Bstr SysAllocString(const char16_t* text);
Bstr SysAllocStringLen(const char16_t* text, uint32_t length);
void SysFreeString(Bstr text);
uint32_t SysStringLen(Bstr text);

using VarType = uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_NULL = 1;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_R4 = 4;
inline constexpr VarType VT_R8 = 5;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_VARIANT = 12;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_I1 = 16;
inline constexpr VarType VT_UI1 = 17;
inline constexpr VarType VT_UI2 = 18;
inline constexpr VarType VT_UI4 = 19;
inline constexpr VarType VT_I8 = 20;
inline constexpr VarType VT_UI8 = 21;
inline constexpr VarType VT_INT = 22;
inline constexpr VarType VT_UINT = 23;
inline constexpr VarType VT_PTR = 26;
inline constexpr VarType VT_ARRAY = 0x2000;
inline constexpr VarType VT_BYREF = 0x4000;
inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

struct SafeArray;

struct Variant {
  VarType vt = VT_EMPTY;
  uint16_t reserved[3] = {};
  union {
    int64_t llVal;
    uint64_t ullVal;
    int32_t lVal;
    uint32_t ulVal;
    int16_t iVal;
    uint16_t uiVal;
    int8_t cVal;
    uint8_t bVal;
    float fltVal;
    double dblVal;
    int16_t boolVal;
    HRESULT scode;
    Bstr bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SafeArray* parray;
    Variant* pvarVal;
    void* byref;
  };
  Variant() : llVal(0) {}
};

void VariantInit(Variant* value);
/// Frees the text, array or reference that the value holds, and leaves it empty.
HRESULT VariantClear(Variant* value);
HRESULT VariantCopy(Variant* to, const Variant* from);
/// Converts between the empty value, null, numbers, truth values, texts and objects; `to` may be `from`.
HRESULT VariantChangeType(Variant* to, const Variant* from, uint16_t flags, VarType type);

/// An array of one dimension of Variant or byte elements.
struct SafeArray {
  uint16_t dimensions = 1;
  uint16_t features = 0;
  uint32_t element_size = sizeof(Variant);
  uint32_t locks = 0;
  void* data = nullptr;
  uint32_t count = 0;
  int32_t lower_bound = 0;
  VarType element_type = VT_VARIANT;
};
/// VT_VARIANT or VT_UI1 elements; bytes start as zero.
SafeArray* SafeArrayCreateVector(VarType type, int32_t lower_bound, uint32_t count);
/// The elements stay where they are until the matching SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SafeArray* array, void** data);
HRESULT SafeArrayUnaccessData(SafeArray* array);
HRESULT SafeArrayDestroy(SafeArray* array);
HRESULT SafeArrayGetLBound(SafeArray* array, uint32_t dimension, int32_t* bound);
HRESULT SafeArrayGetUBound(SafeArray* array, uint32_t dimension, int32_t* bound);
HRESULT SafeArrayGetElement(SafeArray* array, const int32_t* index, void* element);
HRESULT SafeArrayPutElement(SafeArray* array, const int32_t* index, const void* element);

}  // namespace torvi::platform
