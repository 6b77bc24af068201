#pragma once

#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/events/dom_event.h"

namespace torvi {

class DomNode;
class EsThread;

/// The ways an attribute changes, as "attrChange" reports them.
enum class AttrChange : uint8_t { Modification = 1, Addition = 2, Removal = 3 };

/// A change of the tree: a node inserted or removed, an attribute or a text changed.
class DomMutationEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::MutationEvent;

  /// A new event of the type; bubbling and cancelability come from the table. Null when memory runs out.
  static DomMutationEvent* Make(DomEnvironment& environment, DomEventType type);
  /// Only while scripting is on and the document has a listener of the type; else null, also when memory runs out
  /// (which `status` then tells).
  static DomMutationEvent* MakeIfListened(DomEnvironment& environment, DomEventType type, Status& status);
  /// Adds MODIFICATION, ADDITION and REMOVAL. May raise.
  static void AddConstants(DomObject& object);

  // Each sends its event to the listeners, before `thread` goes on, when the document has any.
  static Status SendSubtreeModified(EsThread* thread, DomNode& node);
  static Status SendNodeInserted(EsThread* thread, DomNode& node, DomNode& parent);
  static Status SendNodeRemoved(EsThread* thread, DomNode& node, DomNode& parent);
  static Status SendNodeRemovedFromDocument(EsThread* thread, DomNode& node);
  static Status SendNodeInsertedIntoDocument(EsThread* thread, DomNode& node);
  static Status SendAttrModified(EsThread* thread, DomNode& element, DomNode* attribute, AttrChange change,
                                 WideView name, WideView previous, WideView value);
  static Status SendCharacterDataModified(EsThread* thread, DomNode& node, WideView previous, WideView value);

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// initMutationEvent, "sbb-sssn-".
  DomResult<void> initMutationEvent(WideView type, bool bubbles, bool cancelable, EsObject* related, WideView previous,
                                    WideView value, WideView name, double change);

 private:
  static Status Send(EsThread* thread, DomEventType type, DomNode& target, DomObject* related,
                     DomMutationEvent** made = nullptr);

  std::optional<WideString> attr_name_;
  AttrChange attr_change_ = AttrChange::Modification;
  std::optional<WideString> prev_value_;
  std::optional<WideString> new_value_;
  EsObject* related_node_ = nullptr;  ///< As a script gave it, which need not be a node.
};

/// "added", "removed" and "moved" of a repetition template.
class DomRepetitionEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::RepetitionEvent;

  /// Neither bubbles nor can be cancelled. Null when memory runs out.
  static DomRepetitionEvent* Make(DomEnvironment& environment, DomEventType type);

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  void SetElement(DomObject* element) { element_ = element ? element->GetEngineObject() : nullptr; }

  /// initRepetitionEvent ("sbb-") and initRepetitionEventNS ("ssbb-").
  DomResult<void> initRepetitionEvent(WideView type, bool bubbles, bool cancelable, EsObject* element);
  /// The same; the namespace is not kept.
  DomResult<void> initRepetitionEventNS(WideView uri, WideView type, bool bubbles, bool cancelable, EsObject* element);

 private:
  EsObject* element_ = nullptr;  ///< As a script gave it, which need not be a node.
};

/// "beginEvent", "endEvent" and "repeatEvent" of an animation.
class DomTimeEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::TimeEvent;

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  void InitFields(DomObject* view, int detail) {
    view_ = view;
    detail_ = detail;
  }

  /// initTimeEvent, "s-n-".
  /// The event's type decides whether it bubbles and can be cancelled.
  DomResult<void> initTimeEvent(WideView type, EsObject* view, double detail);

 private:
  DomObject* view_ = nullptr;
  int detail_ = 0;
};

}  // namespace torvi
