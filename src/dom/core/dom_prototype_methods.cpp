// Which methods each prototype gets: the classes that have methods give their tables here.

#include "dom/core/dom_native.h"
#include "dom/events/event_natives.h"

namespace torvi {

DomPrototypeMethods DomGetPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::Event:
    case DomPrototype::UiEvent:
    case DomPrototype::MouseEvent:
    case DomPrototype::MutationEvent:
    case DomPrototype::RepetitionEvent:
    case DomPrototype::CrossDocumentMessageEvent:
    case DomPrototype::TimeEvent: return DomEventPrototypeMethods(prototype);
    default: return {};
  }
}

}  // namespace torvi
