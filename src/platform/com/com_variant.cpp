/*
 * Allocates length-prefixed texts, and clears, copies and converts tagged values and the arrays
 * that hold them. The tag `vt` decides ownership: a text, array or object reference belongs to the
 * value unless VT_BYREF is set, and VariantClear gives it up. Copying and converting build their
 * result in a local value and replace the target last, so a failure leaves the target as it was.
 * Arrays of variants are copied and destroyed element by element through VariantCopy and
 * VariantClear, which may in turn meet further arrays. Numeric conversions go through a double.
 */
#include "platform/com/com_variant.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/com/com_interfaces.h"

namespace torvi::platform {
namespace {

// Counted in characters. At two bytes each the limit is 536,870,912 bytes, which fits the 32-bit
// length in front of the text.
constexpr uint32_t kLongestBstr = 1u << 28;

Bstr MakeBstr(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size())); }

std::u16string Widen(std::string_view text) { return {text.begin(), text.end()}; }

/// The number that a value stands for; nullopt when it is no number and cannot be read as one.
std::optional<double> NumberOf(const Variant& value, HRESULT& error) {
  // Set up front so that the early returns for unreadable text report a type mismatch; the default
  // case replaces it. It is set on success too, so callers read it only after nullopt.
  error = DISP_E_TYPEMISMATCH;
  switch (value.vt) {
    case VT_EMPTY: return 0.0;
    case VT_I1: return value.cVal;
    case VT_UI1: return value.bVal;
    case VT_I2: return value.iVal;
    case VT_UI2: return value.uiVal;
    case VT_I4:
    case VT_INT: return value.lVal;
    case VT_UI4:
    case VT_UINT: return value.ulVal;
    case VT_I8: return static_cast<double>(value.llVal);
    case VT_UI8: return static_cast<double>(value.ullVal);
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    // True counts as -1, the same number as VARIANT_TRUE, so turning it into VT_I4 gives -1 and
    // not 1.
    case VT_BOOL: return value.boolVal ? -1.0 : 0.0;
    case VT_BSTR: {
      const std::u16string_view text(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
      std::string narrow;
      for (char16_t c : text) {
        // Without this test the cast below would cut a character down to its low byte, and U+0131
        // would pass as the digit "1" (0x31).
        if (c > 0x7F) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
      }
      const size_t start = narrow.find_first_not_of(" \t");
      // Blank or empty text is no number, unlike VT_EMPTY, which counts as 0.
      if (start == narrow.npos) return std::nullopt;
      char* end = nullptr;
      const double number = std::strtod(narrow.c_str() + start, &end);
      // The first test catches text without a leading number, the second anything but blanks after
      // it: " 12 " gives 12, while "12px" gives nullopt. A zero character inside the text fails as
      // well, because strtod stops there and the search goes on over the full length.
      if (end == narrow.c_str() + start || narrow.find_first_not_of(" \t", end - narrow.c_str()) != narrow.npos)
        return std::nullopt;
      return number;
    }
    default: error = DISP_E_BADVARTYPE; return std::nullopt;
  }
}

std::u16string TextOf(double number) {
  // Whole numbers below 1e15 are printed as integers, so 3.0 becomes "3". Others get up to 15
  // significant digits: 0.1 + 0.2 becomes "0.3", and 1e20 becomes "1e+20". The size test also
  // keeps infinity away from the integer cast.
  if (number == std::floor(number) && std::fabs(number) < 1e15)
    return Widen(std::to_string(static_cast<int64_t>(number)));
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", number);
  return Widen(text);
}

template <class T>
bool FitsIn(double number) {
  // `lowest` matters for float, whose `min` is the smallest positive normal value and would shut
  // out negative numbers. NaN and the infinities do not fit.
  return std::isfinite(number) && number >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
         number <= static_cast<double>(std::numeric_limits<T>::max());
}

}  // namespace

// Null stays null, while an empty text gets a block of its own with length 0.
Bstr SysAllocString(const char16_t* text) { return text ? MakeBstr(text) : nullptr; }

