// Reading JSON text into the tree (parseJSON, decodeNode).
//
// Elements and members of the containers being read wait on two scratch
// stacks shared by the whole read; when a container closes, its part of the
// stack is copied into the arena in one piece. So a large file costs one
// exact-size allocation per container, not one per value.
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "core/text.hpp"
#include "merge/json_string.hpp"
#include "merge/json_tokenizer.hpp"
#include "merge/json_tree.hpp"

namespace merge {

namespace {

// Below this many members a duplicate name is looked for by a linear scan.
constexpr size_t kIndexFrom = 32;

class JsonReader {
 public:
  JsonReader(JsonTokenizer& tok, JsonArena& arena) : tok_(tok), arena_(arena) {}

  core::Result<JsonNode> value(size_t depth);

 private:
  core::Result<JsonNode> array(size_t depth);
  core::Result<JsonNode> object(size_t depth);
  core::Error expected(const char* what);
  std::string_view stringForm(const JsonToken& t, bool name);
  void addMember(size_t base, std::unique_ptr<std::unordered_map<std::string_view, size_t>>& index,
                 std::string_view key, JsonNode val);

  JsonTokenizer& tok_;
  JsonArena& arena_;
  std::vector<JsonNode> elems_;
  std::vector<JsonMember> members_;
};

core::Error JsonReader::expected(const char* what) {
  if (tok_.peek() < 0) return tok_.unexpectedEnd();
  return tok_.errorHere(std::string("应为 ") + what);
}

// The literal a string token is kept as. A value keeps its literal as
// written whenever it is valid UTF-8: a reader of the file sees the same
// text, and escapes the writer would not use (`\/`, `\u00e9`, a lone
// surrogate half as JavaScript writes a cut emoji) keep their bytes. A member
// name is kept in the writer's form, so that names are found and repeats
// recognised however they were escaped; only a name holding a lone
// surrogate, which that form cannot hold, keeps its literal.
std::string_view JsonReader::stringForm(const JsonToken& t, bool name) {
  if (t.plain) return t.text;
  if (t.utf8 && (!name || core::HasLoneSurrogateEscape(t.text))) return t.text;
  return arena_.copy(jsonLiteral(unquoteJSON(t.text)));
}

core::Result<JsonNode> JsonReader::value(size_t depth) {
  auto t = tok_.next();
  if (!t) return core::Fail(t.error());
  switch (t->kind) {
    case JsonTokenKind::End:
      return core::Fail(tok_.unexpectedEnd());
    case JsonTokenKind::Delim:
      if (t->delim == '[') return array(depth + 1);
      if (t->delim == '{') return object(depth + 1);
      return core::Fail(core::Sprintf("JSON 结构异常：%c", t->delim));
    case JsonTokenKind::String:
      return JsonNode::scalar(stringForm(*t, false));
    case JsonTokenKind::Number:
    case JsonTokenKind::Literal:
      break;
  }
  return JsonNode::scalar(t->text);
}

core::Result<JsonNode> JsonReader::array(size_t depth) {
  if (depth > kMaxJSONDepth) return core::Fail(core::Sprintf("JSON 嵌套超过 %zu 层", kMaxJSONDepth));
  JsonNode node = newArray(arena_);
  if (tok_.peek() == ']') {
    tok_.skip();
    return node;
  }
  const size_t base = elems_.size();
  while (true) {
    auto v = value(depth);
    if (!v) return v;
    elems_.push_back(*v);
    int c = tok_.peek();
    if (c == ',') {
      size_t comma = tok_.offset();
      tok_.skip();
      if (tok_.peek() == ']') return core::Fail(tok_.errorAt(comma, "有多余的逗号"));
    } else if (c == ']') {
      tok_.skip();
      break;
    } else {
      return core::Fail(expected("“,” 或 “]”"));
    }
  }
  const size_t n = elems_.size() - base;
  JsonNode* items = arena_.allocArray<JsonNode>(n);
  std::memcpy(static_cast<void*>(items), elems_.data() + base, n * sizeof(JsonNode));
  node.arr()->adopt(items, static_cast<uint32_t>(n));
  elems_.resize(base);
  return node;
}

void JsonReader::addMember(size_t base, std::unique_ptr<std::unordered_map<std::string_view, size_t>>& index,
                           std::string_view key, JsonNode val) {
  const size_t count = members_.size() - base;
  if (index) {
    auto [it, added] = index->try_emplace(key, count);
    if (!added) {
      members_[base + it->second].val = val;  // first position, last value
      return;
    }
  } else {
    for (size_t i = base; i < members_.size(); ++i) {
      if (members_[i].key == key) {
        members_[i].val = val;
        return;
      }
    }
    if (count + 1 >= kIndexFrom) {
      index = std::make_unique<std::unordered_map<std::string_view, size_t>>();
      index->reserve(count * 4);
      for (size_t i = 0; i < count; ++i) index->emplace(members_[base + i].key, i);
      index->emplace(key, count);
    }
  }
  members_.push_back(JsonMember{key, val});
}

core::Result<JsonNode> JsonReader::object(size_t depth) {
  if (depth > kMaxJSONDepth) return core::Fail(core::Sprintf("JSON 嵌套超过 %zu 层", kMaxJSONDepth));
  JsonNode node = newObject(arena_);
  if (tok_.peek() == '}') {
    tok_.skip();
    return node;
  }
  const size_t base = members_.size();
  std::unique_ptr<std::unordered_map<std::string_view, size_t>> index;
  while (true) {
    auto k = tok_.next();
    if (!k) return core::Fail(k.error());
    if (k->kind == JsonTokenKind::End) return core::Fail(tok_.unexpectedEnd());
    if (k->kind != JsonTokenKind::String) return core::Fail("JSON 键不是字符串");
    std::string_view key = stringForm(*k, true);
    if (tok_.peek() != ':') return core::Fail(expected("“:”"));
    tok_.skip();
    auto v = value(depth);
    if (!v) return v;
    addMember(base, index, key, *v);
    int c = tok_.peek();
    if (c == ',') {
      size_t comma = tok_.offset();
      tok_.skip();
      if (tok_.peek() == '}') return core::Fail(tok_.errorAt(comma, "有多余的逗号"));
    } else if (c == '}') {
      tok_.skip();
      break;
    } else {
      return core::Fail(expected("“,” 或 “}”"));
    }
  }
  const size_t n = members_.size() - base;
  JsonMember* items = arena_.allocArray<JsonMember>(n);
  std::memcpy(static_cast<void*>(items), members_.data() + base, n * sizeof(JsonMember));
  node.obj()->adopt(items, static_cast<uint32_t>(n));
  members_.resize(base);
  return node;
}

}  // namespace

core::Result<JsonNode> decodeNode(JsonTokenizer& tok, JsonArena& arena) {
  JsonReader reader(tok, arena);
  return reader.value(0);
}

core::Result<JsonNode> parseJSON(JsonDoc& doc, std::string_view text) {
  // Node lengths are 32-bit; no configuration file comes near this.
  if (text.size() >= UINT32_MAX) return core::Fail("JSON 内容超过 4 GB");
  JsonTokenizer tok(text);
  auto v = decodeNode(tok, doc.arena());
  if (!v) return v;
  if (tok.peek() >= 0) return core::Fail("JSON 末尾有多余内容");
  return v;
}

core::Result<JsonDoc> parseJSON(std::string_view text) {
  JsonDoc doc;
  auto v = parseJSON(doc, text);
  if (!v) return core::Fail(v.error());
  doc.root = *v;
  return doc;
}

}  // namespace merge
