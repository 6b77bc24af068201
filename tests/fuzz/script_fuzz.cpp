// A script's source, compiled as a page's script is, and run for a bounded number of steps.
#include "fuzz_support.h"
#include "script_runs.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartScriptEngineOnce();
  if (size < 1) return 0;
  const int optimisation_level = data[0] & 1;
  const WideString source = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  std::unique_ptr<EsProgram> program;
  EsSyntaxError error{};
  const EsCompileRequest request{.source_pieces = {source}, .optimisation_level = optimisation_level};
  if (EsRuntime::CompileProgram(request, program, &error) != STATUS_OK) return 0;
  fuzz::RunForAWhile(*program);
  return 0;
}
