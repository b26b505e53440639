// An in-memory clipboard and a URL opener that record what logic did with
// them, for tests of code that takes platform::Clipboard and UrlOpener values.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard.hpp"
#include "platform/open_url.hpp"

namespace testsupport {

class FakeClipboard {
 public:
  /// The clipboard's text as logic left it.
  std::string Text() const {
    std::lock_guard lock(state_->mu);
    return state_->text;
  }
  void SetText(std::string text) {
    std::lock_guard lock(state_->mu);
    state_->text = std::move(text);
  }
  /// Makes every later read and write fail with `message` (nullopt: work again).
  void FailWith(std::optional<std::string> message) {
    std::lock_guard lock(state_->mu);
    state_->failure = std::move(message);
  }

  /// The capability value; it shares this fake's state.
  platform::Clipboard Capability() const {
    auto s = state_;
    return platform::Clipboard{[s]() -> core::Result<std::string> {
                                 std::lock_guard lock(s->mu);
                                 if (s->failure) return core::Fail(*s->failure);
                                 return s->text;
                               },
                               [s](const std::string& text) -> core::Status {
                                 std::lock_guard lock(s->mu);
                                 if (s->failure) return core::Fail(*s->failure);
                                 s->text = text;
                                 return {};
                               }};
  }

 private:
  struct State {
    mutable std::mutex mu;
    std::string text;
    std::optional<std::string> failure;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class FakeUrlOpener {
 public:
  std::vector<std::string> Opened() const {
    std::lock_guard lock(state_->mu);
    return state_->opened;
  }
  platform::UrlOpener Capability() const {
    auto s = state_;
    return [s](const std::string& url) -> core::Status {
      std::lock_guard lock(s->mu);
      s->opened.push_back(url);
      return {};
    };
  }

 private:
  struct State {
    mutable std::mutex mu;
    std::vector<std::string> opened;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace testsupport
