#pragma once

// Reads one Sage 100 document for FNE over its own connection and converts it.
// Usable without the bridge client: it is given connection settings and does
// all its reads itself, never writing to the database.

#include "fne/document_source.hpp"
#include "fne/fne_options.hpp"
#include "fne/invoice_conversion.hpp"
#include "fne/purchase_slip.hpp"
#include "runtime/core/json.hpp"
#include "runtime/sql/odbc.hpp"
#include "runtime/sql/sql_param.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bridge::fne {

// "DRIVER={...};SERVER=...;..." for the converter's settings map.
std::string fne_connection_string(const Json& config);

class SageToFneConverter : public DocumentSource {
 public:
  // Keys: server, database, user, password, driver, auth_type. Does not connect.
  explicit SageToFneConverter(Json config);

  const Json& config() const { return config_; }
  const FneOptions& options() const { return options_; }
  void set_options(const Json& config) { fne::set_options(options_, config); }

  void connect();
  void disconnect();
  bool connected() const { return conn_.has_value(); }

  // Rows with the driver's values as they come (no text repair).
  Json _execute_query(std::string_view query, const std::vector<sql::SqlParam>& params = {});

  Json get_document_header(const std::string& do_piece,
                           std::optional<std::int64_t> do_type) override;
  Json get_client_info(const std::string& ct_num) override;
  Json get_document_lines(const std::string& do_piece,
                          std::optional<std::int64_t> do_type) override;
  Json get_payment_info(const std::string& do_piece) override;
  Json get_document_infos_libres(const std::string& do_piece, std::int64_t do_type) override;
  Json get_document_text_header(const std::string& do_piece, std::int64_t do_type) override;
  Json get_document_lines_infos_libres(const std::string& do_piece,
                                       std::optional<std::int64_t> do_type) override;
  Json get_text_lines_without_article(const std::string& do_piece,
                                      std::optional<std::int64_t> do_type) override;

  std::pair<Json, Json> convert_invoice_to_fne(const std::string& do_piece,
                                               const ConversionRequest& request) {
    return fne::convert_invoice_to_fne(*this, options_, do_piece, request);
  }
  Json convert_multiple_invoices(const std::vector<std::string>& do_pieces,
                                 const ConversionRequest& request) {
    return fne::convert_multiple_invoices(*this, options_, do_pieces, request);
  }
  std::optional<Json> convert_purchase_to_fne(const std::string& do_piece,
                                              const PurchaseRequest& request = {}) {
    return fne::convert_purchase_to_fne(*this, options_, do_piece, request);
  }
  Json get_avoir_items_from_sage(const std::string& do_piece_avoir) {
    return fne::get_avoir_items_from_sage(*this, do_piece_avoir);
  }

 private:
  // Catalogue names of `table`'s free fields that are plain identifiers;
  // the others are skipped with `warning` (they never reach a statement).
  std::vector<std::string> free_field_names(std::string_view table, std::string_view warning);

  Json config_;
  FneOptions options_;
  std::optional<sql::Connection> conn_;
};

// Disconnects a converter when the scope ends, whatever happens.
class ConverterDisconnect {
 public:
  explicit ConverterDisconnect(SageToFneConverter& converter) : converter_(converter) {}
  ~ConverterDisconnect() { converter_.disconnect(); }
  ConverterDisconnect(const ConverterDisconnect&) = delete;
  ConverterDisconnect& operator=(const ConverterDisconnect&) = delete;

 private:
  SageToFneConverter& converter_;
};

}  // namespace bridge::fne
