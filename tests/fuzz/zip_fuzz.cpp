// An archive as a skin or a widget brings it: its directory, each member read directly, and one through its path.
#include "foundation/files/zip_archive.h"
#include "fuzz_support.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  constexpr WideView kPath = u"\\Temp\\fuzz.zip";
  FileObject file(kPath);
  if (IsError(file.Open(FILE_WRITE)) || IsError(file.Write({data, size})) || IsError(file.Close())) __builtin_trap();

  ZipArchive archive;
  if (IsError(archive.Open(kPath))) return 0;
  const std::vector<WideString> names = archive.MemberNames();
  for (const WideString& name : names) {
    ByteVector content;
    IgnoreStatus(archive.ReadMember(name, content));
  }
  if (names.empty()) return 0;
  // The same member through the archive cache must give the same bytes, or nothing.
  ByteVector direct;
  const Status status = archive.ReadMember(names.front(), direct);
  std::string through_path;
  if (IsOk(FileObject(Concat(kPath, u"\\", names.front())).ReadAll(through_path)) && IsOk(status) &&
      through_path != AsText(direct))
    __builtin_trap();
  return 0;
}
