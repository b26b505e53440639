/*
 * Turns a Choice into generated outputs and planned file changes, stopping at the first error.
 * Prepare tests the platform and the clients, then the Gemini model, and only then runs the
 * generators, because the Codex one may go to the network. The generators share one gen::Inputs
 * and one Prepared through Generation, so what one stores there is visible to those that run after
 * it. Planning comes last, on the complete list of outputs.
 */
#include "setup/prepare.hpp"

#include <algorithm>
#include <chrono>

#include "api/humanize.hpp"
#include "apply/plan.hpp"
#include "clients/table.hpp"
#include "core/text.hpp"
#include "gen/gateway_url.hpp"
#include "setup/identify.hpp"

namespace setup {

namespace {

constexpr auto kCatalogTimeout = std::chrono::seconds(30);
constexpr std::string_view kCatalogBadFormat = "获取 Codex 模型目录失败：服务器返回的格式不对，请稍后再试";

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The catalog to configure Codex with: the one given, or the service's. A
// catalog without a usable model is refused either way: Codex will not start
// with an empty catalog file.
core::Result<gen::Catalog> codexCatalog(const core::Context& ctx, const api::Client* client,
                                        const Choice& choice) {
  if (choice.Catalog) {
    if (choice.Catalog->ModelCount() == 0) return core::Fail("Codex 模型目录里没有可用的模型");
    return *choice.Catalog;
  }
  if (client == nullptr) return core::Fail("离线配置 Codex 需要 --catalog");
  auto body = client->FetchCodexCatalog(ctx.WithTimeout(kCatalogTimeout), choice.BaseURL, choice.Key);
  if (!body) return core::Fail("获取 Codex 模型目录失败：" + api::Humanize(body.error()));
  auto catalog = gen::ParseCatalogResponse(*body);
  // A body that does not parse and one that parses to zero models get the same message. The same
  // empty catalog passed in the choice gets the other message above, since no server was involved.
  if (!catalog || catalog->ModelCount() == 0) return core::Fail(std::string(kCatalogBadFormat));
  return std::move(*catalog);
}

bool loopbackOrHTTPS(std::string_view root) {
  return root.starts_with("https://") || root.starts_with("http://127.0.0.1") ||
         root.starts_with("http://localhost");
}

}  // namespace

bool Choice::Has(std::string_view client) const {
  return contains(Clients, client);
}

// Antigravity alone in a Gemini group gives false, as does Codex in an openai group; Prepare then
// neither checks GeminiModel nor puts it into the inputs.
bool Choice::NeedsGeminiModel() const {
  return Platform == gen::kGemini && std::ranges::any_of(Clients, clients::TakesGeminiModel);
}

// A name of blanks only counts as no model. A known list decides alone: if empty it has its own
// error, otherwise the name must be in it. With no list, the name must survive
// gen::GeminiChatModels, which turns away imagen-4 and gpt-5.
std::optional<core::Error> checkGeminiChoice(const Choice& choice) {
  std::string model(core::TrimSpace(choice.GeminiModel));
  if (model.empty()) return core::Error("请选择 Gemini CLI 的默认模型");
  if (choice.GeminiModels) {
    if (choice.GeminiModels->empty()) return core::Error(std::string(kNoGeminiChatModel));
    if (!contains(*choice.GeminiModels, model)) {
      return core::Error("模型 " + model + " 不在这个 Key 可用的模型里，请重新选择");
    }
    return std::nullopt;
  }
  if (gen::GeminiChatModels({model}).empty()) return core::Error(model + " 不是能用于对话的 Gemini 模型");
  return std::nullopt;
}

namespace {

// What a client's generator reads; Codex's also keeps its catalog in the
// inputs and the result.
struct Generation {
  // Apart from Api, which may be null, these are references to Prepare's arguments and locals, so
  // a Generation must not outlive that call.
  const core::Context& Ctx;
  const api::Client* Api;
  const setup::Choice& Choice;
  gen::Inputs& In;
  Prepared& Out;
};

using GenerateResult = core::Result<apply::Output>;

GenerateResult generateCodex(const Generation& g) {
  auto catalog = codexCatalog(g.Ctx, g.Api, g.Choice);
  if (!catalog) return core::Fail(catalog.error());
  // The inputs get a copy first because the next line moves the catalog into the result; in the
  // other order the generator would read a moved-from value.
  g.In.Catalog = *catalog;
  g.Out.CodexCatalog = std::move(*catalog);
  return gen::GenerateCodex(g.In);
}

GenerateResult generateGemini(const Generation& g) {
  std::string root = gen::GatewayRootURL(g.Choice.BaseURL);
  if (!loopbackOrHTTPS(root)) return core::Fail("Gemini CLI 要求接入地址以 https:// 开头：" + root);
  return gen::GenerateGemini(g.Choice.GeminiModel, g.In);
}

// pi lists the key's chat models, or only the chosen one when they are unknown.
GenerateResult generatePi(const Generation& g) {
  const setup::Choice& c = g.Choice;
  std::vector<std::string> models =
      c.GeminiModels ? *c.GeminiModels : std::vector<std::string>{c.GeminiModel};
  return gen::GeneratePi(models, c.GeminiModel, g.In);
}

// A plain function pointer keeps the table constexpr; the lambdas in it capture nothing and so
// convert to one.
struct Generator {
  std::string_view Client;
  GenerateResult (*Generate)(const Generation&) = nullptr;
};

// One generator per client; Prepare calls them in the table's order.
constexpr Generator kGenerators[] = {
    {clients::kCodex, generateCodex},
    {clients::kClaude, [](const Generation& g) -> GenerateResult { return gen::GenerateClaude(g.In); }},
    {clients::kDesktop, [](const Generation& g) -> GenerateResult { return gen::GenerateDesktop(g.In); }},
    {clients::kGemini, generateGemini},
    {clients::kAntigravity,
     [](const Generation& g) -> GenerateResult { return gen::GenerateAntigravity(g.In); }},
    {clients::kPi, generatePi},
};

// Null for a client without a row, which Prepare reports as an unsupported group.
const Generator* generatorOf(std::string_view client) {
  for (const Generator& g : kGenerators) {
    if (g.Client == client) return &g;
  }
  return nullptr;
}

}  // namespace

core::Result<Prepared> Prepare(const core::Context& ctx, const api::Client* client, const apply::Env& env,
                               const Choice& choice) {
  auto allowed = ClientsFor(choice.Platform, true);
  // The platform is judged before the picks, so a grok choice without clients is called
  // unsupported instead of being asked to pick one.
  if (allowed.clients.empty()) return core::Fail(std::string(kUnsupportedGroup));
  if (choice.Clients.empty()) return core::Fail("请至少选择一个要配置的客户端");
  // One client outside the group refuses the whole choice: codex with claude on openai fails at
  // claude.
  for (const auto& c : choice.Clients) {
    if (!contains(allowed.clients, c)) return core::Fail(std::string(kUnsupportedGroup));
  }

  Prepared out;
  out.Choice = choice;
  gen::Inputs in;
  in.Key = choice.Key;
  in.Platform = choice.Platform;
  in.BaseURL = choice.BaseURL;
  in.CatalogPath = env.CodexCatalogPath();

  if (choice.NeedsGeminiModel()) {
    if (auto err = checkGeminiChoice(choice)) return core::Fail(*err);
    in.GeminiModel = choice.GeminiModel;
  }

  // Holds in and out by reference, so the catalog generateCodex stores lands in the Prepared
  // returned below.
  const Generation generation{ctx, client, choice, in, out};
  // Walking the table instead of choice.Clients makes the order independent of the user's, and a
  // client picked twice is still generated once for its row.
  for (const clients::Client& row : clients::All()) {
    if (!choice.Has(row.Id)) continue;
    const Generator* g = generatorOf(row.Id);
    // A client of the table that nothing generates yet cannot be set up.
    if (g == nullptr) return core::Fail(std::string(kUnsupportedGroup));
    auto output = g->Generate(generation);
    if (!output) return core::Fail(output.error());
    out.Outputs.push_back(std::move(*output));
  }

  auto changes = apply::Plan(env, out.Outputs, choice.Onboarding);
  if (!changes) return core::Fail(changes.error());
  out.Changes = std::move(*changes);
  return out;
}

}  // namespace setup
