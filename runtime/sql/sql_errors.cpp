#include "runtime/sql/sql_errors.hpp"

#include "runtime/sql/odbc.hpp"

namespace bridge::sql {

bool has_native_error(const std::exception& error, int native) {
  const auto* odbc = dynamic_cast<const OdbcError*>(&error);
  return odbc != nullptr && odbc->has_native(native);
}

bool is_missing_object(const std::exception& error) {
  return has_native_error(error, kInvalidObject);
}

bool is_missing_column(const std::exception& error) {
  return has_native_error(error, kInvalidColumn);
}

bool is_duplicate_key(const std::exception& error) {
  return has_native_error(error, kDuplicateIndex) || has_native_error(error, kDuplicateKey);
}

}  // namespace bridge::sql
