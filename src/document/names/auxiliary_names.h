// The small vocabularies that documents of any kind may use: xml:, XLink and XML Events.
#pragma once

#include <cstdint>

#include "document/names/vocabulary.h"

namespace torvi {

// clang-format off
#define TORVI_XML_ATTRIBUTES(X) \
  X(Id, 8, "id") X(Lang, 9, "lang") X(Base, 10, "base") X(Space, 11, "space")

#define TORVI_XLINK_ATTRIBUTES(X) \
  X(Href, 8, "href") X(Show, 9, "show") X(Title, 10, "title")

#define TORVI_XML_EVENTS_ELEMENTS(X) \
  X(Listener, 256, "listener")

#define TORVI_XML_EVENTS_ATTRIBUTES(X) \
  X(Event, 10, "event") X(Phase, 11, "phase") X(Target, 12, "target") X(Handler, 13, "handler") \
  X(Observer, 14, "observer") X(Propagate, 15, "propagate") X(DefaultAction, 16, "defaultAction")
// clang-format on

/// The attributes with the prefix "xml".
enum class XmlAttr : uint16_t { TORVI_XML_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

/// The XLink attributes.
enum class XLinkAttr : uint16_t { TORVI_XLINK_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

/// The attributes of XML Events.
enum class XmlEventsAttr : uint16_t { TORVI_XML_EVENTS_ATTRIBUTES(TORVI_NAME_ENUMERATOR) };

}  // namespace torvi
