#pragma once

#include <optional>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The user interface's side of the clipboard.
class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  virtual bool HasText() = 0;
  virtual Status SetText(WideView text) = 0;
  virtual std::optional<WideString> GetText() = 0;
};

/// The engine's way to the clipboard, which is always empty until a provider is set.
class Clipboard : public Singleton<Clipboard> {
 public:
  void SetProvider(ClipboardProvider* provider) { provider_ = provider; }

  bool HasText() { return provider_ && provider_->HasText(); }
  Status SetText(WideView text) { return provider_ ? provider_->SetText(text) : STATUS_ERROR; }
  std::optional<WideString> GetText() { return provider_ ? provider_->GetText() : std::nullopt; }

 private:
  ClipboardProvider* provider_ = nullptr;
};

}  // namespace torvi
