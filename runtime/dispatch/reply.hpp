#pragma once

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace bridge {

// A response envelope as the dispatcher builds it. A read's rows stay as the
// handler gave them until the frame is written from them.
class Reply {
 public:
  Reply() = default;
  Reply(Json envelope) : envelope_(std::move(envelope)) {}  // NOLINT: implicit by design
  // {"success": true, "items": items, "total": total}
  static Reply read(ReadResult items, std::int64_t total);

  Json to_json() &&;
  // Appends the envelope as dump_frame writes it.
  void write(std::string& out) const;
  // At least the size `write` appends, where it is cheap to know; else 0.
  std::size_t frame_size_bound() const;

 private:
  Json envelope_;
  std::optional<ReadResult> items_;
  std::int64_t total_ = 0;
};

}  // namespace bridge
