/*
 * Reads and changes an element's attributes the way the DOM shows them, and resolves namespace
 * prefixes from the elements around it. Setters and removals meet in DomSetAttribute and
 * DomRemoveAttribute, which first drop the old event handler, then open an AttributeChange, alter
 * the element and finish the change. A DTD takes part as well: its defaults are set as unspecified
 * attributes, and they come back when a script removes the attribute.
 */
#include "document/tree/attribute_access.h"

#include "document/attributes/attr_conversion.h"
#include "document/attributes/attr_numbers.h"
#include "document/attributes/attr_objects.h"
#include "document/element_script_environment.h"
#include "document/logical_document.h"
#include "document/tree/attribute_hooks.h"
#include "document/tree/element_range.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

/// A value that starts with it takes the replacement at its end, wherever the searched text is.
constexpr char16_t kAppendReplacementMark = 0xFEFF;

// DTD declarations are looked up by the name as written with its prefix, not by namespace and
// local part.
WideString QualifiedName(NamespaceIndex ns, WideView local_part) {
  return XmlNamespaceTable::Get().MakeName(ns, local_part).QName();
}

const XmlElementDecl* FindDeclaration(const HtmlElement& element, const DocumentContext& context,
                                      const XmlDtd* dtd = nullptr) {
  const XmlDocumentInfo* info = context.profile ? context.profile->xml_document_info() : nullptr;
  // The document's own DTD wins; the one passed in serves only when the document has none.
  if (info && info->dtd) dtd = info->dtd.get();
  return dtd ? dtd->elements.Find(QualifiedName(element.ns_index(), element.GetName())) : nullptr;
}

// Must run while the old entry still exists, since the event comes from its key. The document's
// count goes down for each handler attribute, but the script environment is told only when the
// element has a DOM node.
void ForgetHandler(HtmlElement& element, const DocumentContext& context, const HtmlAttrEntry& entry) {
  if (!entry.is_event_handler) return;
  const DomEventType event = EventTypeFromAttrCode(entry.key);
  if (context.logical_document) context.logical_document->RemoveHandlerCount(event);
  if (context.environment && element.dom_node()) context.environment->SetEventHandler(element, event, {});
}

void SetHtmlAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr, WideView value) {
  DomSetAttribute(element, context, AttrNameFromCode(static_cast<AttrCode>(attr), NamespaceType::Html),
                  NamespaceIndex::None, value);
}

}  // namespace

std::vector<const HtmlAttrEntry*> DomAttributes(const HtmlElement& element) {
  std::vector<const HtmlAttrEntry*> entries;
  // The pointers lead to the element's own entries, so they must not be kept across a change of
  // its attributes.
  for (const HtmlAttrEntry& entry : element.attributes())
    if (element.IsElement() && !entry.key.IsInternal()) entries.push_back(&entry);
  return entries;
}

size_t DomAttributeCount(const HtmlElement& element) {
  return element.IsElement() ? element.CountNonInternalAttrs() : 0;
}

const HtmlAttrEntry* DomAttributeAt(const HtmlElement& element, size_t index) {
  return element.IsElement() ? element.NonInternalAttrAt(index) : nullptr;
}

bool DomHasAttribute(const HtmlElement& element, WideView name, std::optional<NamespaceIndex> ns, bool specified_only) {
  const HtmlAttrEntry* entry = element.FindAttr(name, ns, element.name_case());
  if (!entry || (specified_only && !entry->specified)) return false;
  // A boolean stored as 0 counts as absent. Frameborder is the exception, where 0 is a value that
  // the attribute can hold.
  return entry->value.kind() != AttrValueKind::Bool || entry->value.number() != 0 ||
         entry->key == HtmlAttr::Frameborder;
}

std::optional<WideString> DomGetAttribute(const HtmlElement& element, WideView name, std::optional<NamespaceIndex> ns,
                                          UrlForm form, LogicalDocument* owner) {
  const HtmlAttrEntry* entry = element.FindAttr(name, ns, element.name_case());
  if (!entry) return std::nullopt;
  if (form == UrlForm::Resolved && HtmlAttrIsUrl(element.html_type(), entry->key.AsHtml())) {
    // Outside a document's tree the address is not kept: the element may yet go into another document.
    const std::optional<WideView> text =
        owner && !element.GetRootDocument() ? element.FindTextAttr(entry->key) : std::nullopt;
    // `owner` matters only for an element outside a document's tree; otherwise, or when the
    // attribute is not kept as text, the element's own address is used.
    const Url url = text ? element.ResolveUrlAttr(*text, entry->key, owner) : element.GetUrlAttr(entry->key);
    return url.UniNameWithRelative();
  }
  return element.AttrValueText(*entry);
}

