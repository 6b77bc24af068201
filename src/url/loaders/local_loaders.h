// The loaders that need no network. Each has finished when Load returns.
#pragma once

#include "url/loaders/url_loader.h"

namespace torvi {

/// Empty unless the URL names a file of this device.
WideString DevicePathOfFileUrl(const Url& url);

/// "file:": a file is read where it lies; a folder gets a listing.
class FileLoader final : public UrlLoader {
 public:
  using UrlLoader::UrlLoader;
  void Load() override;
};

/// "data:" (RFC 2397).
class DataLoader final : public UrlLoader {
 public:
  using UrlLoader::UrlLoader;
  void Load() override;
};

/// "torvi:" and "about:".
class InternalLoader final : public UrlLoader {
 public:
  using UrlLoader::UrlLoader;
  void Load() override;
};

}  // namespace torvi
