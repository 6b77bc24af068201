#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

// To a frame's DocumentManager.
inline constexpr MessageId MSG_SHOW_FEED{22};               ///< par1: feed id.
inline constexpr MessageId MSG_PROCESS_QUEUED_LOADING{24};  ///< Handle one queued loading message.
inline constexpr MessageId MSG_SHOW_CONTENT{44};            ///< par1: frame id; par2: header and plug-in bits.
inline constexpr MessageId MSG_MERGE_HISTORY{47};           ///< Merge steps that share a number.
inline constexpr MessageId MSG_INLINE_LOAD_TIMEOUT{58};     ///< par1: URL id of a stalled page icon.
inline constexpr MessageId MSG_REFLOW{95};                 ///< par1: frame id. See FramesDocument::HandleReflowMessage.
inline constexpr MessageId MSG_REFRESH{115};               ///< par1: refresh target; par2: frame id.
inline constexpr MessageId MSG_OPEN_DEFERRED_URL{129};     ///< par1: URL id; par2: report errors.
inline constexpr MessageId MSG_STYLE_WAIT_TIMEOUT{137};    ///< par1: frame id.
inline constexpr MessageId MSG_REDISPLAY_DOCUMENT{139};    ///< par1: URL id.
inline constexpr MessageId MSG_CLOSE_WINDOW_REQUEST{151};  ///< From a plug-in.
// The bits of MSG_SHOW_CONTENT's par2.
inline constexpr MessageParam kHeaderFlagBit = 1;
inline constexpr MessageParam kPluginContentBit = 2;

// To a FramesDocument.
inline constexpr MessageId MSG_DOCUMENT_HOUSEKEEPING{25};  ///< Removed frames, form set-up, deferred unload.
inline constexpr MessageId MSG_SET_UP_INLINE_FRAME{98};    ///< par1: frame id.
inline constexpr MessageId MSG_REPARSE_AS_HTML{103};
inline constexpr MessageId MSG_RUN_DELAYED_EVENTS{104};

// To a Tab.
inline constexpr MessageId MSG_HISTORY_BACK{46};
inline constexpr MessageId MSG_LOADING_FINISHED{93};  ///< par1: a LoadResult.
inline constexpr MessageId MSG_LOADING_STARTED{94};
inline constexpr MessageId MSG_AUTO_SCROLL{112};
inline constexpr MessageId MSG_MARK_URL_ACCESSED{119};
inline constexpr MessageId MSG_UPDATE_TITLE{120};
inline constexpr MessageId MSG_ZOOM_STEP{143};
inline constexpr MessageId MSG_CLOSE_WINDOW{145};  ///< Passed on to the TabManager with the window id as par1.

// To the feed store and its loads.
inline constexpr MessageId MSG_FEED_LOAD_TIMEOUT{19};  ///< par1: URL id of the feed.
inline constexpr MessageId MSG_UPDATE_FEEDS{185};      ///< Update every feed that is due.

// To the TabManager.
inline constexpr MessageId MSG_OPEN_URL_IN_NEW_WINDOW{88};

}  // namespace torvi
