#pragma once

// A certification store that keeps every call the FNE client makes on it, in
// order, and can be told to fail. Test equipment only.

#include "fne/fne_api_client.hpp"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bridge::fnesim {

class RecordingFneStore : public fne::FneDB {
 public:
  struct Update {
    std::int64_t cert_id;
    Json fields;
  };

  void log_api_call(const Json& record) override {
    const std::lock_guard lock(mutex_);
    if (fail_) throw std::runtime_error("magasin indisponible");
    api_calls_.push_back(record);
  }
  void update_certification(std::int64_t cert_id, const Json& fields) override {
    const std::lock_guard lock(mutex_);
    if (fail_) throw std::runtime_error("magasin indisponible");
    updates_.push_back({cert_id, fields});
  }
  void update_balance_sticker(const Json& value) override {
    const std::lock_guard lock(mutex_);
    if (fail_) throw std::runtime_error("magasin indisponible");
    stickers_.push_back(value);
    if (!config_.is_object()) config_ = Json::object();
    config_["balance_sticker"] = value;
  }
  Json get_config() override {
    const std::lock_guard lock(mutex_);
    return config_;
  }

  void set_config(Json config) {
    const std::lock_guard lock(mutex_);
    config_ = std::move(config);
  }
  // Every later call fails (get_config excepted).
  void set_failing(bool fail) {
    const std::lock_guard lock(mutex_);
    fail_ = fail;
  }
  std::vector<Json> api_calls() const {
    const std::lock_guard lock(mutex_);
    return api_calls_;
  }
  std::vector<Update> updates() const {
    const std::lock_guard lock(mutex_);
    return updates_;
  }
  std::vector<Json> stickers() const {
    const std::lock_guard lock(mutex_);
    return stickers_;
  }

 private:
  mutable std::mutex mutex_;
  bool fail_ = false;
  std::vector<Json> api_calls_;
  std::vector<Update> updates_;
  std::vector<Json> stickers_;
  Json config_ = nullptr;
};

}  // namespace bridge::fnesim
