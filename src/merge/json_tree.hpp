// The order-preserving JSON tree used to edit the clients' JSON files.
//
// A file is read into a tree that keeps every object's members in file
// order and every number literal byte for byte; a few members are changed;
// the writer (json_render.hpp) lays the tree out again with the file's own
// indentation unit. Comments and the spacing between tokens are not kept.
//
// Memory: every node, object and array of a tree lives in the arena of its
// JsonDoc and goes away with it. Scalars and member names that are already in
// the writer's form point straight into the parsed text, so the text must
// outlive the tree. Nodes are small handles: copying one copies the handle,
// not the object or array it refers to. The tree gives each node one parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace merge {

class JsonObject;
class JsonArray;
class JsonTokenizer;

/// Bump allocator for one tree. Memory is freed only with the arena.
class JsonArena {
 public:
  JsonArena() = default;
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  /// Uninitialised room for `n` objects of the trivially copyable type T.
  template <class T>
  T* allocArray(size_t n) {
    return static_cast<T*>(allocate(n * sizeof(T), alignof(T)));
  }
  /// A copy of `s` that lives as long as the arena.
  std::string_view copy(std::string_view s);

 private:
  void* allocate(size_t bytes, size_t align);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
  size_t nextBlock_ = 4096;
};

/// One JSON value: an object (obj() set), an array (isArr() true) or a
/// scalar whose raw() is its complete JSON text: a number literal as it was
/// written, true, false, null, or a string in the writer's string form.
class JsonNode {
 public:
  /// The literal null.
  JsonNode() : JsonNode(Kind::Scalar, "null", 4) {}

  /// A scalar with the JSON text `raw`, which must outlive the node.
  static JsonNode scalar(std::string_view raw);
  static JsonNode object(JsonObject* o) { return JsonNode(Kind::Object, o, 0); }
  static JsonNode array(JsonArray* a) { return JsonNode(Kind::Array, a, 0); }

  /// The object, when the value is one; else nullptr.
  JsonObject* obj() const { return kind_ == Kind::Object ? static_cast<JsonObject*>(ptr()) : nullptr; }
  /// The array, when isArr(); else nullptr.
  JsonArray* arr() const { return kind_ == Kind::Array ? static_cast<JsonArray*>(ptr()) : nullptr; }
  bool isArr() const { return kind_ == Kind::Array; }
  /// The JSON text of a scalar; empty for an object or an array.
  std::string_view raw() const {
    return kind_ == Kind::Scalar ? std::string_view(static_cast<const char*>(p_), n_) : std::string_view();
  }

  /// Appends this value as the writer lays it out at `depth` (0 for the
  /// top-level value) with the indent unit `unit`, without a final line feed.
  void write(std::string& out, std::string_view unit, size_t depth) const;

 private:
  enum class Kind : uint8_t { Scalar, Object, Array };
  JsonNode(Kind k, const void* p, uint32_t n) : p_(p), n_(n), kind_(k) {}
  void* ptr() const { return const_cast<void*>(p_); }

  const void* p_;
  uint32_t n_;
  Kind kind_;
};

/// One member of an object: its name in the writer's string form (quotes
/// included) and its value.
struct JsonMember {
  std::string_view key;
  JsonNode val;
};

/// A JSON object: members in document order, each name once.
class JsonObject {
 public:
  explicit JsonObject(JsonArena* arena) : arena_(arena) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const JsonMember* begin() const { return items_; }
  const JsonMember* end() const { return items_ + size_; }
  JsonArena* arena() const { return arena_; }

  /// The member names, decoded, in document order.
  std::vector<std::string> keys() const;
  /// The member's value, or nullptr. The pointer is valid until the next
  /// set() of a new name or del() on this object.
  JsonNode* get(std::string_view name);
  const JsonNode* get(std::string_view name) const;
  /// Replaces the value of an existing member where it stands, or appends
  /// a new member at the end.
  void set(std::string_view name, JsonNode value);
  /// Removes the member; the others keep their order. Absent: nothing happens.
  void del(std::string_view name);
  /// Orders the members by decoded name, ascending byte order.
  void sortByName();

  /// Takes `n` members (names in string form, no duplicates) held in the arena.
  void adopt(JsonMember* items, uint32_t n);

 private:
  JsonMember* find(std::string_view name);
  const JsonMember* findForm(std::string_view form) const;

  JsonArena* arena_;
  JsonMember* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

/// A JSON array.
class JsonArray {
 public:
  explicit JsonArray(JsonArena* arena) : arena_(arena) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  JsonNode& operator[](size_t i) { return items_[i]; }
  const JsonNode& operator[](size_t i) const { return items_[i]; }
  JsonNode* begin() { return items_; }
  JsonNode* end() { return items_ + size_; }
  const JsonNode* begin() const { return items_; }
  const JsonNode* end() const { return items_ + size_; }

  void push_back(JsonNode v);
  /// Takes `n` elements held in the arena.
  void adopt(JsonNode* items, uint32_t n);

 private:
  JsonArena* arena_;
  JsonNode* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

/// A tree and the arena that holds it. Movable; moving keeps every node valid.
class JsonDoc {
 public:
  JsonDoc() : arena_(std::make_unique<JsonArena>()) {}
  JsonArena& arena() { return *arena_; }

  JsonNode root;

 private:
  std::unique_ptr<JsonArena> arena_;
};

/// Nesting deeper than this many arrays and objects is refused on reading.
inline constexpr size_t kMaxJSONDepth = 1000;

/// The shared error "JSON 顶层不是对象", compared with Error::Is.
const core::Error& ErrJSONTopLevelNotObject();

/// Reads one complete JSON value of any kind. Standard JSON only: no
/// comments, no trailing commas, no byte-order mark, nothing but white space
/// after the value ("JSON 末尾有多余内容"). A name that occurs twice in an
/// object keeps its first position and its last value. The tree refers to
/// `text`, which must outlive it.
core::Result<JsonDoc> parseJSON(std::string_view text);
/// The same, building the value in `doc`'s arena (for subtrees).
core::Result<JsonNode> parseJSON(JsonDoc& doc, std::string_view text);
/// Reads one value from the token stream into `arena`.
core::Result<JsonNode> decodeNode(JsonTokenizer& tok, JsonArena& arena);

/// A file that must hold an object, with its indentation unit.
struct JsonFile {
  JsonDoc doc;
  std::string indent;
  /// The text was empty or white space: the file counts as missing.
  bool blank = false;
  JsonObject* root() { return doc.root.obj(); }
};

/// Reads a file that must hold an object; `name` is the file name for the
/// messages "原 %s 不是合法的 JSON：%w" and "原 %s：%w" (top level not an
/// object, wrapping ErrJSONTopLevelNotObject()). Empty or white-space text
/// gives an empty object and a two-space unit. The tree refers to `text`.
core::Result<JsonFile> parseObject(std::string_view text, std::string_view name);

/// A node holding a new empty object or array.
JsonNode newObject(JsonArena& arena);
JsonNode newArray(JsonArena& arena);
/// A scalar node whose raw() is the string form of `s`.
JsonNode stringNode(JsonArena& arena, std::string_view s);
/// A scalar node whose raw() is `true` or `false`.
JsonNode boolNode(bool b);

/// Walks down from `obj` along `path`, creating each missing member as an
/// empty object (appended last). A member on the way that is not an object
/// stops it with "settings.json 里的 <a.b> 不是对象", naming the path up to
/// and including that member.
core::Result<JsonObject*> childObject(JsonObject* obj, std::initializer_list<std::string_view> path);

}  // namespace merge
