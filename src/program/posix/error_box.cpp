#include "program/error_box.hpp"

namespace quelto {

// The error line on standard error is all a desktop launcher shows of a
// failed start here; there is no message box to add to it.
void ShowErrorBox(const std::string&, const std::string&) {}

}  // namespace quelto
