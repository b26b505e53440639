// The line-based editor behind config.toml merges.
//
// A TomlDoc holds a document as lines (without line feeds) and groups them
// into statements: blank or comment lines, table headers and key/values (a
// value may span several lines). Edits replace, insert or delete whole lines
// and re-parse the whole document afterwards, so the statements always match
// the lines and every line the edit did not touch keeps its bytes. The editor
// does not validate TOML; MergeToml checks input and output with a parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace merge {

/// The shared error "config.toml 结构无法识别": the editor met a line it cannot
/// classify. Every structure error of the editor wraps it; compare with Error::Is.
const core::Error& ErrTomlStructure();

enum StmtKind : int {
  StmtBlank = 0,   ///< a blank line or a comment line
  StmtHeader = 1,  ///< a table header, [a.b] or [[a.b]]
  StmtKV = 2,      ///< a key/value, possibly over several lines
};

struct Stmt {
  StmtKind kind = StmtBlank;
  int start = 0;  ///< index of its first line
  int end = 0;    ///< index one past its last line
  /// Headers: the table's key path, unquoted parts joined with "." (a part
  /// that is no bare key stays quoted).
  std::string table;
  /// Headers: true for an array-of-tables header.
  bool isArray = false;
  /// Key/values: the key path, joined as `table` is.
  std::string key;
  /// Key/values: "" for the root, the table name under [t], "[[t]]" under [[t]].
  std::string owner;

  bool operator==(const Stmt&) const = default;
};

/// A key path read from the start of a text, and what follows it.
struct KeyPath {
  std::vector<std::string> parts;
  std::string_view rest;
};

/// Reads a dotted key (bare, "basic" or 'literal' parts) at the start of text.
/// Fails with ErrTomlStructure() on an empty part or an unclosed quote.
core::Result<KeyPath> parseKeyPath(std::string_view text);

/// Finds where a value that begins on lines[start] (its text after "=" being
/// `value`) ends: returns the index one past its last line. Brackets and
/// braces inside strings and comments do not count.
core::Result<int> scanValueEnd(const std::vector<std::string>& lines, int start, std::string_view value);

/// The key path as it is written in a file: bare parts as they are, any
/// other part in double quotes.
std::string renderKeyPath(const std::vector<std::string>& parts);

/// The text with the member at `path` of the inline table whose `{` is at
/// text[open] set to `value` (TOML text): its value replaced in place, or the
/// member appended last; a member on the way that holds an inline table is
/// edited inside. nullopt when the inline table cannot be read or the path is
/// spread over dotted members.
std::optional<std::string> setInlineMember(std::string_view text, size_t open,
                                           const std::vector<std::string>& path, std::string_view value);

class TomlDoc {
 public:
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Stmt>& stmts() const { return stmts_; }

  /// Replaces lines [from, to) by newLines and re-parses; on a re-parse error
  /// the document is left as it was.
  core::Status replaceLines(int from, int to, const std::vector<std::string>& newLines);

  /// Sets `key = value` (value is TOML text) in `table`, "" being the root:
  /// in place when the key exists, else where a new key of that section goes.
  core::Status setKey(std::string_view table, std::string_view key, std::string_view value);
  /// Deletes the first root key/value with that key path, if any.
  core::Status removeRootKey(std::string_view key);
  /// Replaces the body of [table] up to its last key/value, or appends the table.
  core::Status replaceTable(std::string_view table, const std::vector<std::string>& body);
  /// Adds "[table]" and its body at the end, after one empty line.
  core::Status appendTable(std::string_view table, const std::vector<std::string>& body);

  /// The first key/value of `owner` with key path `key`, or nullptr.
  const Stmt* findKV(std::string_view owner, std::string_view key) const;
  /// The first plain (not array-of-tables) header of `table`, or nullptr.
  const Stmt* findHeader(std::string_view table) const;
  /// Where a new root key goes: after the last root key/value, else before the first header.
  int rootInsertPoint() const;
  /// One past the last key/value line of the header's section (the header's end if none).
  int sectionKVEnd(const Stmt& header) const;

  /// The lines joined with line feeds plus a final one; "" without lines.
  std::string String() const;

 private:
  /// A key/value outside array tables, with its full dotted path.
  struct PlacedKV {
    const Stmt* s;
    std::string path;
  };
  std::vector<PlacedKV> placedKVs() const;
  /// Where a table without a header of its own is defined: by a key/value
  /// holding it or an enclosing table inline, or by dotted keys of a section.
  /// Sets `path` (relative to the table) in it to `value`, or, with
  /// `wholeTable`, replaces the table's members by `body`. nullopt when no
  /// statement defines the table.
  std::optional<core::Status> editUnheadedTable(std::string_view table, const std::vector<std::string>& path,
                                                std::string_view value, const std::vector<std::string>* body);
  /// The text of a key/value statement and the index in it where its value starts.
  std::pair<std::string, size_t> statementText(const Stmt& s) const;

  friend core::Result<TomlDoc> parseTomlDoc(std::string_view text);

  std::vector<std::string> lines_;
  std::vector<Stmt> stmts_;
};

/// Splits text into lines and statements. Fails with an error wrapping
/// ErrTomlStructure() that names the line (counted from 1).
core::Result<TomlDoc> parseTomlDoc(std::string_view text);

}  // namespace merge
