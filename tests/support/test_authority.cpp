/*
 * Runs the openssl program from the search path as a child process and waits for it. Success is
 * judged by its exit code alone.
 */
#include "support/test_authority.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace torvi {

bool MakeTestAuthority(const std::string& common_name, const std::string& out) {
  const std::string subject = "/CN=" + common_name;
  // The private key is thrown away: it goes to /dev/null, and -nodes keeps openssl from asking for
  // a passphrase.
  std::vector<std::string> words = {
      "openssl",   "req",   "-x509", "-newkey", "rsa:2048", "-nodes",  "-keyout",
      "/dev/null", "-subj", subject, "-days",   "3650",     "-addext", "basicConstraints=critical,CA:TRUE",
      "-out",      out};
  std::vector<char*> arguments;
  // The pointers lead into words, which must not change until the spawn is done.
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t process = 0;
  const int spawned = posix_spawnp(&process, "openssl", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; there is then no child to wait for.
  if (spawned != 0) return false;
  int status = 0;
  waitpid(process, &status, 0);
  // A child ended by a signal has no exit code and counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace torvi
