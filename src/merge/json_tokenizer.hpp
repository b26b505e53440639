// A JSON tokenizer over a text in memory. Tokens point into the text: a
// number is its literal exactly as written, a string its literal with the
// quotes, and the tokenizer tells whether that literal is already in the
// writer's string form (json_string.hpp), so most strings are kept without
// being decoded. Structure (commas, colons, nesting) is checked by the
// reader in json_tree.cpp, not here.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/error.hpp"

namespace merge {

enum class JsonTokenKind : unsigned char {
  End,      ///< no more tokens: only white space was left
  Delim,    ///< one of { } [ ] : ,
  String,   ///< text: the literal, quotes included
  Number,   ///< text: the literal as written
  Literal,  ///< text: true, false or null
};

struct JsonToken {
  JsonTokenKind kind = JsonTokenKind::End;
  char delim = 0;
  /// For a String: the literal is already in the writer's string form.
  bool plain = false;
  /// For a String: the literal is valid UTF-8, so it can be written back as it stands.
  bool utf8 = false;
  std::string_view text;
};

class JsonTokenizer {
 public:
  explicit JsonTokenizer(std::string_view text) : s_(text) {}

  /// The next token. Errors name the line and column of the fault.
  core::Result<JsonToken> next();

  /// The next byte after white space (0..255), without consuming it; -1 at the end.
  int peek();
  /// Consumes the byte that peek() returned.
  void skip() { ++pos_; }
  /// The offset of the byte that peek() returned.
  size_t offset() const { return pos_; }

  /// "JSON 语法错误：第 L 行第 C 列" followed by `what`, for the current position.
  core::Error errorHere(std::string_view what) const;
  /// The same for the byte at offset `pos`.
  core::Error errorAt(size_t pos, std::string_view what) const;
  /// The error for input that stops in the middle of a value.
  core::Error unexpectedEnd() const;

 private:
  core::Result<JsonToken> scanString();
  core::Result<JsonToken> scanNumber();
  core::Result<JsonToken> scanLiteral();
  void skipSpace();

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace merge