void DomSetAttribute(HtmlElement& element, const DocumentContext& context, WideView name, NamespaceIndex ns,
                     WideView value, bool specified) {
  const NamespaceType vocabulary =
      ns == NamespaceIndex::None ? element.ns_type() : XmlNamespaceTable::Get().GetType(ns);
  HtmlTokenAttr attribute{
      {AttrCodeFromName(name, vocabulary, element.name_case()), vocabulary}, value, name, ns, false, specified};
  if (name.empty()) return;
  // The texts may be the old attribute's own.
  const WideString own_name(name), own_value(value);
  attribute.name = own_name;
  attribute.value = own_value;

  const HtmlAttrEntry* old = element.FindAttr(name, ns, element.name_case());
  // Compared before the old value is replaced. An equal value is still parsed and stored again,
  // but Finish hears that nothing changed.
  const bool changes = !old || element.AttrValueText(*old) != value;
  if (old) {
    // The new value takes the key and the ID mark of the attribute found, so that it is stored in
    // its place.
    attribute.key = old->key;
    attribute.is_id = old->is_id;
    ForgetHandler(element, context, *old);
  }
  HtmlAttrEntry entry = ParseAttributeValue(element, context.profile, attribute);
  // Made before the element is altered and finished after it, so that the change spans the whole
  // alteration. It is given the copied name because `name` may be text of the entry about to go.
  const AttributeChange change(element, context, entry.key, own_name);
  // A value that parses to nothing takes the attribute away, even if the old value was a good one.
  if (entry.value.kind() != AttrValueKind::None)
    element.SetAttr(std::move(entry));
  else
    element.RemoveAttr(entry.key);
  // The plugin's list gets the text as it was set, whatever parsing made of it.
  if (auto* plugin = element.GetObjectAttr<PluginAttributes>(InternalAttr::PluginAttributes))
    plugin->Set(own_name, own_value);
  change.Finish(changes);
}

void DomSetNumberAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr, int value) {
  // The number goes in as decimal text and is parsed like any other value, so the attribute's own
  // grammar still applies.
  SetHtmlAttribute(element, context, attr, ToWideString(value));
}

void SetBooleanAttribute(HtmlElement& element, const DocumentContext& context, HtmlAttr attr, bool on) {
  const WideView name = AttrNameFromCode(static_cast<AttrCode>(attr), NamespaceType::Html);
  // On is written as the attribute's own name, as in checked="checked"; off removes the attribute,
  // since any text would leave it present.
  if (on)
    SetHtmlAttribute(element, context, attr, name);
  else
    DomRemoveAttribute(element, context, name, NamespaceIndex::None);
}

void DomRemoveAttribute(HtmlElement& element, const DocumentContext& context, WideView name,
                        std::optional<NamespaceIndex> ns, const XmlDtd* dtd) {
  const HtmlAttrEntry* entry = element.FindAttr(name, ns, element.name_case());
  if (!entry) return;
  const XmlElementDecl* declaration = FindDeclaration(element, context, dtd);
  const XmlAttributeDecl* declared =
      declaration ? declaration->attributes.Find(QualifiedName(entry->ns, name)) : nullptr;
  // A declared default takes the place of the removed value, marked as not specified. This returns
  // before ForgetHandler because DomSetAttribute calls it too, and the handler would otherwise be
  // counted off twice.
  if (declared && declared->HasDefaultValue())
    return DomSetAttribute(element, context, name, entry->ns, declared->default_value, false);

  ForgetHandler(element, context, *entry);
  // The name may be the entry's own text, which goes with the entry, and it is still needed until
  // the change is finished.
  const WideString own_name(name);
  const AttributeChange change(element, context, entry->key, own_name);
  element.RemoveAttr(*element.FindAttr(own_name, ns, element.name_case()));
  change.Finish(true);
}

void ApplyDtdDefaults(HtmlElement& element, const DocumentContext& context) {
  const XmlElementDecl* declaration = FindDeclaration(element, context);
  if (!declaration) return;
  for (const XmlAttributeDecl& attribute : declaration->attributes.All()) {
    const XmlNameRef name = XmlQNameSplit(attribute.name);
    // A name without a prefix is in no namespace, since the default namespace does not apply to
    // attributes. A prefix that nothing in scope binds gives no URI, and its default is skipped.
    const std::optional<WideView> uri = name.prefix.empty() ? u"" : LookupNamespaceUri(element, name.prefix);
    if (attribute.HasDefaultValue() && uri)
      DomSetAttribute(element, context, name.local_part, XmlNamespaceTable::Get().GetIndex(*uri, name.prefix),
                      attribute.default_value, false);
  }
}

