#include "runtime/sql/text_repair.hpp"

#include "runtime/core/unicode.hpp"
#include "runtime/core/utf8.hpp"
#include "runtime/core/values.hpp"

#include <array>
#include <optional>

namespace bridge::sql {

namespace {

// Sequences that UTF-8 text shows once decoded with a single-byte code page.
constexpr std::array<std::string_view, 11> kMarkers = {
    "Ã", "Â", "â€", "â€™", "â€œ", "â€¢", "â€“", "â€”", "Ãƒ", "Ã‚", "\xEF\xBF\xBD" /* U+FFFD */};

// Words whose accented letter a non-Unicode path turned into "?".
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDirect = {{
    {"C?te d'Ivoire", "Côte d'Ivoire"},
    {"Cote d'Ivoire", "Côte d'Ivoire"},
    {"R?glement", "Règlement"},
    {"Dep?t", "Dépôt"},
    {"dep?t", "dépôt"},
}};

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

int count(std::string_view text, std::string_view needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool has_marker(std::string_view text) {
  for (const auto marker : kMarkers) {
    if (text.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

std::string strip_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // UTF-8 continuation and lead bytes are never below 0x20, so bytes are safe here.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') continue;
    out += c;
  }
  replace_all(out, kNoBreakSpace, " ");
  return out;
}

// ICU and Windows map the five bytes Windows-1252 leaves undefined to C1
// controls; the standard table does not, so those characters must fail the
// encoding.
bool undefined_in_cp1252(char32_t c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// `text` encoded strictly in the code page and the bytes read strictly as
// UTF-8; nullopt when either step fails.
std::optional<std::string> redecode(const std::string& text, unicode::CodePage page) {
  if (page == unicode::CodePage::Windows1252) {
    for (std::size_t at = 0; at < text.size();) {
      if (undefined_in_cp1252(utf8::next(text, at))) return std::nullopt;
    }
  }
  auto bytes = unicode::encode(text, page);
  if (!bytes || !utf8::is_valid(*bytes)) return std::nullopt;
  replace_all(*bytes, kNoBreakSpace, " ");
  return trim(*bytes);
}

}  // namespace

int _bridge_encoding_score(std::string_view text) {
  int score = 0;
  for (const auto marker : kMarkers) score += count(text, marker);
  if (text.find('?') != std::string_view::npos && (text.find("C?te") != std::string_view::npos ||
                                                   text.find("Dep?t") != std::string_view::npos ||
                                                   text.find("R?g") != std::string_view::npos)) {
    score += count(text, "?");
  }
  return score;
}

std::string _repair_bridge_text(std::string_view value) {
  std::string best = trim(strip_controls(value));
  if (best.empty()) return best;
  for (const auto& [from, to] : kDirect) replace_all(best, from, to);
  if (!has_marker(best)) return best;

  int best_score = _bridge_encoding_score(best);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass > 0 && !has_marker(best)) break;
    bool improved = false;
    for (const auto page : {unicode::CodePage::Windows1252, unicode::CodePage::Latin1}) {
      auto candidate = redecode(best, page);
      if (!candidate || candidate->empty()) continue;
      const int score = _bridge_encoding_score(*candidate);
      if (score < best_score) {
        best = std::move(*candidate);
        best_score = score;
        improved = true;
      }
    }
    if (!improved) break;
  }
  return best;
}

void append_repaired_text(std::string& out, std::string_view value) {
  // Text that the repair leaves as it is, but for white space at its ends:
  // no control character, no "?" (damaged words), no no-break space, no
  // mis-decoding marker, valid UTF-8. The repair then only trims, and ASCII
  // ends are trimmed here; text with a non-ASCII end takes the full path.
  bool plain = true;
  bool ascii = true;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    ascii = ascii && byte < 0x80;
    if (byte == '?' || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')) {
      plain = false;
      break;
    }
  }
  plain = plain && value.find("Cote d'Ivoire") == std::string_view::npos;
  if (plain && !ascii) {
    // Every marker starts with one of these (Ã, Â, â, U+FFFD), as does U+00A0.
    constexpr std::array<std::string_view, 5> kLeads = {"\xC3\x83", "\xC3\x82", "\xC3\xA2",
                                                        "\xEF\xBF\xBD", kNoBreakSpace};
    for (const std::string_view lead : kLeads) {
      plain = plain && value.find(lead) == std::string_view::npos;
    }
    plain = plain && utf8::is_valid(value);
  }
  // Unicode white space within ASCII: tab to carriage return, and the space.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  std::size_t end = value.size();
  while (begin < end && blank(value[begin])) ++begin;
  while (end > begin && blank(value[end - 1])) --end;
  const auto non_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (!plain || (begin < end && (non_ascii(value[begin]) || non_ascii(value[end - 1])))) {
    out += _repair_bridge_text(value);
    return;
  }
  out.append(value.data() + begin, end - begin);
}

Json _repair_bridge_text(const Json& value) {
  if (!value.is_string()) return value;
  return _repair_bridge_text(value.get_ref<const std::string&>());
}

}  // namespace bridge::sql
