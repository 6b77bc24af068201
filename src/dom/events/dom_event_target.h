#pragma once

#include <vector>

#include "dom/events/dom_event_listener.h"

namespace torvi {

class HtmlElement;

/// The listeners of one object that receives events, in the order of their registration.
class DomEventTarget {
 public:
  /// The environment of the owner counts the script listeners that come and go.
  explicit DomEventTarget(DomObject& owner) : owner_(owner) {}
  DomEventTarget(const DomEventTarget&) = delete;
  DomEventTarget& operator=(const DomEventTarget&) = delete;
  ~DomEventTarget();

  DomObject& GetOwner() const { return owner_; }

  /// An equal listener is removed first, so that adding one again moves it to the end.
  void AddListener(Ref<DomEventListener> listener);
  /// Removes the first listener equal to `like`.
  void RemoveListener(const DomEventListener& like);
  /// Removes the handler of the type that markup or an "on" property set.
  void RemoveHandler(DomEventType type, WideView name = {});

  bool HasListener(DomEventType type, WideView name, EventPhase phase) const;
  /// The handler that markup or an "on" property set for the type, if any.
  DomEventListener* FindHandler(DomEventType type, WideView name = {}) const;
  /// The listeners as they are now, which a dispatch goes through one by one.
  std::vector<Ref<DomEventListener>> GetListeners() const { return listeners_; }

  /// Starts the listeners that want the event in its current phase, in their order. A listener added meanwhile
  /// waits for the next event; one removed before its turn is passed over. The first failure ends the walk.
  Status HandleEvent(DomEvent& event);
  void GCTrace(EsHeap& heap) const;

 private:
  void Unlink(size_t index);
  void Count(const DomEventListener& listener, bool added) const;

  DomObject& owner_;
  std::vector<Ref<DomEventListener>> listeners_;
};

/// Whether the object has an "on" property for the type: elements by the table's element and form-control flags,
/// HTML documents by its document flag.
bool DomEventIsHandlerName(const DomObject& object, DomEventType type);
/// Appends the names of those properties, for a for-in loop over an element or an HTML document.
void DomEventHandlerNamesForElement(const HtmlElement& element, std::vector<WideString>& names);
void DomEventHandlerNamesForDocument(std::vector<WideString>& names);

}  // namespace torvi
