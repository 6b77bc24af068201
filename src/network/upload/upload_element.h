#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "network/headers/header_list.h"
#include "network/upload/multipart_boundary.h"
#include "network/upload/upload_stream.h"

namespace torvi {

/// An outgoing body with its headers. At the top its headers join the request's; inside another element it is
/// written as its header lines, an empty line and its body, or in XML mode as an XML element around its body.
class UploadElement {
 public:
  virtual ~UploadElement() = default;

  HeaderList& Headers() { return headers_; }
  void SetContentType(std::string_view content_type) { headers_.SetValue("Content-Type", content_type); }
  /// Sets the charset parameter of the content type, when there is one.
  void SetCharset(std::string_view charset);
  /// Switches to XML mode and gives the element's tags to fill in.
  XmlElementHeader& XmlElement();

  /// Settles the boundaries, and so the headers, and gives the body. Raises when a file cannot be read.
  UploadStream Prepare();

 protected:
  friend class UploadMultipart;
  friend class UploadMimeWrapper;

  /// The boundary of the outermost multipart, and those derived from it.
  struct MultipartBoundarySet {
    MultipartBoundary Next();
    MultipartBoundary top = MultipartBoundary::Generate();
    std::vector<NarrowString> used;
  };

  virtual void WriteBody(UploadStream& stream) const = 0;
  virtual void AssignBoundaries(MultipartBoundarySet&) {}
  virtual bool Contains(const MultipartBoundary& boundary) const;
  void WriteAsPart(UploadStream& stream) const;

  HeaderList headers_;
  std::optional<XmlElementHeader> xml_;
};

/// A body held in memory, wiped when it goes.
class UploadBinaryBuffer final : public UploadElement {
 public:
  explicit UploadBinaryBuffer(NarrowString bytes, std::string_view content_type = {}, std::string_view charset = {});
  ~UploadBinaryBuffer() override;

 private:
  void WriteBody(UploadStream& stream) const override { stream.AppendText(bytes_); }

  NarrowString bytes_;
};

/// Parts between boundaries; in XML mode, child elements without them.
class UploadMultipart final : public UploadElement {
 public:
  explicit UploadMultipart(std::string_view content_type = "multipart/mixed") { SetContentType(content_type); }

  template <class Element>
  Element& AddPart(std::unique_ptr<Element> part) {
    Element& added = *part;
    parts_.push_back(std::move(part));
    return added;
  }

 private:
  void WriteBody(UploadStream& stream) const override;
  void AssignBoundaries(MultipartBoundarySet& boundaries) override;
  bool Contains(const MultipartBoundary& boundary) const override;

  std::vector<std::unique_ptr<UploadElement>> parts_;
  MultipartBoundary boundary_;
};

/// A body that is another element, written whole.
class UploadMimeWrapper final : public UploadElement {
 public:
  explicit UploadMimeWrapper(std::unique_ptr<UploadElement> inner, std::string_view content_type = "application/mime");

 private:
  void WriteBody(UploadStream& stream) const override { inner_->WriteAsPart(stream); }
  void AssignBoundaries(MultipartBoundarySet& boundaries) override { inner_->AssignBoundaries(boundaries); }
  bool Contains(const MultipartBoundary& boundary) const override { return inner_->Contains(boundary); }

  std::unique_ptr<UploadElement> inner_;
};

}  // namespace torvi
