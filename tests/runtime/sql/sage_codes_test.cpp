/*
 * Pins the invoice type lists to the exact SQL text they give when joined, and checks that no
 * table is listed as both written and read-only.
 */
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace bridge::sage {
namespace {

// Handlers splice these lists into fixed statement fragments.
TEST(SageCodes, InvoiceListsFormFixedFragments) {
  EXPECT_EQ(fmt::format("DO_Type IN ({})", fmt::join(type_doc::kFacturesVente, ", ")),
            "DO_Type IN (6, 7)");
  EXPECT_EQ(fmt::format("DO_Type IN ({})", fmt::join(type_doc::kFacturesAchat, ", ")),
            "DO_Type IN (16, 17)");
}

TEST(SageCodes, TableListsDoNotOverlap) {
  std::set<std::string_view> seen(table::kWritten.begin(), table::kWritten.end());
  // insert reports false for a name already seen, so a repeat within kReadOnly fails too.
  for (const auto name : table::kReadOnly) EXPECT_TRUE(seen.insert(name).second) << name;
}

}  // namespace
}  // namespace bridge::sage
