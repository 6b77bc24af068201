#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "xml/names/xml_names.h"

namespace torvi {

/// A named record of a stylesheet: what kind it is, its name, and the texts, names and objects that belong to it.
/// It owns all of them.
class XsltNamedList {
 public:
  /// An object that the record deletes with itself.
  class Member {
   public:
    virtual ~Member() = default;
  };

  explicit XsltNamedList(uint32_t kind) : kind_(kind) {}
  XsltNamedList(const XsltNamedList&) = delete;
  XsltNamedList& operator=(const XsltNamedList&) = delete;

  uint32_t kind() const { return kind_; }
  /// Null until SetName.
  const XmlExpandedName* name() const { return name_.get(); }
  /// Holds a copy of `name` in place of the earlier one. STATUS_NO_MEMORY when the copy cannot be made; the earlier
  /// name is then kept.
  Status SetName(const XmlExpandedName& name);

  WideString buffer;
  std::vector<WideString> strings;
  std::vector<XmlCompleteName> complete_names;
  std::vector<std::unique_ptr<Member>> members;
  std::array<WideString, 3> further_buffers;

 private:
  uint32_t kind_;
  std::unique_ptr<XmlExpandedName> name_;
};

}  // namespace torvi
