/*
 * Receives the files of FTP transfers and reports them to the control connection. In stream mode
 * the bytes pass straight through; in block mode ReadData collects them in a holding buffer and
 * the decoder takes the headers out. After a block-mode file has ended, further bytes stay in that
 * buffer until StartNextFile lets the decoder go on.
 */
#include "network/ftp/ftp_data_comm.h"

#include <algorithm>
#include <cstring>

#include "network/network_manager.h"

namespace torvi {
namespace {

/// After this many reads the other messages get their turn.
constexpr int kReadsPerEvent = 16;

}  // namespace

FtpBlockDecoder::Step FtpBlockDecoder::Decode(ByteView input, std::span<uint8_t> output) {
  Step step{0, 0};
  while (!end_of_file_ && step.consumed < input.size()) {
    if (header_bytes_ < kHeaderSize) {
      // A header may be split between reads, so it is gathered byte by byte and kept across calls.
      header_[header_bytes_++] = input[step.consumed++];
      if (header_bytes_ < kHeaderSize) continue;
      // The bytes 0x40 0x01 0x02 announce 258 bytes of data in the file's last block.
      left_in_block_ = static_cast<size_t>(header_[1]) << 8 | header_[2];
    } else {
      const size_t available = input.size() - step.consumed;
      const bool skipped = (header_[0] & kRestartMarker) != 0;
      const size_t room = output.size() - step.written;
      // Marker data are dropped, so room in the output does not limit them.
      const size_t taken = std::min({left_in_block_, available, skipped ? available : room});
      // Input is left here by the loop's condition, so nothing taken means that the output is
      // full.
      if (taken == 0 && left_in_block_ > 0) break;
      if (!skipped) std::memcpy(output.data() + step.written, input.data() + step.consumed, taken);
      step.consumed += taken;
      if (!skipped) step.written += taken;
      left_in_block_ -= taken;
    }
    // An empty block gets past this as soon as its header is complete, so a lone end-of-file
    // header (0x40 0 0) ends the file too.
    if (left_in_block_ > 0) continue;
    header_bytes_ = 0;
    if (header_[0] & kEndOfFile) end_of_file_ = true;
  }
  return step;
}

FtpDataComm::FtpDataComm(Owner& owner, bool block_mode) : owner_(owner), block_mode_(block_mode) {}

void FtpDataComm::StartNextFile() { decoder_.StartNextFile(); }

void FtpDataComm::ConnectionEstablished() {
  connected_ = true;
  owner_.OnDataConnected();
}

void FtpDataComm::ProcessReceivedData() {
  const std::span<uint8_t> buffer = NetworkManager::Get().ReadBuffer();
  for (int reads = 0; reads < kReadsPerEvent && !stopped_; ++reads) {
    if (block_mode_ && decoder_.AtEndOfFile()) return HoldForNextFile();
    const size_t size = ReadData(buffer);
    if (size > 0) owner_.OnDataReceived(buffer.first(size));
    // The owner may have stopped this connection while it took the data, hence the second look at
    // the flag.
    if (!stopped_ && block_mode_ && decoder_.AtEndOfFile()) owner_.OnDataEnded(UrlError::None, true);
    if (size == 0) return;
  }
}

void FtpDataComm::HoldForNextFile() {
  // Reads only into the free part of the buffer; the bytes stay there for the next file's
  // decoding.
  if (held_size_ < held_.size()) held_size_ += ProtocolComm::ReadData(std::span(held_).subspan(held_size_));
  if (held_size_ < held_.size()) return;
  // Nothing was asked for, and unread data would keep announcing themselves.
  Stop();
  owner_.OnDataEnded(UrlError::BadResponse, false);
}

size_t FtpDataComm::ReadData(std::span<uint8_t> buffer) {
  if (!block_mode_) return ProtocolComm::ReadData(buffer);
  // Allocated at the first block-mode read, so stream mode does without the buffer.
  if (held_.empty()) held_.resize(NetworkBufferBytes());
  if (held_size_ < held_.size()) held_size_ += ProtocolComm::ReadData(std::span(held_).subspan(held_size_));
  const FtpBlockDecoder::Step step = decoder_.Decode(ByteView(held_).first(held_size_), buffer);
  // Moves the undecoded rest to the front: of 100 bytes held with 60 consumed, 40 remain and new
  // data go in behind them.
  std::memmove(held_.data(), held_.data() + step.consumed, held_size_ - step.consumed);
  held_size_ -= step.consumed;
  return step.written;
}

void FtpDataComm::ConnectionClosed(UrlError error) {
  connected_ = false;
  stopped_ = true;
  // A block-mode file that the connection's end cuts short was not all there.
  const bool cut_short = block_mode_ && !decoder_.AtEndOfFile();
  // In stream mode a clean close is the normal end of a file, so it is passed on without an error.
  owner_.OnDataEnded(error == UrlError::None && cut_short ? UrlError::ConnectionLost : error, false);
}

void FtpDataComm::Stop() {
  stopped_ = true;
  connected_ = false;
  ProtocolComm::Stop();
}

}  // namespace torvi
