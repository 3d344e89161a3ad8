// SIGTERM, SIGINT and SIGHUP as a request to stop: the frame loop ends at the
// end of its frame and the run closes as it would at its last frame.
#pragma once

namespace nf {

class StopSignals {
 public:
  // Catches the three signals for the life of the object, except one that
  // was ignored when the program started (a run under nohup keeps going).
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal that asked the run to stop, or 0.
  static int Received();
};

}  // namespace nf
