#include "runtime/core/unicode.hpp"

#include "runtime/core/utf8.hpp"

#include <windows.h>

#include <array>
#include <utility>

namespace bridge::unicode {

namespace {

std::wstring wide(std::string_view text) {
  const std::u16string u16 = utf8::to_utf16(text);
  return {u16.begin(), u16.end()};
}

std::string narrow(std::wstring_view text) {
  return utf8::from_utf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// Windows maps case one character to one character. The unconditional
// one-to-many mappings of Unicode's special casing that Latin, Armenian and
// ligature text can meet are applied first, so the results agree with ICU;
// Greek letters with iota subscript keep Windows' simple mapping.
constexpr std::array<std::pair<wchar_t, std::wstring_view>, 20> kUpperExpansions = {{
    {L'\u00DF', L"SS"},
    {L'\u0149', L"\u02BCN"},
    {L'\u01F0', L"J\u030C"},
    {L'\u0390', L"\u0399\u0308\u0301"},
    {L'\u03B0', L"\u03A5\u0308\u0301"},
    {L'\u0587', L"\u0535\u0552"},
    {L'\u1E96', L"H\u0331"},
    {L'\u1E97', L"T\u0308"},
    {L'\u1E98', L"W\u030A"},
    {L'\u1E99', L"Y\u030A"},
    {L'\u1E9A', L"A\u02BE"},
    {L'\uFB00', L"FF"},
    {L'\uFB01', L"FI"},
    {L'\uFB02', L"FL"},
    {L'\uFB03', L"FFI"},
    {L'\uFB04', L"FFL"},
    {L'\uFB05', L"ST"},
    {L'\uFB06', L"ST"},
    {L'\uFB13', L"\u0544\u0546"},
    {L'\uFB14', L"\u0544\u0535"},
}};

std::wstring expand_for_upper(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    bool expanded = false;
    for (const auto& [from, to] : kUpperExpansions) {
      if (c == from) {
        out += to;
        expanded = true;
        break;
      }
    }
    if (!expanded) out += c;
  }
  return out;
}

std::wstring expand_for_lower(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'\u0130') {
      out += L"i\u0307";  // capital I with dot above keeps its dot
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring map_case(const std::wstring& text, DWORD flag) {
  if (text.empty()) return text;
  const int size = static_cast<int>(text.size());
  const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.data(), size, nullptr, 0,
                                   nullptr, nullptr, 0);
  if (needed <= 0) return text;
  std::wstring out(static_cast<size_t>(needed), L'\0');
  const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.data(), size, out.data(),
                                    needed, nullptr, nullptr, 0);
  out.resize(static_cast<size_t>(written > 0 ? written : 0));
  return out;
}

}  // namespace

// The property's code points (Unicode's PropList.txt, stable since 6.3).
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string to_lower(std::string_view text) {
  return narrow(map_case(expand_for_lower(wide(text)), LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING));
}

std::string to_upper(std::string_view text) {
  return narrow(map_case(expand_for_upper(wide(text)), LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING));
}

std::string nfkd(std::string_view text) {
  const std::wstring source = wide(text);
  if (source.empty()) return "";
  const int size = static_cast<int>(source.size());
  int capacity = NormalizeString(NormalizationKD, source.data(), size, nullptr, 0);
  // The first answer is an estimate: grow while Windows asks for more.
  for (int attempt = 0; capacity > 0 && attempt < 4; ++attempt) {
    std::wstring out(static_cast<size_t>(capacity), L'\0');
    const int written = NormalizeString(NormalizationKD, source.data(), size, out.data(), capacity);
    if (written > 0) {
      out.resize(static_cast<size_t>(written));
      return narrow(out);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return "";
    capacity = -written;
  }
  return "";
}

std::optional<std::string> encode(std::string_view text, CodePage page) {
  const std::wstring source = wide(text);
  if (source.empty()) return std::string();
  const UINT code_page = page == CodePage::Windows1252 ? 1252 : 28591;
  const int size = static_cast<int>(source.size());
  BOOL used_default = FALSE;
  const int needed = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, source.data(), size,
                                         nullptr, 0, nullptr, &used_default);
  if (needed <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<size_t>(needed), '\0');
  const int written = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, source.data(), size,
                                          out.data(), needed, nullptr, &used_default);
  if (written != needed || used_default) return std::nullopt;
  return out;
}

}  // namespace bridge::unicode
