// One request from headers to reply, apart from the network: the origin check and
// the rate limits before the body, then the endpoint, then the charges only its
// outcome decides, and the cross-origin headers.
#pragma once

#include <optional>
#include <string>

#include "service/cors.hpp"
#include "service/request_limits.hpp"
#include "service/router.hpp"
#include "service/routes.hpp"
#include "service/score_store.hpp"
#include "service/settings.hpp"

namespace nf::lb {

struct Request {
  std::string method;
  std::string target;
  std::string body;
  std::string client;  // the sender's address (see ClientAddress)
  std::string origin;  // the Origin header; empty when there is none
  bool preflight = false;  // an OPTIONS that asks leave for a cross-origin request
};

class RequestService {
 public:
  RequestService(ScoreStore& store, const Settings& settings);

  // A refusal decided from the request line and headers (the body still unread).
  std::optional<HttpReply> BeforeBody(const Request& head);
  // The reply to a whole request; runs on a worker, as the store may block.
  HttpReply Serve(const Request& request);
  // The same through `answer`: at once, or for a submission once the store has
  // committed it, taken back through `back` (see HandleSubmitThen).
  void ServeThen(const Request& request, TakeBack back, ReplyTo answer);

 private:
  std::optional<HttpReply> TokenRefusal(const Request& request);
  // The charges that the outcome decides, and the cross-origin headers.
  HttpReply Finished(Endpoint endpoint, const std::string& client, const std::string& origin, HttpReply reply);

  ScoreStore& store_;
  RequestLimits limits_;
  CorsPolicy cors_;
};

}  // namespace nf::lb
