/*
 * Serves a document from plain public fields through the DocumentSource interface, so a test fills
 * the fields and hands the object to code that expects a source. The getters return copies of
 * those fields and ignore their arguments, except the line getter, which passes the piece to the
 * filter. Fields left alone read as null, an empty list or an empty text.
 */
#pragma once

#include "fne/document_source.hpp"
#include "fne/line_filter.hpp"

#include <stdexcept>
#include <string>

namespace bridge::fne::test {

// A document held in memory, in the shapes the Sage reader returns.
struct MemorySource : DocumentSource {
  Json header = nullptr;
  Json client = nullptr;
  Json lines = Json::array();  // raw rows, filtered on read as the reader does
  Json payment = nullptr;
  Json header_infos = Json::array();
  Json header_text = "";
  Json line_infos = Json::array();
  Json text_lines = Json::array();
  // When true, get_document_infos_libres throws instead of returning header_infos, which lets a
  // test drive its caller's failure path.
  bool fail_header_infos = false;

  Json get_document_header(const std::string&, std::optional<std::int64_t>) override {
    return header;
  }
  Json get_client_info(const std::string&) override { return client; }
  Json get_document_lines(const std::string& piece, std::optional<std::int64_t>) override {
    return filter_document_lines(piece, lines);
  }
  Json get_payment_info(const std::string&) override { return payment; }
  Json get_document_infos_libres(const std::string&, std::int64_t) override {
    if (fail_header_infos) throw std::runtime_error("lecture impossible");
    return header_infos;
  }
  Json get_document_text_header(const std::string&, std::int64_t) override { return header_text; }
  Json get_document_lines_infos_libres(const std::string&, std::optional<std::int64_t>) override {
    return line_infos;
  }
  Json get_text_lines_without_article(const std::string&, std::optional<std::int64_t>) override {
    return text_lines;
  }
};

}  // namespace bridge::fne::test
