// One client connection on Boost.Beast: reads a request under a whole-request
// deadline, refuses from the headers alone what it can, runs the endpoint and
// writes the reply; requests on one connection are answered in order.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

#include "service/connection_table.hpp"
#include "service/request_service.hpp"

namespace nf::lb {

// What every connection of one server shares.
struct ConnectionContext {
  RequestService& service;
  ConnectionTable& table;
  const std::vector<std::string>& trustedProxies;
  std::atomic<bool>& draining;
  std::atomic<int>& answersDue;  // requests whose reply is still to come from the store
  std::chrono::steady_clock::duration requestDeadline;  // from the first byte to the last
  bool accessLog;
};

class HttpConnection : public Closable, public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(boost::asio::ip::tcp::socket socket, ConnectionContext& context);
  ~HttpConnection() override;

  // Each may be called from any thread; the work runs on the connection's loop.
  void Start();
  void CloseSoon() override;
  // For a stopping server: the reply in progress, if any, says Connection: close.
  void CloseWhenIdle() override;

 private:
  enum class Phase { kIdle, kReading, kBusy, kLingering, kClosed };

  void Admit();
  void WaitForRequest(bool first);
  void ReadHeader();
  void OnHeader(boost::system::error_code ec);
  void Continue();
  void ReadBody();
  void OnBody(boost::system::error_code ec);
  std::optional<HttpReply> Unacceptable(const boost::beast::http::request<boost::beast::http::string_body>& head);
  void Dispatch();
  void Answer(HttpReply reply, bool close);
  void OnWritten(boost::system::error_code ec, bool close);
  bool ClientIsDone() const;
  void LingerThenClose();
  std::uint64_t LingerBudget() const;
  void Close();
  void Deadline(std::chrono::steady_clock::duration after);
  void Log(int status) const;

  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer timer_;
  ConnectionContext& context_;
  std::string peer_;
  std::optional<ConnectionTable::Handle> entry_;
  Phase phase_ = Phase::kIdle;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  Request request_;
  bool keepAlive_ = false;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  std::array<char, 4096> discard_{};
  std::uint64_t discarded_ = 0;
};

}  // namespace nf::lb
