// The request that a submitted form makes: charset, data set, encoding and address.

#include "forms/submission/form_submission.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/wml/input_format_mask.h"
#include "document/wml/wml_context.h"
#include "forms/form_controls.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "forms/values/form_value_list.h"
#include "foundation/bytes.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/unicode/character_class.h"
#include "network/headers/parameter_list.h"
#include "network/upload/upload_element.h"
#include "prefs/collections/doc_prefs.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_names.h"
#include "url/upload_file.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using enum ElementType;

// The request code lowercases an enctype before comparing it with these names, so they must stay
// in lower case.
constexpr std::string_view kXmlEnctype = "application/x-www-form+xml";
constexpr std::string_view kMultipartEnctype = "multipart/form-data";
constexpr std::string_view kTextPlainEnctype = "text/plain";
// Never matched against an enctype: a form that names this type is handled like one that names
// none. It only serves as the content type of the body.
constexpr std::string_view kUrlEncodedType = "application/x-www-form-urlencoded";
constexpr std::string_view kMailSubject = "Form posted from Torvi";
/// An image button's name with ".x" must stay below this.
constexpr size_t kMaxImageButtonName = 8192;
/// The charset of a token of accept-charset that has a converter is looked up by at most this many bytes.
constexpr size_t kMaxCharsetLabel = 63;
/// WML variables may grow a text to this many characters.
constexpr size_t kMaxWmlText = 4096;
constexpr std::string_view kUtf8 = "utf-8";
/// What a document without a charset of its own is read as.
constexpr std::string_view kDefaultCharset = "iso-8859-1";
// Together with the default charset this counts as a weak statement about a document, which the
// charset recorded in the document's address may overrule.
constexpr std::string_view kWindowsLatin1 = "windows-1252";

