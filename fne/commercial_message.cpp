// The commercial message: the caller's text, then what Sage knows about the
// customer and the document, each section once.
#include "fne/invoice_conversion.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace bridge::fne {

namespace {

bool mentions_regime(const std::string& label) {
  const std::string lower = to_lower(label);
  return contains(lower, "regime") || contains(lower, "régime");
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

std::string labelled(const std::string& label, const std::string& value) {
  return label.empty() ? value : label + ": " + value;
}

}  // namespace

std::string build_commercial_message(DocumentSource& source, const std::string& do_piece,
                                     std::int64_t do_type, const Json& client_info,
                                     const std::string& existing_message) {
  std::vector<std::string> sections;
  sections.push_back(trim(existing_message));

  const std::string regime =
      client_info.is_object() ? to_text(member(client_info, "CT_Regime")) : std::string();
  if (!regime.empty()) sections.push_back("Régime Fiscal: " + regime);

  std::vector<std::string> parts;
  for (const Json& entry : member(client_info, "informations_libres")) {
    const std::string label = to_text(member(entry, "intitule"));
    if (mentions_regime(label)) continue;
    parts.push_back(labelled(label, to_text(member(entry, "valeur"))));
  }
  sections.push_back(join(parts, " | "));

  try {
    sections.push_back(trimmed_text(source.get_document_text_header(do_piece, do_type)));
  } catch (const std::exception&) {
    // The header text is optional.
  }

  try {
    parts.clear();
    for (const Json& entry : source.get_document_infos_libres(do_piece, do_type)) {
      const std::string value = trimmed_text(member(entry, "valeur"));
      if (value.empty()) continue;
      const std::string label = trimmed_text(member(entry, "intitule"));
      if (!regime.empty() && mentions_regime(label)) continue;
      parts.push_back(labelled(label, value));
    }
    sections.push_back(join(parts, " | "));
  } catch (const std::exception& e) {
    log::debug("Erreur agrégation infos libres entête: {}", e.what());
  }

  try {
    parts.clear();
    for (const Json& entry : source.get_document_lines_infos_libres(do_piece, do_type)) {
      const std::string value = to_text(member(entry, "valeur"));
      if (trim(value).empty()) continue;
      const std::string label = to_text(member(entry, "intitule"));
      std::string text =
          label.empty() || label == "Commentaire ligne" ? value : label + ": " + value;
      if (std::find(parts.begin(), parts.end(), text) == parts.end())
        parts.push_back(std::move(text));
    }
    sections.push_back(join(parts, " | "));
  } catch (const std::exception&) {
    // Line free information is optional.
  }

  try {
    parts.clear();
    for (const Json& row : source.get_text_lines_without_article(do_piece, do_type)) {
      std::string design = trimmed_text(member(row, "DL_Design"));
      if (!design.empty()) parts.push_back(std::move(design));
    }
    sections.push_back(join(parts, " | "));
  } catch (const std::exception&) {
    // Text lines are optional.
  }

  std::vector<std::string> kept;
  for (std::string& section : sections) {
    if (section.empty() || std::find(kept.begin(), kept.end(), section) != kept.end()) continue;
    kept.push_back(std::move(section));
  }
  return _clean_string(join(kept, " | "), 250);
}

}  // namespace bridge::fne
