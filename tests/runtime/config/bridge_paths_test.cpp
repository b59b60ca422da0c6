#include "runtime/config/bridge_paths.hpp"

#include "runtime/core/values.hpp"
#include "tests/runtime/config/config_fixture.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge::paths {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Paths = std::vector<fs::path>;

class PathsTest : public test::ConfigLayoutTest {};

TEST_F(PathsTest, PackagedDirectoryLists) {
  EXPECT_THAT(get_persistent_config_dirs(), ElementsAre(program_dir(), data_dir(), work_dir()));
  EXPECT_TRUE(fs::is_directory(data_dir()));
  EXPECT_THAT(get_template_config_dirs(),
              ElementsAre(tmp_.path() / "app", resource_dir(), resource_dir() / "dist"));
  // Extra folders come first; a file stands for its folder; repeats are dropped.
  const auto extra = write(tmp_.path() / "extra", "x.json", "{}");
  EXPECT_THAT(get_template_config_dirs({"", extra, extra.parent_path(), tmp_.path() / "app"}),
              ElementsAre(extra.parent_path(), tmp_.path() / "app", resource_dir(),
                          resource_dir() / "dist"));
}

TEST_F(PathsTest, UnpackagedDirectoryLists) {
  apply(false);
  EXPECT_EQ(get_bridge_data_dir(), program_dir());
  EXPECT_THAT(get_persistent_config_dirs(),
              ElementsAre(program_dir(), program_dir() / "dist", work_dir()));
  EXPECT_THAT(get_template_config_dirs(), ElementsAre(program_dir(), program_dir() / "dist"));
  // An overridden data directory is searched too, so what is saved there is read back.
  set_env("TELVARA_BRIDGE_DATA_DIR", (tmp_.path() / "over").string());
  EXPECT_THAT(get_persistent_config_dirs(),
              ElementsAre(program_dir(), tmp_.path() / "over", program_dir() / "dist", work_dir()));
}

TEST_F(PathsTest, DataDirectoryChoice) {
  EXPECT_EQ(get_bridge_data_dir(), data_dir());

  set_env("TELVARA_BRIDGE_DATA_DIR", "   ");
  EXPECT_EQ(get_bridge_data_dir(), data_dir());

  const auto missing = tmp_.path() / "nested" / "override";
  set_env("TELVARA_BRIDGE_DATA_DIR", "  " + missing.string() + " ");
  EXPECT_EQ(get_bridge_data_dir(), missing);
  EXPECT_TRUE(fs::is_directory(missing));
  unset_env("TELVARA_BRIDGE_DATA_DIR");

  set_env("LOCALAPPDATA", "");
  set_env("APPDATA", (tmp_.path() / "roaming").string());
  EXPECT_EQ(get_bridge_data_dir(), tmp_.path() / "roaming" / "TelvaraBridge");
  EXPECT_TRUE(fs::is_directory(tmp_.path() / "roaming" / "TelvaraBridge"));

  unset_env("APPDATA");
  EXPECT_EQ(get_bridge_data_dir(), resource_dir());
}

TEST_F(PathsTest, PushDirResolvesAndSkips) {
  Paths dirs;
  _push_dir(dirs, "");
  _push_dir(dirs, tmp_.path() / "a" / ".." / "b" / "");
  _push_dir(dirs, tmp_.path() / "b");
  const auto file = write(tmp_.path() / "c", "f.txt", "x");
  _push_dir(dirs, file);
  fs::create_directory_symlink(tmp_.path() / "c", tmp_.path() / "link");
  _push_dir(dirs, tmp_.path() / "link");
  EXPECT_THAT(dirs, ElementsAre(tmp_.path() / "b", tmp_.path() / "c"));
}

