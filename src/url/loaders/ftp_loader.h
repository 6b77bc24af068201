#pragma once

#include <memory>

#include "network/auth/auth_credentials.h"
#include "network/ftp/ftp_request.h"
#include "url/loaders/url_loader.h"
#include "url/url_hand_off_list.h"

namespace torvi {

/// Loads ftp URLs that go to the server directly: a file as it is, a folder as a listing page. The login comes from
/// the address, from the credentials given to the server before, or from the user when the server refuses.
class FtpLoader final : public UrlLoader, private FtpRequestListener {
 public:
  explicit FtpLoader(UrlDataStorage& storage);

  void Load() override;
  void Stop() override;

 private:
  void Start();
  void OnTransferStarted(bool is_listing) override;
  void OnTransferData(ByteView data) override;
  void OnTransferFinished() override;
  void OnRequestFailed(UrlError error) override;
  bool AskForCredentials(UrlError refusal);
  void ApplyCredentials(const UrlHandOffList::Credentials& given);
  /// What the addresses in a listing stand behind, so that they resolve inside the folder.
  NarrowString ListingPrefix() const;

  /// Relative to the login folder, as the address spells it and as the server gets it.
  NarrowString listed_path_;
  NarrowString path_;
  FtpTransferType type_ = FtpTransferType::Unspecified;
  FtpLogin login_;
  /// Those that the login came from, when they were not in the address.
  std::shared_ptr<AuthCredentials> credentials_;
  FtpRequest* request_ = nullptr;
  bool is_listing_ = false;
  NarrowString listing_;
};

}  // namespace torvi
