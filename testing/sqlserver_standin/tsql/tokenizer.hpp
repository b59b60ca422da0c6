#pragma once

// Splits T-SQL text into tokens: the translator never looks at raw text.

#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class TokenKind {
  Word,       // identifier or keyword, as written
  Quoted,     // [bracketed] or "double-quoted" name, unescaped
  String,     // '...' literal, unescaped; `national` for N'...'
  Number,     // integer or decimal literal
  Parameter,  // ?, numbered by position from 1
  Symbol,     // operator or punctuation
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  bool national = false;
  int parameter = 0;
  // True when this token is the word `w` (case-insensitive); never for a quoted name.
  bool is(std::string_view w) const;
  bool is_symbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
};

// Throws SqlServerError 102 for an unterminated literal or name.
std::vector<Token> tokenize(std::string_view sql);

bool iequals(std::string_view a, std::string_view b);

}  // namespace standin
