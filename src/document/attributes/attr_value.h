#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "document/tree/packed_text.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;

/// The base of attribute values that are objects. The attribute owns its object.
class AttrObject {
 public:
  virtual ~AttrObject() = default;

  /// Null when a copy of the element does not get the value.
  virtual std::unique_ptr<AttrObject> Clone() const { return nullptr; }
  /// The value as markup writes it.
  virtual WideString ToString() const { return {}; }
  /// Whether the value is still good after its element has moved to another document.
  virtual bool StaysWithElement(DocumentParts* /*new_document*/, DocumentParts* /*old_document*/) { return true; }
};

enum class AttrValueKind : uint8_t {
  None,
  Bool,
  Number,  ///< A length that may be a percentage stores the percentage negated.
  Text,
  NumberText,  ///< A number or boolean with the text it was written as.
  Object,
  Pointer,  ///< Borrowed.
};

/// The value of an attribute, converted once from its text into the form that its readers want.
class AttrValue {
 public:
  AttrValue() = default;
  static AttrValue Bool(bool value) { return {AttrValueKind::Bool, value, nullptr}; }
  static AttrValue Number(int32_t value) { return {AttrValueKind::Number, value, nullptr}; }
  static AttrValue Text(WideView text) { return {AttrValueKind::Text, 0, PackedText(text)}; }
  static AttrValue NumberText(int32_t value, WideView text) {
    return {AttrValueKind::NumberText, value, PackedText(text)};
  }
  /// The text of an attribute that its vocabulary lacks, which carries its own name.
  static AttrValue NamedText(WideView name, WideView text);
  static AttrValue Object(std::unique_ptr<AttrObject> object) { return {AttrValueKind::Object, 0, std::move(object)}; }
  static AttrValue Pointer(void* pointer) { return {AttrValueKind::Pointer, 0, pointer}; }

  AttrValueKind kind() const { return kind_; }
  bool HasNumber() const {
    return kind_ == AttrValueKind::Number || kind_ == AttrValueKind::NumberText || kind_ == AttrValueKind::Bool;
  }
  bool HasText() const { return kind_ == AttrValueKind::Text || kind_ == AttrValueKind::NumberText; }

  /// These give 0, the empty text or null for a value of another kind. The text is terminated.
  int32_t number() const { return HasNumber() ? number_ : 0; }
  WideView text() const { return Packed().substr(NameLength()); }
  WideView name() const { return Packed().substr(0, NameLength()); }
  AttrObject* object() const {
    const auto* object = std::get_if<std::unique_ptr<AttrObject>>(&payload_);
    return object ? object->get() : nullptr;
  }
  void* pointer() const { return kind_ == AttrValueKind::Pointer ? std::get<void*>(payload_) : nullptr; }

  /// Of kind None for a pointer and for an object that cannot be cloned.
  AttrValue Clone() const;

 private:
  using Payload = std::variant<void*, PackedText, std::unique_ptr<AttrObject>>;

  AttrValue(AttrValueKind kind, int32_t number, Payload payload)
      : kind_(kind), number_(number), payload_(std::move(payload)) {}
  WideView Packed() const { return HasText() ? std::get<PackedText>(payload_).view() : u""; }
  size_t NameLength() const { return kind_ == AttrValueKind::Text ? static_cast<size_t>(number_) : 0; }

  AttrValueKind kind_ = AttrValueKind::None;
  int32_t number_ = 0;  ///< For a Text, the length of the name in front of it.
  Payload payload_;
};

}  // namespace torvi
