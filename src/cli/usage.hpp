// The usage text printed before the option list when help is asked for or
// the options cannot be parsed.
#pragma once

#include <string>

namespace cli {

/// The usage text, ending with the line feed after "参数：". Its examples use
/// the default line's base URL and a placeholder key of the key prefix.
std::string UsageText();

/// UsageText() followed by OptionList().
std::string HelpText();

}  // namespace cli
