#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace bridge::fne {

// The reads a conversion needs, in the shapes the Sage reader returns (row
// maps with the driver's values). The converter implements them over SQL
// Server; tests give documents held in memory.
class DocumentSource {
 public:
  virtual ~DocumentSource() = default;

  // Header row, or null when there is none.
  virtual Json get_document_header(const std::string& do_piece,
                                   std::optional<std::int64_t> do_type) = 0;
  // Customer row with `informations_libres` (and `CT_Regime`), or null.
  virtual Json get_client_info(const std::string& ct_num) = 0;
  // The lines that pass the line filter, in line order.
  virtual Json get_document_lines(const std::string& do_piece,
                                  std::optional<std::int64_t> do_type) = 0;
  // First payment row (`DR_TypeRegl`, `DR_Libelle`), or null.
  virtual Json get_payment_info(const std::string& do_piece) = 0;
  virtual Json get_document_infos_libres(const std::string& do_piece, std::int64_t do_type) = 0;
  // The header's long text (may be null), or "" when there is none.
  virtual Json get_document_text_header(const std::string& do_piece, std::int64_t do_type) = 0;
  virtual Json get_document_lines_infos_libres(const std::string& do_piece,
                                               std::optional<std::int64_t> do_type) = 0;
  virtual Json get_text_lines_without_article(const std::string& do_piece,
                                              std::optional<std::int64_t> do_type) = 0;
};

}  // namespace bridge::fne
