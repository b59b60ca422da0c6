#include "runtime/sql/text_repair.hpp"

#include "runtime/core/values.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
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

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter that fails on any character outside its code page.
Converter open_strict(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  return U_FAILURE(status) ? nullptr : std::move(converter);
}

// ICU maps the five bytes Windows-1252 leaves undefined to C1 controls; the
// standard table does not, so those characters must fail the encoding.
bool undefined_in_cp1252(UChar c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

bool valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

enum class CodePage { Windows1252, Latin1 };

// `text` encoded strictly in the code page and the bytes read strictly as
// UTF-8; nullopt when either step fails.
std::optional<std::string> redecode(const std::string& text, CodePage page) {
  thread_local Converter cp1252 = open_strict("windows-1252");
  thread_local Converter latin1 = open_strict("ISO-8859-1");
  UConverter* converter = page == CodePage::Windows1252 ? cp1252.get() : latin1.get();
  if (converter == nullptr) return std::nullopt;

  const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (page == CodePage::Windows1252) {
    for (int32_t i = 0; i < wide.length(); ++i) {
      if (undefined_in_cp1252(wide.charAt(i))) return std::nullopt;
    }
  }
  ucnv_resetFromUnicode(converter);
  std::string bytes(static_cast<size_t>(wide.length()) * 2 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written =
      ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()), wide.getBuffer(),
                      wide.length(), &status);
  // One byte per character: ICU skips default-ignorable characters (U+200B,
  // U+200D, U+FEFF...) even in strict mode, and a skipped one is lost text.
  if (U_FAILURE(status) || written != wide.length()) return std::nullopt;
  bytes.resize(static_cast<size_t>(written));
  if (!valid_utf8(bytes)) return std::nullopt;
  replace_all(bytes, kNoBreakSpace, " ");
  return trim(bytes);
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

  int best_score = _bridge_encoding_score(best);
  for (int pass = 0; pass < 2; ++pass) {
    if (!has_marker(best)) break;
    bool improved = false;
    for (const auto page : {CodePage::Windows1252, CodePage::Latin1}) {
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

Json _repair_bridge_text(const Json& value) {
  if (!value.is_string()) return value;
  return _repair_bridge_text(value.get_ref<const std::string&>());
}

}  // namespace bridge::sql
