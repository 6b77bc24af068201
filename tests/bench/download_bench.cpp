// Downloads 100 MB from nginx on loopback into a file, beside curl doing the same.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "embedding/module_table.h"
#include "foundation/core/message_loop.h"
#include "foundation/memory/allocator.h"
#include "support/engine/loopback_server.h"
#include "support/temporary_device.h"
#include "url/transfers/transfer_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// A file of this size is written under the device's root and served by nginx, then fetched
// repeatedly by the engine's transfer manager and by curl to the same place on the host.
// BestSeconds times both in the same way and checks each result. The engine's run also samples the
// allocator while messages are pumped, to show how far memory grows during a transfer. The figures
// are only printed; the exit code tells whether an error was raised.
constexpr size_t kSize = 100 << 20;

double BestSeconds(const std::string& output, const std::function<void()>& download) {
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    download();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The size is checked outside the timed part, and the file is removed so that each run has to
    // create it again.
    if (std::filesystem::file_size(output) != kSize) RaiseError(STATUS_ERROR);
    std::filesystem::remove(output);
  }
  return best;
}

void Run(const TemporaryDevice& device) {
  std::filesystem::create_directory(device.Root() + "/www");
  std::ofstream file(device.Root() + "/www/large.bin");
  const std::string block(1 << 20, 'x');
  for (size_t written = 0; written < kSize; written += block.size()) file << block;
  // Closing flushes the stream, so the file is complete before nginx starts to serve it.
  file.close();
  const Nginx nginx(device.Root(), "sendfile on;");
  const std::string address = nginx.Address("/large.bin");
  // The host's path of the very file that the engine knows as \Temp\large.bin; BestSeconds needs
  // it to check and remove the download.
  const std::string output = device.HostPath(u"\\Temp\\large.bin");

  const size_t before = AllocatorGetLiveBytes();
  // Starting from the baseline keeps peak - before from wrapping below zero, since both are
  // unsigned.
  size_t peak = before;
  const double ours = BestSeconds(output, [&] {
    TransferItem& item = TransferManager::Get().GetTransferItem(UrlApi::GetUrlNarrow(address, true));
    RaiseIfError(item.Start(u"\\Temp\\large.bin"));
    // The condition doubles as the memory probe, so the peak is the highest value seen at those
    // checks and not between them.
    RunMessagesUntil(
        [&] {
          peak = std::max(peak, AllocatorGetLiveBytes());
          return !item.IsTransferring();
        },
        60'000);
    TransferManager::Get().ReleaseTransferItem(item);
  });
  const double curl = BestSeconds(output, [&] {
    if (std::system(("curl -s --noproxy '*' -o '" + output + "' " + address).c_str()) != 0) RaiseError(STATUS_ERROR);
  });
  std::printf("100 MB: %.3f s, curl %.3f s (%.2fx); memory grew by at most %zu KB\n", ours, curl, ours / curl,
              (peak - before) / 1024);
}

}  // namespace
}  // namespace torvi

int main() {
  const torvi::TemporaryDevice device;
  // A raised error ends up in the status instead of leaving main, so StopEngine runs in either
  // case, and does so while the device still exists.
  const torvi::Status status = torvi::TrapFrame::Run([&] {
    torvi::RaiseIfError(torvi::StartEngine());
    torvi::Run(device);
  });
  torvi::StopEngine();
  return torvi::IsOk(status) ? 0 : 1;
}
