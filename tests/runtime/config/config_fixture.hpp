#pragma once

#include "runtime/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace bridge::test {

// A program layout inside a temporary folder: <root>/app/bin holds the
// "program", <root>/app/bin/resources the templates, <root>/work is the working
// directory and <root>/local the per-user root (LOCALAPPDATA). The environment
// is the fixture's own map, so the machine's variables never leak in.
class ConfigLayoutTest : public ::testing::Test {
 protected:
  std::filesystem::path program_dir() const { return tmp_.path() / "app" / "bin"; }
  std::filesystem::path resource_dir() const { return program_dir() / "resources"; }
  std::filesystem::path work_dir() const { return tmp_.path() / "work"; }
  std::filesystem::path local_root() const { return tmp_.path() / "local"; }
  std::filesystem::path data_dir() const { return local_root() / "TelvaraBridge"; }

  void SetUp() override {
    std::filesystem::create_directories(program_dir());
    std::filesystem::create_directories(work_dir());
    env_["LOCALAPPDATA"] = local_root().string();
    apply(true);
  }

  // (Re)installs the layout with the current environment map.
  void apply(bool packaged) {
    packaged_ = packaged;
    layout_.reset();
    platform::Layout layout;
    layout.program_dir = program_dir();
    layout.resource_dir = packaged ? resource_dir() : std::filesystem::path();
    layout.working_dir = work_dir();
    layout.packaged = packaged;
    layout.environment = env_;
    layout_ = std::make_unique<platform::ScopedLayout>(std::move(layout));
  }

  void set_env(const std::string& name, const std::string& value) {
    env_[name] = value;
    apply(packaged_);
  }
  void unset_env(const std::string& name) {
    env_.erase(name);
    apply(packaged_);
  }

  std::filesystem::path write(const std::filesystem::path& dir, const std::string& name,
                              const std::string& content) const {
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  TempDir tmp_;

 private:
  std::map<std::string, std::string> env_;
  bool packaged_ = true;
  std::unique_ptr<platform::ScopedLayout> layout_;
};

}  // namespace bridge::test
