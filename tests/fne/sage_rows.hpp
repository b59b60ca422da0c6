#pragma once

#include "runtime/core/json.hpp"
#include "testing/sage_db/sage_db.hpp"

#include <filesystem>

namespace bridge::fne::test {

// Inserts {"TABLE": [row maps]} into the database with bound parameters.
// Lines take DO_Domaine, DO_Type, DO_Piece from `header` when they lack them.
void insert_rows(const standin::SageTestDatabase& db, const Json& tables);

Json read_json(const std::filesystem::path& path);

}  // namespace bridge::fne::test
