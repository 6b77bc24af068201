#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "url/url.h"

namespace torvi {

class CharEncoder;
class DocumentParts;
class HtmlElement;
class UploadMultipart;

/// How the data set of a submission is written.
enum class FormEncoding : uint8_t { UrlEncoded, Xml, Multipart, TextPlain, None };

/// What an action address leads to, as far as the choice of encoding cares.
enum class FormTargetKind : uint8_t { Other, Http, Ftp, File, Data, Mailto, JavaScript };

FormTargetKind FormTargetKindOfUrl(const Url& url);

/// The namespace of the elements that the XML encoding writes, and that a reply of new values uses.
inline constexpr std::string_view kFormSubmissionNamespace = "uuid:d10e4fd6-2c01-49e8-8f9d-0ab964387e32";

/// Turns a submitted form into its request: the charset, the data set in document order, one of four encodings,
/// and the address with its method and body. One object serves one build.
///
/// The form is a FORM, an ISINDEX or a WML go task. Names and values are sent in the charset of accept-charset or of
/// the document; the data buffer is wiped when the object goes, as it may hold passwords.
class FormSubmission {
 public:
  FormSubmission(const Url& base_url, HtmlElement& form, HtmlElement* submitter, Point position);
  FormSubmission(const FormSubmission&) = delete;
  FormSubmission& operator=(const FormSubmission&) = delete;
  ~FormSubmission();

  /// The request, ready to be opened; empty when the element cannot be submitted. Raises when memory runs out.
  Url BuildRequest(DocumentParts& document);
  /// The same, with a raised status returned and `request` left empty.
  [[nodiscard]] Status BuildRequestStatus(DocumentParts& document, Url& request);

  /// The address that BuildRequest would give, to be shown: nothing is marked on it or sent with it, and a post
  /// gives its action. Empty when memory runs out.
  [[nodiscard]] Status DescribeRequestStatus(DocumentParts& document, Url& address);

  /// Whether the reply is to give the form new values in place of being shown.
  bool ReplacesValues() const;
  const NarrowString& GetCharsetName() const { return charset_name_; }

 private:
  Url BuildIsIndexUrl();
  void ChooseCharset();
  std::optional<NarrowString> ChooseAcceptCharset() const;
  Url GetActionUrl(bool is_wml) const;
  void ChooseEncoding(bool is_post, FormTargetKind kind, std::string_view enctype);
  void StartMultipart(bool is_post, std::string_view enctype);
  void AddWmlPostfields();
  void AddHtmlControls();
  Url ComposeUrl(const Url& action, bool is_post, FormTargetKind kind);
  void AttachBody(const Url& request, std::string_view enctype);

  void AddControl(HtmlElement& control, std::optional<WideView> name_override = {},
                  std::optional<WideView> value_override = {});
  void AddSelectValues(const HtmlElement& select, const NarrowString& name);
  void AddFiles(const NarrowString& name, WideView value);
  void AddField(const HtmlElement& control, const NarrowString& name, NarrowString value);
  void AddPair(const NarrowString& name, const NarrowString& value);
  void AddTextPlainPair(const NarrowString& name, const NarrowString& value);
  void AddMultipartPair(const NarrowString& name, NarrowString value);
  void AddFile(const NarrowString& name, std::optional<WideView> path, const NarrowString& file_name, bool several);
  void AddXmlField(const NarrowString& name, NarrowString value, int index);
  void AddXmlFile(const NarrowString& name, WideView path, const NarrowString& file_name, int index);
  UploadMultipart& GetXmlRoot();
  int NextNameIndex(const NarrowString& name);
  /// Escaped for XML in that encoding, then in the submission charset.
  NarrowString EncodeText(WideView text);

  const Url base_url_;
  HtmlElement& form_;
  HtmlElement* const submitter_;
  const Point position_;
  DocumentParts* document_ = nullptr;

  NarrowString charset_name_;
  bool charset_differs_ = false;
  std::unique_ptr<CharEncoder> encoder_;
  FormEncoding encoding_ = FormEncoding::UrlEncoded;
  NarrowString data_;
  std::unique_ptr<UploadMultipart> multipart_;
  UploadMultipart* multi_file_part_ = nullptr;
  std::unique_ptr<UploadMultipart> xml_root_;
  std::unordered_map<NarrowString, int> name_counters_;
  bool holds_password_ = false;
  bool has_postfields_ = false;
  bool describing_ = false;
};

}  // namespace torvi
