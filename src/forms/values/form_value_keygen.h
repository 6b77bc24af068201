#pragma once

#include "forms/form_values.h"

namespace torvi {

/// The value of a KEYGEN: which key size of its drop-down is chosen.
class FormValueKeygen final : public FormValue {
 public:
  FormValueKeygen() : FormValue(FormValueKind::Keygen) {}
  FormValueKeygen(const FormValueKeygen&) = default;

  std::unique_ptr<FormValue> CloneValue() const override { return CopyOf(*this); }
  Status SetValueText(HtmlElement&, WideView) override { return STATUS_OK; }

  /// The key sizes that can be offered, in bits. No key generation is built in, so there are none.
  static std::vector<int> OfferedKeySizes() { return {}; }

 private:
  void WriteToWidget(FormObject& object) override;
  void ReadFromWidget(const FormObject& object) override;

  int key_index_ = -1;
};

}  // namespace torvi
