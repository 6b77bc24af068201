#pragma once

#include <cstdint>

namespace torvi {

class InlineLoadListener;
class MessageHandler;
class Url;

/// The document that an XML parser reads for, as the parser sees it: the parser's loads, of the document and of its
/// external entities, are the document's inline loads, and its console messages name the document's window.
class XmlParserContext {
 public:
  virtual MessageHandler* GetParserMessageHandler() const = 0;
  /// Loads `url` for the parser; `listener` hears of its data, perhaps before this returns. False when the load did
  /// not start.
  virtual bool StartParserLoad(const Url& url, InlineLoadListener& listener) = 0;
  virtual uint32_t GetConsoleWindowId() const = 0;

 protected:
  ~XmlParserContext() = default;
};

}  // namespace torvi
