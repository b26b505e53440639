/*
 * Builds, cuts and joins byte strings by sharing buffers: each piece owns a reference to the
 * string its view points into, so a slice may outlive the Bytes it came from. Pieces are never
 * empty and size_ is the sum of their lengths, which the comparisons and reserve calls rely on.
 */
#include "core/bytes.hpp"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace core {

Bytes::Bytes(std::string s) {
  if (s.empty()) return;
  // The view is taken after the move, because a short string keeps its bytes inside the object and
  // they change address.
  auto owner = std::make_shared<const std::string>(std::move(s));
  std::string_view view(*owner);
  size_ = view.size();
  pieces_.push_back({std::move(owner), view});
}

void Bytes::clear() {
  pieces_.clear();
  size_ = 0;
}

Bytes Bytes::slice(size_t from, size_t to) const {
  Bytes out;
  to = std::min(to, size_);
  if (from >= to) return out;
  size_t at = 0;  // offset of the current piece
  for (const Piece& p : pieces_) {
    const size_t end = at + p.view.size();
    if (end > from && at < to) {
      // Both ends become offsets within this piece. With pieces of 4 and 3 bytes, slice(2, 6)
      // takes [2, 4) of the first and [0, 2) of the second.
      const size_t a = std::max(from, at) - at;
      const size_t b = std::min(to, end) - at;
      out.pieces_.push_back({p.owner, p.view.substr(a, b - a)});
      out.size_ += b - a;
    }
    at = end;
    if (at >= to) break;
  }
  return out;
}

Bytes& Bytes::append(const Bytes& more) {
  pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
  size_ += more.size_;
  return *this;
}

std::vector<std::string_view> Bytes::pieces() const {
  std::vector<std::string_view> out;
  out.reserve(pieces_.size());
  for (const Piece& p : pieces_) out.push_back(p.view);
  return out;
}

std::string Bytes::str() const {
  std::string out;
  out.reserve(size_);
  for (const Piece& p : pieces_) out.append(p.view);
  return out;
}

std::string_view Bytes::view(std::string& scratch) const {
  if (pieces_.empty()) return {};
  if (pieces_.size() == 1) return pieces_[0].view;
  scratch = str();
  // The result points into `scratch`, so it lasts only while that string is unchanged.
  return scratch;
}

std::string Bytes::prefix(size_t n) const {
  return slice(0, n).str();
}

bool operator==(const Bytes& a, std::string_view b) {
  // Equal sizes keep memcmp and remove_prefix within `b`.
  if (a.size_ != b.size()) return false;
  for (const Bytes::Piece& p : a.pieces_) {
    if (std::memcmp(p.view.data(), b.data(), p.view.size()) != 0) return false;
    b.remove_prefix(p.view.size());
  }
  return true;
}

bool operator==(const Bytes& a, const Bytes& b) {
  if (a.size_ != b.size_) return false;
  size_t offset = 0;
  for (const Bytes::Piece& p : a.pieces_) {
    // Slicing `b` at this piece's bounds makes the division irrelevant: "ab" + "c" equals "a" +
    // "bc".
    if (!(b.slice(offset, offset + p.view.size()) == p.view)) return false;
    offset += p.view.size();
  }
  return true;
}

std::ostream& operator<<(std::ostream& os, const Bytes& b) {
  for (std::string_view p : b.pieces()) os << p;
  return os;
}

}  // namespace core