void ReplaceInAttributes(HtmlElement& element, const DocumentContext& context, WideView searched,
                         WideView replacement) {
  struct Edit {
    WideString name;
    NamespaceIndex ns;
    WideString value;
  };
  // Edits are gathered first and applied afterwards, because DomSetAttribute alters the attribute
  // list that the loop walks.
  std::vector<Edit> edits;
  for (const HtmlAttrEntry* entry : DomAttributes(element)) {
    const AttrValueKind kind = entry->value.kind();
    if (kind != AttrValueKind::Text && kind != AttrValueKind::NumberText && kind != AttrValueKind::Object) continue;
    const WideString old_value = element.AttrValueText(*entry);
    WideString value = old_value;
    // The mark itself is dropped: the mark followed by "ab", with the replacement "c", becomes
    // "abc". This holds even when the searched text is empty.
    if (value.starts_with(kAppendReplacementMark)) {
      value.erase(0, 1);
      value += replacement;
    } else if (!searched.empty()) {
      // The search goes on behind the inserted text, so a replacement that contains the searched
      // text does not loop: with "a" to "aa", "xax" becomes "xaax" and the search resumes at 3. An
      // empty searched text would match everywhere and is kept out above.
      for (size_t at = 0; (at = value.find(searched, at)) != value.npos; at += replacement.size())
        value.replace(at, searched.size(), replacement);
    }
    if (value != old_value) edits.push_back({WideString(entry->Name()), entry->ns, std::move(value)});
  }
  // Each value is parsed again and announced as if a script had set it.
  for (const Edit& edit : edits) DomSetAttribute(element, context, edit.name, edit.ns, edit.value);
}

std::optional<WideView> LookupNamespaceUri(const HtmlElement& element, WideView prefix, bool declared_only) {
  // The xml prefix is bound without a declaration; `declared_only` asks for what the elements
  // themselves bind.
  if (prefix == u"xml" && !declared_only) return kXmlNamespaceUri;
  for (const HtmlElement& scope : SelfAndAncestors(element)) {
    // An element's own namespace binds its prefix, or the default namespace when it has none.
    const XmlNamespaceTable::Entry& own = XmlNamespaceTable::Get().GetEntry(scope.ns_index());
    if (!own.uri.empty() && own.prefix == prefix) return own.uri;
    // The nearest declaration decides. An empty one, as in xmlns="", undoes the binding and ends
    // the search instead of passing it on to the ancestors.
    for (const HtmlAttrEntry& entry : scope.attributes())
      if (prefix.empty() ? entry.ns == NamespaceIndex::XmlnsDefault
                         : entry.ns == NamespaceIndex::XmlnsPrefixed && entry.Name() == prefix)
        return entry.value.text().empty() ? std::nullopt : std::optional(entry.value.text());
  }
  return std::nullopt;
}

std::optional<WideView> LookupNamespacePrefix(const HtmlElement& element, WideView uri) {
  for (const HtmlElement& scope : SelfAndAncestors(element)) {
    const XmlNamespaceTable::Entry& own = XmlNamespaceTable::Get().GetEntry(scope.ns_index());
    // The prefix is looked up again from the starting element, since a nearer element may bind it
    // to something else. If an ancestor binds "a" to the wanted URI but the element binds "a" to
    // another, "a" is passed over and the search goes on. A default namespace has no prefix to
    // give and is passed over too.
    if (!own.prefix.empty() && own.uri == uri && LookupNamespaceUri(element, own.prefix) == uri) return own.prefix;
    for (const HtmlAttrEntry& entry : scope.attributes())
      if (entry.ns == NamespaceIndex::XmlnsPrefixed && entry.value.text() == uri &&
          LookupNamespaceUri(element, entry.Name()) == uri)
        return entry.Name();
  }
  return std::nullopt;
}

// Hands over the handler texts already stored on the element; ForgetHandler clears the same places
// with an empty text.
void RegisterEventHandlers(HtmlElement& element, ElementScriptEnvironment& environment) {
  for (const HtmlAttrEntry& entry : element.attributes())
    if (entry.is_event_handler)
      environment.SetEventHandler(element, EventTypeFromAttrCode(entry.key), entry.value.text());
}

void ReleaseDocumentBound(HtmlElement& element, DocumentParts* new_document, DocumentParts* old_document) {
  // Runs from the end, since a removal moves the later entries down: after removing index 2 the
  // next one looked at is 1, which has not moved. `entry` must not be used once it is removed.
  for (size_t index = element.attributes().size(); index-- > 0;) {
    const HtmlAttrEntry& entry = element.attributes()[index];
    AttrObject* object = entry.value.object();
    if (object && !object->StaysWithElement(new_document, old_document)) element.RemoveAttr(entry);
  }
}

}  // namespace torvi
