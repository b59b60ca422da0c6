#include "runtime/net/http_answer.hpp"
#include "runtime/net/http_client.hpp"

#include <gtest/gtest.h>
#include <boost/asio/buffer.hpp>

#include <string>
#include <string_view>

namespace bridge::net {
namespace {

// The answer as the clients read it, from bytes received in one piece.
HttpResponse read(std::string_view bytes) {
  AnswerParser parser;
  boost::system::error_code ec;
  parser.eager(true);
  parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
  if (!parser.is_done()) parser.put_eof(ec);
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
  EXPECT_THROW(read("HTTP/1.1 099 Bas\r\nContent-Length: 0\r\n\r\n"), BridgeError);
  EXPECT_EQ(read("HTTP/1.1 100 Continue\r\n\r\n").status, 100);
  EXPECT_EQ(read("HTTP/1.1 999 Etrange\r\nContent-Length: 0\r\n\r\n").status, 999);
}

TEST(HttpAnswer, DescribedBodyIsCutOnACharacter) {
  HttpResponse answer{403, std::string(299, 'x') + "é et la suite", ""};
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(299, 'x'));
  answer.body = std::string(298, 'x') + "é et la suite";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(298, 'x') + "é");
  answer.body = std::string(300, 'x') + "€";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(300, 'x'));
  answer.body = std::string(299, 'x') + "€";
  EXPECT_EQ(describe_status(answer), "HTTP 403: " + std::string(299, 'x'));
  answer.body.clear();
  EXPECT_EQ(describe_status(answer), "HTTP 403");
}

}  // namespace
}  // namespace bridge::net
