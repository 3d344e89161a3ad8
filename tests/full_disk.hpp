// A full disk for the tests of the store, without a disk: a file-size limit
// makes every write past it fail as a full disk does, in a child process of
// its own so that the limit never reaches the test runner.
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace nf::faults {

// Writes past `bytes` fail (EFBIG; the signal that would end the process is
// ignored) until Lift gives the space back.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &room_);
    rlimit tight = room_;
    tight.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &room_); }

 private:
  rlimit room_{};
};

// Runs `body` in a forked child and gives back the code it returned, or -1
// when the child did not end by itself. The child ends with _exit, so no
// test teardown runs twice.
inline int ExitCodeInAChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nf::faults
