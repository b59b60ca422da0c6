#pragma once

// How the HTTP clients read an answer, whatever stream it comes on: Beast's
// response parser, then the status, body and Content-Type taken from it.

#include "runtime/net/http_client.hpp"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

namespace bridge::net {

using AnswerParser = boost::beast::http::response_parser<boost::beast::http::string_body>;

// The answer of a parser that read a complete message. Throws BridgeError on
// a status below 100: the parser takes any three digits, but "000" is no HTTP
// status and would read as "no answer" (status 0) further on.
HttpResponse take_answer(AnswerParser& parser);

}  // namespace bridge::net
