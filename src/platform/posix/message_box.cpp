/*
 * Writes the question to standard error and answers no without asking anyone.
 */
#include "platform/message_box.hpp"

#include "platform/std_streams.hpp"

namespace platform {

bool ConfirmMessage(const std::string& title, const std::string& text) {
  WriteStandardError(title + "：" + text + "\n");
  return false;
}

}  // namespace platform
