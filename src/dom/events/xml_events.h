#pragma once

#include <memory>
#include <optional>

#include "document/attributes/attr_value.h"
#include "document/names/auxiliary_names.h"
#include "dom/events/dom_event_listener.h"
#include "foundation/containers/list.h"

namespace torvi {

class DomEnvironment;
class DomRuntime;
class ExternalHandlerLoader;
class HtmlElement;
class Url;
class XmlEventsListener;

/// What an XML Events listener registers on its observer.
class XmlEventsDomListener final : public DomNativeListener {
 public:
  XmlEventsDomListener(XmlEventsListener& owner, WideView event_name, bool capture);

  bool Wants(DomEventType type, WideView name, EventPhase phase) const override;
  Status HandleEvent(DomEvent& event) override;
  void OnRemoved(DomEventTarget&) override { target_owner_ = nullptr; }

  DomObject* target_owner() const { return target_owner_; }
  void set_target_owner(DomObject* owner) { target_owner_ = owner; }

 private:
  XmlEventsListener& owner_;
  DomEventType type_;
  WideString name_;
  bool capture_;
  DomObject* target_owner_ = nullptr;
};

/// The listener that an element declares with the XML Events attributes: which event, heard where, handled by
/// which script. It lives as an internal attribute of the element.
class XmlEventsListener final : public AttrObject, public ListElement<XmlEventsListener> {
 public:
  /// The element's listener, made on first use.
  static XmlEventsListener& Of(HtmlElement& element, DomEnvironment& environment);
  ~XmlEventsListener() override;

  void SetAttribute(XmlEventsAttr attribute, WideView value);
  /// Finds the observer again, unless it is given, and registers there.
  void Register(HtmlElement* observer = nullptr);

  // Tree changes that can move the observer.
  void OnInserted(HtmlElement& subtree);
  void OnRemoved(HtmlElement& subtree);
  void OnIdChanged(HtmlElement& element);

  /// Runs the handler for an event that the observer heard.
  Status Handle(DomEvent& event);

 private:
  friend class ExternalHandlerLoader;

  XmlEventsListener(HtmlElement& element, DomEnvironment& environment);

  HtmlElement* FindObserver() const;
  /// The SCRIPT or SVG handler element that handles the events; null when there is none.
  HtmlElement* FindHandlerElement() const;
  /// Where the handler is when the reference names an element of another document.
  std::optional<Url> ExternalHandlerUrl() const;
  /// Once for each reference, and only in a document.
  void StartExternalLoad();
  void Unregister();
  /// Keeps the function of the text; `element` is null for a handler from another document.
  Status CompileHandler(const HtmlElement* element, WideString text, bool svg, DomRuntime& runtime);
  /// The function of the handler that has come from another document; null when it has not, or does not compile.
  EsObject* CompileExternalHandler();
  /// Queues a call of the handler in front of the event's thread; held back while its text is on its way.
  Status QueueHandlerCall(DomEvent& event, DomRuntime& runtime, bool hold);

  HtmlElement& element_;
  /// The environment of the document as it is now: one made anew takes the listener over.
  DomEnvironment* environment_;
  HtmlElement* observer_ = nullptr;
  WideString event_name_;
  std::optional<WideString> observer_id_;
  std::optional<WideString> target_id_;
  std::optional<WideString> handler_reference_;
  bool capture_ = false;
  bool stop_ = false;
  bool cancel_ = false;
  std::unique_ptr<XmlEventsDomListener> registered_;
  std::unique_ptr<ExternalHandlerLoader> external_;
  /// The compiled handler, and the element and text it was compiled from.
  EsObject* function_ = nullptr;
  const HtmlElement* compiled_element_ = nullptr;
  WideString compiled_text_;
};

}  // namespace torvi
