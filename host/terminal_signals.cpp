// The terminal host's signal handlers; see terminal_signals.h.
#include "host/terminal_signals.h"

#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <vector>

#include "platform/dos_keep.h"

namespace vell::platform::signals {

SignalState g_signal;

namespace {

// Every other signal whose default action ends the process (the real-time
// signals too, EndingSignals). SIGKILL cannot be caught.
constexpr int kOtherEndingSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGTRAP,
                                       SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE, SIGXCPU, SIGXFSZ,
                                       SIGSYS,  SIGPROF, SIGVTALRM, SIGIO,   SIGPWR,  SIGSTKFLT};

std::vector<int> EndingSignals() {
  std::vector<int> signals(std::begin(kRequestSignals), std::end(kRequestSignals));
  signals.insert(signals.end(), std::begin(kOtherEndingSignals), std::end(kOtherEndingSignals));
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

// The actions in force before ours, by signal number; `g_caught`: ours is
// installed.
struct sigaction g_previous[NSIG];
bool g_caught[NSIG] = {};
struct sigaction g_previousWinch, g_previousTstp, g_previousCont;

// Async-signal-safe: writes the precomputed restoring bytes and puts the
// saved modes back.
void RestoreFromSignal() {
  if (!g_signal.active.load()) return;
  int index = g_signal.restoreIndex.load();
  int savedErrno = errno;
  WriteRaw(g_signal.output, g_signal.restore[index], g_signal.restoreLength[index]);
  ::tcsetattr(g_signal.input, TCSAFLUSH, &g_signal.saved);
  errno = savedErrno;
}

void OnEndSignal(int signal) {
  RestoreFromSignal();
  PutBackInterruptedWrite();
  RemoveUnfinishedFiles();
  g_signal.active = false;
  // The handler was reset to the default on entry (SA_RESETHAND): the
  // signal now ends the program as it would have.
  ::raise(signal);
}

// Only notes the request; the program's next poll delivers it. A second
// termination, interrupt or quit request before the program has ended ends
// it at once (a hangup comes once, and may follow a terminal gone already).
void OnEndRequest(int signal) {
  if (g_signal.endRequest == 0 || signal == SIGHUP) {
    if (g_signal.endRequest == 0) g_signal.endRequest = signal;
    return;
  }
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  OnEndSignal(signal);
}

void OnSuspend(int) {
  RestoreFromSignal();
  ::raise(SIGSTOP);
}

void OnContinue(int) {
  if (!g_signal.active.load()) return;
  int savedErrno = errno;
  ::tcsetattr(g_signal.input, TCSAFLUSH, &g_signal.raw);
  WriteRaw(g_signal.output, g_signal.resume, g_signal.resumeLength);
  g_signal.continued = 1;
  errno = savedErrno;
}

void OnResize(int) { g_signal.resized = 1; }

void Install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, previous);
}

}  // namespace

void WriteRaw(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void InstallHandlers() {
  for (int signal : EndingSignals()) {
    // A signal ignored by whoever started vell stays ignored.
    struct sigaction current{};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    // sa_flags is an int, and glibc's SA_RESETHAND its sign bit as an unsigned.
    Install(signal, OnEndSignal, static_cast<int>(SA_RESETHAND), &g_previous[signal]);
    g_caught[signal] = true;
  }
  Install(SIGWINCH, OnResize, SA_RESTART, &g_previousWinch);
  Install(SIGTSTP, OnSuspend, SA_RESTART, &g_previousTstp);
  Install(SIGCONT, OnContinue, SA_RESTART, &g_previousCont);
}

void InstallEndRequestHandlers() {
  for (int signal : kRequestSignals) {
    // Not restarted: a call that waits (for a printer, say) returns, so that
    // the request is heard.
    if (g_caught[signal]) Install(signal, OnEndRequest, 0, nullptr);
  }
}

void RestoreHandlers() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (g_caught[signal]) ::sigaction(signal, &g_previous[signal], nullptr);
    g_caught[signal] = false;
  }
  ::sigaction(SIGWINCH, &g_previousWinch, nullptr);
  ::sigaction(SIGTSTP, &g_previousTstp, nullptr);
  ::sigaction(SIGCONT, &g_previousCont, nullptr);
}

}  // namespace vell::platform::signals
