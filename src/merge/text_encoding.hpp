// Text encodings of the configuration files we merge into. Decode turns a
// file's bytes into UTF-8 text with line feeds only, which is all the editors
// ever see; Encode turns a merged text back into bytes, always UTF-8 without
// a byte-order mark, with the file's own line-ending style. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace merge {

/// The shared error "文件不是 UTF-8 编码", compared with Error::Is.
const core::Error& ErrNotUTF8();

struct DecodedText {
  /// UTF-8 with every CRLF pair turned into a line feed (a lone CR stays).
  std::string text;
  /// At least one CRLF pair, and at least half of all line feeds end one.
  bool usesCRLF = false;
  /// The file began with a UTF-8 or UTF-16 byte-order mark: writing it back
  /// changes its encoding.
  bool hadBOM = false;
  /// ErrNotUTF8() when the content is not valid UTF-8 or holds a NUL byte
  /// (UTF-16 without a byte-order mark); text is then empty
  /// and usesCRLF false, while hadBOM still tells what was found.
  std::optional<core::Error> error;
};

/// A UTF-8 byte-order mark is dropped; FF FE and FE FF start UTF-16 (little-
/// and big-endian) which is converted; anything else is taken as UTF-8.
DecodedText Decode(std::string_view bytes);

/// Decode without copying what needs no conversion.
struct DecodedView {
  /// As DecodedText::text: a part of the bytes themselves when nothing was
  /// converted (inPlace), else the text held in the caller's scratch string.
  std::string_view text;
  bool usesCRLF = false;
  bool hadBOM = false;
  bool inPlace = false;
  /// The text holds a carriage return somewhere.
  bool hasCR = false;
  std::optional<core::Error> error;
};

/// Decode(bytes) as a view: `scratch` holds the text when it had to be
/// converted (UTF-16, or CRLF pairs made line feeds).
DecodedView DecodeView(std::string_view bytes, std::string& scratch);

/// UTF-16 code units after the byte-order mark, two bytes each in the given
/// order (a last odd byte is ignored), as UTF-8; a surrogate without its
/// partner becomes U+FFFD. The result is always valid UTF-8.
std::string decodeUTF16(std::string_view bytes, bool bigEndian);

/// UTF-8 bytes of `text`: CRLF pairs become line feeds first, then, when
/// `useCRLF`, every line feed becomes CRLF.
std::string Encode(std::string_view text, bool useCRLF);

/// `text` with a line feed appended when it is not empty and does not end in one.
std::string EnsureTrailingNewline(std::string_view text);

}  // namespace merge
