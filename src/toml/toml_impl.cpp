// The one translation unit that compiles toml++ (used to validate merges).
#define TOML_IMPLEMENTATION
#include "toml/toml.hpp"
