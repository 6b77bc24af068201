/*
 * Owns the URL layer's managers as one unit and frees the URL cache's memory at a top-level
 * request.
 */
#include "url/url_module.h"

#include "network/ftp/ftp_server_record.h"
#include "network/http/http_server_record.h"
#include "network/network_manager.h"
#include "url/pages/internal_page_dispatcher.h"
#include "url/search_engine_manager.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_hand_off_list.h"
#include "url/url_manager.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

// Members are built in this order and destroyed in reverse, so a manager outlives those listed
// below it.
struct UrlModule::Managers {
  NetworkManager network;
  HttpServerRecordList http_servers;
  FtpServerRecordList ftp_servers;
  ViewerManager viewers;
  InternalPageDispatcher internal_pages;
  UrlHandOffList hand_offs;
  UrlManager urls;
  SearchEngineManager search_engines;
  TransferManager transfers;
};

UrlModule::UrlModule() : managers_(new Managers) {}

// Defined here because deleting Managers needs its complete type.
UrlModule::~UrlModule() = default;

bool UrlModule::FreeCachedData(bool top_level) {
  if (top_level) managers_->urls.Cache().FreeMemory();
  return top_level;
}

}  // namespace torvi
