#pragma once

#include <memory>
#include <utility>

#include "document/document_load_progress.h"
#include "foundation/messages/message_handler.h"
#include "url/url.h"

namespace torvi {

class DocumentFeeder;
class FramesDocument;
struct StopOptions;

/// Whether the data given to the parser is all that there will be.
enum class DataEnd { More, Final };

/// One document's way from its first data to its "load" event: feeding the parser what arrives, stopping, the
/// end-of-load work once parse, layout and inline loads are complete, the load events, and the page's icon.
class DocumentLoading final : public DocumentLoadProgress {
 public:
  explicit DocumentLoading(FramesDocument& document);
  DocumentLoading(const DocumentLoading&) = delete;
  DocumentLoading& operator=(const DocumentLoading&) = delete;
  ~DocumentLoading();

  /// A new tree is to be fed from the start of the data.
  void StartFeeding();
  /// Some of the data has not been parsed yet.
  bool IsFeeding() const { return feeder_ != nullptr; }
  /// Feeds the parser what has arrived; with DataEnd::Final it finishes with that.
  void LoadData(DataEnd end);
  /// A loading message for the address of this document or of one in its frames.
  void HandleDataMessage(MessageId message, UrlId url_id);
  void StopLoading(const StopOptions& options);
  bool IsLoadingStopped() const { return loading_stopped_; }

  bool IsLoaded() const override;
  bool AreFramesLoaded() const;
  /// Runs the end-of-load work, once, when parse, layout and inline loads are all complete.
  void CheckLoadComplete();
  bool IsFinishDone() const override { return finish_done_; }
  /// An inline load has begun after the end-of-load work, which is to run again once it ends. True when that work had
  /// been done, so that the window shows loading again.
  bool ReopenLoading() { return std::exchange(finish_done_, false); }
  /// The end-of-load work is to run again: the document gave its layout or its tree back.
  void ForgetFinish() { finish_done_ = false; }
  void FinishLoading();
  /// The document loads anew: its load event and the restore of its forms lie ahead.
  void ClearLoadEvent();
  /// A handler took the load event of the document's frame, so history keeps the document as it is.
  bool WasFrameLoadHandled() const { return frame_load_handled_; }
  /// The document is loaded again from its address.
  void OnReset() { frame_load_handled_ = false; }
  /// A document that is shown again may load what it still lacks.
  void OnShown() { loading_stopped_ = false; }
  /// The tree is gone, and with it the parse and the page's icon.
  void OnTreeDeleted();

  bool LoadFavicon(const Url& url, HtmlElement& element) override;
  const Url& GetFaviconUrl() const { return favicon_url_; }

 private:
  void OnParseEnded();
  void OnAllInlinesLoaded();
  void FireLoadEvents();

  FramesDocument& document_;
  std::unique_ptr<DocumentFeeder> feeder_;  ///< Null once the parse has ended.
  Url favicon_url_;
  bool loading_stopped_ = false;
  bool finish_done_ = false;
  bool redecoded_ = false;
  bool load_event_fired_ = false;
  bool frame_load_handled_ = false;
};

}  // namespace torvi
