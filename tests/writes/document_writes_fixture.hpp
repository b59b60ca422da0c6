#pragma once

// A Sage database without demo rows, the document write handlers called the
// way the dispatcher calls them, and reads of what they wrote.

#include "tests/reads/sage_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "writes/document_headers.hpp"
#include "writes/document_lines.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <string_view>

namespace bridge::test {

// 2026-06-15 14:30:00 local time, as the document date "now".
inline writes::Clock::time_point pinned_now() {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 14;
  local.tm_min = 30;
  local.tm_isdst = -1;
  return writes::Clock::from_time_t(std::mktime(&local));
}

// The message of the error `call` throws ("" when it throws none).
template <typename Call>
std::string error_of(Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

class DocumentWrites : public ::testing::Test {
 protected:
  Json documents(const std::string& method, Json payload, std::string record_id = {}) const {
    Json params{{"payload", std::move(payload)}};
    if (!record_id.empty()) params["_record_id"] = record_id;
    return writes::_w_documents(sage_.sql, method, params, pinned_now());
  }
  Json lignes(const std::string& method, Json payload, std::string record_id = {}) const {
    Json params{{"payload", std::move(payload)}};
    if (!record_id.empty()) params["_record_id"] = record_id;
    return writes::_w_document_lignes(sage_.sql, method, params);
  }
  // A sales invoice created through the handler, with a given number.
  void header(std::string_view piece) const {
    documents("POST", {{"DO_Piece", piece},
                       {"DO_Tiers", "CLI001"},
                       {"DO_Date", "15/01/2024"},
                       {"DO_Ref", " REF1 "}});
  }
  // A purchase invoice with that number too, as Sage users may create one.
  void purchase_header(std::string_view piece) const {
    sage_.exec(
        {fmt::format("INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers, "
                     "DO_Ref, DO_Date) VALUES (1, 16, '{}', 'FOU001', 'REF1', "
                     "'2024-01-15T00:00:00')",
                     piece)});
  }
  Json rows(std::string_view sql) const { return sage_.sql._exec(sql); }
  Json header_row(std::string_view piece) const {
    const Json found = sage_.sql._exec(
        "SELECT * FROM F_DOCENTETE WHERE LTRIM(RTRIM(DO_Piece)) = ? ORDER BY DO_Domaine",
        {std::string(piece)});
    return found.empty() ? Json() : found.front();
  }
  Json line_rows(std::string_view piece) const {
    return sage_.sql._exec(
        "SELECT * FROM F_DOCLIGNE WHERE LTRIM(RTRIM(DO_Piece)) = ? ORDER BY DL_Ligne",
        {std::string(piece)});
  }
  // Everything a failed write must leave as it was.
  std::string snapshot() const {
    return rows(
               "SELECT DO_Domaine, DO_Type, DO_Piece, DO_TotalHT, DO_TotalTTC, DO_TotalHTNet, "
               "DO_NetAPayer, cbModification FROM F_DOCENTETE ORDER BY cbMarq")
               .dump() +
           rows(
               "SELECT DO_Piece, DL_Ligne, DL_No, DL_Qte, DL_MontantHT, DL_MontantTTC "
               "FROM F_DOCLIGNE ORDER BY cbMarq")
               .dump();
  }

  SageFixture sage_{empty_sage()};
};

}  // namespace bridge::test
