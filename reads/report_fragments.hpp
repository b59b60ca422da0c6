#pragma once

// SQL fragments that several reports share, written once. Each is fixed text
// over fixed table aliases: `e` a general entry (F_ECRITUREC), `s` a stock row
// (F_ARTSTOCK), `a` its article (F_ARTICLE), `h` a document header.

#include "runtime/core/json.hpp"
#include "runtime/sql/query.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::reads::fragments {

// The date of a general entry: EC_Date when set, else the journal period's
// date moved to the entry's day. Sage's empty date (1900-01-01) counts as unset.
inline constexpr std::string_view kEntryDate =
    "CASE WHEN e.EC_Date > CONVERT(DATETIME, '1900-01-01', 120) THEN e.EC_Date "
    "ELSE DATEADD(DAY, e.EC_Jour - 1, e.JM_Date) END";

// The date of the general entry behind an analytic entry: EC_Date, else the
// journal period's date (no day offset).
inline constexpr std::string_view kPeriodDate =
    "CASE WHEN e.EC_Date > CONVERT(DATETIME, '1900-01-01', 120) THEN e.EC_Date "
    "ELSE e.JM_Date END";

// Debit and credit of a general entry (EC_Sens 0 debit, 1 credit), 0 rather
// than null; both keep EC_Montant's DECIMAL(24,6).
inline constexpr std::string_view kDebit =
    "CASE WHEN e.EC_Sens = 0 THEN ISNULL(e.EC_Montant, 0) ELSE 0 END";
inline constexpr std::string_view kCredit =
    "CASE WHEN e.EC_Sens = 1 THEN ISNULL(e.EC_Montant, 0) ELSE 0 END";

// Stock value of a stock row: quantity in stock times the purchase price.
inline constexpr std::string_view kStockValue = "s.AS_QteSto * a.AR_PrixAch";

// Sales and purchase invoices of a header (types 6/7 and 16/17).
inline constexpr std::string_view kSalesInvoice = "h.DO_Domaine = 0 AND h.DO_Type IN (6, 7)";
inline constexpr std::string_view kPurchaseInvoice = "h.DO_Domaine = 1 AND h.DO_Type IN (16, 17)";

// `column` holds a date of the server's current calendar year.
std::string in_current_year(std::string_view column);

// "(column LIKE '4%' OR ...)": the account number begins with one of the
// fixed `prefixes` (digits only).
std::string account_prefix(std::string_view column,
                           std::initializer_list<std::string_view> prefixes);

// The named slots of the entry date, debit and credit: {date}, {debit}, {credit}.
std::vector<sql::Slot> entry_slots(std::initializer_list<sql::Slot> others = {});

// When `search` is given: the number begins with it or the name contains it.
void search_number_or_name(sql::Filter& filter, const Json& params, std::string_view number,
                           std::string_view name);

// A list of texts given as a JSON list or as one comma-separated text; each
// item trimmed, empty ones dropped. Refused past `max_items`, naming `key`.
std::vector<std::string> text_list(const Json& value, std::string_view key, std::size_t max_items);

}  // namespace bridge::reads::fragments
