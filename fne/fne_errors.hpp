#pragma once

#include "runtime/core/json.hpp"
#include "runtime/core/values.hpp"

#include <string>

namespace bridge::fne {

// Any failure of an FNE call or check; `what()` is the French message.
class FneApiError : public BridgeError {
 public:
  FneApiError(std::string message, int status_code = 0, Json details = nullptr)
      : BridgeError(message),
        status_code_(status_code),
        message_(std::move(message)),
        details_(std::move(details)) {}

  // HTTP status, 0 when no HTTP response was obtained.
  int status_code() const { return status_code_; }
  const std::string& message() const { return message_; }
  const Json& details() const { return details_; }

 private:
  int status_code_;
  std::string message_;
  Json details_;
};

// HTTP 401.
class FneAuthError : public FneApiError {
 public:
  explicit FneAuthError(std::string message, Json details = nullptr)
      : FneApiError(std::move(message), 401, std::move(details)) {}
};

// HTTP 400 and every local validation failure.
class FneValidationError : public FneApiError {
 public:
  explicit FneValidationError(std::string message, Json details = nullptr)
      : FneApiError(std::move(message), 400, std::move(details)) {}
};

// HTTP 500.
class FneServerError : public FneApiError {
 public:
  explicit FneServerError(std::string message, Json details = nullptr)
      : FneApiError(std::move(message), 500, std::move(details)) {}
};

}  // namespace bridge::fne
