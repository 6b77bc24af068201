/*
 * Turns the bytes of a compiled script into an EsProgram in a fixed order: the digest at the end
 * is compared, the rest is parsed into a tree of EsFunctionCode, and EsVerifyCode must accept that
 * tree before a program is made from it. The reader works on one view that shrinks from the front,
 * so the order of its reads is the file format. Malformed input is raised at whatever depth it is
 * found and caught by the TrapFrame around the whole load.
 */
#include "script/bytecode/es_precompiled_program.h"

#include <charconv>

#include "foundation/strings/ascii.h"
#include "security/crypto/hash_holder.h"

namespace torvi {
namespace {

constexpr size_t kDigestLength = 32;
constexpr size_t kMaxHeaderLength = 256;
constexpr int kMaxNesting = 256;
constexpr uint16_t kNoSlot = 0xFFFF;

/// Reads the file up to its digest. What is malformed is raised as STATUS_ERROR.
class EsTmfReader {
 public:
  explicit EsTmfReader(std::string_view content) : rest_(content) {}

  EsFunctionCode& ReadProgram() {
    const size_t length = rest_.size();
    ReadHeader();
    auto* program = EsHeap::New<EsFunctionCode>();
    program->is_program = true;
    ReadFunction(*program, 0);
    Expect("\nTORVI\n");
    // What was consumed is padded to an even length: after 101 bytes exactly one more must remain,
    // after 100 none. The value of the padding byte is not looked at.
    Require(rest_.size() == (length - rest_.size()) % 2);
    return *program;
  }

 private:
  void ReadHeader() {
    // A missing newline gives npos, which fails this test too, so the search that ends the header
    // below finds one.
    Require(rest_.find('\n') < kMaxHeaderLength);
    constexpr std::pair<std::string_view, unsigned> kHighestVersion[] = {
        {"TORVI-TMF/", 0}, {".", 2}, {"/", 0}, {".", 0}};
    for (const auto& [separator, highest] : kHighestVersion) {
      Expect(separator);
      unsigned number = 0;
      const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), number);
      // Each number has its own limit: "0.2" passes in the first pair, "0.3" does not. A separator
      // without digits after it fails through the error code.
      Require(error == std::errc() && number <= highest);
      Take(end - rest_.data());
    }
    Take(rest_.find('\n') + 1);
  }

  void ReadFunction(EsFunctionCode& code, int nesting) {
    // The program is at 0 and a function among its constants one deeper, so recursion stops at 255
    // levels below the program.
    Require(nesting < kMaxNesting);
    const uint32_t word_count = ReadNumber(4);
    const uint32_t constant_count = ReadNumber(4);
    ReadNumber(4);  // The stack depth, which is not taken on trust.
    while (code.words.size() < word_count) code.words.push_back({ReadNumber(4)});
    while (code.constants.size() < constant_count) code.constants.push_back(ReadConstant(nesting));
  }

  EsCell* ReadConstant(int nesting) {
    switch (const char tag = Take(1).front()) {
      case 's':
      case 'S': return EsString::FromText(ReadText(tag == 's'));
      case 'y':
      case 'Y': return ReadAtom(tag);
      // The name before the function is read only to move past it.
      case 'N': ReadAtom(Take(1).front()); [[fallthrough]];
      case 'A': return ReadNestedFunction(nesting + 1);
      default: RaiseError(STATUS_ERROR);
    }
  }

  EsFunctionCode* ReadNestedFunction(int nesting) {
    auto* code = EsHeap::New<EsFunctionCode>();
    // A file cannot give itself the embedder's mark, nor a trust level.
    code->flags = Flags<EsCodeFlag>::FromBits(ReadNumber(2)) &
                  Flags<EsCodeFlag>{EsCodeFlag::SlotForm, EsCodeFlag::UsesArguments, EsCodeFlag::StackSlots};
    code->parameter_count = ReadNumber(2);
    if (code->IsSlotForm()) {
      code->variable_count = ReadNumber(2);
      if (const uint16_t slot = ReadNumber(2); slot != kNoSlot) code->arguments_slot = slot;
    } else {
      while (code->parameter_names.size() < code->parameter_count)
        code->parameter_names.push_back(ReadAtom(Take(1).front()));
    }
    ReadFunction(*code, nesting);
    return code;
  }

  EsAtom* ReadAtom(char tag) {
    const WideString text = ReadText(tag == 'y');
    return EsAtom::FromText(tag == 'y' ? WideView(text.c_str()) : text);
  }

  WideString ReadText(bool short_form) {
    if (short_form) return FromLatin1(Take(ReadNumber(1)));
    WideString text;
    // The text grows as units arrive, so a length beyond the data fails in Take instead of
    // reserving memory up front.
    for (const uint32_t length = ReadNumber(4); text.size() < length;) text += static_cast<char16_t>(ReadNumber(2));
    return text;
  }

  uint32_t ReadNumber(size_t size) {
    uint32_t number = 0;
    // The high byte comes first: 01 02 gives 1 << 8 | 2 = 258.
    for (const unsigned char byte : Take(size)) number = number << 8 | byte;
    return number;
  }

  std::string_view Take(size_t size) {
    Require(size <= rest_.size());
    // The shortened view is built before the exchange, which hands back the old one to be cut to
    // the bytes taken. The result points into the file's memory.
    return std::exchange(rest_, rest_.substr(size)).substr(0, size);
  }

  void Expect(std::string_view text) { Require(Take(text.size()) == text); }

  static void Require(bool well_formed) {
    if (!well_formed) RaiseError(STATUS_ERROR);
  }

  std::string_view rest_;
};

}  // namespace

NarrowString EsTmfComputeDigest(std::string_view verification_prefix, std::string_view content) {
  const NarrowString input = NarrowString(verification_prefix).append(content);
  HashHolder md5(HashAlgorithm::Md5);
  const ByteVector digest = md5.Digest(AsBytes(input));
  if (!md5.IsValid() || digest.size() != kDigestLength / 2) RaiseError(STATUS_ERROR);
  NarrowString text;
  for (const unsigned char byte : digest) text += {LowerHexDigit(byte >> 4), LowerHexDigit(byte)};
  return text;
}

Status EsLoadPrecompiledProgram(std::string_view file, std::string_view verification_prefix,
                                std::unique_ptr<EsProgram>& program) {
  program.reset();
  if (file.size() < kDigestLength || verification_prefix.size() != kEsVerificationPrefixLength) return STATUS_ERROR;
  const std::string_view content = file.substr(0, file.size() - kDigestLength);
  const Status status = TrapFrame::Run([&] {
    // The digest is made in lower case, so upper-case digits do not match. Returning here leaves
    // program null, which becomes STATUS_ERROR below.
    if (!file.ends_with(EsTmfComputeDigest(verification_prefix, content))) return;
    EsFunctionCode& code = EsTmfReader(content).ReadProgram();
    if (EsVerifyCode(code)) program = std::make_unique<EsProgram>(code);
  });
  // Success is judged by program alone; of the failures, only a lack of memory keeps its own
  // status.
  return program ? STATUS_OK : status == STATUS_NO_MEMORY ? status : STATUS_ERROR;
}

}  // namespace torvi
