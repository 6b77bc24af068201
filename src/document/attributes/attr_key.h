#pragma once

#include <cstdint>

#include "document/names/auxiliary_names.h"
#include "document/names/html_names.h"
#include "document/names/svg_names.h"
#include "document/names/wml_names.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

/// What the engine keeps on an element beside the markup's attributes. Pages never see these.
enum class InternalAttr : uint16_t {
  SourceText = 8,    ///< SourceTextValue.
  LoadEventFired,    ///< Boolean.
  FontNumber,        ///< The first installed family of a face attribute.
  SerialNumber,      ///< Of a FORM or embedded object in its document; of a control in its form.
  FormNumber,        ///< The SerialNumber of a control's FORM, or -1.
  UnknownName,       ///< QNameAttrValue.
  LinkUrl,           ///< UrlAttrValue: a link target that style gave the element.
  ScriptStarted,     ///< Boolean: the script has run, or must never run.
  DeferredLoad,      ///< Boolean: a load event waits until the element is no longer provisional.
  DeferredError,     ///< The same for an error event.
  EventListeners,    ///< XmlEventsListener.
  SavedScrollFirst,  ///< Scroll positions that outlive the element's box.
  SavedScrollSecond,
  ImageLoad,  ///< This and the next four point to an InlineImageRef.
  SecondaryLoad,
  ScriptLoad,
  LinkLoad,
  FrameLoad,
  FormControlCount,     ///< Of a FORM.
  FormValue,            ///< FormValue.
  MarqueeControl,       ///< Boolean: a script stopped the MARQUEE.
  PluginAttributes,     ///< PluginAttributes.
  AlternateStyleSheet,  ///< Boolean: alternate="yes" in an xml-stylesheet instruction.
  LogicalDocument,      ///< Points from the root to its owner.
  UrlCache,             ///< UrlCacheValue.
  ControlDefault,       ///< Boolean: the control carries the navigation highlight.
  WmlNoopDo,            ///< Boolean: a WML do whose task is noop, or which a do of the card shadows.
  WmlText,              ///< The text of a text group before WML variables were substituted.
  DoctypeInfo,          ///< DoctypeInfoAttr.
  FrameId,              ///< The frame that a FRAME, IFRAME or FRAMESET shows.
  ImageFitRange,
  ImageScaleX,  ///< In thousandths; kUnscaledImage when absent.
  ImageScaleY,
  SkinImageName,  ///< The skin picture that a generated IMG shows.
  CanvasBackend,
  CustomValidity,               ///< The message of a control's custom validity error.
  FormSeedList,                 ///< FormSeedQueue: the seed resources of a FORM, SELECT or DATALIST.
  FormSeeded,                   ///< Boolean: a FORM's seed data has been applied.
  FormSeedDone,                 ///< Boolean: a FORM's seed resource has been dealt with.
  RepetitionTemplateNextIndex,  ///< The index that a template gave its last block.
  OptionSelected,    ///< Boolean: whether an OPTION is selected now, once that differs from its selected attribute.
  SvgUseSource,      ///< Pointer: the element that an element of an SVG use's instance copies.
  SvgUseFlags,       ///< Number: the state of the instance that an SVG element receives.
  MarqueeTravelled,  ///< Number: how far a MARQUEE has moved in its current loop.
  MarqueeLoops,      ///< Number: the loops that a MARQUEE has run.
  MarqueeState,      ///< Number: whether a MARQUEE has begun, runs backwards or has finished (bits).
};

/// ImageScaleX and ImageScaleY of a picture shown at its own size.
inline constexpr int kUnscaledImage = 1000;

/// Names one attribute of a vocabulary. Each of the attribute enumerations converts to it.
struct AttrKey {
  constexpr AttrKey(AttrCode attr_code, NamespaceType attr_vocabulary) : code(attr_code), vocabulary(attr_vocabulary) {}
  constexpr AttrKey(HtmlAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::Html) {}
  constexpr AttrKey(WmlAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::Wml) {}
  constexpr AttrKey(SvgAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::Svg) {}
  constexpr AttrKey(XmlAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::Xml) {}
  constexpr AttrKey(XLinkAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::Xlink) {}
  constexpr AttrKey(XmlEventsAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType::XmlEvents) {}
  /// Internal attributes have a vocabulary that no namespace has.
  constexpr AttrKey(InternalAttr attr) : AttrKey(static_cast<AttrCode>(attr), NamespaceType{}) {}

  constexpr bool IsInternal() const { return vocabulary == NamespaceType{}; }
  constexpr bool IsNamed() const { return code == kNamedAttr; }
  /// For a switch over HTML attributes; those of other vocabularies match no case.
  constexpr HtmlAttr AsHtml() const {
    return static_cast<HtmlAttr>(vocabulary == NamespaceType::Html ? code : kNoAttr);
  }

  friend constexpr bool operator==(AttrKey, AttrKey) = default;

  AttrCode code;
  NamespaceType vocabulary;
};

}  // namespace torvi
