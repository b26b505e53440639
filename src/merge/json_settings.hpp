// What the client settings merges (Claude Code, Gemini CLI, pi) share: how
// they open the present text of a file and the shapes of their results.
//
// Every merge takes the file's present text, already decoded (empty when the
// file does not exist), and returns the new text; the planner decides from
// it what happens to the file. A merge that reports `changed` false returns
// the present text itself, byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "merge/json_tree.hpp"
#include "merge/noted_text.hpp"

namespace merge {

/// A merged text, or the present text itself when `changed` is false.
struct ChangedText {
  std::string text;
  bool changed = false;
};

/// Opens the present text of a settings file: empty or white-space text is
/// a new empty object with a two-space unit (`blank` set); invalid JSON
/// fails with "原 <fileName> 不是合法的 JSON：%w"; a top-level value that is
/// not an object fails with ErrJSONTopLevelNotObject() itself.
core::Result<JsonFile> openSettings(std::string_view text, std::string_view fileName);

/// The member `name` of `obj` as an object: an existing object is returned;
/// a missing member is appended as a new empty object; an existing member of
/// another kind is replaced in its place by a new empty object and `replaced`
/// is set.
JsonObject* objectMember(JsonObject* obj, std::string_view name, bool& replaced);

}  // namespace merge
