#pragma once

// An HTTP answer read from the fuzz input with the HTTP clients' own reader
// (read_answer, then take_answer) on Beast's in-memory test stream: the
// bytes come in reads of at most `chunk` bytes, then the end of the stream,
// as from a peer that sent them and closed. No socket, so an input costs
// microseconds.

#include "fuzz/common/fuzz_check.hpp"
#include "runtime/net/http_answer.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/_experimental/test/stream.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::fuzz {

// An answer, or why none was read: the parser's error, or the reader's.
struct ReadAnswer {
  std::optional<net::HttpResponse> response;
  std::string error;
};

// The parser may name a malformed answer by another error when it sees the
// bytes in smaller reads (a bad field, or a partial message at the end): both
// are failures, told apart by nobody, so only the answers read must agree.
inline bool same_answer(const ReadAnswer& a, const ReadAnswer& b) {
  if (a.response.has_value() != b.response.has_value()) return false;
  return !a.response ||
         (a.response->status == b.response->status && a.response->body == b.response->body &&
          a.response->content_type == b.response->content_type);
}

// The bytes as a peer that sent them and closed, in reads of at most `chunk`
// bytes, with the body limit of the one-shot client (the bytes of one input
// stay far below it).
inline ReadAnswer read_answer(std::string_view bytes, std::size_t chunk) {
  boost::asio::io_context io;
  boost::beast::test::stream peer(io, bytes);
  peer.read_size(chunk);
  peer.close_remote();
  boost::beast::flat_buffer buffer;
  net::AnswerParser parser;
  parser.body_limit(std::uint64_t{1} << 30U);
  auto done =
      boost::asio::co_spawn(io, net::read_answer(peer, buffer, parser), boost::asio::use_future);
  io.run();
  if (const boost::system::error_code ec = done.get()) return {std::nullopt, ec.message()};
  try {
    return {net::take_answer(parser), {}};
  } catch (const BridgeError& e) {
    return {std::nullopt, e.what()};
  }
}

// The answer in one read and in reads of a size the input picks: how TCP cuts
// the bytes must not change what is read.
inline ReadAnswer read_answer_checked(std::string_view target, std::string_view bytes) {
  ReadAnswer whole = read_answer(bytes, bytes.size() + 1);
  const std::size_t chunk = 1 + std::hash<std::string_view>{}(bytes) % 97;
  if (!same_answer(whole, read_answer(bytes, chunk))) fail(target, "answer depends on the reads");
  if (whole.response) {
    const int status = whole.response->status;
    if (status < 100 || status > 999) fail(target, "status out of 100..999");
    if (whole.response->body.size() > bytes.size()) fail(target, "body longer than the answer");
  }
  return whole;
}

}  // namespace bridge::fuzz
