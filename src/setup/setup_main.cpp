// torvi-setup: installs or removes the browser's registrations as the device's installer does, calling the
// installer's library around each step.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/kernel/dynamic_library.h"
#include "platform/registry/registry.h"
#include "setup/setup_library.h"

namespace {

using torvi::platform::RegistryHive;
using torvi::platform::RegistryKey;

constexpr char16_t kInstallFolder[] = u"\\Program Files\\Torvi";
// The path holds a blank, so it stands in quotes; %1 is where the shell puts the address or file
// to open.
constexpr std::string_view kLauncherCommand = "\"\\Program Files\\Torvi\\TorviL.exe\" %1";
constexpr std::string_view kSchemes[] = {"http", "https", "ftp", "file", "wsp"};
constexpr std::string_view kExtensions[] = {".htm", ".html", ".xml", ".wml", ".mht", ".mhtml", ".xsl", ".wmlc"};
constexpr std::string_view kDocumentClass = "TorviDocument";

int Usage() {
  std::fprintf(stderr, "usage: torvi-setup install|uninstall [LIBRARY]\n");
  return 2;
}

/// What the installation itself writes: the browser's information and its claim on the schemes and file types.
bool WriteRegistrations() {
  const RegistryKey info(RegistryHive::LocalMachine, "\\Software\\Torvi\\Info");
  // The chain stops at the first value that cannot be written, so the ones after it are left out;
  // the loops below use &=, which still tries each key after a failure.
  bool written = IsOk(info.Write("Ver", 9u)) && IsOk(info.Write("Bld", 1u)) && IsOk(info.Write("Prj", 1u)) &&
                 IsOk(info.Write("ROM", 0u));
  for (std::string_view scheme : kSchemes)
    written &= IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\" + std::string(scheme) + "\\Shell\\Open\\Command")
                        .Write("", std::string(kLauncherCommand)));
  // A scheme holds the command under its own key, but an extension only names the document class:
  // ".htm" leads to TorviDocument, whose key, written last, holds the command.
  for (std::string_view extension : kExtensions)
    written &= IsOk(RegistryKey(RegistryHive::ClassesRoot, extension).Write("", std::string(kDocumentClass)));
  written &= IsOk(RegistryKey(RegistryHive::ClassesRoot, "\\TorviDocument\\Shell\\Open\\Command")
                      .Write("", std::string(kLauncherCommand)));
  return written;
}

/// What the removal takes away of its own; the claims on schemes and types are given back by the library.
void RemoveRegistrations() {
  // A key that cannot be deleted neither stops the removal nor changes the exit code.
  IgnoreStatus(RegistryKey(RegistryHive::LocalMachine, "\\Software\\Torvi\\Info").Delete());
  IgnoreStatus(RegistryKey(RegistryHive::ClassesRoot, "\\TorviDocument").Delete());
}

template <class Function>
Function* Find(const torvi::platform::DynamicLibrary& library, const char* name) {
  // The cast checks nothing: Function has to be the type the export was built with, which is why
  // the callers take it with decltype from the shared header.
  return reinterpret_cast<Function*>(library.GetSymbol(name));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const std::string_view command = argv[1];
  if (command != "install" && command != "uninstall") return Usage();
  std::string library_path = argc == 3 ? argv[2] : std::string(argv[0]);
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the bare library name is left;
  // "/usr/bin/torvi-setup" gives "/usr/bin/libtorvi_setup.so".
  if (argc == 2) library_path = library_path.substr(0, library_path.rfind('/') + 1) + "libtorvi_setup.so";
  torvi::platform::DynamicLibrary library;
  if (!IsOk(library.Load(library_path))) {
    std::fprintf(stderr, "torvi-setup: the installer's library cannot be loaded from %s\n", library_path.c_str());
    return 1;
  }
  int result = 0;
  if (command == "install") {
    auto* init = Find<decltype(Install_Init)>(library, "Install_Init");
    auto* exit = Find<decltype(Install_Exit)>(library, "Install_Exit");
    // Both exports are looked up before either is called, so that nothing is begun with a library
    // that cannot finish it.
    if (!init || !exit) return 1;
    if (init(nullptr, 1, 0, kInstallFolder) != 0) {
      std::fprintf(stderr, "torvi-setup: the installation was cancelled\n");
      result = 1;
    } else {
      result = WriteRegistrations() ? 0 : 1;
      exit(nullptr, kInstallFolder, 0, 0, 0, 0, 0);
    }
  } else {
    auto* init = Find<decltype(Uninstall_Init)>(library, "Uninstall_Init");
    auto* exit = Find<decltype(Uninstall_Exit)>(library, "Uninstall_Exit");
    if (!init || !exit) return 1;
    init(nullptr, kInstallFolder);
    RemoveRegistrations();
    exit(nullptr);
  }
  return result;
}
