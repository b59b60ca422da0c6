/*
 * Stores device measures in a table that is created on demand, one at a time or as a batch that
 * sends each element through the same `push`. Required fields are checked first, and only their
 * absence makes a measure fail. Conversion and database errors after that point are logged, and
 * the caller still gets a success with its values echoed. A batch therefore counts accepted
 * measures, which may be more than the rows stored.
 */
#include "writes/vital_signs.hpp"

#include "runtime/core/assignments.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/sql_param.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

namespace bridge::writes {

namespace {

using sql::SqlParam;

// The creation statement spells this name out again, so both must change together; otherwise the
// check and the insert would look for a table that is not the one created.
constexpr std::string_view kTable = "nuvaro_vitaux_iot";
// The errors a batch result quotes.
constexpr std::size_t kQuotedErrors = 5;

// clang-format off
constexpr std::string_view kTableExists = R"(
    SELECT COUNT_BIG(*) AS n
    FROM sys.tables
    WHERE name = {table})";

// One statement, as no procedural batch is sent: the existence check runs before it.
constexpr std::string_view kCreateTable = R"(
    CREATE TABLE nuvaro_vitaux_iot (
      id INT IDENTITY(1, 1) PRIMARY KEY,
      device_id INT NOT NULL,
      type_vital VARCHAR(50),
      valeur FLOAT,
      unite VARCHAR(20),
      alerte BIT DEFAULT 0,
      [timestamp] DATETIME DEFAULT GETDATE(),
      synced_vps BIT DEFAULT 0
    ))";
// clang-format on

// A measure checked and converted, ready to store.
struct Measure {
  std::int64_t device_id = 0;
  std::string type_vital;
  double valeur = 0;
  std::string unite;
  bool alerte = false;
  sql::SqlTimestamp when;
};

void ensure_table(const sql::SqlAccess& db) {
  // Runs before every insert, so a table dropped while the bridge is running is created again by
  // the next measure.
  const Json found = sql::run(db, kTableExists, {sql::value("table", std::string(kTable))});
  if (read_int(found.at(0)["n"]) == 0) db._exec_write(kCreateTable);
}

// `id` is left out because the database numbers it. `[timestamp]` keeps its brackets since the
// bare word is also a T-SQL type name.
void store(const sql::SqlAccess& db, const Measure& measure) {
  Assignments<SqlParam> row;
  row.add("device_id", measure.device_id);
  row.add("type_vital", measure.type_vital);
  row.add("valeur", measure.valeur);
  row.add("unite", measure.unite);
  row.add("alerte", measure.alerte ? 1 : 0);
  row.add("[timestamp]", measure.when);
  // The platform sent the measure, so it has it already.
  row.add_literal("synced_vps", "1");
  db._exec_write(row.insert_into(kTable), row.values());
}

Json push(const sql::SqlAccess& db, const Json& payload, Clock::time_point now) {
  const Json& device_id = member(payload, "device_id");
  const std::string type_vital = trim(to_text(member(payload, "type_vital")));
  const Json& valeur = member(payload, "valeur");
  // `valeur` is tested for null alone, so a reading of 0 is accepted as a measure.
  if (!is_set(device_id) || type_vital.empty() || valeur.is_null()) {
    return Json{{"success", false}, {"error", "device_id, type_vital, valeur requis"}};
  }
  const std::string unite = trim(to_text(member(payload, "unite")));
  const Json& sent_time = member(payload, "timestamp");
  // The sent time is kept as text for the result and parsed separately for storage, so the caller
  // gets back the form it sent.
  const std::string time = given(sent_time) ? to_text(sent_time) : iso_timestamp(now);

  try {
    // All conversions come before the table is touched. An unreadable time or number ends in the
    // catch below, so nothing is stored and the result is still a success.
    const auto when = sql::SqlTimestamp::parse(trim(time));
    if (!when) throw BridgeError(fmt::format("horodatage illisible: {}", time));
    const Measure measure{read_int(device_id),
                          type_vital,
                          read_number(valeur),
                          unite,
                          is_set(member(payload, "alerte")),
                          *when};
    ensure_table(db);
    store(db, measure);
    log::info("[MEDICAL] Vital push OK: device={} {}={}{}", to_text(device_id), type_vital,
              to_text(valeur), unite);
  } catch (const std::exception& error) {
    log::warning("[MEDICAL] nuvaro_vitaux_iot SQL skip ({}) — VPS-only mode", error.what());
  }
  // Device and value are echoed as received, not as converted: a `valeur` sent as the text "37.5"
  // comes back as text.
  return Json{{"success", true},  {"device_id", device_id}, {"type_vital", type_vital},
              {"valeur", valeur}, {"unite", unite},         {"timestamp", time}};
}

}  // namespace

Json _w_medical_vitaux_push(const sql::SqlAccess& db, const std::string& /*method*/,
                            const Json& params, Clock::time_point now) {
  return push(db, member(params, "payload"), now);
}

Json _w_medical_vitaux_push_batch(const sql::SqlAccess& db, const std::string& /*method*/,
                                  const Json& params, Clock::time_point now) {
  const Json& payload = member(params, "payload");
  const Json& device_id = member(payload, "device_id");
  const Json& vitaux = member(payload, "vitaux");
  // An empty list is refused like a missing one, so a batch that passes has at least one element.
  if (!is_set(device_id) || !vitaux.is_array() || vitaux.empty()) {
    return Json{{"success", false}, {"error", "device_id et vitaux[] requis"}};
  }
  std::int64_t pushed = 0;
  Json errors = Json::array();
  for (std::size_t i = 0; i < vitaux.size(); ++i) {
    const Json& element = vitaux[i];
    Json result;
    if (element.is_object()) {
      // The element belongs to the constant request, so the device number is written into a copy.
      Json measure = element;
      measure["device_id"] = device_id;  // the batch's device, whatever the element says
      result = push(db, measure, now);
    } else {
      result =
          Json{{"success", false},
               {"error", fmt::format("vitaux[{}] n'est pas un objet: {}", i, dump_log(element))}};
    }
    if (result["success"] == true) {
      // A measure that could not be stored also counts here, because `push` reports it as a
      // success.
      ++pushed;
    } else if (errors.size() < kQuotedErrors) {
      // Later errors are dropped from the list but not from the figures: with eight refused out of
      // ten, five are quoted, `pushed` is 2 and `total` is 10.
      errors.push_back(result["error"]);
    }
  }
  log::info("[MEDICAL] Batch push: {}/{} vitaux OK device={}", pushed, vitaux.size(),
            to_text(device_id));
  // The batch succeeds even when every element was refused; callers must compare `pushed` with
  // `total`.
  return Json{{"success", true},
              {"pushed", pushed},
              {"total", vitaux.size()},
              {"device_id", device_id},
              {"errors", std::move(errors)}};
}

void register_vital_sign_writes(RouteTables& tables) {
  tables.add_writes({
      {"medical/vitaux/push",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_medical_vitaux_push(context.sql, method, params);
       }},
      {"medical/vitaux/push-batch",
       [](const BridgeContext& context, const std::string& method, const Json& params) {
         return _w_medical_vitaux_push_batch(context.sql, method, params);
       }},
  });
}

}  // namespace bridge::writes
