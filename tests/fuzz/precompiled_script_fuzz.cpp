// A precompiled script file, as a server may send one, loaded and, when its code passes the checks, run for a
// bounded number of steps. The digest is made for the input, so that the reader's checks of the code are reached.
#include "fuzz_support.h"
#include "script/bytecode/es_precompiled_program.h"
#include "script_runs.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartScriptEngineOnce();
  constexpr std::string_view kPrefix = "the fuzz target's verification..";
  static_assert(kPrefix.size() == kEsVerificationPrefixLength, "a shorter prefix refuses every file");
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::string file = std::string(content) + std::string(EsTmfComputeDigest(kPrefix, content));
  std::unique_ptr<EsProgram> program;
  if (IsError(EsLoadPrecompiledProgram(file, kPrefix, program))) return 0;
  fuzz::RunForAWhile(*program);
  return 0;
}
