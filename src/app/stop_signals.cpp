// The handler only records the signal: nothing else is safe inside it, and
// the store must be closed by the main thread between frames.
#include "app/stop_signals.hpp"

#include <signal.h>

#include <array>

namespace nf {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t received = 0;
std::array<struct sigaction, kStopSignals.size()> previous{};
std::array<bool, kStopSignals.size()> caught{};

void Record(int signal) {
  if (received == 0) received = signal;
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = Record;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a signal must not turn a read or a write into a failure.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    caught[i] = previous[i].sa_handler != SIG_IGN;
    if (caught[i]) sigaction(kStopSignals[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (caught[i]) sigaction(kStopSignals[i], &previous[i], nullptr);
  }
}

int StopSignals::Received() { return received; }

}  // namespace nf
