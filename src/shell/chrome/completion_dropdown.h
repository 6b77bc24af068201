#pragma once

#include <functional>
#include <vector>

#include "platform/controls/buttons.h"
#include "shell/chrome/address_completion.h"

namespace torvi {

/// The list that drops down over the page while an address is typed. It never takes the focus from the field.
class CompletionDropdown : public platform::Window {
 public:
  CompletionDropdown();

  /// Shows what matches, or hides when nothing does.
  void Query(WideView typed);
  /// Hides, and forgets the bookmarks that it has read.
  void Close();
  /// Selects the next or the previous row, wrapping round, and gives its address. Only while it is visible.
  const WideString& MoveSelection(bool down);

  std::function<void(WideString address)> on_commit;

 protected:
  void OnLayout() override;

 private:
  /// Keeps its texts clear of the Cancel button, which lies over it.
  class Rows : public platform::ListView {
   public:
    explicit Rows(const Window& button) : button_(button) {}

   protected:
    void PaintRow(const platform::DeviceContext& context, const Rect& row, const platform::ListItem& item) override;

   private:
    const Window& button_;
  };

  CompletionSources sources_;
  std::vector<Completion> completions_;
  platform::Button cancel_;
  Rows rows_{cancel_};
};

}  // namespace torvi
