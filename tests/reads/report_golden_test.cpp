// Golden reports: each folder of testing/report_golden holds one request
// (`request.json`: the endpoint and its parameters) and the rows it must
// return on the demo data (`expected.json`), compared exactly: key order,
// values and their JSON types (a decimal is text with its scale, an integer
// a number, 1.0 is not 1). The requests go through the real route tables.
//
// BRIDGE_GOLDEN_WRITE=1 writes the rows a folder got to its `expected.json`
// instead of comparing: read them before committing.
#include "routes/all_routes.hpp"
#include "runtime/core/log.hpp"
#include "tests/reads/sage_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace bridge::test {
namespace {

namespace fs = std::filesystem;

Json read_json(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("fichier absent: " + path.string());
  return Json::parse(in);
}

std::vector<fs::path> golden_folders() {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(REPORT_GOLDEN_DIR)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

TEST(RouteTables, TheRealTablesHoldEachEndpointOnce) {
  // Building them refuses a duplicate; the sets below say the same from outside.
  const RouteTables tables = build_route_tables();
  std::set<std::string> reads;
  for (const ReadRoute& route : tables.reads()) {
    EXPECT_TRUE(reads.insert(route.endpoint).second) << route.endpoint;
  }
  std::set<std::string> writes;
  for (const WriteRoute& route : tables.writes()) {
    EXPECT_TRUE(writes.insert(route.endpoint).second) << route.endpoint;
  }
  EXPECT_TRUE(reads.contains("sage/documents"));
  EXPECT_TRUE(writes.contains("sage/documents"));
}

TEST(ReportGolden, EveryReportGivesItsExpectedRows) {
  const bool write = std::getenv("BRIDGE_GOLDEN_WRITE") != nullptr;
  const std::vector<fs::path> folders = golden_folders();
  ASSERT_FALSE(folders.empty());
  SageFixture sage;
  sage.routes = build_route_tables();
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.filename().string());
    const Json request = read_json(folder / "request.json");
    const Json rows = sage.read(request.at("endpoint").get<std::string>(),
                                request.value("params", Json::object()));
    if (write) {
      std::ofstream(folder / "expected.json") << rows.dump(2) << "\n";
      continue;
    }
    // Dumps compare types too: nlohmann's equality takes 1 and 1.0 as equal.
    EXPECT_EQ(rows.dump(2), read_json(folder / "expected.json").dump(2));
  }
}

}  // namespace
}  // namespace bridge::test
