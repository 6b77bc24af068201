/*
 * Hands the program's arguments, without its own name, to the application as one command line.
 */
#include <string>
#include <vector>

#include "shell/app/app_object.h"
#include "shell/app/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return torvi::AppWinMain(torvi::JoinCommandLine(arguments), torvi::platform::OpenDesktopDisplay);
}
