#include "replication/replication_tables.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace bridge::replication {
namespace {

using ::testing::ElementsAre;

// Every table the handlers' statements name after FROM, JOIN, INTO or UPDATE
// with an F_, P_ or NUVARO_ prefix (any letter case), as written.
std::set<std::string> tables_named_by_handlers() {
  const std::filesystem::path root = BRIDGE_SOURCE_DIR;
  std::vector<std::filesystem::path> files = {root / "fne" / "fne_endpoints.cpp"};
  for (const char* folder : {"reads", "writes"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder))
      if (entry.path().extension() == ".cpp") files.push_back(entry.path());
  }
  const boost::regex named(R"(\b(?:FROM|JOIN|INTO|UPDATE)\s+([A-Za-z_][A-Za-z0-9_.]*))",
                           boost::regex::icase);
  const boost::regex prefixed("^(F_|P_|NUVARO_)", boost::regex::icase);
  std::set<std::string> tables;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (boost::sregex_iterator it(source.begin(), source.end(), named), end; it != end; ++it) {
      const std::string name = (*it)[1];
      if (boost::regex_search(name, prefixed)) tables.insert(name);
    }
  }
  return tables;
}

TEST(DefaultReplicationTables, HoldEveryTableTheHandlersName) {
  const auto& defaults = _default_replication_tables();
  EXPECT_EQ(defaults.size(), 36U);
  EXPECT_TRUE(std::is_sorted(defaults.begin(), defaults.end()));
  for (const char* fixed : {"F_ARTICLE", "F_COMPTET", "F_ENUMDOC", "F_REGLECH", "F_ARTSTOCK",
                            "F_DOCLIGNE", "F_DOCENTETE", "F_ECRITUREC", "F_CREGLEMENT"}) {
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), fixed), defaults.end()) << fixed;
  }
  const std::set<std::string> named = tables_named_by_handlers();
  EXPECT_GE(named.size(), 10U);  // the scan does find the handlers' statements
  for (const std::string& table : named) {
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), table), defaults.end())
        << table << " is named by a handler but missing from the default list";
  }
}

TEST(ReplicationTables, ListTrimmedAndExcludedByWholeEntry) {
  EXPECT_EQ(_get_replication_tables(Json::object()), _default_replication_tables());
  const Json cfg = {
      {"tables", {" F_ARTICLE ", "", nullptr, "dbo.F_ARTICLE", "F_COMPTET", "P_DOSSIER"}},
      {"exclude_tables", {"f_article", " p_dossier "}}};
  EXPECT_THAT(_get_replication_tables(cfg), ElementsAre("dbo.F_ARTICLE", "F_COMPTET"));
  const auto without = _get_replication_tables({{"exclude_tables", {"F_DOCLIGNE"}}});
  EXPECT_EQ(without.size(), 35U);
  EXPECT_EQ(std::find(without.begin(), without.end(), "F_DOCLIGNE"), without.end());
}

}  // namespace
}  // namespace bridge::replication
