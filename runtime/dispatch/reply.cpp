#include "runtime/dispatch/reply.hpp"

#include "runtime/core/frame_text.hpp"

namespace bridge {

void ReadResult::write(std::string& out) const {
  if (const auto* rows = std::get_if<sql::Rows>(&value_)) {
    rows->write(out);
  } else {
    frame::append(out, std::get<Json>(value_));
  }
}

Reply Reply::read(ReadResult items, std::int64_t total) {
  Reply reply(Json(nullptr));
  reply.items_.emplace(std::move(items));
  reply.total_ = total;
  return reply;
}

Json Reply::to_json() && {
  if (!items_) return std::move(envelope_);
  return Json{{"success", true}, {"items", std::move(*items_).to_json()}, {"total", total_}};
}

void Reply::write(std::string& out) const {
  if (!items_) {
    frame::append(out, envelope_);
    return;
  }
  out += R"({"success":true,"items":)";
  items_->write(out);
  out += R"(,"total":)";
  frame::append_integer(out, total_);
  out += '}';
}

std::size_t Reply::frame_size_bound() const { return items_ ? items_->frame_size_bound() + 64 : 0; }

}  // namespace bridge