Bstr SysAllocStringLen(const char16_t* text, uint32_t length) {
  if (length > kLongestBstr) return nullptr;
  // Room for the length, the characters and a closing zero: "abc" takes 4 + 4 * 2 = 12 bytes, and
  // its prefix holds 6. The caller gets a pointer just past the prefix, so the text must be
  // released with SysFreeString and not with free.
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (size_t{length} + 1) * sizeof(char16_t)));
  if (!block) return nullptr;
  block[0] = length * static_cast<uint32_t>(sizeof(char16_t));
  auto* characters = reinterpret_cast<char16_t*>(block + 1);
  // A null `text` asks for a zero-filled buffer of the given length.
  if (text)
    std::memcpy(characters, text, length * sizeof(char16_t));
  else
    std::memset(characters, 0, length * sizeof(char16_t));
  characters[length] = 0;
  return characters;
}

void SysFreeString(Bstr text) {
  // Steps back over the length to the address that malloc returned.
  if (text) std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

uint32_t SysStringLen(Bstr text) {
  // Takes the length from the prefix, so zero characters inside the text are counted. The prefix
  // is in bytes: 6 gives 3 characters.
  return text ? reinterpret_cast<const uint32_t*>(text)[-1] / static_cast<uint32_t>(sizeof(char16_t)) : 0;
}

void VariantInit(Variant* value) {
  // Overwrites without releasing anything, which suits storage that holds no value yet. A value
  // that owns something goes through VariantClear instead.
  if (value) *value = Variant();
}

HRESULT VariantClear(Variant* value) {
  if (!value) return E_INVALIDARG;
  // The payload belongs to someone else, so nothing is freed. This test must come before the array
  // test, because a reference to an array carries both flags.
  if (value->vt & VT_BYREF) {
    *value = Variant();
    return S_OK;
  }
  if (value->vt & VT_ARRAY) {
    SafeArrayDestroy(value->parray);
  } else if (value->vt == VT_BSTR) {
    SysFreeString(value->bstrVal);
  } else if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal) {
    value->punkVal->Release();
  }
  *value = Variant();
  return S_OK;
}

