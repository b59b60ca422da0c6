#pragma once

// The certification store of fne-cli: JSON-lines files in one folder, readable
// by their owner only. The records it receives already have the key masked.
//   fne_api_calls.jsonl        one API call record a line
//   fne_certifications.jsonl   {certification_id, fields} a line
//   fne_config.json            {"balance_sticker": ...}

#include "fne/fne_api_client.hpp"

#include <filesystem>

namespace bridge::fnecli {

class FileFneStore : public fne::FneDB {
 public:
  explicit FileFneStore(std::filesystem::path folder);

  void log_api_call(const Json& record) override;
  void update_certification(std::int64_t cert_id, const Json& fields) override;
  void update_balance_sticker(const Json& value) override;
  Json get_config() override;

 private:
  void append(const char* file, const Json& line) const;

  std::filesystem::path folder_;
};

}  // namespace bridge::fnecli
