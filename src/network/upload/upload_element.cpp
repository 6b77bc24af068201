#include "network/upload/upload_element.h"

#include <algorithm>

#include "foundation/bytes.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "network/headers/parameter_list.h"

namespace torvi {

void UploadElement::SetCharset(std::string_view charset) {
  if (!charset.empty() && headers_.Find("Content-Type")) headers_["Content-Type"].SetParameter("charset", charset);
}

XmlElementHeader& UploadElement::XmlElement() { return xml_ ? *xml_ : xml_.emplace(); }

UploadStream UploadElement::Prepare() {
  MultipartBoundarySet boundaries;
  AssignBoundaries(boundaries);
  // Nested boundaries begin with the top one, so one search covers them all.
  while (!boundaries.used.empty() && Contains(boundaries.top)) {
    boundaries = {};
    AssignBoundaries(boundaries);
  }
  UploadStream stream;
  xml_ ? WriteAsPart(stream) : WriteBody(stream);
  return stream;
}

MultipartBoundary UploadElement::MultipartBoundarySet::Next() {
  MultipartBoundary boundary = top;
  while (std::ranges::count(used, boundary.Text())) boundary = top.GenerateNested();
  used.push_back(boundary.Text());
  return boundary;
}

bool UploadElement::Contains(const MultipartBoundary& boundary) const {
  UploadStream stream;
  WriteAsPart(stream);
  NarrowString window;
  for (std::array<uint8_t, 8192> block; !stream.AtEnd();) {
    window += AsText(ByteView(block).first(stream.Read(block)));
    const auto [match, position] = boundary.Search(window);
    if (match == MultipartBoundary::Match::Found) return true;
    window.erase(0, position);
  }
  return false;
}

void UploadElement::WriteAsPart(UploadStream& stream) const {
  stream.AppendText(xml_ ? xml_->StartTag() : headers_.Text() + "\r\n");
  WriteBody(stream);
  if (xml_) stream.AppendText(xml_->EndTag());
}

UploadBinaryBuffer::UploadBinaryBuffer(NarrowString bytes, std::string_view content_type, std::string_view charset)
    : bytes_(std::move(bytes)) {
  SetContentType(content_type);
  SetCharset(charset);
}

UploadBinaryBuffer::~UploadBinaryBuffer() { Wipe(bytes_); }

void UploadMultipart::WriteBody(UploadStream& stream) const {
  using enum MultipartBoundary::Line;
  for (const auto& part : parts_) {
    if (!xml_) stream.AppendText(boundary_.WriteLine(part == parts_.front() ? First : Between));
    part->WriteAsPart(stream);
  }
  if (!xml_) stream.AppendText(boundary_.WriteLine(Last));
}

void UploadMultipart::AssignBoundaries(MultipartBoundarySet& boundaries) {
  if (!xml_) {
    boundary_ = boundaries.Next();
    headers_["Content-Type"].SetParameter("boundary", boundary_.Text());
  }
  for (const auto& part : parts_) part->AssignBoundaries(boundaries);
}

bool UploadMultipart::Contains(const MultipartBoundary& boundary) const {
  return std::ranges::any_of(parts_, [&](const auto& part) { return part->Contains(boundary); });
}

UploadMimeWrapper::UploadMimeWrapper(std::unique_ptr<UploadElement> inner, std::string_view content_type)
    : inner_(std::move(inner)) {
  SetContentType(content_type);
}

}  // namespace torvi
