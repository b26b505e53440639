#include "merge/text_encoding.hpp"

#include <cstring>

#include "core/utf.hpp"

namespace merge {

const core::Error& ErrNotUTF8() {
  static const core::Error e("文件不是 UTF-8 编码");
  return e;
}

namespace {

std::string_view kUTF8BOM("\xEF\xBB\xBF", 3);

// The size test comes first so that memcmp never reads past a short input.
bool startsWith(std::string_view s, const char* prefix, size_t n) {
  return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}

// Replaces every CRLF pair by a line feed.
std::string dropCR(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t cr = s.find("\r\n", pos);
    if (cr == std::string_view::npos) break;
    out.append(s.substr(pos, cr - pos));
    pos = cr + 1;  // keep the line feed
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace

std::string decodeUTF16(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // Going through unsigned char avoids sign extension, which would overwrite the other byte.
    // Little-endian 3D D8 gives 0xD83D.
    unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
    unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return core::Utf16ToUtf8(units);
}

DecodedView DecodeView(std::string_view bytes, std::string& scratch) {
  DecodedView out;
  std::string_view text = bytes;
  out.inPlace = true;
  if (startsWith(bytes, kUTF8BOM.data(), 3)) {
    out.hadBOM = true;
    text = bytes.substr(3);
  } else if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) {
    out.hadBOM = true;
    out.inPlace = false;
    scratch = decodeUTF16(bytes.substr(2), bytes[0] == '\xFE');
    text = scratch;
  }
  // A NUL byte never belongs to a configuration text; it marks UTF-16
  // without a byte-order mark, which line editors would corrupt.
  const core::TextScan scan = core::ScanText(text);
  if (!scan.valid || scan.hasNul) {
    out.error = ErrNotUTF8();
    out.inPlace = false;
    return out;
  }
  // Without a carriage return (most files) there is no pair to count.
  size_t pairs = 0;
  size_t feeds = 0;
  out.hasCR = scan.hasCR;
  if (out.hasCR) {
    for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
      ++feeds;
      if (i > 0 && text[i - 1] == '\r') ++pairs;
    }
  }
  out.usesCRLF = pairs > 0 && 2 * pairs >= feeds;
  if (pairs > 0) {
    std::string plain = dropCR(text);
    scratch = std::move(plain);
    text = scratch;
    out.inPlace = false;
    out.hasCR = text.find('\r') != std::string_view::npos;
  }
  out.text = text;
  return out;
}

DecodedText Decode(std::string_view bytes) {
  std::string scratch;
  DecodedView view = DecodeView(bytes, scratch);
  DecodedText out;
  out.usesCRLF = view.usesCRLF;
  out.hadBOM = view.hadBOM;
  out.error = view.error;
  // When not in place, `scratch` is exactly the text and can be moved out.
  out.text = view.inPlace ? std::string(view.text) : std::move(scratch);
  // Rejected UTF-16 input leaves its converted text in `scratch`; callers must not see it.
  if (view.error) out.text.clear();
  return out;
}

std::string Encode(std::string_view text, bool useCRLF) {
  // Existing pairs are reduced first, or the loop below would turn them into CR CR LF.
  std::string plain = text.find("\r\n") != std::string_view::npos ? dropCR(text) : std::string(text);
  if (!useCRLF) return plain;
  std::string out;
  out.reserve(plain.size() + plain.size() / 16);
  for (char c : plain) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string EnsureTrailingNewline(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

}  // namespace merge
