// The terminal host's signal handling, for the host's own files: the state
// its handlers use and the installing and putting back of the handlers. The
// handlers are async-signal-safe: they write precomputed bytes, set the
// saved or the raw terminal modes, note flags and remove the files being
// written (dos_keep.h); they allocate nothing and take no lock.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstddef>

namespace vell::platform::signals {

// What the signal handlers use: the saved and the raw terminal modes and the
// precomputed bytes, in two buffers so that an update never tears the one in
// use.
struct SignalState {
  int input = -1;
  int output = -1;
  termios saved{};
  termios raw{};
  char restore[2][256] = {};
  size_t restoreLength[2] = {};
  std::atomic<int> restoreIndex{0};
  char resume[64] = {};
  size_t resumeLength = 0;
  std::atomic<bool> active{false};
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  // A request to end (DeliverEndRequests): the signal, 0 for none yet.
  volatile sig_atomic_t endRequest = 0;
};
extern SignalState g_signal;

// The requests to end that DeliverEndRequests turns into EndRequest.
inline constexpr int kRequestSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// Writes `length` bytes of `data` to `fd`, again after an interruption, until
// a write fails. Async-signal-safe.
void WriteRaw(int fd, const char* data, size_t length);

// Catches every signal whose default action ends the process, except those
// ignored by whoever started vell: the handler restores the terminal and
// lets the signal end the program. Catches the resize, the suspension and
// the continuation. Keeps the actions in force before.
void InstallHandlers();
// From now on the requests to end that are caught are only noted
// (g_signal.endRequest), and a call that waits returns on them.
void InstallEndRequestHandlers();
// Puts back the actions in force before InstallHandlers.
void RestoreHandlers();

}  // namespace vell::platform::signals
