// The script object of an element of the HTML namespace.
#pragma once

#include <cstdint>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/html/html_element_classes.h"
#include "dom/nodes/dom_element.h"

namespace torvi {

class DomEnvironment;
class DomHTMLCollection;
class DomOptionsEditState;
template <class Progress>
class DomRestartOf;
struct MarkupProgress;
struct RemoveNodeProgress;
struct TableEditProgress;

/// Where insertAdjacentHTML and insertAdjacentText put what they insert, and the properties that replace markup.
enum class MarkupPosition { BeforeBegin, AfterBegin, BeforeEnd, AfterEnd, Inner, Outer };

/// One edit of a SELECT's option list at a target index: insert an option, put one in the place of the option there,
/// remove that option, or cut and pad the list to the target's length.
enum class OptionListEdit : uint8_t { Insert, Replace, Remove, SetLength };

/// What a FRAME or IFRAME shows, as scripts reach it.
enum class FrameContent { Document, Window, Location };

class DomHTMLElement;

/// insertAdjacentElement, which any node has.
DomResult<EsExportedValue> DomInsertAdjacentElement(DomNode& node, const DomCall& call, WideView where,
                                                    EsObject& element);

/// The methods of the repetition model, which any element has: a template adds blocks, a block moves or goes.
DomResult<EsExportedValue> DomAddRepetitionBlock(DomElement& element, EsObject* reference);
DomResult<EsExportedValue> DomAddRepetitionBlockByIndex(DomElement& element, EsObject* reference, double index);
DomResult<void> DomMoveRepetitionBlock(DomElement& element, double distance);
DomResult<void> DomRemoveRepetitionBlock(DomElement& element);

/// The document, window or location of the frame's current page, through the proxies that follow the frame.
EsGetResult DomGetFrameContent(DomHTMLElement& frame, FrameContent kind, EsExportedValue* value);

class DomHTMLElement : public DomElement {
 public:
  static constexpr DomKind kKind = DomKind::HtmlElement;

  /// For the node factory: the object of the element's class, or a plain "HTMLElement".
  static Status Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);

