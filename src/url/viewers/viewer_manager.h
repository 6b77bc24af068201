#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "url/content_type.h"

namespace torvi {

class Url;

/// What becomes of content of one type. The numbers are stored in the "File Types" preferences.
enum class ViewerAction : uint8_t {
  Ask = 0,
  Save = 1,
  Show = 2,
  OpenWithApplication = 3,
  OpenWithDevice = 4,
  ExecuteFile = 5,
  Plugin = 6,
  PassUrl = 7,
  Cancel = 8,
  InstallJava = 9,
  WaitForData = 98,
  Undecided = 99,
};

/// A plug-in library or control that can show some types.
struct PluginViewer {
  WideString path;
  WideString name;
  WideString description;
};

/// How one MIME type is handled.
struct Viewer {
  NarrowString mime_type;
  ContentType content_type = ContentType::Other;
  ViewerAction action = ViewerAction::Ask;
  /// Comma-separated, without dots.
  NarrowString extensions = {};
  WideString description = {};
  WideString application = {};
  WideString save_folder = {};
  bool save_without_asking = false;
  /// A locked viewer keeps its action when a plug-in offers itself.
  bool locked = false;
  /// The first is the chosen one.
  std::vector<const PluginViewer*> plugins = {};
};

/// One type that a plug-in offers to show.
struct PluginType {
  NarrowString mime_type;
  NarrowString extensions;
  WideString description;
};

struct ViewerDecision {
  ViewerAction action = ViewerAction::Undecided;
  /// The application, or for ViewerAction::Plugin the plug-in's path.
  WideString application = {};
  /// The type that the decision rests on; the file extension may have corrected the given one.
  NarrowString mime_type = {};
};

class ViewerManager;

/// Offers plug-in viewers besides the plug-in folder's: the controls that may show content of their types.
class PluginViewerSource {
 public:
  virtual ~PluginViewerSource() = default;
  /// Reads its list again and adds its viewers.
  virtual void ReloadPluginViewers(ViewerManager& viewers) = 0;
  /// Whether the plug-ins page lists `plugin`: a viewer of a control that the device lacks is not shown there.
  virtual bool IsListed(const PluginViewer& plugin) const = 0;
};

/// The table of MIME types: built-in entries, changed by the "File Types" preferences and joined by plug-ins.
class ViewerManager : public Singleton<ViewerManager> {
 public:
  ViewerManager();
  ~ViewerManager();

  const std::vector<std::unique_ptr<Viewer>>& Viewers() const { return viewers_; }
  const std::vector<std::unique_ptr<PluginViewer>>& Plugins() const { return plugins_; }

  /// Case and parameters are ignored.
  const Viewer* FindViewerForContentType(std::string_view mime_type) const;
  const Viewer* FindByExtension(std::string_view extension) const;
  /// Empty for an unknown extension.
  std::string_view GetMimeTypeForExtension(std::string_view extension) const;

  /// The type to go by for a URL's data that came as `mime_type`; empty when the data themselves must tell.
  /// Unlike the decision below, it never turns what a server has labelled into a document that can run scripts.
  NarrowString JudgeMimeType(const Url& url, std::string_view mime_type) const;

  /// For content that is said to be `mime_type` (may be empty). An absent type is judged by the URL's extension,
  /// as are "application/octet-stream" and "text/plain" unless "Trust Server Types" is set and not ignored.
  ViewerDecision GetActionForContentType(const Url& url, std::string_view mime_type,
                                         bool ignore_trust_preference = false) const;
  /// For the content that has arrived at the URL.
  ViewerDecision GetActionForUrl(const Url& url) const;

  /// With `use_plugin` the plug-in also takes over known types that so far are only offered for download.
  void AddPluginViewer(PluginViewer plugin, const std::vector<PluginType>& types, bool use_plugin);
  /// Before the plug-ins are scanned again.
  void ClearPluginViewers();
  /// Drops every plug-in viewer, scans the plug-in folder again and has the source add its viewers anew.
  void ReloadPluginViewers();
  /// Null to forget it.
  void SetPluginViewerSource(PluginViewerSource* source) { source_ = source; }
  bool IsPluginListed(const PluginViewer& plugin) const { return !source_ || source_->IsListed(plugin); }

 private:
  Viewer& FindOrAdd(std::string_view mime_type);
  void ReadStoredViewers();

  std::vector<std::unique_ptr<Viewer>> viewers_;
  std::vector<std::unique_ptr<PluginViewer>> plugins_;
  PluginViewerSource* source_ = nullptr;
};

}  // namespace torvi
