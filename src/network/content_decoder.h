#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "foundation/bytes.h"

struct z_stream_s;

namespace torvi {

/// Undoes a "gzip" or "deflate" coding as the data arrive, in constant memory.
class ContentDecoder {
 public:
  /// Takes decoded bytes; false stops the decoding.
  using Sink = std::function<bool(ByteView)>;

  /// Null for a coding of another name.
  static std::unique_ptr<ContentDecoder> Create(std::string_view coding);
  ContentDecoder();
  ~ContentDecoder();

  /// False for damaged data and when the sink refuses. What follows the end of the stream is ignored.
  bool Decode(ByteView input, const Sink& sink);
  /// Whether the data so far end where a stream can end.
  bool IsComplete() const { return ended_ || (!started_ && first_bytes_.empty()); }

 private:
  bool Inflate(ByteView input, const Sink& sink);

  std::unique_ptr<z_stream_s> stream_;
  ByteVector first_bytes_;
  ByteVector output_;
  bool started_ = false;
  bool ended_ = false;
  bool is_gzip_ = false;
};

}  // namespace torvi
