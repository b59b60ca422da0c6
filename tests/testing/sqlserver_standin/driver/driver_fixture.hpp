#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "testing/sqlserver_standin/driver/odbc_env.hpp"
#include "tests/testing/sqlserver_standin/driver/odbc_client.hpp"

namespace standin::test {

// unixODBC keeps the first ODBCSYSINI it sees, so every test of the process
// shares one ini folder; each gets its own data directory.
const std::filesystem::path& shared_ini_folder();

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : env_(shared_ini_folder()) {}

  // Creates `name` through master's CREATE DATABASE, runs `setup` in it and
  // returns its connection string.
  std::string make_database(const std::string& name, std::initializer_list<std::string> setup = {});

  OdbcTestEnv env_;
};

}  // namespace standin::test
