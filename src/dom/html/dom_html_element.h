// The script object of an element of the HTML namespace.
#pragma once

#include "dom/html/html_element_classes.h"
#include "dom/nodes/dom_element.h"

namespace torvi {

class NodeRestartState;

/// Where insertAdjacentHTML and insertAdjacentText put what they insert, and the properties that replace markup.
enum class MarkupPosition { BeforeBegin, AfterBegin, BeforeEnd, AfterEnd, Inner, Outer };

class DomHTMLElement : public DomElement {
 public:
  /// For the node factory: the object of the element's class, or a plain "HTMLElement".
  static Status Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);

  bool IsA(int kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsPutResult PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  /// Null for the generic "HTMLElement" objects.
  const HtmlElementClass* GetClass() const { return class_; }

  // Reflection of content attributes, shared by the element classes.
  EsGetResult ReflectGetString(HtmlAttr attr, EsExportedValue* value);
  EsGetResult ReflectGetNumber(HtmlAttr attr, EsExportedValue* value);
  EsGetResult ReflectGetBoolean(HtmlAttr attr, EsExportedValue* value);
  EsPutResult ReflectPutString(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);
  EsPutResult ReflectPutNumber(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);
  EsPutResult ReflectPutBoolean(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);

  /// Replaces markup or text at `position`: the put behind innerHTML and its relatives, and the insertAdjacent
  /// methods. `restart` is the state that a suspended write left; `as_text` inserts one text node instead of parsing.
  EsPutResult SetMarkup(MarkupPosition position, bool as_text, EsExportedValue& value, const EsHostAccess& access,
                        const EsExportedValue* restart);

  // The natives of the HTMLElement prototype.
  static EsCallResult toString(const DomCall& call, EsExportedValue& result);
  static EsCallResult InsertAdjacentMarkup(const DomCall& call, EsExportedValue& result, int selector);
  static EsCallResult insertAdjacentElement(const DomCall& call, EsExportedValue& result);
  static EsCallResult removeNode(const DomCall& call, EsExportedValue& result);

 protected:
  DomHTMLElement(DomDocument* owner, const HtmlElementClass* element_class)
      : DomElement(owner), class_(element_class) {}

 private:
  EsGetResult GetMarkup(DomAtom atom, EsExportedValue* value);
  /// The markup write as a call: Value when done, Restart when suspended, Error when there is nowhere to write.
  EsCallResult ReplaceMarkup(const DomCall& call, MarkupPosition position, bool as_text, WideView text,
                             NodeRestartState* state, EsExportedValue& result);
  /// A text node, or a fragment that holds the parsed markup in the context of `parent`.
  Status MakeContent(DomNode& parent, bool as_text, WideView text, DomRuntime* caller, DomNode*& content);
  /// The reflection of the class's lists; NotFound when the atom is in none.
  EsGetResult GetReflected(DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutReflected(DomAtom atom, EsExportedValue& value, DomRuntime* caller);

  const HtmlElementClass* class_;
};

}  // namespace torvi
