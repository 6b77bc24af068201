// The published interfaces through which a control reaches the browser that hosts it: the browser, its window, the
// window's location and its document, in their published order. A method that the browser does not serve answers
// E_NOTIMPL unless an implementation overrides it, so every entry of each table is present.
#pragma once

#include <cstdint>

#include "platform/com/com_interfaces.h"

namespace torvi::platform {

// Declares the tables of virtual functions that a control calls by position, and the ids it passes
// to QueryInterface to get them. From the browser, get_Document gives an IDispatch to be queried
// for IHTMLDocument2; get_parentWindow leads on to the window, and document and window both offer
// get_location. The browser, window, location and document classes give their own methods default
// bodies, so an implementation overrides what it serves, while the seven methods from IUnknown and
// IDispatch stay pure. The two control-hosting interfaces at the end are pure throughout. No state
// is held here.
inline constexpr Guid IID_IHTMLDocument = MakeGuid("{626FC520-A41E-11CF-A731-00A0C9082637}");
// This id and the next two differ only in the last digit of their first group: 4425 for the
// document, 4426 for the frames collection, 4427 for the window. A swap still compiles, but
// QueryInterface would then hand out a pointer whose table is laid out for another interface.
inline constexpr Guid IID_IHTMLDocument2 = MakeGuid("{332C4425-26CB-11D0-B483-00C04FD90119}");
inline constexpr Guid IID_IHTMLFramesCollection2 = MakeGuid("{332C4426-26CB-11D0-B483-00C04FD90119}");
inline constexpr Guid IID_IHTMLWindow2 = MakeGuid("{332C4427-26CB-11D0-B483-00C04FD90119}");
inline constexpr Guid IID_IHTMLLocation = MakeGuid("{163BB1E0-6E00-11CF-837A-48DC04C10000}");
// The next three ids name one inheritance chain, IWebBrowser, IWebBrowserApp, IWebBrowser2. As the
// inheritance is single, a pointer to the last can serve requests for all three, but
// QueryInterface has to compare each id separately, because nothing in an id shows the relation.
inline constexpr Guid IID_IWebBrowser = MakeGuid("{EAB22AC1-30C1-11CF-A7EB-0000C05BAE0B}");
inline constexpr Guid IID_IWebBrowserApp = MakeGuid("{0002DF05-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IWebBrowser2 = MakeGuid("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");
inline constexpr Guid IID_IControlHost = MakeGuid("{1729D3B7-EAC8-42BA-AD54-FC8CEEC9B01C}");
inline constexpr Guid IID_IControlPlacement = MakeGuid("{C112FEB7-FC6D-4E17-9B1E-61293E4B0008}");
// The literal does not fit a signed 32-bit integer, hence the cast. With the top bit set the value
// is negative as an HRESULT, which is how COM callers tell failure from success.
inline constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004);

using VariantBool = int16_t;

// Table positions count from 0 at QueryInterface. IUnknown takes 0 to 2 and IDispatch 3 to 6, so
// put_href is 7 and toString, the twentieth method here, is 26. A method added, removed or moved
// shifts those after it, and an already built caller would then reach the wrong one.
class IHTMLLocation : public IDispatch {
 public:
  // Each property in the location, window and document interfaces that has both accessors lists
  // put before get. The browser interfaces further down do the reverse. Both orders are part of
  // the tables, so do not make them uniform.
  virtual HRESULT put_href(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_href(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_protocol(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_protocol(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_host(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_host(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_hostname(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_hostname(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_port(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_port(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_pathname(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_pathname(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_search(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_search(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_hash(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_hash(Bstr*) { return E_NOTIMPL; }
  // VariantBool is 16 bits wide and COM's true is -1, with all bits set, not 1. Test such a value
  // against zero, and pass -1 for true, since a receiver may compare with exactly that.
  virtual HRESULT reload(VariantBool) { return E_NOTIMPL; }
  // In the browser's object model, replace loads the new address over the current history entry,
  // while assign adds an entry, so the two are not interchangeable for an implementation that
  // keeps history.
  virtual HRESULT replace(Bstr) { return E_NOTIMPL; }
  virtual HRESULT assign(Bstr) { return E_NOTIMPL; }
  virtual HRESULT toString(Bstr*) { return E_NOTIMPL; }

 protected:
  // Protected, so that code holding an interface pointer cannot delete through it; the object's
  // life ends through Release. It is also deliberately not virtual: a virtual destructor would
  // take table positions of its own and push the methods of derived interfaces out of place. The
  // other interfaces follow the same pattern.
  ~IHTMLLocation() = default;
};

class IHTMLWindow2;

class IHTMLFramesCollection2 : public IDispatch {
 public:
  // The key comes as a Variant because a frame can be asked for by number or by name. An
  // implementation has to look at the variant's type before it reads the value.
  virtual HRESULT item(const Variant*, Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_length(int32_t*) { return E_NOTIMPL; }

 protected:
  ~IHTMLFramesCollection2() = default;
};

// The window hands out its document and the document its parent window, so neither class can be
// defined with the other already complete. The declaration is enough here because get_document
// only names a pointer to the type.
class IHTMLDocument2;

// A window is itself a frames collection, so item and get_length come first, at positions 7 and 8,
// and get_frames follows at 9. Deriving straight from IDispatch would move every method of this
// class up by two.
class IHTMLWindow2 : public IHTMLFramesCollection2 {
 public:
  virtual HRESULT get_frames(IHTMLFramesCollection2**) { return E_NOTIMPL; }
  virtual HRESULT put_defaultStatus(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_defaultStatus(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_status(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_status(Bstr*) { return E_NOTIMPL; }
  // The last parameter receives the timer's id, which the caller keeps to pass to clearTimeout;
  // setInterval and clearInterval pair up in the same way. The default body writes no id, so a
  // caller must check the result before using the variable.
  virtual HRESULT setTimeout(Bstr, int32_t, Variant*, int32_t*) { return E_NOTIMPL; }
  virtual HRESULT clearTimeout(int32_t) { return E_NOTIMPL; }
  virtual HRESULT alert(Bstr) { return E_NOTIMPL; }
  virtual HRESULT confirm(Bstr, VariantBool*) { return E_NOTIMPL; }
  // The second parameter is a Variant by value and the third a pointer to one. Which form is used
  // belongs to the binary signature: changing one into the other alters how the call passes its
  // arguments, even though the method keeps its position.
  virtual HRESULT prompt(Bstr, Variant, Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_Image(IDispatch**) { return E_NOTIMPL; }
  // The document offers a method of the same name and type, so a control can reach the location
  // from either object. An interface pointer given out through such a parameter carries a
  // reference that the caller must release.
  virtual HRESULT get_location(IHTMLLocation**) { return E_NOTIMPL; }
  virtual HRESULT get_history(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT close() { return E_NOTIMPL; }
  virtual HRESULT put_opener(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_opener(Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_navigator(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_name(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_name(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_parent(IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT open(Bstr, Bstr, Bstr, VariantBool, IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT get_self(IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT get_top(IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT get_window(IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT navigate(Bstr) { return E_NOTIMPL; }
  // Event handlers are Variants rather than interface pointers, since a handler property may also
  // be empty. The put form takes the value itself and the get form fills in a Variant that the
  // caller supplies.
  virtual HRESULT put_onfocus(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onfocus(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onblur(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onblur(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onload(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onload(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onbeforeunload(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onbeforeunload(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onunload(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onunload(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onhelp(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onhelp(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onerror(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onerror(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onresize(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onresize(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onscroll(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onscroll(Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_document(IHTMLDocument2**) { return E_NOTIMPL; }
  virtual HRESULT get_event(IDispatch**) { return E_NOTIMPL; }
  // The result is typed as plain IUnknown, so the caller must query it for an enumerator interface
  // before it can step through the frames.
  virtual HRESULT get__newEnum(IUnknown**) { return E_NOTIMPL; }
  virtual HRESULT showModalDialog(Bstr, Variant*, Variant*, Variant*) { return E_NOTIMPL; }
  virtual HRESULT showHelp(Bstr, Variant, Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_screen(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_Option(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT focus() { return E_NOTIMPL; }
  virtual HRESULT get_closed(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT blur() { return E_NOTIMPL; }
  virtual HRESULT scroll(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_clientInformation(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT setInterval(Bstr, int32_t, Variant*, int32_t*) { return E_NOTIMPL; }
  virtual HRESULT clearInterval(int32_t) { return E_NOTIMPL; }
  virtual HRESULT put_offscreenBuffering(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_offscreenBuffering(Variant*) { return E_NOTIMPL; }
  virtual HRESULT execScript(Bstr, Bstr, Variant*) { return E_NOTIMPL; }
  virtual HRESULT toString(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT scrollBy(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT scrollTo(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT moveTo(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT moveBy(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT resizeTo(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT resizeBy(int32_t, int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_external(IDispatch**) { return E_NOTIMPL; }

 protected:
  ~IHTMLWindow2() = default;
};

// Holds a single method of its own, at position 7, and is the base of the next interface. An
// object that implements IHTMLDocument2 can therefore answer both document ids with the same
// pointer.
class IHTMLDocument : public IDispatch {
 public:
  virtual HRESULT get_Script(IDispatch**) { return E_NOTIMPL; }

 protected:
  ~IHTMLDocument() = default;
};

class IHTMLDocument2 : public IHTMLDocument {
 public:
  // Collections and elements are handed out as IDispatch. A caller either works with them by name,
  // through GetIDsOfNames and Invoke, or queries for a more specific interface; casting the
  // pointer instead would assume a table that the object may not have.
  virtual HRESULT get_all(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_body(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_activeElement(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_images(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_applets(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_links(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_forms(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_anchors(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_title(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_title(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_scripts(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_designMode(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_designMode(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_selection(IDispatch**) { return E_NOTIMPL; }
  // The state is a text here, whereas get_ReadyState of IWebBrowser2 gives a 32-bit number. The
  // two names differ only in one letter's case, so check which interface a call goes through.
  virtual HRESULT get_readyState(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_frames(IHTMLFramesCollection2**) { return E_NOTIMPL; }
  virtual HRESULT get_embeds(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_plugins(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_alinkColor(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_alinkColor(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_bgColor(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_bgColor(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_fgColor(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_fgColor(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_linkColor(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_linkColor(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_vlinkColor(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_vlinkColor(Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_referrer(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_location(IHTMLLocation**) { return E_NOTIMPL; }
  virtual HRESULT get_lastModified(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_URL(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_URL(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_domain(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_domain(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_cookie(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_cookie(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_expando(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_expando(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_charset(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_charset(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_defaultCharset(Bstr) { return E_NOTIMPL; }
  virtual HRESULT get_defaultCharset(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_mimeType(Bstr*) { return E_NOTIMPL; }
  // The size too is given as text, so a caller has to parse it before calculating with it.
  virtual HRESULT get_fileSize(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_fileCreatedDate(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_fileModifiedDate(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_fileUpdatedDate(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_security(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_protocol(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_nameProp(Bstr*) { return E_NOTIMPL; }
  // The texts come as an array of Variants, because the script call accepts any number of
  // arguments. Even a single string has to be wrapped in an array of one element.
  virtual HRESULT write(SafeArray*) { return E_NOTIMPL; }
  virtual HRESULT writeln(SafeArray*) { return E_NOTIMPL; }
  virtual HRESULT open(Bstr, Variant, Variant, Variant, IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT close() { return E_NOTIMPL; }
  virtual HRESULT clear() { return E_NOTIMPL; }
  // The queryCommand methods take the command by name and report about it, each through its last
  // parameter. The HRESULT tells whether the question was answered, the out value what the answer
  // is, so a disabled command can be a successful call with false written.
  virtual HRESULT queryCommandSupported(Bstr, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT queryCommandEnabled(Bstr, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT queryCommandState(Bstr, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT queryCommandIndeterm(Bstr, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT queryCommandText(Bstr, Bstr*) { return E_NOTIMPL; }
  virtual HRESULT queryCommandValue(Bstr, Variant*) { return E_NOTIMPL; }
  // The VariantBool in the middle is an input, whether to show a user interface, and the last one
  // is the output that tells whether the command succeeded. A caller should check both the HRESULT
  // and that output.
  virtual HRESULT execCommand(Bstr, VariantBool, Variant, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT execCommandShowHelp(Bstr, VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT createElement(Bstr, IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_onhelp(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onhelp(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onclick(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onclick(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_ondblclick(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_ondblclick(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onkeyup(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onkeyup(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onkeydown(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onkeydown(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onkeypress(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onkeypress(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onmouseup(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onmouseup(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onmousedown(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onmousedown(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onmousemove(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onmousemove(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onmouseout(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onmouseout(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onmouseover(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onmouseover(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onreadystatechange(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onreadystatechange(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onafterupdate(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onafterupdate(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onrowexit(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onrowexit(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onrowenter(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onrowenter(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_ondragstart(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_ondragstart(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onselectstart(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onselectstart(Variant*) { return E_NOTIMPL; }
  virtual HRESULT elementFromPoint(int32_t, int32_t, IDispatch**) { return E_NOTIMPL; }
  // This is the way back from document to window, the counterpart of the window's get_document. If
  // each object kept a counted reference to the other for these two calls, neither count could
  // reach zero.
  virtual HRESULT get_parentWindow(IHTMLWindow2**) { return E_NOTIMPL; }
  virtual HRESULT get_styleSheets(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT put_onbeforeupdate(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onbeforeupdate(Variant*) { return E_NOTIMPL; }
  virtual HRESULT put_onerrorupdate(Variant) { return E_NOTIMPL; }
  virtual HRESULT get_onerrorupdate(Variant*) { return E_NOTIMPL; }
  virtual HRESULT toString(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT createStyleSheet(Bstr, int32_t, IDispatch**) { return E_NOTIMPL; }

 protected:
  ~IHTMLDocument2() = default;
};

// Its 25 methods fill positions 7 to 31, so the first method of the derived IWebBrowserApp lands
// on 32. An addition at the end of this class is therefore no more harmless than one in the
// middle.
class IWebBrowser : public IDispatch {
 public:
  virtual HRESULT GoBack() { return E_NOTIMPL; }
  virtual HRESULT GoForward() { return E_NOTIMPL; }
  virtual HRESULT GoHome() { return E_NOTIMPL; }
  virtual HRESULT GoSearch() { return E_NOTIMPL; }
  // The address is a Bstr here, while the four further arguments are pointers to Variants.
  // Navigate2 takes the address as a Variant pointer as well; it is a separate method with its own
  // position, so overriding one does not serve callers of the other.
  virtual HRESULT Navigate(Bstr, Variant*, Variant*, Variant*, Variant*) { return E_NOTIMPL; }
  virtual HRESULT Refresh() { return E_NOTIMPL; }
  virtual HRESULT Refresh2(Variant*) { return E_NOTIMPL; }
  virtual HRESULT Stop() { return E_NOTIMPL; }
  virtual HRESULT get_Application(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_Parent(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_Container(IDispatch**) { return E_NOTIMPL; }
  // The type is only IDispatch because the browser may be showing something other than an HTML
  // page. Query the result for IHTMLDocument2 and be ready for that to fail.
  virtual HRESULT get_Document(IDispatch**) { return E_NOTIMPL; }
  virtual HRESULT get_TopLevelContainer(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT get_Type(Bstr*) { return E_NOTIMPL; }
  // From here on get comes before put, the opposite of the document interfaces above. An override
  // binds by name and would compile in either order, so a mix-up would show only when a caller
  // built elsewhere reads through the put method.
  virtual HRESULT get_Left(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT put_Left(int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_Top(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT put_Top(int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_Width(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT put_Width(int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_Height(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT put_Height(int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_LocationName(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_LocationURL(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_Busy(VariantBool*) { return E_NOTIMPL; }

 protected:
  ~IWebBrowser() = default;
};

// Adds 20 methods at positions 32 to 51, which puts Navigate2 of the next class at 52.
class IWebBrowserApp : public IWebBrowser {
 public:
  virtual HRESULT Quit() { return E_NOTIMPL; }
  // Both pointers are read and written: the caller puts in a width and a height, and they are
  // converted in place.
  virtual HRESULT ClientToWindow(int32_t*, int32_t*) { return E_NOTIMPL; }
  virtual HRESULT PutProperty(Bstr, Variant) { return E_NOTIMPL; }
  virtual HRESULT GetProperty(Bstr, Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_Name(Bstr*) { return E_NOTIMPL; }
  // The handle is as wide as a pointer, so in a 64-bit process eight bytes are written. A caller
  // that passes the address of a 32-bit variable through a cast would have the memory next to it
  // overwritten.
  virtual HRESULT get_HWND(intptr_t*) { return E_NOTIMPL; }
  virtual HRESULT get_FullName(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_Path(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT get_Visible(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_Visible(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_StatusBar(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_StatusBar(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_StatusText(Bstr*) { return E_NOTIMPL; }
  virtual HRESULT put_StatusText(Bstr) { return E_NOTIMPL; }
  // Unlike its neighbours this property is a 32-bit integer, not a VariantBool. An implementation
  // that wrote only two bytes would leave the upper half of the caller's variable as it was.
  virtual HRESULT get_ToolBar(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT put_ToolBar(int32_t) { return E_NOTIMPL; }
  virtual HRESULT get_MenuBar(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_MenuBar(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_FullScreen(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_FullScreen(VariantBool) { return E_NOTIMPL; }

 protected:
  ~IWebBrowserApp() = default;
};

class IWebBrowser2 : public IWebBrowserApp {
 public:
  virtual HRESULT Navigate2(Variant*, Variant*, Variant*, Variant*, Variant*) { return E_NOTIMPL; }
  // The first number names a command and the second receives its status bits. ExecWB takes the
  // same command numbers, so a caller can ask here whether a command is available before running
  // it there.
  virtual HRESULT QueryStatusWB(int32_t, int32_t*) { return E_NOTIMPL; }
  virtual HRESULT ExecWB(int32_t, int32_t, Variant*, Variant*) { return E_NOTIMPL; }
  virtual HRESULT ShowBrowserBar(Variant*, Variant*, Variant*) { return E_NOTIMPL; }
  virtual HRESULT get_ReadyState(int32_t*) { return E_NOTIMPL; }
  virtual HRESULT get_Offline(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_Offline(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_Silent(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_Silent(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_RegisterAsBrowser(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_RegisterAsBrowser(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_RegisterAsDropTarget(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_RegisterAsDropTarget(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_TheaterMode(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_TheaterMode(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_AddressBar(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_AddressBar(VariantBool) { return E_NOTIMPL; }
  virtual HRESULT get_Resizable(VariantBool*) { return E_NOTIMPL; }
  virtual HRESULT put_Resizable(VariantBool) { return E_NOTIMPL; }

 protected:
  ~IWebBrowser2() = default;
};

/// What hosts an embedded control in the page, as the control may ask its client site for it: it makes a control
/// and activates it, takes one that was made elsewhere in its place, or hands out the one that it holds.
class IControlHost : public IUnknown {
 public:
  /// Makes the control that `class_id` names for the usage bits of the allowed-objects list and activates it,
  /// loading it from `persistence`, a property bag, when given; the control that the host held goes first.
  virtual HRESULT CreateControl(const char16_t* class_id, IUnknown* persistence, uint32_t usage) = 0;
  /// The same, giving the control in `control` (one reference) and, when `sink` is given, connecting it to the
  /// control's outgoing interface `events`.
  virtual HRESULT CreateControlEx(const char16_t* class_id, IUnknown* persistence, IUnknown** control,
                                  const Guid& events, IUnknown* sink, uint32_t usage) = 0;
  /// Activates `control`, which is already initialised, in place of the control that the host held.
  virtual HRESULT AttachControl(IUnknown* control) = 0;
  /// The held control's interface `iid`; OLE_E_NOCONNECTION when no control is held.
  virtual HRESULT QueryControl(const Guid& iid, void** object) = 0;

 protected:
  // A control ends its use of the host with Release. The four methods above are pure, so a host
  // must implement each of them and cannot fall back on E_NOTIMPL by leaving one out.
  ~IControlHost() = default;
};

/// What places an embedded control in the page's view, as the control may ask its client site for it. Both answer
/// S_OK.
class IControlPlacement : public IUnknown {
 public:
  /// The control lies at (x, y) of the document, in pixels of the view, `width` by `height`.
  virtual HRESULT Move(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  /// The control shows through a clip of `width` by `height` at the corner of the view's clip rectangle, with the
  /// control at (offset_x, offset_y) in it; every later move keeps the clip.
  virtual HRESULT Clip(int32_t offset_x, int32_t offset_y, int32_t width, int32_t height) = 0;

 protected:
  // Neither placement method has a default body, so a class that leaves one out stays abstract and
  // cannot be created.
  ~IControlPlacement() = default;
};

}  // namespace torvi::platform