TEST_F(PathsTest, ConfigScore) {
  struct Case {
    const char* file;
    const char* json;
    int score;
  };
  const Case cases[] = {
      {"config.json", R"({})", 0},
      {"config.json", R"({"vps_url":"u","company_id":7,"api_key":"k"})", 3},
      {"config.json", R"({"server":"S","database":"D"})", 20},
      {"bridge_config.json", R"({"server":"S","database":"D"})", 20},
      {"other.json", R"({"server":"S","database":"D"})", 0},
      {"config.json", R"({"server":"   ","database":null,"company_id":""})", 0},
      {"config.json", R"({"replica_source":{"server":"R","database":"RD"}})", 8},
      {"config.json", R"({"replica_source":"R","replication":["x"]})", 0},
      {"config.json", R"({"replication":{"target_server":"T","target_database":"TD"}})", 8},
      {"config.json", R"({"replication":{"target":{"server":"T","database":"TD"}}})", 0},
      {"config.json",
       R"({"vps_url":"u","company_id":"c","api_key":"k","server":"s","database":"d",
           "replica_source":{"server":"r","database":"rd"},
           "replication":{"target_server":"t","target_database":"td"}})",
       39},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_config_score(c.file, Json::parse(c.json)), c.score) << c.file << " " << c.json;
  }
}

