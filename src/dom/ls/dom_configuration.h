// The configuration that parsers and serializers carry, and the list of names through which scripts see it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

/// What a string list lists. Item gives its text in the scratch buffer.
class DomStringListSource {
 public:
  virtual ~DomStringListSource() = default;
  virtual uint32_t Count() const = 0;
  virtual bool Item(uint32_t index, WideString& text) const = 0;
  virtual bool Contains(WideView text) const = 0;
};

/// A read-only list of strings, kept up to date by its source, which its owner keeps alive.
class DomDOMStringList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::DomStringList;

  /// Null when memory runs out.
  static DomDOMStringList* Make(DomObject& owner, const DomStringListSource& source);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  void GCTrace(EsHeap& heap) override;

  const DomStringListSource& source() const { return source_; }

  DomResult<std::optional<WideString>> item(double index);
  DomResult<bool> contains(WideView text);

 private:
  DomDOMStringList(DomObject& owner, const DomStringListSource& source) : owner_(owner), source_(source) {}

  DomObject& owner_;
  const DomStringListSource& source_;
};

/// What values a parameter takes; any other value is refused with a DOMException code.
enum class DomParameterCheck { TrueOnly, FalseOnly, AnyBoolean, ObjectOrNull, NullOnly };

/// The parameters of a parser or serializer, in the order they were added, each with its value check. The current
/// values live in a plain script object, where a parameter whose value is null has no entry.
class DomDOMConfiguration final : public DomObject, private DomStringListSource {
 public:
  static constexpr DomKind kKind = DomKind::DomConfiguration;

  /// With the parameters that every configuration has. Null when memory runs out.
  static DomDOMConfiguration* Make(DomRuntime& runtime);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  /// Appends a parameter and stores its default unless that is null. May raise.
  void AddParameter(std::string_view name, const EsExportedValue& default_value, DomParameterCheck check);
  /// The stored value; nullopt when the parameter is unknown or its value is null.
  std::optional<EsExportedValue> GetValue(std::string_view name) const;

  DomResult<EsExportedValue> getParameter(WideView name);
  DomResult<void> setParameter(WideView name, const EsExportedValue& value);
  DomResult<bool> canSetParameter(WideView name, const EsExportedValue& value);

 private:
  struct Parameter {
    std::string name;
    DomParameterCheck check;
  };

  DomDOMConfiguration() = default;

  uint32_t Count() const override { return static_cast<uint32_t>(parameters_.size()); }
  bool Item(uint32_t index, WideString& text) const override;
  bool Contains(WideView text) const override { return Find(text) != nullptr; }

  const Parameter* Find(WideView name) const;
  EsObject* Values() const;

  std::vector<Parameter> parameters_;
};

/// The methods of the configuration's and the string list's prototypes.
DomPrototypeMethods DomLsPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
