/*
 * Checks how the path of each module's SQLite file is chosen: a configured path that exists, then
 * known names in known folders, then a default name. Each test lays out files in the temporary
 * program tree and compares the returned string. Files are added step by step, so that each new
 * one must outrank those already there. The truck database has an extra step that opens the
 * candidates and looks for its table.
 */
#include "local_modules/local_paths.hpp"
#include "runtime/core/log.hpp"
#include "tests/local_modules/local_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace bridge::local {
namespace {

namespace fs = std::filesystem;
using test::LocalModulesTest;

using LocalPaths = LocalModulesTest;

// Both files exist, so the file beside the program would be found if the configured path did not
// come first.
TEST_F(LocalPaths, ConfiguredPathWinsWhenItExists) {
  const fs::path configured = create_db(tmp_ / "elsewhere" / "t.db", "transit");
  create_db(base_dir() / "transit.db", "transit");
  write_bridge_config({{"sqlite_paths", {{"transit", configured.string()}}}});
  EXPECT_EQ(_transit_db(), configured.string());
}

TEST_F(LocalPaths, RelativeConfiguredPathIsTestedAgainstTheWorkingDirectory) {
  create_db(work_dir() / "w" / "gmao.db", "gmao");
  write_bridge_config({{"sqlite_paths", {{"gmao", "w/gmao.db"}}}});
  // The path comes back as it was written, still relative, and is not joined to the working
  // directory.
  EXPECT_EQ(_gmao_db(), "w/gmao.db");
  // Beside the program only, it does not count as configured.
  write_bridge_config({{"sqlite_paths", {{"gmao", "x/gmao.db"}}}});
  create_db(base_dir() / "x" / "gmao.db", "gmao");
  // x/gmao.db exists under the program folder but not under the working directory, so the result
  // is the default name.
  EXPECT_EQ(_gmao_db(), "gmao.db");
}

TEST_F(LocalPaths, MissingConfiguredPathFallsBackByNameThenDirectory) {
  write_bridge_config({{"sqlite_paths", {{"transit", (tmp_ / "gone.db").string()}}}});
  EXPECT_EQ(_transit_db(), "transit.db");  // nothing anywhere: the default name

  // A later name in the base dir loses to an earlier name in the grandparent.
  const fs::path grandparent = base_dir().parent_path().parent_path();
  // Names form the outer loop and folders the inner one: modules/transit.db is tried in every
  // folder before plain transit.db is tried in any. The file two levels up therefore wins over the
  // one in the program folder.
  create_db(base_dir() / "transit.db", "transit");
  create_db(grandparent / "modules" / "transit.db", "transit");
  EXPECT_EQ(_transit_db(), (grandparent / "modules" / "transit.db").string());

  // For one name, the base dir comes before its parent.
  create_db(base_dir().parent_path() / "modules" / "transit.db", "transit");
  EXPECT_EQ(_transit_db(), (base_dir().parent_path() / "modules" / "transit.db").string());
  create_db(base_dir() / "modules" / "transit.db", "transit");
  EXPECT_EQ(_transit_db(), (base_dir() / "modules" / "transit.db").string());
}

TEST_F(LocalPaths, UnreadableOrOddConfigurationIsIgnored) {
  create_db(base_dir() / "data" / "fne_data.db", "fne");
  std::ofstream(base_dir() / "bridge_config.json") << "{ pas du json";
  EXPECT_EQ(_fne_db(), (base_dir() / "data" / "fne_data.db").string());
  // Two plain strings make a JSON array here, so sqlite_paths is valid JSON of the wrong type and
  // the search by name must still work.
  write_bridge_config({{"sqlite_paths", {"fne", "liste"}}});
  EXPECT_EQ(_fne_db(), (base_dir() / "data" / "fne_data.db").string());
}

// With no file present the path functions still return a name, whereas the lookup beneath them
// reports nullopt.
TEST_F(LocalPaths, DefaultNamesWhenNothingIsFound) {
  EXPECT_EQ(_fne_db(), "fne_data.db");
  EXPECT_EQ(_gmao_db(), "gmao.db");
  EXPECT_EQ(_tva_db(), "data/tva_comptes.db");
  EXPECT_EQ(_camions_db(), "camions.db");
  EXPECT_EQ(_get_configured_db_path("fne", {"fne_data.db"}), std::nullopt);
}

TEST_F(LocalPaths, TrucksProbeChoosesTheFileHoldingTheVehiclesTable) {
  // data/camions.db comes first but belongs to another application.
  const fs::path first = base_dir() / "data" / "camions.db";
  fs::create_directories(first.parent_path());
  // A valid database without the vehicles table, so existence alone cannot decide between the two
  // files.
  run(first, "CREATE TABLE autre (id INTEGER PRIMARY KEY);");
  const fs::path second = create_db(base_dir().parent_path() / "camions.db", "camions");

  log::Capture capture;
  EXPECT_EQ(_camions_db(), second.string());
  EXPECT_TRUE(capture.contains("[BRIDGE] Camions DB sélectionnée: " + second.string()));

  // Without any vehicles table: the first candidate.
  fs::remove(second);
  // The fallback returns the first candidate even though its table is missing.
  EXPECT_EQ(_camions_db(), first.string());
}

TEST_F(LocalPaths, TrucksProbeSkipsFilesThatAreNoDatabaseAndRepeatedPaths) {
  fs::create_directories(base_dir() / "data");
  // Plain text under the first candidate's name: the probe has to pass over it without failing the
  // whole lookup.
  std::ofstream(base_dir() / "data" / "camions.db") << "ceci n'est pas une base SQLite";
  const fs::path good = create_db(base_dir() / "camions.db", "camions");
  // The same file configured and found again counts once, in first place.
  write_bridge_config({{"sqlite_paths", {{"camions", good.string()}}}});
  EXPECT_EQ(_camions_db(), good.string());
  // Being configured does not exempt a file from the probe: the text file now leads the list and
  // the usable database is still chosen.
  write_bridge_config(
      {{"sqlite_paths", {{"camions", (base_dir() / "data" / "camions.db").string()}}}});
  EXPECT_EQ(_camions_db(), good.string());
}

}  // namespace
}  // namespace bridge::local
