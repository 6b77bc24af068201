/*
 * Reads a library's self-description straight from its ELF file and looks up values in it. Read
 * checks the identity bytes, picks the 32-bit or 64-bit record layout and walks the section table
 * to the section with the resource's name, whose bytes become the block. Query then scans that
 * block pair by pair. Sizes and offsets come from the file, so each is checked before bytes are
 * read or indexed by it; whatever does not fit gives no result.
 */
#include "platform/kernel/version_resource.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files/device.h"

namespace torvi::platform {
namespace {

// A resource is a few lines of text; anything larger is no resource of ours.
constexpr uint64_t kLargestResource = 64 * 1024;
// The headers can claim any size; these limits bound what is read on their word.
constexpr uint64_t kLargestSectionNames = 64 * 1024;
constexpr uint64_t kMostSections = 4096;

/// Reads `size` bytes at `offset`, or nothing when the file ends before them.
std::optional<std::string> ReadAt(std::ifstream& file, uint64_t file_size, uint64_t offset, uint64_t size) {
  // Compares with what is left after the offset, because offset + size could wrap around. In a
  // file of 100 bytes, 20 bytes at 90 are refused, as only 10 remain.
  if (offset > file_size || size > file_size - offset) return std::nullopt;
  std::string bytes(size, '\0');
  file.seekg(static_cast<std::streamoff>(offset));
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

template <class Record>
Record RecordAt(const std::string& bytes, size_t offset) {
  Record record;
  // Copied, not cast, since a record in the file's bytes need not be aligned for its type. The
  // caller makes sure that the whole record lies within them.
  std::memcpy(&record, bytes.data() + offset, sizeof record);
  return record;
}

/// Finds the resource's section in an ELF file of either class, in this machine's byte order.
template <class Header, class SectionHeader>
std::optional<std::string> ReadResourceSection(std::ifstream& file, uint64_t file_size) {
  const std::optional<std::string> header_bytes = ReadAt(file, file_size, 0, sizeof(Header));
  if (!header_bytes) return std::nullopt;
  const auto header = RecordAt<Header>(*header_bytes, 0);
  // An entry may be larger than the record but not smaller, or reading the last one would run past
  // the table.
  if (header.e_shentsize < sizeof(SectionHeader) || header.e_shnum == 0 || header.e_shnum > kMostSections ||
      header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  const std::optional<std::string> table =
      ReadAt(file, file_size, header.e_shoff, uint64_t{header.e_shentsize} * header.e_shnum);
  if (!table) return std::nullopt;
  // Steps by the file's own entry size: with entries of 64 bytes, section 3 starts at byte 192.
  const auto section = [&](size_t index) { return RecordAt<SectionHeader>(*table, index * header.e_shentsize); };

  const SectionHeader names_header = section(header.e_shstrndx);
  if (names_header.sh_size > kLargestSectionNames) return std::nullopt;
  const std::optional<std::string> names = ReadAt(file, file_size, names_header.sh_offset, names_header.sh_size);
  if (!names) return std::nullopt;
  for (size_t index = 0; index < header.e_shnum; ++index) {
    const SectionHeader candidate = section(index);
    // sh_name is an offset into the names. A name without a NUL of its own still ends at the one
    // that c_str adds. A SHT_NOBITS section has no bytes in the file.
    if (candidate.sh_name >= names->size() || candidate.sh_type == SHT_NOBITS) continue;
    const std::string_view name(names->c_str() + candidate.sh_name);
    if (name != kVersionResourceSection) continue;
    if (candidate.sh_size > kLargestResource) return std::nullopt;
    return ReadAt(file, file_size, candidate.sh_offset, candidate.sh_size);
  }
  return std::nullopt;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Changes only ASCII letters, whatever the locale, so the other bytes of UTF-8 text must match
  // exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

}  // namespace

std::optional<VersionInfo> VersionInfo::Read(std::string_view device_path) {
  // Opened at its end, so that tellg gives the file's size.
  std::ifstream file(ToHostPath(device_path), std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const auto end = file.tellg();
  if (end < 0) return std::nullopt;
  const auto file_size = static_cast<uint64_t>(end);

  const std::optional<std::string> identity = ReadAt(file, file_size, 0, EI_NIDENT);
  if (!identity || !identity->starts_with(ELFMAG)) return std::nullopt;
  // Records are copied as they stand, so numbers in the other byte order would be misread.
  const unsigned char native_order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (static_cast<unsigned char>((*identity)[EI_DATA]) != native_order) return std::nullopt;
  std::optional<std::string> block;
  switch ((*identity)[EI_CLASS]) {
    case ELFCLASS64: block = ReadResourceSection<Elf64_Ehdr, Elf64_Shdr>(file, file_size); break;
    case ELFCLASS32: block = ReadResourceSection<Elf32_Ehdr, Elf32_Shdr>(file, file_size); break;
    default: break;
  }
  if (!block) return std::nullopt;
  return VersionInfo(std::move(*block));
}

// The result points into block_, so it must not outlive this object.
std::optional<std::string_view> VersionInfo::Query(std::string_view path) const {
  // Pairs of texts, each ended by a NUL; a last text without its NUL ends where the block does.
  std::string_view rest = block_;
  const auto next_text = [&rest] {
    // Without a NUL, find gives npos and the text takes all that is left. From "ab\0c" the first
    // call returns "ab" and drops 3 bytes; the second returns "c" and drops 1, not 2.
    const size_t end = std::min(rest.find('\0'), rest.size());
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return text;
  };
  while (!rest.empty()) {
    const std::string_view name = next_text();
    const std::string_view value = next_text();
    // The literal's own closing NUL reads as a pair with an empty name, which must not match an
    // empty path.
    if (!name.empty() && EqualsIgnoringAsciiCase(name, path)) return value;
  }
  return std::nullopt;
}

}  // namespace torvi::platform
