// The window's names for the SVG classes: objects whose prototype property gives the class's prototype.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

/// Shows scripts an SVG class; it makes no objects (calling it throws NOT_SUPPORTED_ERR).
class DomSvgInterface final : public DomObject {
 public:
  enum Table { Elements, Values };

  DomSvgInterface(Table table, size_t index, std::span<const DomIntegerConstant> constants)
      : table_(table), index_(index), constants_(constants) {}

  void Initialize(EsHostRuntime& runtime) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsCallResult Construct(const EsHostCall& call, EsExportedValue& result) override;
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;

 private:
  Table table_;
  size_t index_;
  std::span<const DomIntegerConstant> constants_;
};

/// Adds the interface object to the window under `name`, not enumerated. May raise.
void DomAddSvgInterface(DomObject& window, std::string_view name, DomSvgInterface::Table table, size_t index,
                        std::span<const DomIntegerConstant> constants = {});

}  // namespace torvi
