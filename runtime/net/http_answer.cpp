#include "runtime/net/http_answer.hpp"

#include <fmt/format.h>

namespace bridge::net {

HttpResponse take_answer(AnswerParser& parser) {
  auto answer = parser.release();
  const unsigned status = answer.result_int();
  if (status < 100) throw BridgeError(fmt::format("statut HTTP invalide: {:03}", status));
  std::string content_type(answer[boost::beast::http::field::content_type]);
  return HttpResponse{static_cast<int>(status), std::move(answer.body()), std::move(content_type)};
}

}  // namespace bridge::net
