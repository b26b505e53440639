#include "merge/json_render.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace merge {

std::string detectIndent(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    size_t run = line.find_first_not_of(" \t");
    if (run == 0 || run == std::string_view::npos) continue;  // not indented, or blank
    if (line[0] == '\t') return "\t";
    if (run >= 2 && run <= 8) return std::string(line.substr(0, run));
  }
  return "  ";
}

namespace {

// Writes a tree into a buffer whose exact size was measured first.
class JsonWriter {
 public:
  explicit JsonWriter(std::string_view unit) : unit_(unit.size()), unitText_(unit) {}

  // Bytes that write() will produce for `n` at `depth`; also notes the
  // deepest line so the indentation text can be prepared once.
  size_t measure(const JsonNode& n, size_t depth) {
    if (const JsonObject* o = n.obj()) {
      if (o->empty()) return 2;
      maxDepth_ = std::max(maxDepth_, depth + 1);
      size_t total = 3 + depth * unit_ + (o->size() - 1) + o->size() * (1 + (depth + 1) * unit_ + 2);
      for (const JsonMember& m : *o) total += m.key.size() + measure(m.val, depth + 1);
      return total;
    }
    if (const JsonArray* a = n.arr()) {
      if (a->empty()) return 2;
      maxDepth_ = std::max(maxDepth_, depth + 1);
      size_t total = 3 + depth * unit_ + (a->size() - 1) + a->size() * (1 + (depth + 1) * unit_);
      for (const JsonNode& e : *a) total += measure(e, depth + 1);
      return total;
    }
    return n.raw().size();
  }

  // Prepares "\n" followed by the unit repeated for the deepest line.
  void prepare() {
    newlines_.reserve(1 + (maxDepth_ + 1) * unit_);
    newlines_ = "\n";
    for (size_t i = 0; i <= maxDepth_; ++i) newlines_ += unitText_;
  }

  char* write(char* p, const JsonNode& n, size_t depth) const {
    if (const JsonObject* o = n.obj()) {
      if (o->empty()) return put(p, "{}");
      *p++ = '{';
      bool first = true;
      for (const JsonMember& m : *o) {
        if (!first) *p++ = ',';
        first = false;
        p = newline(p, depth + 1);
        p = put(p, m.key);
        p = put(p, ": ");
        p = write(p, m.val, depth + 1);
      }
      p = newline(p, depth);
      *p++ = '}';
      return p;
    }
    if (const JsonArray* a = n.arr()) {
      if (a->empty()) return put(p, "[]");
      *p++ = '[';
      bool first = true;
      for (const JsonNode& e : *a) {
        if (!first) *p++ = ',';
        first = false;
        p = newline(p, depth + 1);
        p = write(p, e, depth + 1);
      }
      p = newline(p, depth);
      *p++ = ']';
      return p;
    }
    return put(p, n.raw());
  }

 private:
  // Most pieces are a few bytes long: copied inline, a word at a time,
  // rather than through a call to memcpy.
  static char* put(char* p, std::string_view s) {
    const char* src = s.data();
    size_t n = s.size();
    if (n > 64) {
      std::memcpy(p, src, n);
      return p + n;
    }
    for (; n >= 8; n -= 8, p += 8, src += 8) std::memcpy(p, src, 8);
    for (; n > 0; --n) *p++ = *src++;
    return p;
  }
  char* newline(char* p, size_t depth) const {
    return put(p, std::string_view(newlines_).substr(0, 1 + depth * unit_));
  }

  size_t unit_;
  std::string_view unitText_;
  size_t maxDepth_ = 0;
  std::string newlines_;
};

void appendRendered(std::string& out, const JsonNode& node, std::string_view unit, size_t depth,
                    bool finalNewline) {
  JsonWriter w(unit);
  const size_t size = w.measure(node, depth) + (finalNewline ? 1 : 0);
  w.prepare();
  const size_t old = out.size();
  const size_t want = old + size;
  // libstdc++ 12 may hand the callback a larger size than asked for (the new
  // capacity), so the callback keeps to `want`.
  out.resize_and_overwrite(want, [&](char* buf, size_t) {
    char* p = w.write(buf + old, node, depth);
    if (finalNewline) *p++ = '\n';
    // The measure and the writer describe the same layout; a mismatch would
    // already have written past the buffer.
    if (static_cast<size_t>(p - buf) != want) std::abort();
    return want;
  });
}

}  // namespace

void JsonNode::write(std::string& out, std::string_view unit, size_t depth) const {
  appendRendered(out, *this, unit, depth, false);
}

std::string render(const JsonNode& node, std::string_view unit) {
  std::string out;
  appendRendered(out, node, unit, 0, true);
  return out;
}

}  // namespace merge
