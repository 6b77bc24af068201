// A state file of tagged records, such as the cookie or cache index files, read down to the records within records.
#include "foundation/files/memory_file.h"
#include "foundation/streams/data_file.h"
#include "fuzz_support.h"

using namespace torvi;

namespace {

constexpr int kDeepest = 4;

void ReadNested(DataFileRecord& record, int depth) {
  if (depth == kDeepest || IsError(TrapFrame::Run([&] { record.ReadChildren(); }))) return;
  for (const auto& child : record.Children()) {
    (void)child->ReadPayloadInt();
    ReadNested(*child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  IgnoreStatus(TrapFrame::Run([&] {
    DataFile file(std::make_unique<MemoryFile>(AsText({data, size})));
    file.ReadHeader();
    while (const auto record = file.ReadRecord()) ReadNested(*record, 0);
  }));
  return 0;
}
