#pragma once

#include "runtime/core/json.hpp"
#include "runtime/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace bridge::test {

// A program layout in a temporary folder: <root>/a/b/bin is the program
// (base) directory, so its parent and grandparent are inside the folder too;
// <root>/work is the working directory; the data directory is overridden to
// <root>/data. bridge_config.json is written beside the program.
class LocalModulesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path base_dir() const { return tmp_.path() / "a" / "b" / "bin"; }
  std::filesystem::path work_dir() const { return tmp_.path() / "work"; }

  void write_bridge_config(const Json& config) const;
  // A database at `path` with the schema of `module` (fne, transit, camions,
  // gmao, tva), then `sql` run on it.
  std::filesystem::path create_db(const std::filesystem::path& path, const std::string& module,
                                  const std::string& sql = "") const;
  // `sql` on an existing database, rows as maps (checked independently of the
  // bridge's own SQLite layer).
  static Json query(const std::filesystem::path& db, const std::string& sql);
  static void run(const std::filesystem::path& db, const std::string& sql);

  // One request through a real dispatcher with every route of the bridge.
  static Json dispatch(const std::string& endpoint, Json params = Json::object());

  TempDir tmp_;

 private:
  std::unique_ptr<platform::ScopedLayout> layout_;
};

}  // namespace bridge::test
