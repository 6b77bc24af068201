#pragma once

#include <functional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentTab;

/// The context menu of a text field. Its commands go to WidgetManager::RunEditCommand.
struct EditMenuRequest {
  Point position;  ///< In pixels of the screen.
  bool is_password = false;
  bool has_text = false;
  bool has_selection = false;
};

/// A kind of file that a file dialog offers: what the user reads, and name patterns such as "*.gif;*.jpg".
struct FileTypeFilter {
  WideString description;
  WideString patterns;

  bool operator==(const FileTypeFilter&) const = default;
};

/// A dialog for choosing files to upload.
struct FileDialogRequest {
  WideString initial_path;
  /// The kinds of file that the page asks for, the first to be shown first; empty for any file.
  std::vector<FileTypeFilter> filters;
  bool multiple = false;
  /// To be called once: with a name, with several in double quotes, or with nothing when the user cancelled.
  std::function<void(WideView names)> done;
};

/// What widgets ask of the user interface. The embedder derives from this; the engine also runs without one.
class WidgetHost : public Singleton<WidgetHost> {
 public:
  virtual ~WidgetHost() = default;

  /// `window` is null for a widget outside documents.
  virtual void ShowEditMenu(DocumentTab* window, const EditMenuRequest& request) = 0;
  virtual void OpenFileDialog(DocumentTab* window, FileDialogRequest request) = 0;
  virtual void OnDropdownOpened(const Rect& screen_rect) = 0;
  /// The list has gone, chosen from or put away, or its field has lost the focus.
  virtual void OnDropdownClosed() = 0;
};

}  // namespace torvi
