// The HTTP side of the service: connections, their limits and deadlines, JSON errors
// for everything HTTP itself refuses, and a stop that drains, safe from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "service/score_store.hpp"
#include "service/settings.hpp"

namespace nf::lb {

class HttpServer {
 public:
  HttpServer(ScoreStore& store, const Settings& settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the listening socket; returns the port (the chosen one for port 0), or -1.
  int Bind();
  // Serves until Stop(); returns false if serving could not start.
  bool Run();
  // Callable from any thread, any number of times, before or during Run: stops
  // accepting, lets requests in progress finish for at most the drain time
  // (Settings::drainSeconds), closes what is left, and makes Run return.
  void Stop();
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nf::lb
