// The device's component object model, in process only: class ids, interfaces and result codes as the published
// COM interfaces define them, so that controls written for it can be loaded from libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvi::platform {

using HRESULT = int32_t;
// The sign bit alone decides, so a positive code such as S_FALSE still counts as success.
constexpr bool Succeeded(HRESULT result) { return result >= 0; }
constexpr bool Failed(HRESULT result) { return result < 0; }

// Result codes.
inline constexpr HRESULT S_OK = 0;
// Succeeded() is true for this value, so a caller that needs to tell it from S_OK must compare the
// code itself.
inline constexpr HRESULT S_FALSE = 1;
// The literal has its top bit set and does not fit a signed 32-bit integer, so it is an unsigned
// constant until the cast turns it negative: 0x80004001 becomes -2147467263, which Failed()
// recognises. The other failure codes rely on the same cast.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

/// A class or interface id.
struct Guid {
  // The first three groups of the text form are kept as numbers, so their byte order in memory is
  // that of the machine.
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  // The last two groups are kept as single bytes in the order they are written; for IID_IUnknown
  // that is C0, six zeros, then 46.
  uint8_t data4[8] = {};

  // Compares member by member, including all eight bytes of data4.
  friend bool operator==(const Guid&, const Guid&) = default;
};
inline constexpr Guid kGuidNull{};

/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", either case; nullopt for anything else.
std::optional<Guid> ParseGuid(std::string_view text);
/// Upper case, with braces.
std::string FormatGuid(const Guid& guid);

/// For ids written in the source, which must be well formed.
consteval Guid MakeGuid(const char (&text)[39]) {
  // A throw reached during constant evaluation is a compile error, so a bad digit in an id stops
  // the build instead of raising an exception at run time.
  const auto digit = [](char c) -> uint32_t {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    throw "not a hexadecimal digit";
  };
  // Reads `count` digits starting at index `from`, four bits per digit: "46" gives 4, then 4 << 4
  // | 6 = 70. Eight digits fill the 32-bit value exactly, so no group may be read with a larger
  // count.
  const auto hex = [&](int from, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 4 | digit(text[from + i]);
    return value;
  };
  // The 38 characters of an id and its terminating zero make up the array of 39. This checks the
  // braces and hyphens at their fixed places; the characters between them are checked by `digit`
  // as they are read.
  if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' || text[37] != '}')
    throw "not a braced id";
  // The groups start one place after the separators at 0, 9 and 14. The casts lose nothing, since
  // four digits are at most 0xFFFF.
  Guid guid{hex(1, 8), static_cast<uint16_t>(hex(10, 4)), static_cast<uint16_t>(hex(15, 4)), {}};
  guid.data4[0] = static_cast<uint8_t>(hex(20, 2));
  guid.data4[1] = static_cast<uint8_t>(hex(22, 2));
  // The last group starts at 25, after the hyphen at 24. The final round, i = 5, reads places 35
  // and 36, just before the closing brace at 37.
  for (int i = 0; i < 6; ++i) guid.data4[2 + i] = static_cast<uint8_t>(hex(25 + 2 * i, 2));
  return guid;
}

// Interface ids of the published interfaces.
inline constexpr Guid IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IPersist = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IPersistStream = MakeGuid("{00000109-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IMoniker = MakeGuid("{0000000F-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IStream = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IBindCtx = MakeGuid("{0000000E-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IPropertyBag = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
inline constexpr Guid IID_IErrorLog = MakeGuid("{3127CA40-446E-11CE-8135-00AA004BB851}");
inline constexpr Guid IID_ISequentialStream = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr Guid IID_IServiceProvider = MakeGuid("{6D5140C1-7436-11CE-8034-00AA006009FA}");
inline constexpr Guid IID_IObjectWithSite = MakeGuid("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
inline constexpr Guid IID_IBindHost = MakeGuid("{FC4801A1-2BA9-11CF-A229-00AA003D7352}");
inline constexpr Guid IID_IBinding = MakeGuid("{79EAC9C0-BAF9-11CE-8C82-00AA004BA90B}");
inline constexpr Guid IID_IBindStatusCallback = MakeGuid("{79EAC9C1-BAF9-11CE-8C82-00AA004BA90B}");
inline constexpr Guid IID_IPersistMoniker = MakeGuid("{79EAC9C9-BAF9-11CE-8C82-00AA004BA90B}");
inline constexpr Guid IID_IHttpNegotiate = MakeGuid("{79EAC9D2-BAF9-11CE-8C82-00AA004BA90B}");

// Class contexts.
inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;

// Locale of the calls that the browser makes.
inline constexpr uint32_t kLocaleNeutral = 1024;

}  // namespace torvi::platform
