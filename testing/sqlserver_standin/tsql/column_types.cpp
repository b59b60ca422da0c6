#include "testing/sqlserver_standin/tsql/column_types.hpp"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

#include "testing/sqlserver_standin/tsql/tokenizer.hpp"

namespace standin {

namespace {

std::string leading_word(std::string_view declared) {
  std::string word;
  for (char c : declared) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') break;
    word += c;
  }
  return word;
}

// Microseconds since the epoch, never the same twice and never going back.
std::atomic<std::int64_t> last_version{0};

void fn_rowversion(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  std::int64_t previous = last_version.load();
  std::int64_t next = 0;
  do {
    next = now > previous ? now : previous + 1;
  } while (!last_version.compare_exchange_weak(previous, next));
  unsigned char bytes[8];
  for (int i = 7; i >= 0; --i) {  // big-endian, as SQL Server shows it
    bytes[i] = static_cast<unsigned char>(next & 0xFF);
    next >>= 8;
  }
  sqlite3_result_blob(ctx, bytes, sizeof bytes, SQLITE_TRANSIENT);
}

}  // namespace

bool is_row_version(std::string_view declared) {
  const std::string word = leading_word(declared);
  return iequals(word, "TIMESTAMP") || iequals(word, "ROWVERSION");
}

void register_row_version(sqlite3* db) {
  sqlite3_create_function_v2(db, "standin_rowversion", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                             fn_rowversion, nullptr, nullptr, nullptr);
}

std::optional<int> reported_length(std::string_view name, bool max, int length) {
  if (name == "text" || name == "image") return 2147483647;
  if (name == "ntext") return 1073741823;
  if (name == "binary" || name == "varbinary") return max ? -1 : length;
  return std::nullopt;
}

std::optional<int> fractional_digits(std::string_view name, std::string_view declared) {
  if (name != "datetime2" && name != "time" && name != "datetimeoffset") return std::nullopt;
  const size_t open = declared.find('(');
  if (open == std::string_view::npos) return 7;
  int digits = 0;
  for (size_t i = open + 1;
       i < declared.size() && std::isdigit(static_cast<unsigned char>(declared[i])); ++i)
    digits = digits * 10 + (declared[i] - '0');
  return digits;
}

}  // namespace standin
