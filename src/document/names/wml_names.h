// The WML vocabulary. What WML shares with HTML (p, a, input, select and so on) is left to the HTML one.
#pragma once

#include <cstdint>

#include "document/names/vocabulary.h"

namespace torvi {

// clang-format off
#define TORVI_WML_ELEMENTS(X) \
  X(Do, 256, "do") X(Go, 257, "go") X(Wml, 258, "wml") X(Card, 259, "card") X(Noop, 260, "noop") X(Prev, 261, "prev") \
  X(Timer, 262, "timer") X(Access, 263, "access") X(Anchor, 264, "anchor") X(Setvar, 265, "setvar") \
  X(Getvar, 266, "getvar") X(Onevent, 267, "onevent") X(Refresh, 268, "refresh") X(Template, 269, "template") \
  X(Postfield, 270, "postfield")

#define TORVI_WML_ATTRIBUTES(X) \
  X(Id, 8, "id") X(Href, 9, "href") X(Type, 10, "type") X(Name, 11, "name") X(Mode, 12, "mode") X(Path, 13, "path") \
  X(Class, 14, "class") X(Title, 15, "title") X(Value, 16, "value") X(Forua, 17, "forua") X(Iname, 18, "iname") \
  X(Label, 19, "label") X(Method, 20, "method") X(Domain, 21, "domain") X(Format, 22, "format") \
  X(Ivalue, 23, "ivalue") X(Onpick, 24, "onpick") X(Emptyok, 25, "emptyok") X(Columns, 26, "columns") \
  X(Enctype, 27, "enctype") X(Ontimer, 28, "ontimer") X(Tabindex, 29, "tabindex") X(Multiple, 30, "multiple") \
  X(Ordered, 31, "ordered") X(Localsrc, 32, "localsrc") X(Optional, 33, "optional") X(Accesskey, 34, "accesskey") \
  X(Newcontext, 35, "newcontext") X(Sendreferer, 36, "sendreferer") X(CacheControl, 37, "cache-control") \
  X(AcceptCharset, 38, "accept-charset") X(Onenterforward, 39, "onenterforward") \
  X(Onenterbackward, 40, "onenterbackward")
// clang-format on

/// The elements of the WML vocabulary.
enum class WmlElementType : uint16_t { TORVI_WML_ELEMENTS(TORVI_NAME_ENUMERATOR) };

/// The attributes of the WML vocabulary.
enum class WmlAttr : uint16_t { TORVI_WML_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

}  // namespace torvi
