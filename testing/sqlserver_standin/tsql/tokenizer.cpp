#include "testing/sqlserver_standin/tsql/tokenizer.hpp"

#include <cctype>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool Token::is(std::string_view w) const { return kind == TokenKind::Word && iequals(text, w); }

namespace {

bool word_start(unsigned char c) {
  return std::isalpha(c) || c == '_' || c == '@' || c == '#' || c >= 0x80;
}
bool word_char(unsigned char c) { return word_start(c) || std::isdigit(c) || c == '$'; }

[[noreturn]] void syntax_error(std::string_view near) {
  throw SqlServerError("42000", 102, "Incorrect syntax near '" + std::string(near) + "'.");
}

// Reads a literal closed by `close`, where a doubled `close` stands for itself.
std::string read_delimited(std::string_view sql, size_t& i, char close) {
  std::string out;
  size_t start = i;
  ++i;
  while (true) {
    if (i >= sql.size()) syntax_error(sql.substr(start, 20));
    if (sql[i] == close) {
      if (i + 1 < sql.size() && sql[i + 1] == close) {
        out += close;
        i += 2;
        continue;
      }
      ++i;
      return out;
    }
    out += sql[i++];
  }
}

}  // namespace

std::vector<Token> tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  int parameters = 0;
  size_t i = 0;
  while (i < sql.size()) {
    unsigned char c = sql[i];
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) syntax_error("/*");
      i = end + 2;
      continue;
    }
    Token t;
    if ((c == 'N' || c == 'n') && i + 1 < sql.size() && sql[i + 1] == '\'') {
      ++i;
      t.kind = TokenKind::String;
      t.national = true;
      t.text = read_delimited(sql, i, '\'');
    } else if (c == '\'') {
      t.kind = TokenKind::String;
      t.text = read_delimited(sql, i, '\'');
    } else if (c == '[') {
      t.kind = TokenKind::Quoted;
      t.text = read_delimited(sql, i, ']');
    } else if (c == '"') {
      t.kind = TokenKind::Quoted;
      t.text = read_delimited(sql, i, '"');
    } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() &&
                                   std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      t.kind = TokenKind::Number;
      size_t start = i;
      while (i < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
        ++i;
      if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
        ++i;
        if (i < sql.size() && (sql[i] == '+' || sql[i] == '-')) ++i;
        while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      t.text = std::string(sql.substr(start, i - start));
    } else if (word_start(c)) {
      t.kind = TokenKind::Word;
      size_t start = i;
      while (i < sql.size() && word_char(static_cast<unsigned char>(sql[i]))) ++i;
      t.text = std::string(sql.substr(start, i - start));
    } else if (c == '?') {
      t.kind = TokenKind::Parameter;
      t.text = "?";
      t.parameter = ++parameters;
      ++i;
    } else {
      t.kind = TokenKind::Symbol;
      static constexpr std::string_view two[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
      t.text = std::string(1, static_cast<char>(c));
      for (auto op : two) {
        if (sql.substr(i, 2) == op) t.text = std::string(op);
      }
      if (std::string_view("(),.;=<>+-*/%&|^~!").find(static_cast<char>(c)) ==
          std::string_view::npos)
        syntax_error(t.text);
      i += t.text.size();
    }
    tokens.push_back(std::move(t));
  }
  tokens.push_back(Token{});
  return tokens;
}

}  // namespace standin
