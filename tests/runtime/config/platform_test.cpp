#include "runtime/platform/platform.hpp"

#include "runtime/core/values.hpp"
#include "tests/support/temp_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge::platform {
namespace {

namespace fs = std::filesystem;

TEST(PlatformTest, MarkerFileMakesTheProgramPackaged) {
  const test::TempDir tmp;
  const auto program = tmp.write("bin/telvara-bridge", "");
  Layout layout = layout_for_program(program);
  EXPECT_EQ(layout.program_dir, tmp.path() / "bin");
  EXPECT_FALSE(layout.packaged);
  EXPECT_TRUE(layout.resource_dir.empty());
  EXPECT_EQ(layout.working_dir, fs::current_path());

  tmp.write("bin/telvara-bridge.packaged", "");
  layout = layout_for_program(program);
  EXPECT_TRUE(layout.packaged);
  EXPECT_EQ(layout.resource_dir, tmp.path() / "bin" / "resources");
}

TEST(PlatformTest, RunningProgramAndOverride) {
  EXPECT_EQ(current_layout().program_dir, program_path().parent_path());
  EXPECT_TRUE(fs::is_regular_file(program_path()));
  EXPECT_EQ(process_id(), static_cast<int>(::getpid()));
  {
    Layout fake;
    fake.program_dir = "/opt/fake/bin";
    fake.environment = std::map<std::string, std::string>{{"ONLY", "here"}};
    const ScopedLayout scoped(fake);
    EXPECT_EQ(current_layout().program_dir, "/opt/fake/bin");
    EXPECT_EQ(get_env("ONLY"), "here");
    EXPECT_EQ(get_env("PATH"), std::nullopt);
  }
  EXPECT_EQ(current_layout().program_dir, program_path().parent_path());
  EXPECT_NE(get_env("PATH"), std::nullopt);
}

TEST(PlatformTest, AtomicWriteReplacesOwnerOnly) {
  const test::TempDir tmp;
  const auto path = tmp.write("secret.json", "old content, longer than the new one");
  ::chmod(path.c_str(), 0644);
  write_private_file_atomically(path, "new");
  EXPECT_EQ(test::read_file(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(PlatformTest, AtomicWriteFailureKeepsTheOldFileAndNoTemporary) {
  const test::TempDir tmp;
  // Renaming a file over a non-empty folder fails after the temporary was written.
  tmp.write("target/inside", "x");
  try {
    write_private_file_atomically(tmp.path() / "target", "data");
    FAIL() << "the write should fail";
  } catch (const BridgeError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Impossible d'écrire le fichier"));
  }
  EXPECT_EQ(test::read_file(tmp.path() / "target" / "inside"), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace bridge::platform