HRESULT VariantCopy(Variant* to, const Variant* from) {
  if (!to || !from) return E_INVALIDARG;
  // Clearing the target would otherwise destroy the source.
  if (to == from) return S_OK;
  // Numbers and VT_BYREF values are complete with this plain copy. The branches below replace what
  // has to be duplicated or count one more reference.
  Variant copy = *from;
  if (from->vt == VT_BSTR && from->bstrVal) {
    copy.bstrVal = SysAllocStringLen(from->bstrVal, SysStringLen(from->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((from->vt & VT_ARRAY) && !(from->vt & VT_BYREF) && from->parray) {
    const SafeArray& source = *from->parray;
    if (source.element_type == VT_UI1) {
      copy.parray = SafeArrayCreateVector(VT_UI1, source.lower_bound, source.count);
      if (!copy.parray) return E_OUTOFMEMORY;
      // Bytes own nothing, so one block copy does for all of them.
      if (source.count) std::memcpy(copy.parray->data, source.data, source.count);
      VariantClear(to);
      *to = copy;
      return S_OK;
    }
    copy.parray = SafeArrayCreateVector(VT_VARIANT, source.lower_bound, source.count);
    if (!copy.parray) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < source.count; ++i) {
      const HRESULT copied =
          VariantCopy(static_cast<Variant*>(copy.parray->data) + i, static_cast<const Variant*>(source.data) + i);
      if (Failed(copied)) {
        // The new array's elements start out empty, so those not reached yet can be cleared along
        // with the finished ones.
        SafeArrayDestroy(copy.parray);
        return copied;
      }
    }
  } else if ((from->vt == VT_UNKNOWN || from->vt == VT_DISPATCH) && from->punkVal) {
    from->punkVal->AddRef();
  }
  // The target is released after the copy is complete, so `from` may be an element of an array
  // that `to` owns. `from` must not be read after this point.
  VariantClear(to);
  *to = copy;
  return S_OK;
}

HRESULT VariantChangeType(Variant* to, const Variant* from, uint16_t, VarType type) {
  if (!to || !from) return E_INVALIDARG;
  Variant result;
  result.vt = type;
  if (from->vt == type) {
    const HRESULT copied = VariantCopy(&result, from);
    // `result` owns nothing on the early returns in this function, so they need no cleanup.
    if (Failed(copied)) return copied;
  } else if (type == VT_EMPTY) {
  } else if (type == VT_NULL) {
    // A source that is already null was handled by the copy above, which leaves the empty value as
    // the one other source accepted.
    if (from->vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    if ((from->vt != VT_UNKNOWN && from->vt != VT_DISPATCH) || !from->punkVal) return DISP_E_TYPEMISMATCH;
    void* object = nullptr;
    const HRESULT found = from->punkVal->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
    if (Failed(found)) return DISP_E_TYPEMISMATCH;
    // QueryInterface hands over a counted reference, which `result` now owns, so there is no
    // AddRef here. VariantClear releases it through the same union member.
    result.punkVal = static_cast<IUnknown*>(object);
  } else if (type == VT_BSTR) {
    std::u16string text;
    // Truth values get words here, since NumberOf would make them "-1" and "0". An empty value
    // falls through both branches and becomes an empty text.
    if (from->vt == VT_BOOL) {
      const std::u16string_view word = from->boolVal ? std::u16string_view(u"True") : std::u16string_view(u"False");
      text.assign(word.begin(), word.end());
    } else if (from->vt != VT_EMPTY) {
      HRESULT error;
      const std::optional<double> number = NumberOf(*from, error);
      if (!number) return error;
      text = TextOf(*number);
    }
    result.bstrVal = MakeBstr(text);
    if (!result.bstrVal) return E_OUTOFMEMORY;
  } else if (type == VT_BOOL && from->vt == VT_BSTR) {
    const std::u16string_view text(from->bstrVal ? from->bstrVal : u"", SysStringLen(from->bstrVal));
    HRESULT error;
    // These four spellings are matched exactly. Other text is read as a number, so "0" is false,
    // "2" is true and "yes" is a type mismatch.
    if (text == u"True" || text == u"true")
      result.boolVal = VARIANT_TRUE;
    else if (text == u"False" || text == u"false")
      result.boolVal = VARIANT_FALSE;
    else if (const std::optional<double> number = NumberOf(*from, error))
      result.boolVal = *number ? VARIANT_TRUE : VARIANT_FALSE;
    else
      return error;
  } else {
    HRESULT error;
    const std::optional<double> number = NumberOf(*from, error);
    if (!number) return error;
    // Integer targets are rounded before the range check. In the default rounding mode halves go
    // to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. For VT_UI1, 255.4 fits as 255, but
    // 255.5 becomes 256 and overflows.
    const double rounded = std::nearbyint(*number);
    switch (type) {
      // Tests the unrounded number, so 0.4 is true although it would round to 0.
      case VT_BOOL: result.boolVal = *number ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_R8: result.dblVal = *number; break;
      case VT_R4:
        // Infinities and NaN pass through, since a float can hold them; a finite number beyond
        // float's range is an overflow.
        if (std::isfinite(*number) && !FitsIn<float>(*number)) return DISP_E_OVERFLOW;
        result.fltVal = static_cast<float>(*number);
        break;
      case VT_I1:
        if (!FitsIn<int8_t>(rounded)) return DISP_E_OVERFLOW;
        result.cVal = static_cast<int8_t>(rounded);
        break;
      case VT_UI1:
        if (!FitsIn<uint8_t>(rounded)) return DISP_E_OVERFLOW;
        result.bVal = static_cast<uint8_t>(rounded);
        break;
      case VT_I2:
        if (!FitsIn<int16_t>(rounded)) return DISP_E_OVERFLOW;
        result.iVal = static_cast<int16_t>(rounded);
        break;
      case VT_UI2:
        if (!FitsIn<uint16_t>(rounded)) return DISP_E_OVERFLOW;
        result.uiVal = static_cast<uint16_t>(rounded);
        break;
      case VT_I4:
      case VT_INT:
        if (!FitsIn<int32_t>(rounded)) return DISP_E_OVERFLOW;
        result.lVal = static_cast<int32_t>(rounded);
        break;
      case VT_UI4:
      case VT_UINT:
        if (!FitsIn<uint32_t>(rounded)) return DISP_E_OVERFLOW;
        result.ulVal = static_cast<uint32_t>(rounded);
        break;
      case VT_I8:
        if (!FitsIn<int64_t>(rounded)) return DISP_E_OVERFLOW;
        result.llVal = static_cast<int64_t>(rounded);
        break;
      case VT_UI8:
        if (!FitsIn<uint64_t>(rounded)) return DISP_E_OVERFLOW;
        result.ullVal = static_cast<uint64_t>(rounded);
        break;
      default: return DISP_E_BADVARTYPE;
    }
  }
  // `result` owns its own payload by now, which is why `to` may be the same value as `from`.
  VariantClear(to);
  *to = result;
  return S_OK;
}

SafeArray* SafeArrayCreateVector(VarType type, int32_t lower_bound, uint32_t count) {
  // Other element types are refused, so the rest of this file can take whatever is not VT_UI1 to
  // be a Variant.
  if ((type != VT_VARIANT && type != VT_UI1) || count > (1u << 24)) return nullptr;
  auto* array = new (std::nothrow) SafeArray;
  if (!array) return nullptr;
  if (type == VT_UI1) {
    array->element_type = VT_UI1;
    array->element_size = 1;
    // At least one element is allocated, so even an empty array has a data pointer.
    array->data = new (std::nothrow) uint8_t[count ? count : 1]();
  } else {
    array->data = new (std::nothrow) Variant[count ? count : 1];
  }
  if (!array->data) {
    delete array;
    return nullptr;
  }
  array->count = count;
  array->lower_bound = lower_bound;
  return array;
}

HRESULT SafeArrayDestroy(SafeArray* array) {
  if (!array) return S_OK;
  // A caller may still hold the pointer from SafeArrayAccessData, so nothing is freed until the
  // lock count is back to zero.
  if (array->locks) return DISP_E_ARRAYISLOCKED;
  if (array->element_type == VT_UI1) {
    // delete[] needs the type that the elements were created with, so bytes and variants are
    // released separately.
    delete[] static_cast<uint8_t*>(array->data);
    delete array;
    return S_OK;
  }
  auto* elements = static_cast<Variant*>(array->data);
  // Variant has no destructor that frees its payload, so this must happen before delete[].
  for (uint32_t i = 0; i < array->count; ++i) VariantClear(elements + i);
  delete[] elements;
  delete array;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SafeArray* array, uint32_t dimension, int32_t* bound) {
  if (!array || !bound) return E_INVALIDARG;
  // Dimensions are counted from 1, and there is just the one.
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->lower_bound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SafeArray* array, uint32_t dimension, int32_t* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = static_cast<int32_t>(int64_t{array->lower_bound} + array->count - 1);
  return S_OK;
}

HRESULT SafeArrayAccessData(SafeArray* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  // Locks are counted, so nested calls each need their own SafeArrayUnaccessData.
  ++array->locks;
  *data = array->data;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SafeArray* array) {
  if (!array) return E_INVALIDARG;
  // Stops an unmatched call from wrapping the count round to 4,294,967,295, which would block
  // SafeArrayDestroy.
  if (array->locks == 0) return E_UNEXPECTED;
  --array->locks;
  return S_OK;
}

namespace {
Variant* ElementAt(SafeArray* array, const int32_t* index) {
  if (!array || !index || array->element_type != VT_VARIANT) return nullptr;
  // Widened to 64 bits because the difference can leave the 32-bit range, as with index 2147483647
  // and lower bound -1. With lower bound 1, index 1 gives offset 0.
  const int64_t offset = int64_t{*index} - array->lower_bound;
  if (offset < 0 || offset >= array->count) return nullptr;
  return static_cast<Variant*>(array->data) + offset;
}
}  // namespace

HRESULT SafeArrayGetElement(SafeArray* array, const int32_t* index, void* element) {
  Variant* found = ElementAt(array, index);
  if (!found) return array && index ? DISP_E_BADINDEX : E_INVALIDARG;
  // The caller's storage may be uninitialised. VariantCopy clears its target, so it must find an
  // empty value there and not a stray pointer to free.
  auto* copy = static_cast<Variant*>(element);
  *copy = Variant();
  return VariantCopy(copy, found);
}

HRESULT SafeArrayPutElement(SafeArray* array, const int32_t* index, const void* element) {
  Variant* found = ElementAt(array, index);
  if (!found) return array && index ? DISP_E_BADINDEX : E_INVALIDARG;
  // The old element is released by VariantCopy, and the caller keeps its own value.
  return VariantCopy(found, static_cast<const Variant*>(element));
}

}  // namespace torvi::platform
