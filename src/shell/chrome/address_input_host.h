#pragma once

#include "platform/controls/edit.h"

namespace torvi {

/// A text field on a dark bar: the address field or the search field.
class AddrInputHost : public platform::Edit {
 public:
  explicit AddrInputHost(std::u16string_view hint);

  int PreferredHeight(int width) const override;

 protected:
  void PaintFrame(const platform::DeviceContext& context) override;
};

}  // namespace torvi
