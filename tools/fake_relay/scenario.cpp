/*
 * Turns a JSON scenario document into line answers, hands them to a Relay, and writes recorded
 * requests back out as JSON. ParseScenario starts each named line from WorkingLine() and passes
 * its current answers to parseAnswer as bases, so a document states only what differs. The first
 * fault ends the parse with an error and no partial scenario. Apply is a separate step, so a relay
 * keeps its answers until a document has parsed completely.
 */
#include "fake_relay/scenario.hpp"

#include <nlohmann/json.hpp>

#include "core/text.hpp"

namespace fakerelay {

using nlohmann::json;

namespace {

core::Error bad(const std::string& where, const std::string& why) {
  return core::Error("scenario: " + where + ": " + why);
}

// Names match exactly, in lower case; anything else is an error rather than a silent Normal.
core::Result<Delivery> parseDelivery(const std::string& where, const std::string& name) {
  static const std::map<std::string, Delivery, std::less<>> kNames = {
      {"normal", Delivery::Normal},     {"hang", Delivery::Hang}, {"truncate", Delivery::Truncate},
      {"oversize", Delivery::Oversize}, {"drip", Delivery::Drip}, {"reset", Delivery::Reset},
  };
  auto it = kNames.find(name);
  if (it == kNames.end()) return core::Fail(bad(where, "unknown delivery \"" + name + "\""));
  return it->second;
}

// Reads one answer; `base` is what the line answers when the file says nothing.
core::Result<Answer> parseAnswer(const std::string& where, const json& j, Answer base) {
  if (!j.is_object()) return core::Fail(bad(where, "must be an object"));
  Answer a = std::move(base);
  // A value of the wrong type makes get() or value() throw; the catch below turns that into a
  // failure carrying `where`.
  try {
    // The order sets precedence. "models", "json" and "error" each replace the whole answer, base
    // included, and the last one present wins. The single fields below then adjust the result, so
    // {"json":{"a":1},"status":503} keeps the JSON body but answers 503.
    if (j.contains("models")) a = Models(j.at("models").get<std::vector<std::string>>());
    if (j.contains("json")) a = JSON(j.at("json").dump());
    if (j.contains("error")) {
      const json& e = j.at("error");
      // The status is read from beside "error", not inside it, and is 400 when absent.
      a = ServiceError(j.value("status", 400), e.value("code", ""), e.value("message", ""),
                       e.value("type", ""));
    }
    if (j.contains("body")) a.body = j.at("body").get<std::string>();
    if (j.contains("status")) a.status = j.at("status").get<int>();
    if (j.contains("content_type")) a.contentType = j.at("content_type").get<std::string>();
    if (j.contains("delay_ms")) a.delay = std::chrono::milliseconds(j.at("delay_ms").get<long long>());
    if (j.contains("delivery")) {
      auto d = parseDelivery(where, j.at("delivery").get<std::string>());
      if (!d) return core::Fail(d.error());
      a.delivery = *d;
    }
    if (j.contains("truncate_at")) a.truncateAt = j.at("truncate_at").get<std::size_t>();
    if (j.contains("oversize_bytes")) a.oversizeBytes = j.at("oversize_bytes").get<std::uint64_t>();
    if (j.contains("drip_interval_ms")) {
      a.dripInterval = std::chrono::milliseconds(j.at("drip_interval_ms").get<long long>());
    }
    if (j.contains("drip_bytes")) a.dripBytes = j.at("drip_bytes").get<std::size_t>();
  } catch (const json::exception& e) {
    return core::Fail(bad(where, e.what()));
  }
  return a;
}

}  // namespace

core::Result<Scenario> ParseScenario(std::string_view text) {
  // The final false turns exceptions off: malformed text yields a discarded value, which the next
  // line reports as an error.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return core::Fail(bad("document", "not a JSON object"));
  Scenario s;
  if (auto it = doc.find("port"); it != doc.end()) {
    if (!it->is_number_integer()) return core::Fail(bad("port", "must be an integer"));
    s.port = it->get<int>();
  }
  auto lines = doc.find("lines");
  // A document without "lines" is valid; the empty map makes Apply change nothing.
  if (lines == doc.end()) return s;
  if (!lines->is_object()) return core::Fail(bad("lines", "must be an object"));
  for (const auto& [name, spec] : lines->items()) {
    if (!spec.is_object()) return core::Fail(bad("lines." + name, "must be an object"));
    LineScenario line = WorkingLine();
    if (auto key = spec.find("required_key"); key != spec.end()) {
      if (!key->is_string()) return core::Fail(bad("lines." + name + ".required_key", "must be a string"));
      line.requiredKey = key->get<std::string>();
    }
    for (auto [member, endpoint] :
         {std::pair{"usage", Endpoint::Usage}, std::pair{"models", Endpoint::Models},
          std::pair{"catalog", Endpoint::Catalog}}) {
      auto it = spec.find(member);
      if (it == spec.end()) continue;
      auto answer = parseAnswer("lines." + name + "." + member, *it, line.For(endpoint));
      if (!answer) return core::Fail(answer.error());
      line.For(endpoint) = std::move(*answer);
    }
    s.lines[name] = std::move(line);
  }
  return s;
}

void Apply(const Scenario& s, Relay& relay) {
  for (const auto& [name, line] : s.lines) relay.SetLine(name, line);
}

std::string RequestJSON(const Request& r) {
  json headers = json::array();
  // Pairs in an array, unlike an object, keep wire order and repeated names.
  for (const auto& [n, v] : r.headers) headers.push_back({n, v});
  // Indent -1 keeps the output on one line. The replace handler substitutes invalid UTF-8 bytes,
  // where the default handler would throw.
  return json{{"method", r.method}, {"target", r.target}, {"headers", headers}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

}  // namespace fakerelay
