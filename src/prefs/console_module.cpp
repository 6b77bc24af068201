/*
 * Posts one delayed message whenever the log settings change, and rebuilds the log writer when
 * that message arrives. The constructor takes the same path, so the first writer too is made in
 * HandleCallback and not during construction. RebuildWriter alone reads the log settings; a new
 * path or filter therefore means a new ConsoleLogWriter, and switching the log off destroys the
 * old one.
 */
#include "prefs/console_module.h"

#include "foundation/core/status_condition.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/date_text.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/file_prefs.h"

namespace torvi {

ConsoleLogWriter::ConsoleLogWriter(WideView path, ConsoleFilter filter)
    : FilteredConsoleListener(std::move(filter)), file_(path) {}

Status ConsoleLogWriter::HandleConsoleMessage(uint32_t, const ConsoleMessage& message) {
  // The file is opened and closed again for each message. When it cannot be opened, the message is
  // left out of the log and the caller still gets STATUS_OK.
  if (IsError(file_.Open(FILE_APPEND))) return STATUS_OK;
  const WideView mark = message.severity < ConsoleSeverity::Error ? u"+++" : u"---";
  WideString entry =
      FormatDateTime(LocalTimeFromSeconds(message.time), Concat(u"\n", mark, u" §D §n §Y §h:§m:§s ", mark));
  for (const WideString* line : {&message.url, &message.context, &message.message}) {
    if (!line->empty()) entry += u'\n' + *line;
  }
  IgnoreStatus(file_.WriteUtf8Line(entry));
  IgnoreStatus(file_.Close());
  return STATUS_OK;
}

ConsoleModule::ConsoleModule() : console_(CorePrefs::Get().Integer(CorePref::MaxConsoleMessages)) {
  MainMessageHandler()->SetCallBack(this, MSG_CONSOLE_LOG_PREFS);
  // No destructor runs for an object whose constructor raises, so the error is caught, the
  // listeners are removed, and only then is it raised again.
  const Status status = TrapFrame::Run([this] {
    CorePrefs::Get().RegisterListener(this);
    FilePrefs::Get().RegisterListener(this);
  });
  if (IsError(status)) StopListening();
  RaiseIfError(status);
  ScheduleRebuild(0);
}

ConsoleModule::~ConsoleModule() { StopListening(); }

void ConsoleModule::StopListening() {
  CorePrefs::Get().UnregisterListener(this);
  FilePrefs::Get().UnregisterListener(this);
}

bool ConsoleModule::FreeCachedData(bool top_level) {
  if (top_level) console_.Clear();
  return top_level;
}

void ConsoleModule::StringPrefChanged(PrefId pref, WideView) {
  if (pref == CoreStringPref::ConsoleErrorLogFilter || pref == FilePref::ConsoleErrorLog) ScheduleRebuild(0);
}

void ConsoleModule::IntegerPrefChanged(PrefId pref, int) {
  if (pref == CorePref::ConsoleErrorLogEnabled) ScheduleRebuild(0);
}

void ConsoleModule::ScheduleRebuild(uint32_t delay_ms) {
  // Dropping the waiting message keeps at most one pending and lets the latest delay win: a change
  // made during the 2000 ms retry wait is handled with delay 0.
  RemoveDelayedMessage(MainMessageHandler(), MSG_CONSOLE_LOG_PREFS);
  PostDelayedMessage(MainMessageHandler(), MSG_CONSOLE_LOG_PREFS, 0, 0, delay_ms);
}

void ConsoleModule::HandleCallback(MessageId, MessageParam, MessageParam) {
  constexpr uint32_t kRetryDelayMs = 2000;
  const Status status = TrapFrame::Run([this] { RebuildWriter(); });
  RecordStatusCondition(status);
  // Retries go on until a rebuild succeeds. RebuildWriter assigns `writer_` last, so a failed
  // attempt leaves the earlier writer in place.
  if (IsError(status)) ScheduleRebuild(kRetryDelayMs);
}

void ConsoleModule::RebuildWriter() {
  const CorePrefs& prefs = CorePrefs::Get();
  if (!prefs.Boolean(CorePref::ConsoleErrorLogEnabled)) return writer_.reset();
  ConsoleFilter filter(ConsoleSeverity::DoNotLog);
  filter.Parse(prefs.String(CoreStringPref::ConsoleErrorLogFilter), ConsoleSeverity::Information);
  writer_ = std::make_unique<ConsoleLogWriter>(FilePrefs::Get().GetFile(FilePref::ConsoleErrorLog), std::move(filter));
}

}  // namespace torvi
