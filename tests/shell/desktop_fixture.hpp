#pragma once

#include "runtime/core/json.hpp"
#include "runtime/platform/platform.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bridge::test {

// An unpackaged program in a temporary folder with an empty environment:
// config.json is read from and written to <tmp>/app.
class DesktopLayoutTest : public ::testing::Test {
 protected:
  std::filesystem::path program_dir() const { return tmp_.path() / "app"; }
  std::filesystem::path config_path() const { return program_dir() / "config.json"; }

  void SetUp() override {
    std::filesystem::create_directories(program_dir());
    std::filesystem::create_directories(tmp_.path() / "work");
    platform::Layout layout;
    layout.program_dir = program_dir();
    layout.working_dir = tmp_.path() / "work";
    layout.environment = std::map<std::string, std::string>{};
    layout_ = std::make_unique<platform::ScopedLayout>(std::move(layout));
  }

  void write_config(const std::string& name, const Json& value) const {
    tmp_.write("app/" + name, dump_file(value));
  }
  Json read_config() const { return parse_bounded(read_file(config_path())); }

  TempDir tmp_;

 private:
  std::unique_ptr<platform::ScopedLayout> layout_;
};

}  // namespace bridge::test
