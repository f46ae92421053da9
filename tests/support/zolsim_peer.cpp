/*
 * Runs the zolsim binary as a child process and reads its standard output line by line. The
 * constructor forks and execs it with stdout on a pipe. ReadLine buffers the pipe's bytes and
 * hands out whole lines before a deadline; TelnetPort and RestOfOutput are built on it. Wait reaps
 * the child by polling, and Stop, which the destructor also runs, sends SIGTERM and falls back to
 * SIGKILL. pid_ and out_ stay negative when the process never started or is gone, and the methods
 * check them before touching it.
 */
#include "support/zolsim_peer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace zol {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline becomes 0, so poll returns at once; a negative timeout would make poll wait
// forever.
int MsLeft(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace

std::string ZolSimPath() {
  const char* build = std::getenv("ZOL_BINARY_DIR");
  // ZOL_BINARY_DIR overrides the compile-time build directory; an empty result means the binary is
  // missing or not executable, and the constructor then starts nothing.
  if (!build) build = ZOL_BUILD_DIR;
  const std::string path = std::string(build) + "/tools/zolsim/zolsim";
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

ZolSim::ZolSim(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  // The parent's pid is taken before fork so the child can tell whether the parent died before
  // prctl took effect.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A test that ends at once (a sanitizer's report, a crash) takes its
    // simulator along, so that nothing keeps the test's output open and
    // ctest waiting for the simulator's whole run.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent exited between fork and prctl, no death signal would ever come, so the child
    // gives up with 127.
    if (getppid() != parent) _exit(127);
    // The child's stdout becomes the pipe's write end, and both original descriptors are closed so
    // the parent's read end sees EOF once the child exits.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<std::string> all = {path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings held by all, which must stay alive until execv; element 0 is
    // the path itself.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // The parent closes the write end whether or not fork succeeded, so its read end reports EOF
  // when the child is gone.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  out_ = fds[0];
}

ZolSim::~ZolSim() {
  Stop();
  if (out_ >= 0) close(out_);
}

bool ZolSim::ReadLine(std::string* line, int timeout_ms) {
  // One deadline covers the whole call, so several partial reads still finish within timeout_ms in
  // total.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A line already buffered is returned without touching the pipe; its newline is dropped, and
    // bytes after it stay for the next call.
    std::size_t nl = buf_.find('\n');
    if (nl != std::string::npos) {
      *line = buf_.substr(0, nl);
      buf_.erase(0, nl + 1);
      return true;
    }
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    // A timeout, a poll error, EOF and a read error all return false, and a partial line stays in
    // buf_.
    if (poll(&p, 1, MsLeft(deadline)) <= 0) return false;
    char b[1024];
    ssize_t n = read(out_, b, sizeof b);
    if (n <= 0) return false;
    buf_.append(b, static_cast<std::size_t>(n));
  }
}

int ZolSim::TelnetPort(int device) {
  std::string line;
  const std::string want = "zolsim: device " + std::to_string(device) + " telnet 127.0.0.1:";
  while (ReadLine(&line))
    if (line.rfind(want, 0) == 0) return std::atoi(line.c_str() + want.size());
  return -1;
}

int ZolSim::Wait(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid_ > 0) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      exited_ = true;
      // A normal exit gives its status, and a death by signal gives 128 plus the signal number, so
      // SIGTERM gives 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Polls every 10 ms; a waitpid error or the deadline returns -1 and leaves pid_ set.
    if (r < 0 || MsLeft(deadline) == 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string ZolSim::RestOfOutput(int timeout_ms) {
  // Gathers lines, each with its newline restored, until a read times out or the pipe closes; a
  // trailing line without a newline is not returned.
  std::string all, line;
  while (ReadLine(&line, timeout_ms)) all += line + "\n";
  return all;
}

void ZolSim::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // If the child has not exited 5 s after SIGTERM, it is killed and reaped with a blocking
  // waitpid, so no child is left behind.
  if (Wait(5000) < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

}  // namespace zol
