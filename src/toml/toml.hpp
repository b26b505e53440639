// toml++ as this project builds it; include this instead of <toml++/toml.h>.
#pragma once

// Debug builds of toml++ assert assumptions that malformed input breaks (a
// table header such as "[!]" aborts the program) although its error paths
// handle that input; the asserts are off in every build, as in release builds.
#ifndef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)
#endif

#include <toml++/toml.h>
