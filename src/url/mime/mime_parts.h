#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "url/mime/mime_decoder.h"

namespace torvi {

/// Writes the page that shows a decoded message: UTF-8 HTML.
class PlainTextConverter;
class UrlDataDescriptor;

class MimeDisplayWriter {
 public:
  void Write(std::string_view markup) { text_ += markup; }
  void WriteEscaped(std::string_view utf8);
  void WriteEscaped(WideView text);
  /// Numbers the HTML and plain-text bodies in the order they are shown, from 1.
  int NextBodyPart() { return ++body_parts_; }
  const NarrowString& Text() const { return text_; }
  /// What has been written since the last call; the numbering goes on.
  NarrowString TakeText() { return std::exchange(text_, {}); }

 private:
  NarrowString text_;
  int body_parts_ = 0;
};

/// A part that is not a container: its decoded data go into a URL of the message.
class MimePayloadDecoder : public MimeDecoder {
 public:
  using MimeDecoder::MimeDecoder;

  void WriteAttachmentLinks(MimeDisplayWriter& display, bool write) override;
  bool HasAttachmentLinks() const override;
  Url GetPartUrl() const override { return part_url_; }
  void ShowInline() override { is_attachment_ = false; }

  bool IsAttachment() const { return is_attachment_; }
  const WideString& FileName() const { return file_name_.empty() ? name_ : file_name_; }

 protected:
  void ProcessHeaders() override;
  void ProcessDecodedData(bool more) override;
  void Finished() override;

  /// The type that the part URL gets.
  NarrowString PartMimeType() const;

 private:
  void MakePartUrl();
  /// Names the part's URLs and says what their data are, at the part's first byte.
  void OpenPartUrls();

  WideString name_;
  WideString file_name_;
  bool is_attachment_ = false;
  bool urls_open_ = false;
  Url part_url_;
  /// The other names of the part within the message: its Content-Location, its Content-Id, its file name.
  std::vector<Url> aliases_;
};

/// Style sheets, scripts and pictures: embedded where they stand.
class MimeInlineObjectDecoder : public MimePayloadDecoder {
 public:
  using MimePayloadDecoder::MimePayloadDecoder;

 protected:
  void WriteDisplay(MimeDisplayWriter& display) override;
};

/// An HTML or XML body.
class MimeHtmlPartDecoder : public MimePayloadDecoder {
 public:
  using MimePayloadDecoder::MimePayloadDecoder;

 protected:
  void WriteDisplay(MimeDisplayWriter& display) override;
};

/// A run of plain text, shown through a generated document of the display markup.
class MimePlainTextDecoder : public MimePayloadDecoder {
 public:
  MimePlainTextDecoder(ParameterList headers, MimeTree& tree, MimeDecoder* parent);
  ~MimePlainTextDecoder() override;

 protected:
  void WriteDisplay(MimeDisplayWriter& display) override;

 private:
  /// Opens the generated document and embeds it in the display; false while the part cannot be read yet.
  bool BeginDocument(const Url& part, MimeDisplayWriter& display);
  void ConvertArrivedText();

  std::unique_ptr<UrlDataDescriptor> reader_;
  std::unique_ptr<PlainTextConverter> converter_;
  Url document_;
};

/// A body that lies elsewhere (RFC 2046 message/external-body): only a link to it.
class MimeExternalBodyDecoder : public MimePayloadDecoder {
 public:
  using MimePayloadDecoder::MimePayloadDecoder;
  Url GetPartUrl() const override { return external_url_; }
  void WriteAttachmentLinks(MimeDisplayWriter& display, bool write) override;
  bool HasAttachmentLinks() const override { return !external_url_.IsEmpty(); }

 protected:
  void ProcessHeaders() override;
  void ProcessDecodedData(bool) override { decoded_.clear(); }
  void Finished() override {}

 private:
  Url external_url_;
};

/// A decoder whose body holds further parts.
class MimeContainerDecoder : public MimeDecoder {
 public:
  using MimeDecoder::MimeDecoder;

  void WriteAttachmentLinks(MimeDisplayWriter& display, bool write) override;
  bool HasDecodingError() const override;
  bool HasAttachmentLinks() const override;
  const std::vector<std::unique_ptr<MimeDecoder>>& Children() const { return children_; }

