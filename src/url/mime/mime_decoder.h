#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "network/headers/parameter_list.h"
#include "url/mime/transfer_decoding.h"
#include "url/url.h"

namespace torvi {

/// What decides the decoder of a body part and how it is shown.
enum class MimeTypeCode : uint8_t {
  Other = 0,
  Alternative = 1,
  Multipart = 2,
  ApplicationMime = 3,
  TextPlain = 4,
  Html = 5,
  Javascript = 6,
  Css = 7,
  OtherText = 8,
  Audio = 9,
  Video = 10,
  OtherImage = 11,
  ExternalBody = 12,
  Message = 13,
  OctetStream = 14,
  Xml = 15,
  Gif = 16,
  Jpeg = 17,
  Png = 18,
  Bmp = 19,
  Tnef = 20,
  Related = 25,
  Svg = 32,
};

/// Exact names first, then prefixes; without case.
MimeTypeCode MimeTypeCodeOf(std::string_view mime_type);

/// Deeper containers are shown as attachments: a message cannot make the decoder recurse without end.
inline constexpr int kMaxMimeNesting = 16;

class MimeDisplayWriter;

/// What all decoders of one message share: the context that its parts live in, and the numbering of its parts.
struct MimeTree {
  /// The URL whose data show the message.
  Url message_url;
  uint32_t context_id = 0;
  bool prefer_plain_text = false;
  /// Used for text that names no charset; an "AUTODETECT" setting leaves the choice to the text itself.
  NarrowString default_charset;
  int parts_made = 0;

  /// A URL of this message only: other pages never find it under that name.
  Url PartUrl(std::string_view name) const;
  /// A new address for a part that names none of its own.
  Url NewPartUrl(std::string_view file_name);
};

/// One body part of a message. The owner feeds it with LoadData, ends it with FinishLoading, and shows the tree
/// by Display on the root.
class MimeDecoder {
 public:
  MimeDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent);
  MimeDecoder(const MimeDecoder&) = delete;
  MimeDecoder& operator=(const MimeDecoder&) = delete;
  virtual ~MimeDecoder() = default;

  /// Decodes the transfer encoding and passes the bytes on.
  void LoadData(std::string_view bytes);
  /// All data have come.
  void FinishLoading();
  /// Reads the headers; the factory calls it on every decoder it makes.
  void ProcessHeadersEntry() { ProcessHeaders(); }
  /// Writes this part's fragment unless it has been written; the root adds the attachment links of the tree.
  void Display(MimeDisplayWriter& display);

  virtual void WriteAttachmentLinks(MimeDisplayWriter& /*display*/, bool /*write*/) {}
  virtual bool HasDecodingError() const { return decoding_error_; }
  virtual bool HasAttachmentLinks() const { return false; }
  /// The URL that holds the decoded data; empty for containers.
  virtual Url GetPartUrl() const { return {}; }
  /// A part that an alternative chose is no longer an attachment.
  virtual void ShowInline() {}

  const ParameterList& Headers() const { return headers_; }
  MimeTypeCode TypeCode() const { return type_code_; }
  /// The Content-Type value, empty without one.
  std::string_view ContentTypeValue() const { return content_type_; }
  /// A parameter of Content-Type.
  WideString ContentTypeParameter(std::string_view name) const;
  MimeDecoder* Parent() const { return parent_; }
  int Depth() const { return depth_; }
  bool IsFinished() const { return loading_finished_; }
  bool IsDisplayed() const { return displayed_; }
  void SetDisplayed() { displayed_ = true; }
  void SetShowHeaders() { show_headers_ = true; }
  const Url& BaseUrl() const { return base_url_; }
  const Url& LocationUrl() const { return location_url_; }

 protected:
  /// Reads what the headers say of type, encoding and location.
  virtual void ProcessHeaders();
  /// `decoded_` holds what the transfer decoding has given; take what can be used now.
  virtual void ProcessDecodedData(bool more) = 0;
  virtual void Finished() {}
  virtual void WriteDisplay(MimeDisplayWriter& /*display*/) {}

  void SetDecodingError() { decoding_error_ = true; }
  MimeTree& Tree() const { return tree_; }
  void SetBaseUrl(const Url& url) { base_url_ = url; }

  NarrowString decoded_;

 private:
  friend std::unique_ptr<MimeDecoder> CreateMimeDecoder(ParameterList, MimeTree&, MimeDecoder*);
  void WriteHeaderBlock(MimeDisplayWriter& display);

  ParameterList headers_;
  MimeTree& tree_;
  MimeDecoder* const parent_;
  const int depth_;
  NarrowString content_type_;
  MimeTypeCode type_code_ = MimeTypeCode::TextPlain;
  TransferDecoder transfer_;
  Url location_url_;
  Url base_url_;
  bool loading_finished_ = false;
  bool decoding_error_ = false;
  bool show_headers_ = false;
  bool header_written_ = false;
  bool displayed_ = false;
};

/// The decoder for a part with these headers: a container, a text, or a leaf that keeps its data.
std::unique_ptr<MimeDecoder> CreateMimeDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent);

}  // namespace torvi
