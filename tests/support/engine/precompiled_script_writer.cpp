#include "support/engine/precompiled_script_writer.h"

#include "script/bytecode/es_precompiled_program.h"
#include "script/compiler/es_compiler.h"
#include "script/interpreter/es_fused_runs.h"

namespace torvi {
namespace {

constexpr uint16_t kNoArgumentsSlot = 0xFFFF;

/// Writes the records of compiled code; refuses what a file cannot hold.
class Writer {
 public:
  bool WriteFunction(const EsFunctionCode& code) {
    Number(code.words.size(), 4);
    Number(code.constants.size(), 4);
    Number(0, 4);  // The reader works out the stack depth for itself.
    // Checked code has the interpreter's own instructions in place of some runs; a file carries those they stand for.
    for (const EsInstruction word : code.words) Number(EsUnfused(word).word, 4);
    for (const EsCell* constant : code.constants)
      if (!WriteConstant(*constant)) return false;
    return true;
  }

  std::string& bytes() { return bytes_; }

 private:
  bool WriteConstant(const EsCell& constant) {
    switch (constant.Kind()) {
      case EsCellKind::String: return Text('S', static_cast<const EsString&>(constant).Text());
      case EsCellKind::Atom: return WriteAtom(static_cast<const EsAtom&>(constant));
      case EsCellKind::Code: return WriteNested(static_cast<const EsFunctionCode&>(constant));
      default: return false;
    }
  }

  bool WriteNested(const EsFunctionCode& code) {
    bytes_ += 'A';
    Number(code.flags.ToBits(), 2);
    Number(code.parameter_count, 2);
    if (code.IsSlotForm()) {
      Number(code.variable_count, 2);
      Number(code.arguments_slot.value_or(kNoArgumentsSlot), 2);
    } else {
      for (const EsAtom* name : code.parameter_names)
        if (!WriteAtom(*name)) return false;
    }
    return WriteFunction(code);
  }

  /// An atom that no table holds cannot be named in a file.
  bool WriteAtom(const EsAtom& atom) { return !atom.IsUnique() && Text('Y', atom.Text()); }

  bool Text(char tag, WideView text) {
    bytes_ += tag;
    Number(text.size(), 4);
    for (const char16_t unit : text) Number(unit, 2);
    return true;
  }

  void Number(uint64_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) bytes_ += static_cast<char>(value >> shift);
  }

  std::string bytes_;
};

}  // namespace

std::string WritePrecompiledScript(WideView source, std::string_view verification_prefix) {
  Writer writer;
  writer.bytes() = "TORVI-TMF/0.2/0.0\n";
  bool written = false;
  const Status status = TrapFrame::Run([&] {
    const EsFunctionCode* code = EsCompile({.source_pieces = {source}});
    written = code && writer.WriteFunction(*code);
  });
  if (IsError(status) || !written) return {};
  std::string& content = writer.bytes();
  content += "\nTORVI\n";
  if (content.size() % 2) content += '\0';
  return content + std::string(EsTmfComputeDigest(verification_prefix, content));
}

}  // namespace torvi