  bool IsA(DomKind kind) const override;
  /// A form's controls and images answer to their names and indexes.
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  /// Beside the atoms, only handler names, what an OBJECT or EMBED serves and a form's items are found.
  bool MayFindName(EsAtom& name) override;
  EsHostGetter GetterFor(EsAtom& name) override;
  /// The BODY of the shown page keeps the window's load, unload, focus and the like as the window's handlers.
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  /// A SELECT takes an option, or null to remove one, at an index.
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsPutResult PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// Any page may reach what a frame shows, which makes its own checks.
  bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) override;

  /// The object of the plug-in library or control that serves an OBJECT or EMBED; null when there is none.
  DomObject* GetEmbeddedScriptable();

  /// Null for the generic "HTMLElement" objects.
  const HtmlElementClass* GetClass() const { return class_; }

  // Reflection of content attributes, shared by the element classes.
  EsGetResult ReflectGetString(HtmlAttr attr, EsExportedValue* value);
  /// What ReflectGetString gives when that is the attribute's text as written, or an empty text for an absent one;
  /// nothing when the value must be worked out.
  static std::optional<WideView> ReflectedTextAsWritten(const HtmlElement& element, HtmlAttr attr);
  EsGetResult ReflectGetNumber(HtmlAttr attr, EsExportedValue* value);
  EsGetResult ReflectGetBoolean(HtmlAttr attr, EsExportedValue* value);
  EsPutResult ReflectPutString(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);
  EsPutResult ReflectPutNumber(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);
  EsPutResult ReflectPutBoolean(HtmlAttr attr, EsExportedValue& value, DomRuntime* caller);

  /// Replaces markup or text at `position`: the put behind innerHTML and its relatives, and the insertAdjacent
  /// methods. `restart` is the state that a suspended write left; `as_text` inserts one text node instead of parsing.
  EsPutResult SetMarkup(MarkupPosition position, bool as_text, EsExportedValue& value, const EsHostAccess& access,
                        const EsExportedValue* restart);

  /// The n-th child of the element type, from 0; null when there is none.
  HtmlElement* FindChildOfType(ElementType type, int n = 0) const;
  /// A new HTML element of the name in the element's document, with its node object.
  Status CreateElement(WideView tag, DomNode*& node);
  /// The put of a table's caption, tHead and tFoot and of the document's body: `value` replaces the element's
  /// first child of the type, or goes where such a part belongs.
  EsPutResult SetChildPart(ElementType type, EsExportedValue& value, const EsHostAccess& access,
                           const EsExportedValue* restart);

  // The natives of the HTMLElement prototype.
  /// Answers every object it is called on: an A or AREA element reads as its address.
  static DomResult<EsExportedValue> toString(DomIfKind<DomHTMLElement> element, const DomCall& call);
  /// The insertions of markup or text at a place beside the element; each may wait for listeners.
  DomResult<void> insertAdjacentHTML(const DomCall& call, WideView where, WideView markup);
  DomResult<void> insertAdjacentText(const DomCall& call, WideView where, WideView text);
  DomResult<void> ResumeInsertAdjacentHTML(const DomCall& call, DomRestartOf<MarkupProgress>& state);
  DomResult<void> ResumeInsertAdjacentText(const DomCall& call, DomRestartOf<MarkupProgress>& state);
  /// Removes the element, leaving its children in its place unless `deep` is true.
  DomResult<EsExportedValue> removeNode(const DomCall& call, const EsExportedValue& deep);
  DomResult<EsExportedValue> ResumeRemoveNode(const DomCall& call, DomRestartOf<RemoveNodeProgress>& state);
  /// The SVG document that an OBJECT or EMBED shows; NOT_SUPPORTED_ERR when it shows none.
  DomResult<EsObject*> getSVGDocument();
  DomResult<void> focus(const DomCall& call);
  DomResult<void> blur(const DomCall& call);
  /// MARQUEE's start and stop.
  DomResult<void> start();
  DomResult<void> stop();
  /// The text methods of INPUT and TEXTAREA, which do nothing for other elements.
  DomResult<EsExportedValue> createTextRange();
  DomResult<void> select(const DomCall& call);
  DomResult<void> setSelectionRange(double start, double end);
  /// Of INPUT, BUTTON and A: what a tap does, with its click event.
  DomResult<void> click(const DomCall& call);

  // The natives of the table classes.
  DomResult<EsExportedValue> createCaption(const DomCall& call);
  DomResult<EsExportedValue> createTHead(const DomCall& call);
  DomResult<EsExportedValue> createTFoot(const DomCall& call);
  DomResult<EsExportedValue> deleteCaption(const DomCall& call);
  DomResult<EsExportedValue> deleteTHead(const DomCall& call);
  DomResult<EsExportedValue> deleteTFoot(const DomCall& call);
  /// insertRow and deleteRow of a table and of a section; deleteCell and insertCell of a row.
  DomResult<EsExportedValue> TableInsertRow(const DomCall& call, std::optional<double> index);
  DomResult<EsExportedValue> SectionInsertRow(const DomCall& call, double index);
  DomResult<EsExportedValue> TableDeleteRow(const DomCall& call, double index);
  DomResult<EsExportedValue> SectionDeleteRow(const DomCall& call, double index);
  DomResult<EsExportedValue> deleteCell(const DomCall& call, double index);
  DomResult<EsExportedValue> insertCell(const DomCall& call, double index);
  /// A table edit that waited for listeners goes on.
  DomResult<EsExportedValue> ResumeTableChange(const DomCall& call, DomRestartOf<TableEditProgress>& state);

  /// Defines the window's "Option", which makes OPTION elements in the window's document.
  static void RegisterOptionConstructor(DomObject& window, DomEnvironment& environment);

  /// Defines the window's "RepetitionElement" and its constants. May raise.
  static void RegisterRepetitionElement(DomObject& window);

  // The methods of SELECT. add and remove take an option or an index as it comes, and resume with their state.
  DomResult<void> add(const DomCall& call, const EsExportedValue& option, const EsExportedValue& before);
  DomResult<void> remove(const DomCall& call, const EsExportedValue& what);
  /// The restarted edit, of the SELECT that its state holds: the call may come through the options.
  static DomResult<void> ResumeOptionsEdit(const DomCall& call, DomOptionsEditState& state);
  /// item and namedItem, which the options answer.
  DomResult<EsExportedValue> OptionItem(double index);
  DomResult<EsExportedValue> OptionNamedItem(const DomCall& call, WideView name);

  // The methods of FORM and the form controls, which do nothing for an element that has left its tree.
  DomResult<void> setCustomValidity(std::optional<WideView> message);
  DomResult<EsExportedValue> checkValidity(const DomCall& call);
  DomResult<EsExportedValue> submit(const DomCall& call);
  DomResult<EsExportedValue> reset(const DomCall& call);
  /// A form's item and namedItem, which its elements answer.
  DomResult<EsExportedValue> FormItem(const DomCall& call);
  DomResult<EsExportedValue> FormNamedItem(const DomCall& call);
  /// A control's dispatchChange and dispatchFormChange; a form's dispatchFormInput and dispatchFormChange, which it
  /// sends to each of its elements.
  DomResult<void> dispatchChange(const DomCall& call);
  DomResult<void> ControlDispatchFormChange(const DomCall& call);
  DomResult<void> dispatchFormInput(const DomCall& call);
  DomResult<void> FormDispatchFormChange(const DomCall& call);
  /// stepUp and stepDown of an INPUT, by a count that is a number.
  DomResult<void> stepUp(std::optional<double> count);
  DomResult<void> stepDown(std::optional<double> count);

 protected:
  DomHTMLElement(DomDocument* owner, const HtmlElementClass* element_class)
      : DomElement(owner), class_(element_class) {}

 private:
  DomResult<EsExportedValue> CreateTablePart(const DomCall& call, size_t which);
  DomResult<EsExportedValue> DeleteTablePart(const DomCall& call, size_t which);
  DomResult<EsExportedValue> InsertRow(const DomCall& call, int index, bool in_table);
  enum class DeletedLine { TableRow, SectionRow, Cell };
  DomResult<EsExportedValue> DeleteLine(const DomCall& call, double index, DeletedLine line);
  DomResult<EsExportedValue> RunTableEdit(const DomCall& call, const TableEditProgress& edit);
  DomResult<void> InsertAdjacent(const DomCall& call, WideView where, WideView content, bool as_text);
  enum class FormEvent { ControlChange, ControlFormChange, FormInput, FormChange };
  DomResult<void> DispatchFormEvent(const DomCall& call, FormEvent event);
  DomResult<void> StepValue(std::optional<double> count, int direction);

  EsGetResult GetMarkup(DomAtom atom, EsExportedValue* value);
  /// The markup write as a call: Value when done, Restart when suspended, Error when there is nowhere to write.
  EsCallResult ReplaceMarkup(const DomCall& call, MarkupPosition position, bool as_text, WideView text,
                             DomRestartOf<MarkupProgress>* state, EsExportedValue& result);
  /// A text node, or a fragment that holds the parsed markup in the context of `parent`.
  Status MakeContent(DomNode& parent, bool as_text, WideView text, DomRuntime* caller, DomNode*& content);
  /// The reflection of the class's lists; NotFound when the atom is in none.
  /// Where the element stands in the "all" collection of its HTML document; -1 outside one.
  EsGetResult GetSourceIndex(EsExportedValue* value);
  EsGetResult GetReflected(DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutReflected(DomAtom atom, EsExportedValue& value, DomRuntime* caller);

  EsGetResult GetFormProperty(DomAtom atom, EsExportedValue* value, const EsHostAccess& access);
  // The steps of GetFormProperty: a FORM's own properties, then those of every control, then a control type's.
  EsGetResult GetFormOfItsOwn(DomAtom atom, EsExportedValue* value);
  /// Nothing when the atom is no property of every control.
  std::optional<EsGetResult> GetControlProperty(const HtmlElement& element, DomAtom atom, EsExportedValue* value);
  EsGetResult GetValidity(EsExportedValue* value);
  EsGetResult GetLabels(EsExportedValue* value);
  EsGetResult GetFormsList(EsExportedValue* value);
  EsGetResult GetInputProperty(const HtmlElement& input, DomAtom atom, EsExportedValue* value);
  EsGetResult GetTextareaProperty(const HtmlElement& textarea, DomAtom atom, EsExportedValue* value);
  /// The element whose id the attribute holds; null when it is absent or empty.
  HtmlElement* ElementNamedBy(const HtmlElement& element, HtmlAttr attr) const;
  /// The repetition template that a control's template attribute names.
  EsGetResult GetHtmlTemplate(const HtmlElement& control, EsExportedValue* value);
  /// BUTTON's type, LABEL's control, FIELDSET's elements and OUTPUT's value.
  EsGetResult GetOtherControlProperty(const HtmlElement& element, DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutFormProperty(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  /// Records a control under its present name on its form's object, before the name changes.
  Status KeepOldNameInForm(HtmlElement& control);
  /// The controls of a FORM, wherever they stand; null when memory runs out.
  DomHTMLCollection* FormElements();
  EsGetResult GetFormElements(EsExportedValue* value);
  static bool IsListOfForm(WideView name);
  EsGetResult GetFormItemByName(WideView name, EsExportedValue* value, const EsHostAccess& access);
  /// The element that a LABEL is for.
  HtmlElement* LabelControl() const;
  /// The window, when `name` is a handler of the window's that the shown page's BODY stands in for.
  DomObject* WindowForHandler(WideView name) const;
  EsGetResult GetRepetitionProperty(DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutRepetitionProperty(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  EsGetResult GetLinkProperty(DomAtom atom, EsExportedValue* value, DomRuntime* caller);
  std::optional<EsPutResult> PutLinkProperty(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  EsGetResult GetSelectProperty(DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutSelectProperty(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  /// The options, or the selected ones, of a SELECT.
  EsGetResult GetSelectCollection(bool selected, EsExportedValue* value);
  /// Lets the collections that hold selected options see the new selection.
  void SelectionChanged();
  EsCallResult EditOptions(const DomCall& call, OptionListEdit edit, DomNode* option, DomNode* reference, int target,
                           EsExportedValue& result);
  EsCallResult ContinueOptionsEdit(const DomCall& call, DomOptionsEditState& state, EsExportedValue& result);
  /// Without an edit, only an edit that a put left suspended goes on.
  EsPutResult EditFromPut(std::optional<OptionListEdit> edit, DomNode* option, int target, EsExportedValue& value,
                          const EsHostAccess& access);
  EsGetResult GetTableProperty(DomAtom atom, EsExportedValue* value);
  std::optional<EsPutResult> PutTableProperty(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  EsGetResult GetTableCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value);
  /// The element's index in the collection of the nearest ancestor that `is_owner` takes; -1 when none holds it,
  /// -2 when `stop_at_table` and a table that is no owner comes first.
  int IndexInAncestor(bool (*is_owner)(const HtmlElement&), bool stop_at_table, DomPrivateSlot slot,
                      CollectionKind kind);
  /// Inserts a table part, or replaces the one there is.
  EsCallResult InsertPart(const DomCall& call, DomNode& part, ElementType type, EsExportedValue& result);
  /// Runs the node operation that a table edit's state names, and resumes it after a suspension.
  EsCallResult ResumeTableEdit(const DomCall& call, DomRestartOf<TableEditProgress>& state, EsExportedValue& result);

  const HtmlElementClass* class_;
};

/// A new HTML element `tag` of the environment's document, made as the window's element constructors (new Image,
/// new Option) make one. Nullopt once `node` is made; else the constructor's answer: out of memory, or undefined
/// when the document has no HTML root element.
std::optional<EsCallResult> DomConstructHtmlElement(DomEnvironment& environment, WideView tag, DomNode*& node);

}  // namespace torvi
