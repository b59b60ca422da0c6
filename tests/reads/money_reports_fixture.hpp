#pragma once

// An empty Sage database on the stand-in (clock at 2026-06-15 14:30) whose
// route table holds the receivables, treasury and till reports.

#include "reads/pos_reports.hpp"
#include "reads/receivables_reports.hpp"
#include "reads/treasury_reports.hpp"
#include "tests/reads/sage_fixture.hpp"

namespace bridge::test {

class MoneyReports : public ::testing::Test {
 protected:
  MoneyReports() {
    reads::register_receivables_reads(sage_.routes);
    reads::register_treasury_reads(sage_.routes);
    reads::register_pos_reads(sage_.routes);
  }

  Json read(std::string_view endpoint, const Json& params = Json::object()) const {
    return sage_.read(endpoint, params);
  }

  SageFixture sage_{empty_sage()};
};

}  // namespace bridge::test
