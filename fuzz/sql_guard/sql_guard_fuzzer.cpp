// The ad-hoc SELECT guard on arbitrary text. Besides not crashing, an allowed
// text must begin with SELECT or WITH and hold no forbidden word outside
// literals, quoted names and comments, as a second scanner, written
// independently and as plainly as possible, reads it.
#include "reads/sql_guard.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 26> kWords = {
    "INSERT",   "UPDATE",     "DELETE",    "DROP",           "ALTER", "EXEC",   "EXECUTE",
    "TRUNCATE", "CREATE",     "GRANT",     "MERGE",          "INTO",  "COMMIT", "ROLLBACK",
    "WAITFOR",  "OPENROWSET", "OPENQUERY", "OPENDATASOURCE", "DBCC",  "BACKUP", "RESTORE",
    "SHUTDOWN", "KILL",       "DENY",      "REVOKE",         "BULK"};

[[noreturn]] void fail(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "sql guard fuzzer: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(text.size()), text.data());
  std::abort();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool letter(char c) {
  return (upper(c) >= 'A' && upper(c) <= 'Z') || c == '_' || c == '@' || c == '#';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// The text with every literal, quoted name and comment blanked out.
std::string code_only(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      ++i;
      while (i < text.size()) {
        if (text[i] == close && at(i + 1) == close) {
          i += 2;
        } else if (text[i] == close) {
          ++i;
          break;
        } else {
          ++i;
        }
      }
      out += ' ';
    } else if (c == '-' && at(i + 1) == '-') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      out += ' ';
    } else if (c == '/' && at(i + 1) == '*') {
      int depth = 0;
      while (i < text.size()) {
        if (text[i] == '/' && at(i + 1) == '*') {
          ++depth;
          i += 2;
        } else if (text[i] == '*' && at(i + 1) == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
      out += ' ';
    } else {
      out += upper(c);
      ++i;
    }
  }
  return out;
}

// Names and keywords as the server's lexer cuts them: a name starts with a
// letter, "_", "@" or "#" and goes on with those, digits and "$"; a number
// ends where letters begin.
std::vector<std::string> words(const std::string& code) {
  std::vector<std::string> found;
  std::size_t i = 0;
  while (i < code.size()) {
    if (letter(code[i])) {
      std::size_t end = i;
      while (end < code.size() && (letter(code[end]) || digit(code[end]) || code[end] == '$'))
        ++end;
      found.push_back(code.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return found;
}

bool forbidden(const std::string& word) {
  if (word.starts_with("SP_") || word.starts_with("XP_")) return true;
  for (std::string_view w : kWords) {
    if (word == w) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bridge::reads::SqlVerdict verdict = bridge::reads::check_adhoc_sql(text);
  if (!verdict.allowed) {
    if (verdict.message.empty()) fail("refus sans message", text);
    return 0;
  }
  const std::string code = code_only(verdict.statement);
  const std::vector<std::string> found = words(code);
  if (found.empty() || (found.front() != "SELECT" && found.front() != "WITH"))
    fail("texte accepté sans SELECT ni WITH en tête", text);
  for (const std::string& word : found) {
    if (forbidden(word)) fail("mot interdit accepté: " + word, text);
  }
  return 0;
}
