// Bytes: an immutable byte string held as pieces of shared buffers.
//
// Planning keeps two versions of every file, the bytes read and the bytes to
// write, and hands both on to the printed plan and to applying. For a state
// file of a hundred megabytes the new version is the old one with a few
// bytes changed: held as pieces of the old one's buffer and a few new bytes,
// it costs no copy, and copying a Bytes copies only its list of pieces.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Bytes {
 public:
  Bytes() = default;
  /// Takes the string's buffer (no copy). Implicit: a text is bytes.
  Bytes(std::string s);                                 // NOLINT(google-explicit-constructor)
  Bytes(std::string_view s) : Bytes(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  Bytes(const char* s) : Bytes(std::string(s)) {}       // NOLINT(google-explicit-constructor)

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();

  /// The bytes [from, to), sharing this one's buffers.
  Bytes slice(size_t from, size_t to) const;
  /// Appends the bytes of `more`, sharing its buffers.
  Bytes& append(const Bytes& more);

  /// The pieces in order, none empty; valid while this Bytes is unchanged.
  std::vector<std::string_view> pieces() const;
  /// All the bytes in one string (a copy).
  std::string str() const;
  /// The bytes in one view: the piece itself when there is at most one,
  /// else a copy kept in `scratch`.
  std::string_view view(std::string& scratch) const;
  /// The first `n` bytes (all of them when there are fewer), copied.
  std::string prefix(size_t n) const;

  friend bool operator==(const Bytes& a, const Bytes& b);
  friend bool operator==(const Bytes& a, std::string_view b);
  friend bool operator==(const Bytes& a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(const Bytes& a, const char* b) { return a == std::string_view(b); }

 private:
  struct Piece {
    std::shared_ptr<const std::string> owner;
    std::string_view view;
  };
  std::vector<Piece> pieces_;
  size_t size_ = 0;
};

/// The bytes as they are (for test messages).
std::ostream& operator<<(std::ostream& os, const Bytes& b);

}  // namespace core
