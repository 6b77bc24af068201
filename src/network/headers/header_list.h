#pragma once

#include <list>
#include <string_view>

#include "network/headers/header_value_list.h"

namespace torvi {

/// One outgoing header. Without values it is not written.
struct HeaderItem {
  NarrowString name;
  HeaderValueList values;
};

/// The headers of a request or a body part, in the order in which they were first named.
class HeaderList {
 public:
  /// The values of the header of that name (in any case), which is appended when it is missing.
  HeaderValueList& operator[](std::string_view name);
  /// Null also for a header without values.
  const HeaderValueList* Find(std::string_view name) const;

  /// An empty text clears the header.
  void SetValue(std::string_view name, std::string_view text);
  /// Adds to the header's comma-separated list.
  void AddValue(std::string_view name, std::string_view text);
  /// Takes over every header of `other`, replacing those of the same name.
  void SetAll(const HeaderList& other);

  bool IsEmpty() const { return items_.empty(); }
  /// The header lines, without the empty line that ends them.
  NarrowString Text() const;

 private:
  std::list<HeaderItem> items_;
};

/// The tags around a part that is written as an XML element. Attribute values come escaped from the caller.
struct XmlElementHeader {
  NarrowString StartTag() const;
  NarrowString EndTag() const;

  NarrowString name;
  HeaderValueList attributes{HeaderSeparator::Space};
  bool is_empty_element = false;
  bool line_break_after_start = false;
};

}  // namespace torvi
