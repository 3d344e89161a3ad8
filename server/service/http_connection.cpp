// The life of one connection: admitted, waiting, reading, answered, closed.
#include "service/http_connection.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "protocol/endpoints.hpp"
#include "service/client_address.hpp"
#include "service/query_string.hpp"

namespace nf::lb {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// A request's headers fit in a few hundred bytes; these bounds keep a hostile one
// to a few kilobytes of memory whatever it sends.
constexpr std::size_t kMaxHeaderBytes = 8192;
constexpr std::size_t kMaxHeaderFields = 64;
// The buffer holds one request's headers and body, plus what a pipelining client
// sent behind them; the kernel keeps the rest.
constexpr std::size_t kBufferBytes = kMaxHeaderBytes + kMaxBodyBytes + 4096;

// A request has its deadline (ConnectionContext::requestDeadline) from its first
// byte to the last of its body: a client that drips bytes cannot keep it open for
// longer, however steadily it sends.
constexpr std::chrono::steady_clock::duration kKeepAliveIdle = seconds(2);
constexpr auto kWriteDeadline = seconds(5);
// After a refusal the unread rest of the request is read and thrown away for a
// moment, so that the close does not reset the connection before the client has
// read the reply (a client still writing its body would die of the reset); it is
// never parsed. The body a client declared is taken in full up to a size an honest
// mistake could have, and a few kilobytes of anything larger.
constexpr auto kLingerDeadline = seconds(1);
constexpr std::uint64_t kLingerBytes = 16 * 1024;
constexpr std::uint64_t kMostLingerBytes = 2 * 1024 * 1024;

constexpr const char* kJsonType = "application/json";

ErrorCode ReadError(const error_code& ec) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return ErrorCode::kHeadersTooLarge;
  if (ec == http::error::body_limit) return ErrorCode::kBodyTooLarge;
  return ErrorCode::kBadRequest;
}

// The client gave up or the connection failed: nothing to answer.
bool Gone(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof ||
         ec == asio::error::operation_aborted || ec.category() == asio::error::get_system_category();
}

std::string Joined(const http::fields& fields, boost::beast::string_view name) {
  std::string out;
  for (auto [it, end] = fields.equal_range(name); it != end; ++it) {
    if (!out.empty()) out += ',';
    out.append(it->value().data(), it->value().size());
  }
  return out;
}

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool AsksToContinue(const http::request<http::string_body>& head) {
  return head.version() >= 11 && boost::beast::iequals(head[http::field::expect], "100-continue");
}

bool SendsBody(std::string_view method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

// What the client sent, kept to one printable line in the log.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 80));
  for (char& c : out) {
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

}  // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, ConnectionContext& context)
    : socket_(std::move(socket)), timer_(socket_.get_executor()), context_(context), buffer_(kBufferBytes) {
  error_code ec;
  const auto remote = socket_.remote_endpoint(ec);
  peer_ = ec ? std::string("?") : remote.address().to_string();
}

HttpConnection::~HttpConnection() {
  if (entry_) context_.table.Leave(*entry_);
}

void HttpConnection::Start() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Admit(); });
}

void HttpConnection::CloseSoon() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Close(); });
}

void HttpConnection::CloseWhenIdle() {
  asio::post(socket_.get_executor(), [self = shared_from_this()] {
    if (self->phase_ == Phase::kIdle) self->Close();
  });
}

void HttpConnection::Admit() {
  const bool capped = !IsTrusted(peer_, context_.trustedProxies);
  entry_ = context_.table.Admit(shared_from_this(), peer_, capped);
  if (!entry_) {
    phase_ = Phase::kClosed;
    error_code ec;
    socket_.close(ec);
    return;
  }
  error_code ec;
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
  WaitForRequest(true);
}

// One timer serves every phase; re-arming it cancels the wait before, and a wait
// that fired just before a re-arm finds its deadline moved and does nothing.
void HttpConnection::Deadline(std::chrono::steady_clock::duration after) {
  timer_.expires_after(after);
  timer_.async_wait([self = shared_from_this()](error_code ec) {
    if (ec || self->timer_.expiry() > std::chrono::steady_clock::now()) return;
    self->Close();
  });
}

void HttpConnection::WaitForRequest(bool first) {
  if (context_.draining) return Close();
  phase_ = Phase::kIdle;
  context_.table.Waiting(*entry_);
  if (buffer_.size() > 0) return ReadHeader();  // pipelined: the next request is here already
  // A new connection has the whole request deadline to start; a kept-alive one that
  // has had its answer only the idle time.
  Deadline(first ? context_.requestDeadline : std::min(kKeepAliveIdle, context_.requestDeadline));
  socket_.async_wait(asio::ip::tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
    if (ec || self->phase_ != Phase::kIdle) return;
    self->ReadHeader();
  });
}

void HttpConnection::ReadHeader() {
  phase_ = Phase::kReading;
  Deadline(context_.requestDeadline);
  request_ = Request{};
  request_.client = peer_;
  parser_.emplace();
  parser_->header_limit(kMaxHeaderBytes);
  parser_->body_limit(kMaxBodyBytes);
  http::async_read_header(socket_, buffer_, *parser_,
                          [self = shared_from_this()](error_code ec, std::size_t) { self->OnHeader(ec); });
}

std::optional<HttpReply> HttpConnection::Unacceptable(const http::request<http::string_body>& head) {
  if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > kMaxHeaderFields) {
    return ErrorHttpReply(ErrorCode::kHeadersTooLarge);
  }
  // A body must declare its size up front: one sent in chunks could be of any size.
  if (parser_->chunked() || head.count(http::field::transfer_encoding) > 0 ||
      (SendsBody(request_.method) && !parser_->content_length())) {
    return ErrorHttpReply(ErrorCode::kLengthRequired);
  }
  return context_.service.BeforeBody(request_);
}

