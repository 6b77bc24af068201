/*
 * Converts standard input from one charset to another: it decodes block by block into one wide
 * string, encodes that string whole and writes it to standard output.
 */
#include <cstdio>
#include <string>

#include "driver/command.h"
#include "text/encodings/char_converter.h"
#include "text/text_module.h"

namespace torvi::driver {
namespace {

ExitCode Convert(Arguments arguments) {
  if (arguments.size() != 2) return ExitCode::BadUsage;
  const CharsetModule charsets;
  const auto decoder = CreateCharsetDecoder(arguments[0]);
  const auto encoder = CreateCharsetEncoder(arguments[1], true);
  // When neither converter exists, the message names the first charset.
  if (!decoder || !encoder) return Refuse("no converter for the charset " + arguments[decoder ? 1 : 0]);

  // The text is encoded in one piece, since every piece would end with a shift back to ASCII.
  WideString text;
  std::string block(1 << 16, '\0');
  while (const size_t count = std::fread(block.data(), 1, block.size(), stdin))
    decoder->Append({block.data(), count}, text);
  // fread gives 0 both at the end and on an error, so only ferror tells a cut-off input from a
  // complete one.
  if (std::ferror(stdin)) return Refuse("cannot read the input");
  text += decoder->Finish();

  const NarrowString bytes = encoder->Encode(text);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  return written ? ExitCode::Success : Refuse("cannot write the output");
}

const Command kConvert("convert", "FROM TO", Convert);

}  // namespace
}  // namespace torvi::driver
