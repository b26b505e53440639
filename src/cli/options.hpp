// The command line's options: their table, the parser and the option list
// printed with the usage text.
//
// Rules: an option is written with one or two leading hyphens; a text option
// takes its value after "=" or as the next argument; a boolean option is
// switched on by its bare name and takes a value only after "="; parsing
// stops at the first argument that is not an option, or after a bare "--".
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

/// The values of one run's options; the member defaults are the options'
/// defaults (the key's default, QUELTO_KEY, is applied by Run).
struct Options {
  bool apply = false;
  bool restore = false;
  std::string home;
  bool homeGiven = false;  ///< --home appeared on the command line, perhaps empty
  std::string key;
  bool keyGiven = false;  ///< --key appeared on the command line
  std::string platform;
  std::string model;
  std::string base;
  std::string line;
  std::string catalog;
  bool offline = false;
  std::string clients;
  bool onboarding = true;
  bool showKey = false;
};

/// The target of a switch that sets nothing: it is accepted and its value
/// checked like any switch's, for the users and scripts that pass it.
struct NoTarget {};

struct OptionSpec {
  std::string_view name;  ///< without hyphens
  /// A switch (a bool member or NoTarget) or a text option.
  std::variant<bool Options::*, std::string Options::*, NoTarget> field;
  std::string_view help;
};

/// Every option, in declaration order.
const std::vector<OptionSpec>& OptionTable();

struct ParseResult {
  enum class Status { Ok, Help, Error };
  Status status = Status::Ok;
  Options options;
  /// One line (without line feed) saying what is wrong, for Status::Error.
  std::string error;
};

/// Parses the arguments (without the program name). "-h", "-help" and
/// "--help" ask for help; an unknown option, a missing value or a bad
/// boolean value is an error.
ParseResult ParseOptions(const std::vector<std::string>& args);

/// The texts among the arguments that may be a key, so that a line echoing
/// an argument can be masked before parsing has told which one the key is:
/// the value of every option spelled "key" with any number of hyphens (after
/// "=" or as the next argument), and every argument or "=" value that looks
/// like a key.
std::vector<std::string> KeyTexts(const std::vector<std::string>& args);

/// The option list: every option in alphabetical order with its kind, its
/// help text and its default where that is not the kind's zero value.
std::string OptionList();

}  // namespace cli
