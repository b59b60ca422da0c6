#include "local_modules/sqlite_db.hpp"

#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"

#include <sqlite3.h>

#include <climits>

namespace bridge::local {

std::string last_error(sqlite3* db) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  return message != nullptr ? message : "erreur SQLite inconnue";
}

SqliteDb::SqliteDb(const std::filesystem::path& path, std::chrono::milliseconds busy_timeout) {
  // No SQLITE_OPEN_CREATE: a path that vanished since it was found must fail,
  // not leave an empty database behind.
  const std::string name = platform::path_to_utf8(path);
  const int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = last_error(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw BridgeError(message);
  }
  sqlite3_extended_result_codes(db_, 1);
  const auto ms = busy_timeout.count();
  sqlite3_busy_timeout(db_, static_cast<int>(ms > INT_MAX ? INT_MAX : ms));
}

SqliteDb::~SqliteDb() { sqlite3_close_v2(db_); }

void SqliteDb::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : last_error(db_);
    sqlite3_free(message);
    throw BridgeError(text);
  }
}

bool SqliteDb::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

Statement::Statement(const SqliteDb& db, std::string_view sql) : db_(db.handle()) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    throw BridgeError(last_error(db_));
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, const Json& value) {
  int rc = SQLITE_OK;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int(stmt_, index, value.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt_, index, value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      rc = number <= static_cast<std::uint64_t>(INT64_MAX)
               ? sqlite3_bind_int64(stmt_, index, static_cast<std::int64_t>(number))
               : sqlite3_bind_double(stmt_, index, static_cast<double>(number));
      break;
    }
    case Json::value_t::number_float:
      rc = sqlite3_bind_double(stmt_, index, value.get<double>());
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
      break;
    }
    default: {
      const std::string text = dump_log(value);
      rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) throw BridgeError(last_error(db_));
}

void Statement::bind_all(const std::vector<Json>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
}

int Statement::try_step() { return sqlite3_step(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw BridgeError(last_error(db_));
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Json Statement::row() const {
  Json row = Json::object();
  const int count = sqlite3_column_count(stmt_);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt_, i);
    Json& cell = row[name != nullptr ? name : ""];
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
        break;
      case SQLITE_FLOAT:
        cell = sqlite3_column_double(stmt_, i);
        break;
      case SQLITE_NULL:
        cell = nullptr;
        break;
      default: {
        // Text, and blobs read as their bytes: the outgoing dump replaces
        // anything that is not UTF-8.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        const int size = sqlite3_column_bytes(stmt_, i);
        cell = data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
        break;
      }
    }
  }
  return row;
}

Json Statement::all_rows() {
  Json rows = Json::array();
  while (step()) rows.push_back(row());
  return rows;
}

}  // namespace bridge::local