TEST_F(PathsTest, LoadKeepsTheBestCopy) {
  const std::string low = R"({"vps_url":"u","company_id":"c","api_key":"k"})";
  const std::string high = R"({"server":"S","database":"D"})";
  struct Placed {
    fs::path dir;
    std::string json;
  };
  struct Case {
    const char* name;
    std::vector<Placed> copies;
    std::string expected;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<Case> cases = {
      {"score 3 persistent loses to template",
       {{program_dir(), low}, {resource_dir(), high}},
       high},
      {"tie: program dir first",
       {{data_dir(), R"({"server":"B"})"}, {program_dir(), R"({"server":"A"})"}},
       R"({"server":"A"})"},
      {"tie: data dir before working dir",
       {{work_dir(), R"({"id":"W"})"}, {data_dir(), R"({"id":"D"})"}},
       R"({"id":"D"})"},
      {"tie: working dir before templates",
       {{tmp_.path() / "app", R"({"id":"T"})"}, {work_dir(), R"({"id":"W"})"}},
       R"({"id":"W"})"},
      {"byte-order mark skipped", {{program_dir(), bom + high}, {data_dir(), low}}, high},
      {"non-object and broken ignored",
       {{program_dir(), R"(["server","S"])"}, {data_dir(), "{\"server\":"}, {work_dir(), low}},
       low},
  };
  for (const auto& c : cases) {
    for (const auto& dir :
         {program_dir(), data_dir(), work_dir(), resource_dir(), tmp_.path() / "app"}) {
      fs::remove(dir / "config.json");
    }
    for (const auto& copy : c.copies) write(copy.dir, "config.json", copy.json);
    EXPECT_EQ(load_json_config("config.json"), Json::parse(c.expected)) << c.name;
  }
}

TEST_F(PathsTest, LoadWithoutCopyGivesTheDefault) {
  EXPECT_EQ(load_json_config("bridge_config.json"), Json::object());
  const Json fallback = {{"vps_url", "wss://x"}};
  EXPECT_EQ(load_json_config("bridge_config.json", fallback), fallback);
  // A copy is returned as found, never merged with the default.
  write(work_dir(), "bridge_config.json", R"({"company_id":"9"})");
  EXPECT_EQ(load_json_config("bridge_config.json", fallback), Json({{"company_id", "9"}}));
  // Extra folders are searched after the built-in ones.
  const auto extra = tmp_.path() / "extra";
  write(extra, "config.json", R"({"server":"S"})");
  EXPECT_EQ(load_json_config("config.json", Json::object(), {extra}), Json({{"server", "S"}}));
}

TEST_F(PathsTest, ResolveExistingTakesTheFirstCopyInOrder) {
  EXPECT_EQ(resolve_existing_config_path("config.json"), std::nullopt);
  write(resource_dir(), "config.json", R"({"server":"S","database":"D"})");
  EXPECT_EQ(resolve_existing_config_path("config.json"), resource_dir() / "config.json");
  write(work_dir(), "config.json", "{}");
  EXPECT_EQ(resolve_existing_config_path("config.json"), work_dir() / "config.json");
  write(data_dir(), "config.json", "not json");
  EXPECT_EQ(resolve_existing_config_path("config.json"), data_dir() / "config.json");
}

TEST_F(PathsTest, PersistentPathChoice) {
  // No copy anywhere: the data directory, though the program folder is writable.
  EXPECT_EQ(resolve_persistent_config_path("config.json"), data_dir() / "config.json");
  // A template copy is never a write target.
  write(resource_dir(), "config.json", "{}");
  EXPECT_EQ(resolve_persistent_config_path("config.json"), data_dir() / "config.json");
  // An existing copy wins over the data directory, the program folder's first.
  write(work_dir(), "config.json", "{}");
  EXPECT_EQ(resolve_persistent_config_path("config.json"), work_dir() / "config.json");
  write(data_dir(), "config.json", "{}");
  write(program_dir(), "config.json", "{}");
  EXPECT_EQ(resolve_persistent_config_path("config.json"), program_dir() / "config.json");
}

TEST_F(PathsTest, UnwritableDataDirectoryMovesOn) {
  // Tests run as root: a folder under a regular file is what cannot be written.
  write(tmp_.path(), "blocker", "x");
  set_env("LOCALAPPDATA", (tmp_.path() / "blocker").string());
  EXPECT_FALSE(_can_write(tmp_.path() / "blocker" / "TelvaraBridge" / "config.json"));
  EXPECT_EQ(resolve_persistent_config_path("config.json"), program_dir() / "config.json");
}

TEST_F(PathsTest, NothingWritableGivesTheProgramFolder) {
  const auto blocker = write(tmp_.path(), "blocker", "x");
  platform::Layout layout;
  layout.program_dir = blocker / "bin";
  layout.resource_dir = blocker / "bin" / "resources";
  layout.working_dir = blocker / "work";
  layout.packaged = true;
  layout.environment = std::map<std::string, std::string>{{"LOCALAPPDATA", blocker.string()}};
  const platform::ScopedLayout scoped(layout);
  EXPECT_EQ(resolve_persistent_config_path("config.json"), blocker / "bin" / "config.json");
  try {
    save_json_config("config.json", Json::object());
    FAIL() << "the save should fail";
  } catch (const BridgeError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Impossible d'écrire le fichier"));
  }
}

TEST_F(PathsTest, CanWriteLeavesNoProbe) {
  EXPECT_TRUE(_can_write(tmp_.path() / "fresh" / "sub" / "config.json"));
  EXPECT_TRUE(fs::is_directory(tmp_.path() / "fresh" / "sub"));
  EXPECT_TRUE(fs::is_empty(tmp_.path() / "fresh" / "sub"));
}

TEST_F(PathsTest, SaveWritesTheExactFormatOwnerOnly) {
  // Saved by an older Notepad: the rewritten file loses the byte-order mark.
  write(program_dir(), "config.json", "\xEF\xBB\xBF{\"old\": true}");
  ::chmod((program_dir() / "config.json").c_str(), 0644);
  const Json data = Json::parse(R"({"zeta":1,"alpha":{"société":"Çà","list":[1,2.5]},"empty":{}})");
  const auto path = save_json_config("config.json", data);
  EXPECT_EQ(path, program_dir() / "config.json");
  EXPECT_EQ(test::read_file(path),
            "{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"société\": \"Çà\",\n    \"list\": [\n"
            "      1,\n      2.5\n    ]\n  },\n  \"empty\": {}\n}");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(program_dir())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ElementsAre("config.json"));
  EXPECT_EQ(load_json_config("config.json"), data);
}

TEST_F(PathsTest, ShippedTemplatesNeverOutrankARealCopy) {
  for (const auto* name : {"config.json", "bridge_config.json"}) {
    fs::create_directories(resource_dir());
    fs::copy_file(fs::path(BRIDGE_RESOURCES_DIR) / name, resource_dir() / name);
    const Json shipped = load_json_config(name, Json());
    ASSERT_TRUE(shipped.is_object()) << name;
    EXPECT_EQ(_config_score(name, shipped), 0) << name;
    write(data_dir(), name, R"({"sqlite_paths":{"fne":"/x/fne.db"}})");
    EXPECT_EQ(load_json_config(name), Json::parse(R"({"sqlite_paths":{"fne":"/x/fne.db"}})"))
        << name;
  }
}

}  // namespace
}  // namespace bridge::paths
