#pragma once

#include <elf.h>

#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kernel/version_resource.h"

namespace torvi {

/// The bytes of a library file that carries a version resource and nothing else, so that no loader takes it. The
/// entries are TORVI_VERSION_STRING texts; with `section` another section of that name holds them instead.
inline std::string VersionedLibraryFile(std::string_view entries, std::string_view section);

/// The same of the entries written together, which hold NULs.
template <size_t N>
std::string VersionedLibraryFile(const char (&entries)[N],
                                 std::string_view section = platform::kVersionResourceSection) {
  return VersionedLibraryFile(std::string_view(entries, N - 1), section);
}

inline std::string VersionedLibraryFile(std::string_view entries, std::string_view section) {
  const std::string names = std::string(1, '\0') + ".shstrtab" + '\0' + std::string(section) + '\0';
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 1;
  header.e_shoff = sizeof header + names.size() + entries.size();

  Elf64_Shdr sections[3]{};
  sections[1] = {.sh_name = 1, .sh_type = SHT_STRTAB, .sh_offset = sizeof header, .sh_size = names.size()};
  sections[2] = {.sh_name = 11,
                 .sh_type = SHT_PROGBITS,
                 .sh_flags = SHF_ALLOC,
                 .sh_offset = sizeof header + names.size(),
                 .sh_size = entries.size()};
  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file += names;
  file += entries;
  file.append(reinterpret_cast<const char*>(sections), sizeof sections);
  return file;
}

}  // namespace torvi
