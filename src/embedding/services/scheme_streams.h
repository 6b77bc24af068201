#pragma once

#include <map>
#include <string_view>

#include "embedding/api/types.h"
#include "foundation/containers/weak.h"
#include "url/loaders/url_loader.h"

namespace torvi {

/// Loads a URL of a scheme that the user interface serves, from what that writes.
class SchemeLoader final : public UrlLoader, public WeakTarget {
 public:
  using UrlLoader::UrlLoader;

  void Load() override;
  bool IsOpen() const { return storage_ != nullptr; }
  /// Counts only before the first write.
  void SetContentType(std::string_view content_type) { content_type_ = content_type; }
  void Write(WideView text);
  void Finish();
  void Abort();

 private:
  NarrowString content_type_ = "text/html";
  bool has_responded_ = false;
};

/// The loads of the user interface's schemes that are under way.
class SchemeStreams {
 public:
  /// Schemes that the engine loads itself stay its own.
  static void RegisterScheme(std::string_view name);

  ZupoStream Add(SchemeLoader& loader);
  /// Null once the load has ended.
  SchemeLoader* Find(ZupoStream stream) const;

 private:
  std::map<ZupoStream, Weak<SchemeLoader>> loaders_;
};

}  // namespace torvi
