// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Starts a program on the X display and prints, as one JSON line, the time from just
// before the fork to the MapNotify of its first top-level window, the CPU time its threads
// had used by then (less disturbed by other load than the wall clock), and its peak
// resident memory. The root window's substructure events are selected before the fork, so the map
// cannot be missed and is seen as soon as the server sends it, not at a polling tick.
//
// window_launch [--settle MS] PROGRAM [ARGS...]: after the map, waits MS milliseconds
// (default 1000) so that the program paints and settles, then ends it with SIGTERM.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "window_launch: %s\n", what);
  std::exit(1);
}

// Waits for the first MapNotify of a child of the root window; false after the timeout.
bool WaitForMap(Display* display, Clock::time_point deadline) {
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  while (true) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    poll(&fd, 1, static_cast<int>(left));
  }
}

// Nanoseconds on a CPU, summed over the process's threads.
long long CpuNs(pid_t pid) {
  long long total = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    long long ns = 0;
    if (stat >> ns) {
      total += ns;
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  long settleMs = 1000;
  if (argc > 2 && std::strcmp(argv[1], "--settle") == 0) {
    settleMs = std::strtol(argv[2], nullptr, 10);
    first = 3;
  }
  if (first >= argc) {
    Fail("usage: window_launch [--settle MS] PROGRAM [ARGS...]");
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    Fail("cannot open the display");
  }
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    Fail("fork failed");
  }
  if (child == 0) {
    execvp(argv[first], argv + first);
    std::perror(argv[first]);
    _exit(127);
  }
  const bool mapped = WaitForMap(display, start + std::chrono::seconds(60));
  const auto mappedAt = Clock::now();
  const long long cpuNs = CpuNs(child);
  if (mapped) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  }
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  XCloseDisplay(display);
  if (!mapped) {
    Fail("no window was mapped within 60 s");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    Fail("the program could not be started");
  }
  const double ms = std::chrono::duration<double, std::milli>(mappedAt - start).count();
  std::printf("{\"mapped_ms\": %.3f, \"cpu_ms\": %.3f, \"maxrss_kib\": %ld}\n", ms,
              static_cast<double>(cpuNs) / 1e6, usage.ru_maxrss);
  return 0;
}
