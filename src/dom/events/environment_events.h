#pragma once

#include "document/dom_event_type.h"
#include "document/names/auxiliary_names.h"
#include "dom/events/event_handler_counts.h"
#include "foundation/containers/list.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DomEnvironment;
class DomEvent;
class DomObject;
class EsThread;
class HtmlElement;
class XmlEventsListener;
struct DomEventData;

/// An edit of a text, comment or CDATA node's data: `removed` code units at `offset` gave way to `inserted` new ones.
/// A whole new text arrives as a replacement at 0 of the old length by the new.
struct DomTextChange {
  enum class Kind { Delete = 1, Insert = 2, Replace = 3 };
  Kind kind = Kind::Replace;
  size_t offset = 0;
  size_t removed = 0;
  size_t inserted = 0;
};

/// Something that a document's tree changes concern besides its listeners: ranges, iterators and the like.
class DomMutationObserver : public ListElement<DomMutationObserver> {
 public:
  virtual ~DomMutationObserver() = default;
  virtual Status ElementRemovalStarting(HtmlElement&) { return STATUS_OK; }
  virtual Status ElementInserted(HtmlElement&) { return STATUS_OK; }
  virtual Status ElementRemoved(HtmlElement&) { return STATUS_OK; }
  virtual Status ElementTextChanged(HtmlElement&, WideView /*text*/) { return STATUS_OK; }
  virtual Status CharacterDataChanged(HtmlElement&, const DomTextChange&) { return STATUS_OK; }
  /// An attribute of the element was set, changed or removed.
  virtual void ElementAttributeChanged(HtmlElement&) {}
  /// The tree under `top`, which is outside every document, is about to be destroyed.
  virtual void TreeFreed(HtmlElement& /*top*/) {}
};

/// A window-level event that BODY, or a FRAMESET that is no frame of another, hands to the window.
bool HandlerGoesToWindow(const HtmlElement& element, DomEventType type);

/// What happened to an element in a tree that live collections watch.
enum class TreeChange { Inserted, Removed, AttributeChanged };

/// How the events of a document reach its scripts: the entry for what the engine reports, the cheap tests that spare
/// building events for nobody, handlers written in markup, and the tree's notices to observers and collections.
class DomEnvironmentEvents {
 public:
  explicit DomEnvironmentEvents(DomEnvironment& environment) : environment_(environment) {}
  DomEnvironmentEvents(const DomEnvironmentEvents&) = delete;
  DomEnvironmentEvents& operator=(const DomEnvironmentEvents&) = delete;
  ~DomEnvironmentEvents();

  EventHandlerCounts& handler_counts() { return handler_counts_; }
  /// Also true for the pointer-movement handler attributes that the document's elements have.
  bool HasHandlers(DomEventType type) const;

  /// Whether an event of the type aimed at the element would reach a listener; `found` gets the element that has
  /// it, or null for the document or window.
  bool HasEventHandler(const HtmlElement& element, DomEventType type, const HtmlElement** found = nullptr) const;
  /// Only the element itself, at the target.
  bool HasHandlerOnElement(const HtmlElement& element, DomEventType type) const;
  bool HasHandlerForObject(DomObject& object, DomEventType type) const;
  /// Whether an event of the type that does not bubble, aimed at an element, may reach a listener: not when every
  /// listener of the type waits at the document or the window for events that have to bubble up to them.
  bool MayReachElements(DomEventType type) const;

  /// Installs a handler that markup wrote as an attribute; an empty text removes it.
  Status SetAttributeHandler(DomObject& object, DomEventType type, WideView text);
  /// The same for an element of the tree, once it has its script object.
  Status SetAttributeHandler(HtmlElement& element, DomEventType type, WideView text);

  /// Builds the event that the record describes and queues its thread: STATUS_SCRIPT_QUEUED when a script takes
  /// it, STATUS_SCRIPT_NOT_STARTED when nobody listens.
  Status HandleEvent(const DomEventData& data, EsThread* interrupted);
  /// The default action of a window-level load: the last one ends the document's load events.
  void ReleaseLoadEvent();

  // Notices of tree changes.
  Status ElementInserted(HtmlElement& element);
  Status ElementRemoved(HtmlElement& element);
  Status ElementRemovalStarting(HtmlElement& element);
  Status ElementTextChanged(HtmlElement& element);
  Status ElementCollectionsChanged(HtmlElement& element);
  /// Live collections choose by attributes: their caches under the element's tree go.
  Status AttributeChanged(HtmlElement& element);
  /// After a script changed the data of a character-data node.
  Status CharacterDataChanged(HtmlElement& element, const DomTextChange& change);
  void TreeFreed(HtmlElement& top);

  /// Sets a part of the XML Events listener that the element declares.
  void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value);
  void AddXmlEventsListener(XmlEventsListener& listener);

  void AddMutationObserver(DomMutationObserver& observer) { observers_.Append(observer); }
  void EnableObservers(bool enabled) { observers_enabled_ = enabled; }
  /// Counts the changes that may alter what a live collection holds: those in documents' trees, and those in all
  /// other trees together. A collection keeps what it has cached while the count for its root's tree stays.
  uint64_t GetTreeVersion(bool document_tree) const {
    return document_tree ? document_tree_version_ : other_tree_version_;
  }

 private:
  Status SendDocumentEvent(const DomEventData& data, EsThread* interrupted, bool force, HtmlElement* real_target);
  Status SendElementEvent(const DomEventData& data, EsThread* interrupted, HtmlElement& target,
                          HtmlElement* real_target);
  /// The event object for the record, of the class its type asks for. Null when memory ran out.
  DomEvent* MakeEvent(const DomEventData& data, DomObject& target, DomObject* real_target);
  Status StartEventThread(DomEvent& event, EsThread* interrupted);
  bool HasListenerAt(const HtmlElement& element, DomEventType type, int phase_mask) const;
  void CountTreeChange(const HtmlElement& element, TreeChange change);

  DomEnvironment& environment_;
  EventHandlerCounts handler_counts_;
  int load_event_nesting_ = 0;
  /// Off only while a removal takes its subtree apart, which the removal has already announced.
  bool observers_enabled_ = true;
  List<DomMutationObserver> observers_;
  List<XmlEventsListener> xml_events_listeners_;
  uint64_t document_tree_version_ = 0;
  uint64_t other_tree_version_ = 0;
};

}  // namespace torvi
