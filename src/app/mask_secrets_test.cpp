/*
 * Pins down which names cause masking and what stays readable around a masked value. The table
 * runs single lines through MaskSecrets, and the last test sends a whole text through
 * MaskSecretLines.
 */
#include "app/mask_secrets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(MaskSecrets, Cases) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Long values keep their first six and last four characters, while the seven of "hunter2" become
  // seven stars. A value that is already masked comes out the same. The "note" case shows that the
  // word "token" inside a value does not count, since only the name decides.
  const std::vector<Case> cases = {
      // JSON members: by name, the rest of the line kept.
      {R"(  "tokens": { "id_token": "eyJhbGciOi.payload.signature" })",
       R"(  "tokens": { "id_token": "eyJhbG******ture" })"},
      {R"("OPENAI_API_KEY": "sk-dem******cdef",)", R"("OPENAI_API_KEY": "sk-dem******cdef",)"},
      {R"("auth_mode": "chatgpt", "model": "o3")", R"("auth_mode": "chatgpt", "model": "o3")"},
      {R"("env": {"GITHUB_TOKEN": "ghp_0123456789abcdef"})",
       R"("env": {"GITHUB_TOKEN": "ghp_01******cdef"})"},
      {R"("password": "hunter2")", R"("password": "*******")"},
      {R"("note": "my token is here")", R"("note": "my token is here")"},
      // A line cut inside the value is masked to its end.
      {R"("refresh_token": "rt-0123456789abcdefgh)", R"("refresh_token": "rt-012******efgh)"},
      // NAME=value lines of dotenv and TOML files.
      {"GEMINI_API_KEY=AIzaSy0123456789abcd", "GEMINI_API_KEY=AIzaSy******abcd"},
      {"export SECRET_TOKEN='abcdefghijklmnop' # mine", "export SECRET_TOKEN='abcdef******mnop' # mine"},
      {R"(experimental_bearer_token = "tok-0123456789abcdef")",
       R"(experimental_bearer_token = "tok-01******cdef")"},
      {R"(base_url = "https://api.quelto.com/v1")", R"(base_url = "https://api.quelto.com/v1")"},
      {"GEMINI_MODEL=gemini-2.5-pro", "GEMINI_MODEL=gemini-2.5-pro"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.in), c.want) << c.in;
}

TEST(MaskSecrets, EveryLineOfAText) {
  // The blank line and the final newline must survive, and "a" is not a secret name.
  EXPECT_EQ(MaskSecretLines("a=1\nAPI_KEY=abcdefghijklmnop\n\n"), "a=1\nAPI_KEY=abcdef******mnop\n\n");
}

}  // namespace
}  // namespace app
