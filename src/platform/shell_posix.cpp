// The desktop's opener on POSIX desktops: xdg-open.
#include "platform/shell.h"

#include <sys/wait.h>
#include <unistd.h>

namespace platform {

bool openWebAddress(const std::string& url) {
  // Two forks, so the opener is nobody's child and leaves no zombie behind.
  const pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
      execvp("xdg-open", argv);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return true;
}

}  // namespace platform
