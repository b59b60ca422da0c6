#pragma once

// How the HTTP clients read an answer, whatever stream it comes on: Beast's
// response parser, fed the header first and then the body, and the status,
// body and Content-Type taken from it.

#include "runtime/net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

namespace bridge::net {

using AnswerParser = boost::beast::http::response_parser<boost::beast::http::string_body>;

// Reads one answer into `parser` (its body limit set) and gives the error, if
// any. The header comes first and on its own: reading header and body in one
// go, Beast carries on past a Content-Length beyond the body limit when body
// bytes follow in the same read, reserving the announced length (any size)
// and reading the body without limit.
template <typename Stream>
boost::asio::awaitable<boost::system::error_code> read_answer(Stream& stream,
                                                              boost::beast::flat_buffer& buffer,
                                                              AnswerParser& parser) {
  namespace http = boost::beast::http;
  boost::system::error_code ec;
  co_await http::async_read_header(stream, buffer, parser,
                                   boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  if (!ec) {
    co_await http::async_read(stream, buffer, parser,
                              boost::asio::redirect_error(boost::asio::use_awaitable, ec));
  }
  co_return ec;
}

// The answer of a parser that read a complete message. Throws BridgeError on
// a status below 100: the parser takes any three digits, but "000" is no HTTP
// status and would read as "no answer" (status 0) further on.
HttpResponse take_answer(AnswerParser& parser);

}  // namespace bridge::net
