#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "network/protocol_comm.h"

namespace torvi {

/// Takes the headers of block mode (RFC 959 §3.4.2) out of a data stream. Restart markers give no data; a block
/// marked as the end of the file ends it, and what follows belongs to the next transfer.
class FtpBlockDecoder {
 public:
  struct Step {
    size_t consumed;
    size_t written;
  };

  /// Decodes from the front of `input` into `output` until either is used up or the file ends.
  Step Decode(ByteView input, std::span<uint8_t> output);
  bool AtEndOfFile() const { return end_of_file_; }
  void StartNextFile() { end_of_file_ = false; }

 private:
  static constexpr uint8_t kEndOfFile = 0x40;
  static constexpr uint8_t kRestartMarker = 0x10;
  static constexpr size_t kHeaderSize = 3;

  std::array<uint8_t, kHeaderSize> header_ = {};
  size_t header_bytes_ = 0;
  /// Of the current block's data.
  size_t left_in_block_ = 0;
  bool end_of_file_ = false;
};

/// The data connection of an FTP transfer, to the port that a passive reply named. In stream mode the file ends
/// with the connection; in block mode it ends in the stream, and the connection stays for the next transfer.
class FtpDataComm final : public ProtocolComm {
 public:
  /// The control connection, which hears of everything that happens here.
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual void OnDataConnected() = 0;
    virtual void OnDataReceived(ByteView data) = 0;
    /// The file is over. `kept` says whether the connection stays open for the next one.
    virtual void OnDataEnded(UrlError error, bool kept) = 0;
  };

  FtpDataComm(Owner& owner, bool block_mode);

  bool IsBlockMode() const { return block_mode_; }
  bool IsConnected() const { return connected_; }
  /// In block mode: the next file may follow.
  void StartNextFile();

  void ConnectionEstablished() override;
  void ProcessReceivedData() override;
  size_t ReadData(std::span<uint8_t> buffer) override;
  void ConnectionClosed(UrlError error) override;
  void Stop() override;

 private:
  /// Between files of block mode: reads on, so that the connection's end is seen.
  void HoldForNextFile();

  Owner& owner_;
  const bool block_mode_;
  bool connected_ = false;
  bool stopped_ = false;
  FtpBlockDecoder decoder_;
  /// Received bytes that the decoder has not taken yet.
  ByteVector held_;
  size_t held_size_ = 0;
};

}  // namespace torvi