 protected:
  void WriteDisplay(MimeDisplayWriter& display) override;
  void Finished() override { FinishSubPart(); }

  /// Parses a header block and makes the part that it begins the current one.
  void ProcessSubPartHeaders(std::string_view block);
  /// Appends a part and makes it the current one.
  MimeDecoder& AddChild(std::unique_ptr<MimeDecoder> child);
  void FeedSubPart(std::string_view bytes);
  /// Gives all decoded bytes to the current part.
  void FeedAll();
  void FinishSubPart();
  MimeDecoder* Current() const { return current_; }
  virtual void ChildAdded(MimeDecoder& /*child*/) {}

  bool list_children_ = true;

 private:
  std::vector<std::unique_ptr<MimeDecoder>> children_;
  MimeDecoder* current_ = nullptr;
};

/// Parts between boundary lines (RFC 2046).
class MimeMultipartDecoder : public MimeContainerDecoder {
 public:
  using MimeContainerDecoder::MimeContainerDecoder;
  void WriteAttachmentLinks(MimeDisplayWriter& display, bool write) override;

 protected:
  void ProcessHeaders() override;
  void ProcessDecodedData(bool more) override;
  void Finished() override;

 private:
  enum class Scan { Preamble, Headers, Body, Epilogue };
  bool SetBoundary(std::string_view text);
  bool IsBoundaryLine(std::string_view line) const;

  void HandleLine(std::string_view line);
  void StartPartFromHeaders();

  NarrowString boundary_;
  bool boundary_known_ = false;
  Scan scan_ = Scan::Preamble;
  NarrowString header_block_;
  /// The line end after the last body line: it belongs to the part only when no boundary line follows.
  NarrowString held_line_end_;
};

/// Shows one of its parts: the richest that can be shown, or plain text when the user prefers it.
class MimeAlternativeDecoder : public MimeMultipartDecoder {
 public:
  using MimeMultipartDecoder::MimeMultipartDecoder;

 protected:
  void WriteDisplay(MimeDisplayWriter& display) override;

 private:
  MimeDecoder* Choose() const;
};

/// A root part and what it refers to (RFC 2387): web archives.
class MimeRelatedDecoder : public MimeMultipartDecoder {
 public:
  using MimeMultipartDecoder::MimeMultipartDecoder;

 protected:
  void ProcessHeaders() override;
  void WriteDisplay(MimeDisplayWriter& display) override;
  void ChildAdded(MimeDecoder& child) override;

 private:
  Url start_url_;
  /// The group has no address of its own: the first part's address serves the others.
  bool has_own_base_ = true;
};

/// An embedded message: a header block and its body.
class MimeMessageDecoder : public MimeContainerDecoder {
 public:
  using MimeContainerDecoder::MimeContainerDecoder;

 protected:
  void ProcessDecodedData(bool more) override;
};

/// Plain text that may carry uuencoded files between "begin" and "end" lines.
class MimeUuTextDecoder : public MimeContainerDecoder {
 public:
  using MimeContainerDecoder::MimeContainerDecoder;

 protected:
  void ProcessHeaders() override;
  void ProcessDecodedData(bool more) override;

 private:
  void AddTextChild();

  bool in_block_ = false;
};

/// A TNEF stream of a mail client: a body and attachments as tagged attributes.
class MimeTnefDecoder : public MimeContainerDecoder {
 public:
  using MimeContainerDecoder::MimeContainerDecoder;

 protected:
  void ProcessDecodedData(bool more) override;

 private:
  enum class Step { Signature, Key, Level, Id, Length, Data, Checksum, Done, NotTnef };
  bool TakeStep(std::string_view& data);
  bool ReadSignature(std::string_view& data);
  void ReadLevel(int level);
  bool ReadAttributeData(std::string_view bytes);
  void OpenAttributeChild();

  Step step_ = Step::Signature;
  bool attachment_level_ = false;
  uint32_t attribute_id_ = 0;
  uint32_t attribute_length_ = 0;
  uint32_t attribute_read_ = 0;
  uint16_t checksum_ = 0;
  bool to_child_ = false;
  NarrowString title_;
  WideString file_name_;
};

/// The MIME type that a file name's extension suggests, "application/octet-stream" when none.
NarrowString MimeTypeForFileName(WideView name);

}  // namespace torvi
