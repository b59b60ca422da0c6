#pragma once

// The stand-in driver's SQLSERVER_CI collation for a bench's own SQLite
// connection, which writes the indexes that use it: on the benches'
// upper-case ASCII keys a plain case- and trailing-blank-blind comparison
// orders as the driver's ICU one does.

#include <sqlite3.h>

#include <cctype>
#include <string_view>

namespace bridge::bench {

inline int ascii_ci(void*, int left_size, const void* left, int right_size, const void* right) {
  std::string_view a(static_cast<const char*>(left), static_cast<std::size_t>(left_size));
  std::string_view b(static_cast<const char*>(right), static_cast<std::size_t>(right_size));
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = std::toupper(static_cast<unsigned char>(a[i]));
    const int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline void register_sqlserver_ci(sqlite3* db) {
  sqlite3_create_collation(db, "SQLSERVER_CI", SQLITE_UTF8, nullptr, ascii_ci);
}

}  // namespace bridge::bench
