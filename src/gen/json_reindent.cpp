/*
 * Validates one JSON value and writes its re-indented form in the same pass. A cursor moves over
 * the input while the output grows beside it: value() picks a reader from the first character, and
 * container() calls value() again for what it holds. A reader that returns false ends the whole
 * run, so a half-written output is never handed out.
 */
#include "gen/json_reindent.hpp"

namespace gen {

namespace {

// A single-pass recursive-descent reader that writes the re-indented form as
// it validates. Literals are copied from the input, never re-encoded.
class Reindenter {
 public:
  // The extra quarter leaves room for added line breaks and indentation; a larger result still
  // grows as usual.
  explicit Reindenter(std::string_view text) : s_(text) { out_.reserve(text.size() + text.size() / 4); }

  std::optional<std::string> Run() {
    skipSpace();
    if (!value(0)) return std::nullopt;
    skipSpace();
    // Text left after the value is an error, so "1 2" is rejected here.
    if (pos_ != s_.size()) return std::nullopt;
    return std::move(out_);
  }

 private:
  bool atEnd() const { return pos_ >= s_.size(); }
  // Callers must check atEnd() first, since this indexes without a bounds test.
  char peek() const { return s_[pos_]; }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
  }

  void newline(int depth) {
    out_ += '\n';
    out_.append(static_cast<size_t>(depth) * 2, ' ');
  }

  bool value(int depth) {
    if (atEnd()) return false;
    switch (peek()) {
      case '{':
        return container(depth, '}');
      case '[':
        return container(depth, ']');
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // An object (close == '}') or an array (close == ']').
  bool container(int depth, char close) {
    // The outermost container has depth 0, so 512 nested levels pass and the 513th is refused.
    // This bounds the recursion.
    if (depth >= kMaxJsonDepth) return false;
    out_ += peek();
    ++pos_;
    skipSpace();
    // An empty container is closed before any newline is written, which gives {} or [] on one
    // line.
    if (!atEnd() && peek() == close) {
      out_ += close;
      ++pos_;
      return true;
    }
    for (;;) {
      newline(depth + 1);
      if (close == '}') {
        if (atEnd() || peek() != '"' || !string()) return false;
        skipSpace();
        if (atEnd() || peek() != ':') return false;
        ++pos_;
        out_ += ": ";
        skipSpace();
      }
      if (!value(depth + 1)) return false;
      skipSpace();
      if (atEnd()) return false;
      if (peek() == ',') {
        out_ += ',';
        ++pos_;
        // After a comma the loop demands another item, so "[1,]" fails: the bracket reaches
        // number(), which finds no digit.
        skipSpace();
        continue;
      }
      if (peek() != close) return false;
      ++pos_;
      newline(depth);
      out_ += close;
      return true;
    }
  }

  static bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  bool string() {
    size_t start = pos_++;
    while (!atEnd()) {
      // Without the cast, a non-ASCII byte could be negative where char is signed and would be
      // refused as a control character.
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        out_.append(s_.substr(start, pos_ - start));
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        ++pos_;
        continue;
      }
      // The escaped character is consumed together with its backslash, so an escaped quote cannot
      // end the string.
      ++pos_;
      if (atEnd()) return false;
      char e = peek();
      ++pos_;
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++pos_) {
          if (atEnd() || !isHex(peek())) return false;
        }
      } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
                 e != 't') {
        return false;
      }
    }
    return false;
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of reading
    // past it.
    if (s_.substr(pos_, word.size()) != word) return false;
    out_.append(word);
    pos_ += word.size();
    return true;
  }

  bool digits() {
    size_t start = pos_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool number() {
    size_t start = pos_;
    if (!atEnd() && peek() == '-') ++pos_;
    if (atEnd()) return false;
    // A leading zero stands alone: for "01" the number ends after "0", and the caller then fails
    // on the "1".
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (!atEnd() && peek() == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      ++pos_;
      if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
      if (!digits()) return false;
    }
    // Copying the source span keeps spellings such as "1.0" or "1E+2" unchanged.
    out_.append(s_.substr(start, pos_ - start));
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string out_;
};

}  // namespace

std::optional<std::string> ReindentJSON(std::string_view text) {
  return Reindenter(text).Run();
}

}  // namespace gen
