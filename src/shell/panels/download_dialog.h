#pragma once

#include "embedding/api/events.h"
#include "shell/framework/dialog_base.h"

namespace torvi {

/// Asks what to do with a file that the browser does not show: open it once it is fetched, save it, or neither.
class DownloadDialog : public DialogBase {
 public:
  enum class Command { Cancel = 2, Save = 3, Open = 1020 };
  struct Choice {
    Command command = Command::Cancel;
    /// The device file to fetch into; unique, so that nothing that is there is lost unless the user agreed to it.
    WideString path{};
  };

  /// Anything but Open or Save ends the load of the address in `source`.
  static Choice Run(const ZupoDownloadRequest& request, ZupoWindow source);

  /// Of the kind of file that a content type names.
  static std::string_view TypeIconName(std::string_view content_type);
  /// A free path for the file in the download folder.
  static WideString DownloadPath(WideView suggested_name);

 protected:
  bool OnCommand(int command) override;

 private:
  explicit DownloadDialog(const ZupoDownloadRequest& request);

  const ZupoDownloadRequest& request_;
  Choice choice_;
};

}  // namespace torvi