/// Quotation marks, ampersands and angle brackets as entities, for texts inside the XML encoding.
WideString EscapeForXml(WideView text) {
  // Each source character is looked at once and the result is never scanned again, so the
  // ampersand of an inserted entity is not itself escaped. Apostrophes pass unchanged.
  WideString escaped;
  for (char16_t c : text) {
    switch (c) {
      case u'"': escaped += u"&quot;"; break;
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

/// application/x-www-form-urlencoded escaping of encoded bytes.
void AppendUrlEscaped(NarrowString& out, std::string_view bytes) {
  for (const char c : bytes) {
    // A byte above 0x7F may be negative as a char, and shifting it would carry the sign along. As
    // unsigned, 0xE9 gives the digits E and 9, so "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if (IsAsciiAlphanumeric(c) || c == '.' || c == '_' || c == '-') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += {'%', UpperHexDigit(byte >> 4), UpperHexDigit(byte)};
    }
  }
}

/// The text after the last backslash or slash: the file's own name, never the folders that hold it.
WideView BaseNameOf(WideView path) { return path.substr(path.find_last_of(u"\\/") + 1); }

// Anything but the three special types becomes empty, which later steps take as URL-encoded. The
// comparison is exact, so "text/plain; charset=x" becomes empty too. The result is a view into the
// argument's text, which must outlive it.
std::string_view TrimmedEnctype(std::string_view enctype) {
  return enctype == kXmlEnctype || enctype == kMultipartEnctype || enctype == kTextPlainEnctype ? enctype
                                                                                                : std::string_view();
}

// Disabled and unselected options stay in, so that a position in this vector is the index that the
// list value reports for its selection.
std::vector<const HtmlElement*> OptionsOf(const HtmlElement& select) {
  std::vector<const HtmlElement*> options;
  for (const HtmlElement& each : ActualSubtree(select))
    if (each.IsMatchingType(Option)) options.push_back(&each);
  return options;
}

void SetFormDataDisposition(UploadElement& part, const NarrowString& name) {
  HeaderValueList& disposition = part.Headers()["Content-Disposition"];
  disposition.AddValue("form-data");
  disposition.AddParameter("name", name, Quoting::Quoted);
}

/// The texts of the form's values, with a list's selected options joined, as the choice of a charset weighs them.
std::vector<WideString> ValueTextsOf(DocumentParts* document, const HtmlElement& form) {
  std::vector<WideString> values;
  // Every control that the iterator gives is weighed, without asking whether it would be sent, so
  // the value of an unsuccessful control also counts in the choice.
  FormControlIterator iterator(document, form, {.include_object = true});
  while (const HtmlElement* control = iterator.Next()) {
    if (control->IsMatchingType(ElementType::Object)) {
      WideString plugin_value;
      // A plug-in that fails to give its value is left out here; the failure does not stop the
      // choice of charset.
      if (!IsError(ObjectGetPluginFormValue(*control, plugin_value))) values.push_back(std::move(plugin_value));
      continue;
    }
    const FormValue* value = control->GetFormValue();
    if (!value || value->kind() == FormValueKind::Keygen) continue;
    if (value->kind() != FormValueKind::List) {
      values.push_back(value->GetValueText(*control));
      continue;
    }
    // The options are joined with no separator because only the number of unencodable characters
    // matters. A list without a selection adds an empty text, which costs nothing.
    WideString joined;
    const std::vector<const HtmlElement*> options = OptionsOf(*control);
    for (int index : static_cast<const FormValueList*>(value)->GetSelectedIndexes(*control))
      if (index >= 0 && static_cast<size_t>(index) < options.size())
        joined += FormValueList::OptionValue(*options[index]);
    values.push_back(std::move(joined));
  }
  return values;
}

/// The characters of the texts that the encoder cannot represent. The encoded bytes may hold passwords.
int CountUnencodable(CharEncoder& encoder, std::span<const WideString> texts) {
  int failures = 0;
  for (const WideString& text : texts) {
    // Each text starts from a fresh encoder state, so that the count read after it belongs to that
    // text alone and the counts can be summed.
    encoder.Reset();
    NarrowString encoded = encoder.Encode(text);
    Wipe(encoded);
    failures += encoder.GetInvalidCount();
  }
  return failures;
}

/// Where the next character of the space, line or paragraph separator classes stands, or the end of `text`.
size_t FindSeparator(WideView text, size_t from) {
  // `from` may equal the length, which gives the length back, but must not exceed it. A result
  // equal to `from` means that a separator stands right there, which is how the ISINDEX loop tells
  // separators from words.
  const WideView rest = text.substr(from);
  return from +
         static_cast<size_t>(std::ranges::find_if(rest, [](char16_t c) { return UniIsSpace(c); }) - rest.begin());
}

// Only direct children are looked at. Null means that there is no field, and the query then has no
// words.
HtmlElement* FirstInputChild(const HtmlElement& isindex) {
  for (HtmlElement& child : ActualChildren(isindex))
    if (child.IsMatchingType(Input)) return &child;
  return nullptr;
}

}  // namespace

// An address without a scheme of its own here counts as Other, which lets the enctype alone decide
// the encoding. Widget addresses fall there as well, although a post to one gets an HTTP body.
FormTargetKind FormTargetKindOfUrl(const Url& url) {
  if (url.IsEmpty()) return FormTargetKind::Other;
  switch (url.GetScheme()) {
    case SchemeType::Http:
    case SchemeType::Https: return FormTargetKind::Http;
    case SchemeType::Ftp: return FormTargetKind::Ftp;
    case SchemeType::File: return FormTargetKind::File;
    case SchemeType::Data: return FormTargetKind::Data;
    case SchemeType::Mailto: return FormTargetKind::Mailto;
    case SchemeType::Javascript: return FormTargetKind::JavaScript;
    default: return FormTargetKind::Other;
  }
}

// The form is held by reference and the submitter by pointer, so both must outlive this object.
// The submitter may be null. The position matters only when an image button submits.
FormSubmission::FormSubmission(const Url& base_url, HtmlElement& form, HtmlElement* submitter, Point position)
    : base_url_(base_url), form_(form), submitter_(submitter), position_(position) {}

// This covers data that was never moved into a request: that of a query, of a mail, of a
// description, or of a build that raised halfway.
FormSubmission::~FormSubmission() { Wipe(data_); }

Status FormSubmission::BuildRequestStatus(DocumentParts& document, Url& request) {
  // A raise inside the build ends in this frame and comes back as a status. The address is then
  // cleared, so a caller never sees an old or half-built one.
  const Status status = TrapFrame::Run([&] { request = BuildRequest(document); });
  if (IsError(status)) request = Url();
  return status;
}

Status FormSubmission::DescribeRequestStatus(DocumentParts& document, Url& address) {
  // Nothing resets this flag, so an object that has described a request cannot build the real one
  // afterwards.
  describing_ = true;
  return BuildRequestStatus(document, address);
}

bool FormSubmission::ReplacesValues() const {
  // The submitter is asked before the form, so "document" on a button overrules "values" on its
  // form. A missing or unknown value on the button leaves the decision to the form.
  for (const HtmlElement* element : std::array<const HtmlElement*, 2>{submitter_, &form_}) {
    const std::optional<WideView> replace = element ? element->FindTextAttr(HtmlAttr::Replace) : std::nullopt;
    if (replace && EqualsIgnoreCase(*replace, "values")) return true;
    if (replace && EqualsIgnoreCase(*replace, "document")) return false;
  }
  return false;
}

Url FormSubmission::BuildRequest(DocumentParts& document) {
  // The helpers below reach the document through this member, so it has to be set before any of
  // them runs.
  document_ = &document;
  if (form_.IsMatchingType(Isindex)) return BuildIsIndexUrl();
  const bool is_wml = form_.IsMatchingType(WmlElementType::Go);
  if (!is_wml && !form_.IsMatchingType(Form)) return {};

  // Method, enctype and action are each overridden separately: a button with only an action
  // attribute still uses the form's method and enctype.
  const HtmlElement& method_source = submitter_ && submitter_->HasAttr(HtmlAttr::Method) ? *submitter_ : form_;
  bool is_post = method_source.GetFormMethod() == FormMethod::Post;
  // This comes before the encoding is chosen, as that step may replace the encoder, and before any
  // control is added, as names and values need one.
  ChooseCharset();

  const Url action = GetActionUrl(is_wml);
  const FormTargetKind kind = FormTargetKindOfUrl(action);
  // Script and data addresses go out exactly as written, with no fields, marks or body.
  if (kind == FormTargetKind::JavaScript || kind == FormTargetKind::Data) return action;
  // What a post sends goes with its action, not into it.
  if (describing_ && is_post && kind != FormTargetKind::Ftp) return action.IsEmpty() ? base_url_ : action;

  const HtmlElement& enctype_source = submitter_ && submitter_->HasAttr(HtmlAttr::Enctype) ? *submitter_ : form_;
  // `enctype` below is a view into this string, so the string has to live until the body is
  // attached.
  const NarrowString enctype_text = ToLowerAscii(ToUtf8(enctype_source.GetTextAttr(HtmlAttr::Enctype)));
  const std::string_view enctype = TrimmedEnctype(enctype_text);
  // A POST to an FTP server sends neither a query nor a body.
  const bool sends_nothing = kind == FormTargetKind::Ftp && is_post;
  // From here the submission takes the path of a get: no multipart is started, no fields are
  // collected, the address stays the action's, and it still gets the form mark.
  if (sends_nothing) is_post = false;

  ChooseEncoding(is_post, kind, enctype);
  if (sends_nothing) encoding_ = FormEncoding::None;
  // This must follow the choice of encoding: the XML encoding creates a new encoder, and a mode
  // set earlier would be lost with the old one.
  if (encoding_ != FormEncoding::TextPlain)
    encoder_->SetEntityMode(
        DocPrefs::Get().Boolean(DocPref::EntitiesInForms, DocumentContext(&document).rendering->GetHostName()));
  // The container must exist before the controls are added, since each pair goes to it or to the
  // text buffer depending on whether it is there.
  StartMultipart(is_post, enctype);

  if (is_wml) {
    AddWmlPostfields();
  } else if (encoding_ != FormEncoding::None) {
    AddHtmlControls();
  }

  // The data set has to be complete by now, because a query is copied into the address here.
  Url request = ComposeUrl(action, is_post, kind);
  if (request.IsEmpty() || describing_) return request;
  // For a post the same mark is set along with the body, and only for schemes that take one.
  if (!is_post) request.SetMark(UrlMark::FormSubmission);
  if (holds_password_) request.SetMark(UrlMark::HasPassword);
  if (is_post && !sends_nothing) AttachBody(request, enctype);
  return request;
}

void FormSubmission::ChooseCharset() {
  // The accept-charset attribute is consulted only while no charset has been chosen yet.
  const std::optional<NarrowString> accepted = charset_name_.empty() ? ChooseAcceptCharset() : std::nullopt;

  NarrowString document_charset;
  NarrowString forced;
  const DocumentContext context(document_);
  if (const DocumentProfile* profile = context.profile) document_charset = profile->charset();
  if (const DocumentTab* window = context.tab()) forced = window->GetForcedEncoding();
  // An automatic detection setting names no charset, so it counts as nothing forced. A real forced
  // encoding overrides the document's own charset and also keeps the recorded one below from being
  // used.
  if (StartsWithIgnoreCase(forced, "AUTODETECT")) forced.clear();
  if (!forced.empty()) document_charset = forced;
  if (document_charset.empty()) document_charset = kDefaultCharset;
  // With a profile charset of iso-8859-1, nothing forced and koi8-r recorded in the address, the
  // document charset becomes koi8-r. A profile charset of another name is kept.
  if (forced.empty() && (document_charset == kWindowsLatin1 || document_charset == kDefaultCharset)) {
    const std::string_view recorded = CanonicalCharsetName(context.rendering->GetUrl().Charset());
    if (!recorded.empty() && recorded != document_charset) document_charset = recorded;
  }

  NarrowString wanted = document_charset;
  // An accepted name that is not a known charset is ignored, and the document's charset stands.
  if (accepted && !CanonicalCharsetName(*accepted).empty()) wanted = CanonicalCharsetName(*accepted);
  encoder_ = CreateCharsetEncoder(wanted);
  if (!encoder_) encoder_ = CreateCharsetEncoder(kUtf8);
  // The name is taken from the encoder, not from the wish, so it stays true when the fallback to
  // UTF-8 was needed.
  charset_name_ = encoder_->GetCharacterSet();
  // Records whether the server could be surprised by the charset. An iso-8859-1 page sent as utf-8
  // sets it, and the charset is then stated in the multipart or in the URL-encoded content type.
  charset_differs_ = !EqualsIgnoreCase(charset_name_, document_charset);
}

std::optional<NarrowString> FormSubmission::ChooseAcceptCharset() const {
  if (!form_.IsMatchingType(Form)) return std::nullopt;
  const std::vector<WideString> tokens = SplitWideList(form_.GetTextAttr(HtmlAttr::AcceptCharset), kTokenList);
  if (tokens.empty()) return std::nullopt;
  // UTF-8 wins wherever it stands in the list, as it can represent any value and makes the
  // weighing below unnecessary.
  if (std::ranges::any_of(tokens, [](const WideString& token) { return EqualsIgnoreCase(token, kUtf8); }))
    return NarrowString(kUtf8);
  // A single token is returned without a check for a converter; the caller tests whether the name
  // is known.
  if (tokens.size() == 1) return ToUtf8(tokens.front());

  // Of several, the first that can represent every value the form holds now, else the one that fails least.
  const std::vector<WideString> values = ValueTextsOf(document_, form_);
  std::optional<NarrowString> best;
  int best_failures = 0;
  for (const WideString& token : tokens) {
    std::unique_ptr<CharEncoder> encoder = CreateCharsetEncoder(ToUtf8(WideView(token).substr(0, kMaxCharsetLabel)));
    if (!encoder) continue;
    const int failures = CountUnencodable(*encoder, values);
    if (failures == 0) return NarrowString(encoder->GetCharacterSet());
    // Only a strictly lower count replaces the best, so the earlier token wins a tie: failures of
    // 3, 1 and 1 choose the second token.
    if (!best || failures < best_failures) {
      best = encoder->GetCharacterSet();
      best_failures = failures;
    }
  }
  // Still empty when no token had a converter, and the document's charset is then used.
  return best;
}

Url FormSubmission::GetActionUrl(bool is_wml) const {
  if (is_wml) {
    const WmlContext* wml = DocumentContext(document_).loading->GetWmlContext();
    WideString href(form_.GetTextAttr(WmlAttr::Href));
    if (wml) href = wml->SubstituteVariables(href, WmlEscaping::Url);
    // The limit applies after the variables are filled in, since they are what can make the
    // address grow.
    if (href.size() > kMaxWmlText) href.resize(kMaxWmlText);
    return href.empty() ? base_url_ : form_.ResolveUrlAttr(href, WmlAttr::Href);
  }
  const HtmlElement& source = submitter_ && submitter_->HasAttr(HtmlAttr::Action) ? *submitter_ : form_;
  // An empty action submits to the document itself.
  if (source.GetTextAttr(HtmlAttr::Action).empty()) return base_url_;
  const Url resolved = source.GetUrlAttr(HtmlAttr::Action);
  // An action that cannot be resolved is treated like an empty one.
  return resolved.IsEmpty() ? base_url_ : resolved;
}

// The enctype makes a first choice and the target may then overrule it. A get with text/plain ends
// up URL-encoded for an HTTP address but stays text/plain for a mailto one. A get with
// multipart/form-data is URL-encoded from the start.
void FormSubmission::ChooseEncoding(bool is_post, FormTargetKind kind, std::string_view enctype) {
  encoding_ = FormEncoding::UrlEncoded;
  if (enctype == kXmlEnctype) {
    encoding_ = FormEncoding::Xml;
  } else if (enctype == kMultipartEnctype && is_post) {
    encoding_ = FormEncoding::Multipart;
  } else if (enctype == kTextPlainEnctype) {
    encoding_ = FormEncoding::TextPlain;
  }
  // A query has one form only.
  if (kind == FormTargetKind::Http && !is_post) encoding_ = FormEncoding::UrlEncoded;
  if (kind == FormTargetKind::Ftp && !is_post) encoding_ = FormEncoding::None;
  // Tested last, so that the encoder is replaced only if the XML choice survived the overrides
  // above. From here on the reported charset is UTF-8 whatever accept-charset said.
  if (encoding_ == FormEncoding::Xml) {
    encoder_ = CreateCharsetEncoder(kUtf8);
    charset_name_ = kUtf8;
  }
}

void FormSubmission::StartMultipart(bool is_post, std::string_view enctype) {
  // This is the same condition under which the multipart encoding is chosen, so the container
  // exists exactly when that encoding is in use.
  if (!is_post || enctype != kMultipartEnctype) return;
  multipart_ = std::make_unique<UploadMultipart>(kMultipartEnctype);
  if (charset_differs_) multipart_->SetCharset(charset_name_);
}

void FormSubmission::AddWmlPostfields() {
  const WmlContext* wml = DocumentContext(document_).loading->GetWmlContext();
  const auto substitute = [wml](WideView text) {
    WideString result = wml ? wml->SubstituteVariables(text) : WideString(text);
    if (result.size() > kMaxWmlText) result.resize(kMaxWmlText);
    return result;
  };
  for (HtmlElement& child : ActualChildren(form_)) {
    if (!child.IsMatchingType(WmlElementType::Postfield)) continue;
    // Set even if the name turns out empty and the field is dropped; the address then still loses
    // its own query.
    has_postfields_ = true;
    // The go element itself is passed as the control, which exempts the field from the test for
    // successful controls. The substituted texts are temporaries that last until the call returns,
    // so views of them are enough.
    AddControl(form_, substitute(child.GetTextAttr(WmlAttr::Name)), substitute(child.GetTextAttr(WmlAttr::Value)));
  }
}

void FormSubmission::AddHtmlControls() {
  HtmlElement* image_submitter = nullptr;
  FormControlIterator iterator(document_, form_, {.include_object = true});
  while (HtmlElement* control = iterator.Next()) {
    if (ElementIsInput(*control, {InputType::Image})) {
      // The coordinates of the image that submits end the data set.
      if (control == submitter_) image_submitter = control;
      continue;
    }
    // A password field that will not be sent does not mark the request.
    if (ElementIsInput(*control, {InputType::Password}) && FormIsSuccessfulControl(*document_, *control, submitter_))
      holds_password_ = true;
    AddControl(*control);
  }
  if (image_submitter) AddControl(*image_submitter);
}

Url FormSubmission::ComposeUrl(const Url& action, bool is_post, FormTargetKind kind) {
  const Url& base = action.IsEmpty() ? base_url_ : action;
  if (base.IsEmpty()) return {};
  // A go task without postfields keeps the query written in its address, which would otherwise be
  // replaced by an empty data set.
  const bool wml_without_postfields = form_.IsWml() && !has_postfields_;
  const bool has_query =
      !is_post && encoding_ == FormEncoding::UrlEncoded && kind != FormTargetKind::Mailto && !wml_without_postfields;
  const std::optional<WideView> fragment =
      action.HasRelativeName() ? std::optional<WideView>(action.RelativeName()) : std::nullopt;
  if (!has_query && !fragment) return is_post ? UrlApi::GetRelativeUrlNarrow(base, base.Name(), true) : base;

  // The data set replaces the action's own query.
  NarrowString relative = base.Name();
  // An action of "/s?a=1" with the data "q=x" becomes "/s?q=x". Without a question mark the whole
  // name is kept, and an empty data set leaves a bare "?".
  if (has_query) relative = relative.substr(0, relative.find('?')) + "?" + data_;
  Url request = UrlApi::GetRelativeUrlNarrow(base, relative, is_post);
  return fragment ? request.WithRelative(*fragment) : request;
}

void FormSubmission::AttachBody(const Url& request, std::string_view enctype) {
  const SchemeType scheme = request.GetScheme();
  if (scheme == SchemeType::Http || scheme == SchemeType::Https || scheme == SchemeType::Widget) {
    request.SetHttpMethod(HttpMethod::Post);
    if (multipart_) {
      request.SetHttpUploadData(std::move(multipart_));
    } else if (encoding_ == FormEncoding::Xml) {
      // Called for its effect: a form with no successful controls has added no part yet, and the
      // wrapper still needs a root element to hold.
      GetXmlRoot();
      auto wrapper = std::make_unique<UploadMimeWrapper>(std::move(xml_root_), enctype);
      wrapper->SetCharset(kUtf8);
      request.SetHttpUploadData(std::move(wrapper));
    } else {
      request.SetHttpData(std::move(data_));
      // A moved-from string may hold anything, so it is emptied explicitly.
      data_.clear();
      NarrowString type =
          encoding_ == FormEncoding::TextPlain ? NarrowString(kTextPlainEnctype) : NarrowString(kUrlEncodedType);
      if (encoding_ != FormEncoding::TextPlain && charset_differs_) type += "; charset=" + charset_name_;
      request.SetRequestContentType(type);
    }
    request.SetMark(UrlMark::FormSubmission);
    return;
  }
  if (scheme == SchemeType::Mailto) {
    request.SetMark(UrlMark::FormSubmission);
    // Mail keeps the enctype that the form asked for, and an empty one becomes the URL-encoded
    // type.
    request.SetRequestContentType(enctype.empty() ? kUrlEncodedType : enctype);
    if (multipart_) {
      request.SetMailData(FromUtf8(kMailSubject), {});
      request.SetMailUploadData(std::move(multipart_));
    } else {
      // Latin-1 maps every byte to the character of the same number, so the already encoded data
      // passes through the wide string unchanged.
      request.SetMailData(FromUtf8(kMailSubject), FromLatin1(data_));
    }
  }
}

NarrowString FormSubmission::EncodeText(WideView text) {
  if (encoding_ == FormEncoding::Xml) return encoder_->Encode(EscapeForXml(text));
  return encoder_->Encode(text);
}

void FormSubmission::AddControl(HtmlElement& control, std::optional<WideView> name_override,
                                std::optional<WideView> value_override) {
  if (!control.IsMatchingType(WmlElementType::Go) && !FormIsSuccessfulControl(*document_, control, submitter_)) return;
  const NarrowString name = EncodeText(name_override ? *name_override : control.GetNameAttr());

  if (control.IsMatchingType(WmlElementType::Go)) {
    if (!name.empty()) AddField(control, name, EncodeText(value_override.value_or(u"")));
    return;
  }
  if (ElementIsInput(control, {InputType::Image})) {
    // Two characters are reserved for ".x" or ".y": a name of 8189 bytes passes, one of 8190 is
    // dropped.
    if (name.size() + 2 >= kMaxImageButtonName) return;
    // An image button without a name still sends its position, as plain "x" and "y", so this
    // branch must come before the test for an empty name. Named "go" and clicked at 12, 7, it
    // sends go.x=12 and go.y=7.
    const std::string_view dot = name.empty() ? "" : ".";
    AddField(control, Format("%s%sx", name, dot), Format("%d", position_.x));
    AddField(control, Format("%s%sy", name, dot), Format("%d", position_.y));
    return;
  }
  if (name.empty()) return;

  if (control.IsMatchingType(ElementType::Object)) {
    WideString plugin_value;
    const Status status = ObjectGetPluginFormValue(control, plugin_value);
    // Running out of memory ends the whole build, while any other plug-in failure only leaves out
    // this field.
    if (RanOutOfMemory(status)) RaiseOutOfMemory();
    if (!IsError(status)) AddField(control, name, EncodeText(plugin_value));
    return;
  }
  const FormValue* value = control.GetFormValue();
  if (!value) return;
  switch (value->kind()) {
    case FormValueKind::List: return AddSelectValues(control, name);
    case FormValueKind::Keygen: return;  // No key pair generator is provided.
    default: break;
  }
  const WideString text = value_override ? WideString(*value_override) : value->GetSubmittedText(control);
  // A WML page sends no value that breaks the format mask of its field.
  if (const LogicalDocument* tree = DocumentContext(document_).logical_document;
      tree && tree->IsWml() && !InputFormatMatches(control, text))
    return;
  if (ElementIsInput(control, {InputType::File})) return AddFiles(name, text);
  AddField(control, name, EncodeText(text));
}

void FormSubmission::AddSelectValues(const HtmlElement& select, const NarrowString& name) {
  // The chosen options that are not disabled; a drop-down with no chosen option sends the option it shows.
  const auto& value = static_cast<const FormValueList&>(*select.GetFormValue());
  // Every value becomes a field of its own under the same name, as in "c=red&c=blue"; in XML these
  // get the indexes 0 and 1.
  for (const WideString& text : value.CollectValues(select, false)) AddField(select, name, EncodeText(text));
}

void FormSubmission::AddFiles(const NarrowString& name, WideView value) {
  std::vector<WideString> paths = FormSplitFileList(value);
  std::erase_if(paths, [](const WideString& path) { return path.empty(); });
  // A file field with nothing chosen is still sent, as a part with an empty file name or as
  // "name=". The XML encoding sends nothing for it.
  if (paths.empty() && encoding_ != FormEncoding::Xml) AddFile(name, std::nullopt, {}, false);
  // Taken once for the control, so all its files share one index and the next control of the same
  // name gets the following one.
  const int index = NextNameIndex(name);
  for (const WideString& path : paths) {
    const NarrowString file_name = EncodeText(BaseNameOf(path));
    if (encoding_ == FormEncoding::Xml)
      AddXmlFile(name, path, file_name, index);
    else
      AddFile(name, WideView(path), file_name, paths.size() > 1);
  }
  // The next file control must start its own container; with the pointer kept, its files would
  // join those of this control.
  multi_file_part_ = nullptr;
}

void FormSubmission::AddField(const HtmlElement& control, const NarrowString& name, NarrowString value) {
  if (encoding_ == FormEncoding::Xml) return AddXmlField(name, std::move(value), NextNameIndex(name));
  // A hidden field of this name tells the server the charset in use, whatever value the page gave
  // it. The XML encoding has returned already and keeps the page's value.
  if (ElementIsInput(control, {InputType::Hidden}) && name == "_charset_")
    value = encoder_->Encode(FromUtf8(charset_name_));
  if (encoding_ == FormEncoding::TextPlain) return AddTextPlainPair(name, value);
  AddPair(name, value);
  // The pair has been copied into the buffer or into a part by now, so this copy, possibly a
  // password, can be wiped.
  Wipe(value);
}

void FormSubmission::AddPair(const NarrowString& name, const NarrowString& value) {
  if (multipart_) return AddMultipartPair(name, value);
  // The separator goes before every pair except the first, so "a b" with "1" followed by "c" with
  // "2" gives "a+b=1&c=2".
  if (!data_.empty()) data_ += '&';
  AppendUrlEscaped(data_, name);
  data_ += '=';
  AppendUrlEscaped(data_, value);
}

void FormSubmission::AddTextPlainPair(const NarrowString& name, const NarrowString& value) {
  data_ += name;
  data_ += '=';
  data_ += value;
  data_ += "\r\n";
}

void FormSubmission::AddMultipartPair(const NarrowString& name, NarrowString value) {
  auto part = std::make_unique<UploadBinaryBuffer>(std::move(value));
  SetFormDataDisposition(*part, name);
  multipart_->AddPart(std::move(part));
}

void FormSubmission::AddFile(const NarrowString& name, std::optional<WideView> path, const NarrowString& file_name,
                             bool several) {
  // Outside a multipart only the file's name is sent, as an ordinary pair, and never its contents.
  if (!multipart_)
    return encoding_ == FormEncoding::TextPlain ? AddTextPlainPair(name, file_name) : AddPair(name, file_name);
  // The first of several files creates a nested container that carries the field's name; the later
  // ones find it and join it.
  if (several && !multi_file_part_) {
    auto mixed = std::make_unique<UploadMultipart>("multipart/mixed");
    SetFormDataDisposition(*mixed, name);
    mixed->SetCharset(charset_name_);
    // The multipart owns the container. This pointer only refers to it and is cleared once the
    // control's files are added.
    multi_file_part_ = &multipart_->AddPart(std::move(mixed));
  }
  UploadMultipart& parent = multi_file_part_ ? *multi_file_part_ : *multipart_;
  if (!path) {
    auto empty = std::make_unique<UploadBinaryBuffer>(NarrowString(), "application/octet-stream");
    SetFormDataDisposition(*empty, name);
    // The value is the two quotation marks themselves, so the header states an empty file name
    // instead of leaving the parameter out.
    empty->Headers()["Content-Disposition"].AddParameter("filename", "\"\"");
    parent.AddPart(std::move(empty));
    return;
  }
  auto file = std::make_unique<UploadFile>(*path);
  HeaderValueList& disposition = file->Headers()["Content-Disposition"];
  // Inside the nested container a file carries no field name, because the container's own header
  // has it.
  disposition.AddValue(multi_file_part_ ? "file" : "form-data");
  if (!multi_file_part_) disposition.AddParameter("name", name, Quoting::Quoted);
  disposition.AddParameter("filename", file_name, Quoting::Quoted);
  parent.AddPart(std::move(file));
}

UploadMultipart& FormSubmission::GetXmlRoot() {
  // Created on first use and then shared, so that all fields and files become parts of one root in
  // the order they were added.
  if (!xml_root_) {
    xml_root_ = std::make_unique<UploadMultipart>();
    XmlElementHeader& root = xml_root_->XmlElement();
    root.name = "submission";
    root.attributes.AddParameter("xmlns", kFormSubmissionNamespace, Quoting::Quoted);
    root.line_break_after_start = true;
  }
  return *xml_root_;
}

void FormSubmission::AddXmlField(const NarrowString& name, NarrowString value, int index) {
  auto field = std::make_unique<UploadBinaryBuffer>(std::move(value));
  XmlElementHeader& element = field->XmlElement();
  element.name = "field";
  element.attributes.AddParameter("name", name, Quoting::Quoted);
  element.attributes.AddParameter("index", Format("%d", index), Quoting::Quoted);
  GetXmlRoot().AddPart(std::move(field));
}

void FormSubmission::AddXmlFile(const NarrowString& name, WideView path, const NarrowString& file_name, int index) {
  auto file = std::make_unique<UploadFile>(path);
  XmlElementHeader& element = file->XmlElement();
  element.name = "file";
  element.attributes.AddParameter("name", name, Quoting::Quoted);
  element.attributes.AddParameter("index", Format("%d", index), Quoting::Quoted);
  element.attributes.AddParameter("filename", file_name, Quoting::Quoted);
  GetXmlRoot().AddPart(std::move(file));
}

// A name seen for the first time starts at 0, and repeated ones get 1, 2 and so on. The key is the
// encoded name, and fields and files count together.
int FormSubmission::NextNameIndex(const NarrowString& name) { return name_counters_[name]++; }

Url FormSubmission::BuildIsIndexUrl() {
  const HtmlElement* input = FirstInputChild(form_);
  const FormValue* value = input ? input->GetFormValue() : nullptr;
  const WideString text = value ? value->GetValueText(*input) : WideString();
  // Needed before the loop, which encodes each word with the encoder chosen here.
  ChooseCharset();

  // Words separated by "+", each escaped in the document's charset.
  NarrowString query = "?";
  bool pending_space = false;
  for (size_t start = 0; start < text.size();) {
    const size_t end = FindSeparator(text, start);
    if (end == start) {
      // A separator counts only once a word has been written, and a "+" only when another follows:
      // "  red  green " becomes "?red+green".
      pending_space = query.size() > 1;
      ++start;
      continue;
    }
    // Added directly to the query, because the escaping would turn a "+" into "%2B".
    if (pending_space) query += '+';
    pending_space = false;
    AppendUrlEscaped(query, encoder_->Encode(WideView(text).substr(start, end - start)));
    start = end;
  }
  Url request = UrlApi::GetRelativeUrlNarrow(base_url_, query);
  request.SetMark(UrlMark::FormSubmission);
  return request;
}

}  // namespace torvi
