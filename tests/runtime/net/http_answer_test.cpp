/*
 * Feeds raw HTTP bytes to the answer parser over an in-memory stream and checks status, body and
 * errors. One helper returns the error code for tests that expect a failure; the other builds on
 * it and extracts the finished answer. The last test covers how an answer is worded for error
 * messages.
 */
#include "runtime/net/http_answer.hpp"
#include "runtime/net/http_client.hpp"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/_experimental/test/stream.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace bridge::net {
namespace {

// Reads the bytes as the clients do, from a peer that sent them and closed.
boost::system::error_code read_into(AnswerParser& parser, std::string_view bytes,
                                    std::uint64_t body_limit = std::uint64_t{1} << 30U) {
  boost::asio::io_context io;
  boost::beast::test::stream peer(io, bytes);
  // The end of the stream is what completes a body sent without a length, such as "until close"
  // below.
  peer.close_remote();
  boost::beast::flat_buffer buffer;
  parser.body_limit(body_limit);
  auto done = boost::asio::co_spawn(io, read_answer(peer, buffer, parser), boost::asio::use_future);
  io.run();
  return done.get();
}

HttpResponse read(std::string_view bytes) {
  AnswerParser parser;
  const auto ec = read_into(parser, bytes);
  // This records a failure but does not stop the function, so take_answer runs even after a read
  // error.
  EXPECT_FALSE(ec) << ec.message();
  return take_answer(parser);
}

TEST(HttpAnswer, StatusBodyAndContentType) {
  const HttpResponse answer =
      read("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_EQ(answer.status, 201);
  EXPECT_EQ(answer.body, "{}");
  EXPECT_EQ(answer.content_type, "application/json");
  EXPECT_EQ(read("HTTP/1.0 200 OK\r\n\r\nuntil close").body, "until close");
}

TEST(HttpAnswer, StatusZeroIsNoAnswer) {
  // 0 means "no answer" to the callers: "000" must not read as one.
  EXPECT_THROW(read("HTTP/1.1 000 OK\r\nContent-Length: 0\r\n\r\n"), BridgeError);
  // 099 and 100 mark the boundary: three digits are not enough, the value must reach 100. 999
  // passes although it is no standard status.
  EXPECT_THROW(read("HTTP/1.1 099 Bas\r\nContent-Length: 0\r\n\r\n"), BridgeError);
  EXPECT_EQ(read("HTTP/1.1 100 Continue\r\n\r\n").status, 100);
  EXPECT_EQ(read("HTTP/1.1 999 Etrange\r\nContent-Length: 0\r\n\r\n").status, 999);
}

TEST(HttpAnswer, LengthBeyondTheBodyLimitFailsAtTheHeader) {
  // Body bytes in the same read as the header used to make the parser reserve
  // the announced length (here beyond any memory), then read on without limit.
  AnswerParser huge;
  EXPECT_EQ(read_into(huge, "HTTP/1.1 200 OK\r\nContent-Length: 777777777777777\r\n\r\nabc"),
            boost::beast::http::error::body_limit);
  AnswerParser over;
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + std::string(2000, 'x');
  EXPECT_EQ(read_into(over, answer, 1000), boost::beast::http::error::body_limit);
  AnswerParser within;
  // The limit is inclusive: 2000 bytes pass a limit of 2000.
  EXPECT_FALSE(read_into(within, answer, 2000));
  EXPECT_EQ(take_answer(within).body.size(), 2000U);
}

TEST(HttpAnswer, DescribedBodyIsCutOnACharacter) {
  // The cut is at 300 bytes, not characters. "é" takes two, so after 299 it would be split and is
  // dropped whole; after 298 it just fits. "€" takes three.
  HttpResponse answer{403, std::string(299, 'x') + "é et la suite", ""};
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(299, 'x'));
  answer.body = std::string(298, 'x') + "é et la suite";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(298, 'x') + "é");
  answer.body = std::string(300, 'x') + "€";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(300, 'x'));
  answer.body = std::string(299, 'x') + "€";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(299, 'x'));
  // An empty body drops the colon as well.
  answer.body.clear();
  EXPECT_EQ(describe_status(answer), "HTTP 403");
}

}  // namespace
}  // namespace bridge::net