void HttpConnection::OnHeader(error_code ec) {
  if (phase_ != Phase::kReading) return;
  if (ec) {
    if (Gone(ec)) return Close();
    return Answer(ErrorHttpReply(ReadError(ec)), true);
  }
  const auto& head = parser_->get();
  request_.method = std::string(head.method_string());
  request_.target = std::string(head.target());
  request_.client = ClientAddress(peer_, Joined(head, "X-Forwarded-For"), context_.trustedProxies);
  request_.origin = std::string(head[http::field::origin]);
  request_.preflight = head.method() == http::verb::options && !request_.origin.empty() &&
                       head.count(http::field::access_control_request_method) > 0;
  keepAlive_ = head.keep_alive();
  // Whatever is refused here is refused before a byte of its body is read, and the
  // connection goes with it: the unread body must never be taken for a request.
  if (auto refusal = Unacceptable(head)) return Answer(std::move(*refusal), true);
  if (parser_->is_done()) return Dispatch();
  if (AsksToContinue(head)) return Continue();
  ReadBody();
}

// curl, among others, holds a body back for a second unless it hears that the
// headers were accepted; a refusal above has already answered in its place.
void HttpConnection::Continue() {
  asio::async_write(socket_, asio::buffer(kContinue), [self = shared_from_this()](error_code ec, std::size_t) {
    if (self->phase_ != Phase::kReading) return;
    if (ec) return self->Close();
    self->ReadBody();
  });
}

void HttpConnection::ReadBody() {
  http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code e, std::size_t) {
    self->OnBody(e);
  });
}

void HttpConnection::OnBody(error_code ec) {
  if (phase_ != Phase::kReading) return;
  if (ec) {
    if (Gone(ec)) return Close();
    return Answer(ErrorHttpReply(ReadError(ec)), true);
  }
  Dispatch();
}

void HttpConnection::Dispatch() {
  phase_ = Phase::kBusy;
  context_.table.Busy(*entry_);
  timer_.cancel();
  request_.body = std::move(parser_->get().body());
  // A submission is answered once the store's thread has committed it; the loop
  // carries its other connections meanwhile, and builds the reply when the store's
  // answer comes back to it. The drain waits for every answer still to come, so
  // that none lands on a loop that has gone.
  ++context_.answersDue;
  auto self = shared_from_this();
  context_.service.ServeThen(
      request_,
      [self](std::function<void()> step) { asio::dispatch(self->socket_.get_executor(), std::move(step)); },
      [self](HttpReply reply) {
        --self->context_.answersDue;
        self->Answer(std::move(reply), !self->keepAlive_ || self->context_.draining);
      });
}

void HttpConnection::Answer(HttpReply reply, bool close) {
  if (phase_ == Phase::kClosed) return;
  phase_ = Phase::kBusy;
  context_.table.Busy(*entry_);
  if (context_.accessLog) Log(reply.status);
  response_ = {};
  response_.version(11);
  response_.result(static_cast<unsigned>(reply.status));
  if (!reply.body.empty()) response_.set(http::field::content_type, kJsonType);
  if (reply.retryAfterSeconds > 0) response_.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
  for (const auto& [name, value] : reply.headers) response_.insert(name, value);
  response_.keep_alive(!close);
  response_.body() = std::move(reply.body);
  response_.prepare_payload();
  Deadline(kWriteDeadline);
  http::async_write(socket_, response_, [self = shared_from_this(), close](error_code ec, std::size_t) {
    self->OnWritten(ec, close);
  });
}

void HttpConnection::OnWritten(error_code ec, bool close) {
  if (phase_ == Phase::kClosed) return;
  if (ec) return Close();
  if (close) return ClientIsDone() ? Close() : LingerThenClose();
  parser_.reset();
  WaitForRequest(false);
}

// A client that asked for the close and whose request was read to its end sends
// nothing more, so there is nothing to wait for before closing: with
// Connection: close on every request, waiting for its end of the connection cost
// each one another wake-up.
bool HttpConnection::ClientIsDone() const {
  return !keepAlive_ && parser_ && parser_->is_done() && buffer_.size() == 0;
}

void HttpConnection::LingerThenClose() {
  phase_ = Phase::kLingering;
  error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  if (discarded_ == 0) Deadline(kLingerDeadline);
  socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](error_code ec, std::size_t n) {
    self->discarded_ += n;
    if (ec || self->discarded_ >= self->LingerBudget()) return self->Close();
    self->LingerThenClose();
  });
}

// Read from the header field itself: after a refusal the parser may have stopped
// before it took the length in.
std::uint64_t HttpConnection::LingerBudget() const {
  if (!parser_) return kLingerBytes;
  const auto field = parser_->get()[http::field::content_length];
  std::uint64_t declared = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), declared);
  if (ec != std::errc() || end != field.data() + field.size() || declared > kMostLingerBytes) return kLingerBytes;
  return std::max(kLingerBytes, declared + kLingerBytes);
}

void HttpConnection::Close() {
  if (phase_ == Phase::kClosed) return;
  phase_ = Phase::kClosed;
  error_code ignored;
  timer_.cancel();
  socket_.close(ignored);
  if (entry_) context_.table.Leave(*entry_);
  entry_.reset();
}

// Bodies and query strings never reach the log: they carry tokens and names.
void HttpConnection::Log(int status) const {
  std::fprintf(stderr, "numfall-leaderboard: %s %s %s %d\n", request_.client.c_str(),
               Printable(request_.method).c_str(), Printable(SplitTarget(request_.target).path).c_str(), status);
}

}  // namespace nf::lb
