#pragma once

#include <memory>

#include "foundation/console/filtered_console_listener.h"
#include "foundation/core/engine_module.h"
#include "foundation/files/file_object.h"
#include "prefs/prefs_listener.h"

namespace torvi {

/// Appends the console messages that pass a filter to a text file.
class ConsoleLogWriter final : public FilteredConsoleListener {
 public:
  ConsoleLogWriter(WideView path, ConsoleFilter filter);

 private:
  Status HandleConsoleMessage(uint32_t id, const ConsoleMessage& message) override;

  FileObject file_;
};

/// Owns the console, and keeps the error log as the preferences want it.
class ConsoleModule final : public EngineModule, private PrefsListener, private MessageObject {
 public:
  ConsoleModule();
  ~ConsoleModule() override;
  bool FreeCachedData(bool top_level) override;

 private:
  void StringPrefChanged(PrefId pref, WideView text) override;
  void IntegerPrefChanged(PrefId pref, int value) override;
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void ScheduleRebuild(uint32_t delay_ms);
  void RebuildWriter();
  void StopListening();

  MessageConsole console_;
  std::unique_ptr<ConsoleLogWriter> writer_;
};

}  // namespace torvi
