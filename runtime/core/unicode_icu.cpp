#include "runtime/core/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

namespace bridge::unicode {

namespace {

icu::UnicodeString from_utf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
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

}  // namespace

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string to_lower(std::string_view text) {
  return to_utf8(from_utf8(text).toLower(icu::Locale::getRoot()));
}

std::string to_upper(std::string_view text) {
  return to_utf8(from_utf8(text).toUpper(icu::Locale::getRoot()));
}

std::string nfkd(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) return "";
  const icu::UnicodeString decomposed = normalizer->normalize(from_utf8(text), status);
  return U_FAILURE(status) ? "" : to_utf8(decomposed);
}

std::optional<std::string> encode(std::string_view text, CodePage page) {
  thread_local Converter cp1252 = open_strict("windows-1252");
  thread_local Converter latin1 = open_strict("ISO-8859-1");
  UConverter* converter = page == CodePage::Windows1252 ? cp1252.get() : latin1.get();
  if (converter == nullptr) return std::nullopt;
  const icu::UnicodeString wide = from_utf8(text);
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
  return bytes;
}

}  // namespace bridge::unicode
