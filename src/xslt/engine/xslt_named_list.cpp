#include "xslt/engine/xslt_named_list.h"

#include <new>

namespace torvi {

Status XsltNamedList::SetName(const XmlExpandedName& name) {
  // A copy that fails half-way frees what it had made.
  try {
    name_ = std::make_unique<XmlExpandedName>(name);
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

}  // namespace torvi
