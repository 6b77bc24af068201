// The plain objects through which scripts name a source to parse and a destination to write.
#pragma once

#include <optional>

#include "dom/core/dom_object.h"

namespace torvi {

/// An LSInput: all its state is ordinary script properties, which scripts may change.
class DomLSInput final {
 public:
  /// STATUS_NO_MEMORY when it could not be made.
  static Status Make(EsObject*& out, DomRuntime& runtime, std::optional<WideView> string_data,
                     std::optional<WideView> system_id);
  /// The byteStream when it is an object and no characterStream is set.
  static EsObject* GetByteStream(EsObject& input);
  /// The stringData when it is a non-empty string and neither stream is set.
  static std::optional<WideString> GetStringData(EsObject& input);
  /// The systemId when it is a non-empty string and there is no string data.
  static std::optional<WideString> GetSystemId(EsObject& input);
};

class DomLSOutput final {
 public:
  static Status Make(EsObject*& out, DomRuntime& runtime, std::optional<WideView> system_id);
  static EsObject* GetByteStream(EsObject& output);
  /// The systemId when it is a non-empty string and neither stream is set.
  static std::optional<WideString> GetSystemId(EsObject& output);
  /// The encoding when it is a non-empty string.
  static std::optional<WideString> GetEncoding(EsObject& output);
};

}  // namespace torvi
