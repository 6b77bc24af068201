/*
 * Decodes files into UTF-16 and encodes UTF-16 into files, a block at a time. The reader stays one
 * block ahead: Open reads the first block and picks the decoder from it, then GetData decodes the
 * block it holds and fetches the next. The writer stages text until a block is full, encodes it
 * into a SafeWriteFile, and commits in Close if the last flush succeeded.
 */
#include "text/files/text_file.h"

#include "foundation/memory/allocator.h"
#include "foundation/services/system_info.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_sniffers.h"

namespace torvi {
namespace {

// Bytes for the reader, UTF-16 units for the writer.
constexpr size_t kBlockSize = 2048;
constexpr std::string_view kFallbackCharset = "iso-8859-1";

NarrowString FindCharset(std::string_view bytes, CharsetSource source) {
  const auto or_system = [](std::string_view label) {
    return label.empty() ? SystemInfo::GetSystemEncoding() : NarrowString(label);
  };
  switch (source) {
    case CharsetSource::HtmlMeta: return NarrowString(SniffHtmlMetaCharset(bytes));
    case CharsetSource::XmlDeclaration: return NarrowString(SniffXmlDeclarationCharset(bytes));
    case CharsetSource::CssRule: return NarrowString(SniffCssCharset(bytes));
    case CharsetSource::CharsetLine: return or_system(SniffLineCharset(bytes));
    case CharsetSource::ByteOrderMark: return or_system(SniffByteOrderMark(bytes));
    default: return "utf-8";
  }
}

}  // namespace

TextFileReader::TextFileReader() = default;

TextFileReader::~TextFileReader() {
  if (file_) IgnoreStatus(file_->Close());
}

Status TextFileReader::Open(FileBase& file, CharsetSource source, bool strip_mark) {
  RETURN_IF_ERROR(file.Open(FILE_READ));
  // Set after the file has opened, so that the destructor does not close one that failed to.
  file_ = &file;
  strip_mark_ = strip_mark;
  finished_ = false;
  // Holds until a decoder exists: an early return leaves the reader invalid, and GetData then
  // stops before it uses decoder_.
  failed_ = true;
  RETURN_IF_ERROR(ReadBlock());
  decoder_ = CreateCharsetDecoder(FindCharset(bytes_, source));
  if (!decoder_) decoder_ = CreateCharsetDecoder(kFallbackCharset);
  failed_ = !decoder_;
  return failed_ ? STATUS_NOT_SUPPORTED : STATUS_OK;
}

Status TextFileReader::ReadBlock() {
  bytes_.clear();
  if (file_->AtEnd()) return STATUS_OK;
  bytes_.resize(kBlockSize);
  size_t count = 0;
  const Status status = file_->Read({reinterpret_cast<uint8_t*>(bytes_.data()), bytes_.size()}, count);
  // Cut to what arrived, because GetData takes an empty block for the end of the file.
  bytes_.resize(count);
  return status;
}

WideView TextFileReader::GetData() {
  text_.clear();
  if (!MoreData()) return text_;
  decoder_->Append(bytes_, text_);
  // If this read fails, the text decoded above is still returned; the error shows in IsValid
  // afterwards.
  failed_ = IsError(ReadBlock());
  finished_ = bytes_.empty();
  // Empty text leaves strip_mark_ set, so the mark is looked for in the first text that has
  // characters. A later U+FEFF is kept.
  if (!text_.empty() && std::exchange(strip_mark_, false) && text_.front() == u'\uFEFF') text_.erase(0, 1);
  return text_;
}

Status TextFileReader::ReadAll(WideString& text) {
  text.clear();
  while (MoreData()) text += GetData();
  return IsValid() ? STATUS_OK : STATUS_ERROR;
}

TextFileWriter::TextFileWriter() = default;

TextFileWriter::~TextFileWriter() {
  const UnlimitedAllocationScope unlimited;
  IgnoreStatus(Close());
}

Status TextFileWriter::Open(WideView path, std::string_view charset) {
  // An earlier file is finished first; if that fails, the new one is not opened.
  RETURN_IF_ERROR(Close());
  encoder_ = CreateCharsetEncoder(charset, /*allow_utf16=*/true);
  if (!encoder_) return STATUS_NOT_SUPPORTED;
  file_ = std::make_unique<SafeWriteFile>(path);
  const Status status = file_->Open();
  // Without this, Close would try to commit a file that did not open.
  if (IsError(status)) file_.reset();
  return status;
}

void TextFileWriter::WriteText(WideView text) {
  staged_ += text;
  if (staged_.size() >= kBlockSize) RaiseIfError(Flush(/*last=*/false));
}

Status TextFileWriter::Flush(bool last) {
  if (staged_.empty()) return STATUS_OK;
  if (!file_ || !file_->IsOpen()) return STATUS_ERROR;
  // A high surrogate at the end waits for its other half: of 2048 units ending in one, 2047 are
  // encoded and 1 stays staged. The last flush holds nothing back.
  const size_t count = staged_.size() - (!last && IsHighSurrogate(staged_.back()));
  const NarrowString bytes = encoder_->Encode(WideView(staged_).substr(0, count));
  staged_.erase(0, count);
  return file_->WriteText(bytes);
}

Status TextFileWriter::Close() {
  if (!file_) return STATUS_OK;
  // The status is kept, not returned at once, because the staged text and the file must be let go
  // either way.
  const Status flushed = TrapFrame::Run([this] { return Flush(/*last=*/true); });
  staged_.clear();
  // What could not be written in full is abandoned, and the file stays as it was.
  const Status closed = IsOk(flushed) ? file_->CommitAndClose() : file_->Close();
  file_.reset();
  return IsError(flushed) ? flushed : closed;
}

}  // namespace torvi
