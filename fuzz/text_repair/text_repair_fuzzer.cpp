// The repair of text read from the Sage database. The ODBC layer hands over
// valid UTF-8, but that text may be UTF-8 that a workstation decoded with its
// own code page, once or twice. Each input is repaired as it stands (when it
// is UTF-8) and as its bytes read in Windows-1252 and in ISO-8859-1.
//
// Properties: the repair gives valid UTF-8, without control characters other
// than tab and line breaks, no no-break space and no blank at either end; it
// never raises the count of mis-decoding markers; and repairing the result
// again changes nothing once no marker and no damaged word is left (the
// repair stops after two passes, so a text mis-decoded three times may
// improve again).
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/text_repair.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kTarget = "text_repair";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) fail("no ICU converter for a code page");
  return converter;
}

// The bytes read in a single-byte code page, as UTF-8 (what a workstation
// shows when it takes UTF-8 for its own code page).
std::string decoded_as(UConverter* converter, std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString wide(bytes.data(), static_cast<int32_t>(bytes.size()), converter,
                                status);
  if (U_FAILURE(status)) return {};
  std::string out;
  wide.toUTF8String(out);
  return out;
}

bool has_marker(const std::string& text) {
  static constexpr std::string_view kMarkers[] = {"Ã", "Â", "â€", "Ãƒ", "Ã‚", "\xEF\xBF\xBD"};
  for (const std::string_view marker : kMarkers) {
    if (text.find(marker) != std::string::npos) return true;
  }
  return false;
}

// The damaged words are restored before the passes, so one that a pass
// uncovers (a no-break space turned blank in "Cote d'Ivoire") waits for the
// next repair.
bool has_direct_word(const std::string& text) {
  static constexpr std::string_view kWords[] = {"C?te d'Ivoire", "Cote d'Ivoire", "R?glement",
                                                "Dep?t", "dep?t"};
  for (const std::string_view word : kWords) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// The text without the control characters that the repair drops, with plain
// spaces for no-break ones, trimmed: the baseline of the marker count.
std::string plain(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  }
  for (std::size_t at = out.find("\xC2\xA0"); at != std::string::npos;
       at = out.find("\xC2\xA0", at))
    out.replace(at, 2, " ");
  return bridge::trim(out);
}

void check(const std::string& text) {
  const std::string repaired = bridge::sql::_repair_bridge_text(text);
  if (!bridge::fuzz::valid_utf8(repaired)) fail("repair gave invalid UTF-8");
  for (const char c : repaired) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') fail("control character kept");
  }
  if (repaired.find("\xC2\xA0") != std::string::npos) fail("no-break space kept");
  if (bridge::trim(repaired) != repaired) fail("blank left at an end");
  if (bridge::sql::_bridge_encoding_score(repaired) >
      bridge::sql::_bridge_encoding_score(plain(text))) {
    fail("repair raised the count of mis-decoding markers");
  }
  // Repairs stop after two passes: a text mis-decoded three times keeps
  // markers that another repair lowers. Without markers left, it is final.
  const std::string again = bridge::sql::_repair_bridge_text(repaired);
  if (again != repaired && !has_marker(repaired) && !has_direct_word(repaired)) {
    fail("second repair changed the text");
  }
  if (bridge::sql::_bridge_encoding_score(again) > bridge::sql::_bridge_encoding_score(repaired)) {
    fail("second repair raised the count of markers");
  }
  if (bridge::sql::_repair_bridge_text(bridge::Json(text)) != bridge::Json(repaired)) {
    fail("JSON form differs from the text form");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Converter cp1252 = open_converter("windows-1252");
  static const Converter latin1 = open_converter("ISO-8859-1");
  const std::string_view bytes = bridge::fuzz::as_text(data, size);
  if (bridge::fuzz::valid_utf8(bytes)) check(std::string(bytes));
  check(decoded_as(cp1252.get(), bytes));
  check(decoded_as(latin1.get(), bytes));
  return 0;
}
