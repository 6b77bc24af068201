#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class CacheStorage;
class CharDecoder;

enum class ReadAs : uint8_t {
  Bytes,  // as stored; gzip and deflate were undone on arrival
  Text,   // UTF-16 for the textual content types; other types still come as bytes
};

struct DescriptorOptions {
  /// Gets MSG_URL_DATA_LOADED again whenever a retrieval leaves stored data behind.
  MessageHandler* handler = nullptr;
  ReadAs read_as = ReadAs::Text;
  bool follow_redirects = true;
  /// Reads the data as this type (which decides how the charset is found) instead of the URL's own.
  ContentType content_type = ContentType::Undetermined;
  /// Used in place of the charset that the URL names.
  NarrowString preferred_charset = {};
  /// The window's forced encoding, empty for none. Without a value the "Force Encoding" preference applies.
  std::optional<NarrowString> forced_encoding = {};
  /// For the XML parser: in data of an XML type, bytes that are broken in their charset become U+FFFF, a character
  /// that XML never allows, so that the document stops being well-formed where they stand. Others get U+FFFD.
  bool xml_marks_broken_bytes = false;
};

/// One consumer's reader of a URL's data: retrieve, use what is in the buffer, consume, and again.
/// It keeps the URL in use, and goes on reading the data it began with when the URL is loaded anew.
class UrlDataDescriptor {
 public:
  UrlDataDescriptor(const Url& url, std::shared_ptr<CacheStorage> data, const DescriptorOptions& options);
  ~UrlDataDescriptor();

  /// Fills the buffer behind what is not yet consumed and returns the number of bytes it holds. `more` is false
  /// once the end of the data is in the buffer. A buffer that is full and was not consumed from grows by itself.
  /// May raise.
  size_t RetrieveData(bool& more);

  /// The buffer; valid until the next retrieval. Consuming only moves its start.
  std::span<const uint8_t> Bytes() const { return {buffer_.data() + start_, end_ - start_}; }
  std::string_view NarrowText() const { return {reinterpret_cast<const char*>(Bytes().data()), end_ - start_}; }
  WideView Text() const { return {reinterpret_cast<const char16_t*>(Bytes().data()), (end_ - start_) / 2}; }

  void ConsumeData(size_t bytes);
  void ConsumeText(size_t characters) { ConsumeData(characters * sizeof(char16_t)); }
  /// Makes the buffer hold at least `bytes`, or with 0, more than now.
  void GrowBuffer(size_t bytes = 0);
  /// Retrieves everything that is stored into the buffer.
  void RetrieveAll();

  /// True while a later retrieval can still bring data.
  bool MoreDataPending() const;
  /// True while stored data wait that a retrieval would bring now.
  bool HasStoredData() const;
  /// The bytes consumed so far.
  uint64_t GetPosition() const { return consumed_; }
  const Url& GetUrl() const { return url_.Get(); }
  ContentType GetContentType() const;
  /// The charset that the text is decoded from; empty before the first text and for bytes.
  std::string_view GetConverterName() const { return charset_; }

 private:
  void MakeRoom();
  void FillWithBytes();
  void FillWithText();
  bool ReadUndecoded();
  /// False while too little has arrived to tell the charset.
  bool ChooseDecoder();
  /// True while some text has arrived but too little, too recently, to choose its charset.
  bool WaitsForDeclaration() const;

  UrlInUse url_;
  std::shared_ptr<CacheStorage> data_;
  DescriptorOptions options_;
  Weak<MessageHandler> handler_;
  bool decodes_text_;
  std::unique_ptr<CharDecoder> decoder_;
  NarrowString charset_;
  NarrowString undecoded_;
  /// When undecoded text was first held back waiting for a charset declaration.
  std::optional<int64_t> first_held_ms_;
  bool at_text_start_ = true;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
  size_t end_ = 0;
  uint64_t read_offset_ = 0;
  uint64_t consumed_ = 0;
};

/// RetrieveData inside a trap frame: a raised status is recorded and gives 0.
size_t UrlDataRetrieveStatus(UrlDataDescriptor& descriptor, bool& more);

/// Everything that is stored for Final(), at once.
NarrowString ReadUrlBytes(const Url& url);
WideString ReadUrlText(const Url& url, ContentType read_as = ContentType::Text);

}  // namespace torvi
