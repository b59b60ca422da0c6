// The Windows platform functions: UTF-16 paths and environment, the data
// folder under a name with accented letters, owner-only atomic writes.

#include "runtime/config/bridge_paths.hpp"
#include "runtime/core/values.hpp"
#include "runtime/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

#include <windows.h>

// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bridge::platform {
namespace {

namespace fs = std::filesystem;

// The SID of the account running the tests.
std::vector<unsigned char> current_user_sid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
  CloseHandle(token);
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  const auto* sid = static_cast<const unsigned char*>(user->User.Sid);
  return {sid, sid + GetLengthSid(user->User.Sid)};
}

TEST(PlatformWindowsTest, ProgramProcessAndEnvironment) {
  EXPECT_EQ(process_id(), static_cast<int>(GetCurrentProcessId()));
  EXPECT_TRUE(fs::is_regular_file(program_path()));
  EXPECT_EQ(program_path().extension(), ".exe");
  ASSERT_TRUE(SetEnvironmentVariableW(L"BRIDGE_TEST_VALEUR", L"Données — 12 €"));
  EXPECT_EQ(get_env("BRIDGE_TEST_VALEUR"), "Données — 12 €");
  ASSERT_TRUE(SetEnvironmentVariableW(L"BRIDGE_TEST_VALEUR", L""));
  EXPECT_EQ(get_env("BRIDGE_TEST_VALEUR"), "");
  ASSERT_TRUE(SetEnvironmentVariableW(L"BRIDGE_TEST_VALEUR", nullptr));
  EXPECT_EQ(get_env("BRIDGE_TEST_VALEUR"), std::nullopt);
  EXPECT_NE(get_env("LOCALAPPDATA"), std::nullopt);
}

TEST(PlatformWindowsTest, AtomicWriteReplacesAndKeepsTheFileToTheUser) {
  const test::TempDir tmp;
  const fs::path folder = tmp.path() / path_from_utf8("Société Générale — données");
  fs::create_directories(folder);
  const fs::path path = folder / path_from_utf8("clé.json");
  write_private_file_atomically(path, "ancien contenu, plus long que le nouveau");
  write_private_file_atomically(path, "nouveau é €");
  EXPECT_EQ(test::read_file(path), "nouveau é €");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // Wine reports a DACL made from the Unix mode, not the one set: the check
  // needs Windows itself.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine ne conserve pas les DACL des fichiers";
  }
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr);
  wchar_t* sddl = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                       DACL_SECURITY_INFORMATION, &sddl, nullptr);
  const std::string shown = path_to_utf8(fs::path(sddl ? sddl : L""));
  LocalFree(sddl);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the folder: " << shown;
  ASSERT_EQ(dacl->AceCount, 1) << shown;
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  const auto user = current_user_sid();
  EXPECT_TRUE(EqualSid(const_cast<SID*>(reinterpret_cast<const SID*>(&allowed->SidStart)),
                       const_cast<unsigned char*>(user.data())));
  LocalFree(descriptor);
}

TEST(PlatformWindowsTest, AtomicWriteFailureKeepsTheOldFileAndNoTemporary) {
  const test::TempDir tmp;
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

TEST(PlatformWindowsTest, ConfigurationSavedUnderAnAccentedDataFolder) {
  const test::TempDir tmp;
  const fs::path data_dir = tmp.path() / path_from_utf8("Données Bridge — Côte d'Ivoire");
  Layout layout;
  layout.program_dir = tmp.path() / "programme";
  layout.packaged = true;
  layout.resource_dir = layout.program_dir / "resources";
  layout.working_dir = tmp.path();
  layout.environment = std::map<std::string, std::string>{
      {std::string(paths::DATA_DIR_ENV), path_to_utf8(data_dir)}};
  fs::create_directories(layout.program_dir);
  // A program folder the user cannot write to, as under Program Files.
  const ScopedLayout scoped(layout);
  ASSERT_EQ(paths::get_bridge_data_dir(), data_dir);

  const Json config = {{"server", "SRV\\SAGE"}, {"database", "SOCIÉTÉ"}, {"note", "12 €"}};
  const fs::path saved = paths::save_json_config("config.json", config);
  EXPECT_TRUE(saved == data_dir / "config.json" || saved == layout.program_dir / "config.json")
      << path_to_utf8(saved);
  EXPECT_EQ(paths::load_json_config("config.json"), config);
  EXPECT_EQ(parse_bounded(test::read_file(saved)), config);
}

}  // namespace
}  // namespace bridge::platform
