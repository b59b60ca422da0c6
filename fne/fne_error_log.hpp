#pragma once

// Durable journal of FNE certification errors in a local SQLite file, with a
// resolution workflow (unresolved, resolved, ignored), filters, statistics,
// search and retention. Every operation opens its own connection.

#include "runtime/core/json.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bridge::fne {

inline constexpr std::string_view kFneDbFileName = "fne_data.db";

// One entry to record; the optional fields are stored as null when unset.
struct ErrorEntry {
  std::string error_type;
  std::string error_message;
  std::string error_level = "error";
  Json do_piece = nullptr;
  Json invoice_type = nullptr;
  Json stage = nullptr;
  Json error_details = nullptr;
  Json stack_trace = nullptr;
  Json user_action = nullptr;
  Json certification_id = nullptr;
  Json context_data = nullptr;  // a map; stored as JSON text when not empty
};

// Filters of get_errors; an unset or empty filter is not applied.
struct ErrorFilter {
  std::optional<std::string> error_type;
  std::optional<std::string> error_level;
  std::optional<std::string> do_piece;
  std::optional<std::string> resolution_status;
  std::optional<std::string> date_from;  // compared as text with the local ISO timestamp
  std::optional<std::string> date_to;
  std::int64_t limit = 100;
  std::int64_t offset = 0;
};

class FneErrorLog {
 public:
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

  // The given file, or the located one; creates the file, table and indexes
  // when missing. Throws BridgeError when the file cannot be opened.
  explicit FneErrorLog(std::optional<std::filesystem::path> db_path = std::nullopt,
                       std::chrono::milliseconds busy_timeout = kDefaultBusyTimeout);

  const std::filesystem::path& db_path() const { return db_path_; }

  std::int64_t log_error(const ErrorEntry& entry);
  Json get_error(std::int64_t error_id) const;  // null when there is none
  Json get_errors(const ErrorFilter& filter = {}) const;
  Json get_unresolved_errors(std::int64_t limit = 50) const;
  Json get_errors_by_piece(const std::string& do_piece) const;
  Json get_error_stats() const;
  // Every key must be a column other than `id`; otherwise nothing changes and
  // BridgeError is thrown. False for an empty map or a missing entry.
  bool update_error(std::int64_t error_id, const Json& updates);
  bool resolve_error(std::int64_t error_id, const std::string& resolved_by,
                     const std::optional<std::string>& resolution_notes = std::nullopt);
  bool ignore_error(std::int64_t error_id, const std::string& ignored_by,
                    const std::optional<std::string>& reason = std::nullopt);
  bool delete_error(std::int64_t error_id);
  // Resolved entries resolved more than `days` days ago; returns how many went.
  std::int64_t delete_old_errors(int days = 90);
  // Message, details or document number containing the term (LIKE, ASCII case ignored).
  Json search_errors(const std::string& search_term, std::int64_t limit = 50) const;

 private:
  std::filesystem::path db_path_;
  std::chrono::milliseconds busy_timeout_;
};

// Where the shared journal lives: LOCALAPPDATA (else APPDATA) plus "Velquor"
// for the installed program, else the program's folder; a copy shipped beside
// the program seeds a missing file.
std::filesystem::path _get_fne_db_path_local();

// The one shared journal, created on first use under a lock; a failed
// creation throws and the next call tries again.
FneErrorLog& get_error_log();

}  // namespace bridge::fne
