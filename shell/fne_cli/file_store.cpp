#include "shell/fne_cli/file_store.hpp"

#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace bridge::fnecli {

namespace fs = std::filesystem;

FileFneStore::FileFneStore(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
}

void FileFneStore::append(const char* file, const Json& line) const {
  const fs::path path = folder_ / file;
  const bool fresh = !fs::exists(path);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw BridgeError(fmt::format("Écriture impossible: {}", path.string()));
  if (fresh) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
  }
  out << dump_log(line) << '\n';
}

void FileFneStore::log_api_call(const Json& record) { append("fne_api_calls.jsonl", record); }

void FileFneStore::update_certification(std::int64_t cert_id, const Json& fields) {
  append("fne_certifications.jsonl",
         Json{{"certification_id", cert_id}, {"at", iso_timestamp_now()}, {"fields", fields}});
}

void FileFneStore::update_balance_sticker(const Json& value) {
  Json config = get_config();
  if (!config.is_object()) config = Json::object();
  config["balance_sticker"] = value;
  platform::write_private_file_atomically(folder_ / "fne_config.json", dump_file(config));
}

Json FileFneStore::get_config() {
  std::ifstream in(folder_ / "fne_config.json", std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  try {
    return parse_bounded(text.str());
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace bridge::fnecli
