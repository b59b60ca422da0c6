#include "reads/sql_guard.hpp"

#include "runtime/core/values.hpp"

#include <array>
#include <cstdint>

namespace bridge::reads {

namespace {

// Words that write, change the schema or the rights, end or steer the
// transaction, wait, run code or reach other servers and files. Refusals name
// the first of this list that the text holds.
constexpr std::array<std::string_view, 28> kForbiddenWords = {
    "INSERT",   "UPDATE",   "DELETE",     "DROP",      "ALTER",          "EXEC", "EXECUTE",
    "TRUNCATE", "CREATE",   "GRANT",      "SP_",       "MERGE",          "INTO", "COMMIT",
    "ROLLBACK", "WAITFOR",  "OPENROWSET", "OPENQUERY", "OPENDATASOURCE", "DBCC", "BACKUP",
    "RESTORE",  "SHUTDOWN", "KILL",       "DENY",      "REVOKE",         "BULK", "XP_"};

constexpr std::string_view kNoSql = "No SQL provided";
constexpr std::string_view kOnlySelect = "Only SELECT/WITH queries allowed";
constexpr std::string_view kForbidden = "Forbidden keyword: ";
constexpr std::string_view kSeveral = "Une seule instruction SQL est autorisée";
constexpr std::string_view kUnterminated =
    "Texte SQL incomplet: chaîne, nom entre guillemets ou commentaire non fermé";

// First 200 characters of the text decide whether it limits itself.
constexpr std::size_t kTopWindow = 200;

bool ascii_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A character that makes the word before it part of a longer name. A digit
// does not: the server reads "1DELETE" as a number followed by a keyword.
// Any other byte, non-ASCII ones included, separates words: refusing a name
// such as "éDELETE" costs nothing, missing a keyword would.
bool joins_before(char c) { return ascii_alpha(c) || c == '_' || c == '@' || c == '#'; }
// A character that continues a name after a word ("DELETED", "INTO_X").
bool joins_after(char c) {
  return ascii_alpha(c) || ascii_digit(c) || c == '_' || c == '@' || c == '#' || c == '$';
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// `word` standing on its own in `upper`; a word ending in "_" is a name prefix.
bool has_word(std::string_view upper, std::string_view word) {
  const bool prefix = word.back() == '_';
  for (std::size_t pos = upper.find(word); pos != std::string_view::npos;
       pos = upper.find(word, pos + 1)) {
    if (pos > 0 && joins_before(upper[pos - 1])) continue;
    const std::size_t end = pos + word.size();
    if (!prefix && end < upper.size() && joins_after(upper[end])) continue;
    return true;
  }
  return false;
}

bool starts_with_word(std::string_view upper, std::string_view word) {
  return upper.starts_with(word) &&
         (upper.size() == word.size() || !joins_after(upper[word.size()]));
}

bool sql_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

enum class Structure : std::uint8_t { Single, Several, Unterminated };

// Index just past the quote that closes the one at `open`, a doubled quote
// standing for itself; npos when it never closes.
std::size_t after_quoted(std::string_view text, std::size_t open, char close) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] != close) continue;
    if (i + 1 < text.size() && text[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

// Index just past the block comment opened at `open`; the server nests them.
std::size_t after_block_comment(std::string_view text, std::size_t open) {
  int depth = 0;
  std::size_t i = open;
  while (i + 1 < text.size()) {
    if (text[i] == '/' && text[i + 1] == '*') {
      ++depth;
      i += 2;
    } else if (text[i] == '*' && text[i + 1] == '/') {
      i += 2;
      if (--depth == 0) return i;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

// Counts statements the way the server's lexer sees the text: a ";" inside a
// literal, a quoted name or a comment separates nothing; one ";" may end the
// text, followed by nothing but white space and comments.
Structure structure(std::string_view text) {
  bool ended = false;  // a ";" was seen outside literals and comments
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (sql_space(c)) {
      ++i;
      continue;
    }
    if (c == '-' && next == '-') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    if (c == '/' && next == '*') {
      i = after_block_comment(text, i);
      if (i == std::string_view::npos) return Structure::Unterminated;
      continue;
    }
    if (ended) return Structure::Several;
    if (c == ';') {
      ended = true;
      ++i;
    } else if (c == '\'' || c == '"' || c == '[') {
      i = after_quoted(text, i, c == '[' ? ']' : c);
      if (i == std::string_view::npos) return Structure::Unterminated;
    } else {
      ++i;
    }
  }
  return Structure::Single;
}

SqlVerdict refuse(std::string message) {
  SqlVerdict verdict;
  verdict.message = std::move(message);
  return verdict;
}

}  // namespace

std::string_view leading_chars(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) == 0x80U) continue;
    if (seen++ == count) return text.substr(0, i);
  }
  return text;
}

SqlVerdict check_adhoc_sql(std::string_view text) {
  std::string statement = trim(text);
  if (statement.empty()) return refuse(std::string(kNoSql));

  const std::string upper = ascii_upper(statement);
  const bool is_with = starts_with_word(upper, "WITH");
  if (!is_with && !starts_with_word(upper, "SELECT")) return refuse(std::string(kOnlySelect));

  for (std::string_view word : kForbiddenWords) {
    if (has_word(upper, word)) {
      return refuse(std::string(kForbidden) + std::string(word));
    }
  }

  switch (structure(statement)) {
    case Structure::Several:
      return refuse(std::string(kSeveral));
    case Structure::Unterminated:
      return refuse(std::string(kUnterminated));
    case Structure::Single:
      break;
  }

  SqlVerdict verdict;
  verdict.allowed = true;
  const std::string_view window = leading_chars(upper, kTopWindow);
  const bool limits_itself =
      window.find("TOP ") != std::string_view::npos || has_word(window, "TOP");
  if (!is_with && !limits_itself) verdict.row_cap = kAdhocRowCap;
  verdict.statement = std::move(statement);
  return verdict;
}

}  // namespace bridge::reads
