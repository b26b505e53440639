# Files as users write them by hand: config.toml tables in shapes of their
# own, .env lines with open quotes or values ending in a backslash, files in
# UTF-16 without a mark, JSON with a trailing comma. The editors merge into
# them in place (or say exactly why not), and the user's own lines survive.
# Sourced by e2e/machine/run.sh.

# editors_codex MODE...: a Codex run on the OpenAI shape with a catalog whose
# reasoning levels hold a number beyond a double.
editors_codex() {
  local want=$1; shift
  printf '%s' '{"models":[{"slug":"gpt-6-astra","supported_reasoning_levels":[{"effort":"low","cost":1e400},{"effort":"high"}],"default_reasoning_level":"high"}]}' \
    >"$home.catalog.json"
  run_cli "$want" --offline --platform openai --base http://127.0.0.1:9/v1 --key "$KEY" --clients codex \
    --catalog "$(host_path "$home.catalog.json")" "$@"
}

editors_gemini() {
  local want=$1 model=$2; shift 2
  run_cli "$want" --offline --platform gemini --model "$model" --base http://127.0.0.1:9/v1 --key "$KEY" \
    --clients gemini "$@"
}

# Sub-tables of our provider, dotted features, servers and profiles: merged
# in place, never rewritten whole.
editors_toml_user_shapes() {
  mkdir -p "$home/.codex"
  local user='model = "o3"
features.web_search = true

[model_providers.OpenAI]
name = "Azure"
base_url = "https://me.openai.azure.com/openai"

[model_providers.OpenAI.query_params]
api-version = "2025-04-01-preview"

[mcp_servers.docs]
command = "npx"
args = ["-y", "docs-server"]

[profiles.fast]
model = "gpt-fast"
'
  printf '%s' "$user" >"$home/.codex/config.toml"
  editors_codex 0 --dry-run
  expect_printed "===== Codex 配置  [merge]  $(host_path "$home/.codex/config.toml")"
  editors_codex 0 --apply
  local toml=$home/.codex/config.toml
  expect_contains "$toml" $'features.web_search = true\nfeatures.goals = true\n'
  expect_contains "$toml" $'[model_providers.OpenAI.query_params]\napi-version = "2025-04-01-preview"\n'
  expect_contains "$toml" $'[mcp_servers.docs]\ncommand = "npx"\nargs = ["-y", "docs-server"]\n'
  expect_contains "$toml" $'[profiles.fast]\nmodel = "gpt-fast"\n'
  expect_contains "$toml" 'model_reasoning_effort = "high"'
  expect_contains "$toml" 'base_url = "http://127.0.0.1:9/v1"'
  grep -q '^\[features\]' "$toml" && problem "a [features] header was added beside the dotted keys"
  # A second run finds nothing to change.
  keep "$toml"
  editors_codex 0 --apply
  expect_kept "$toml"
}

# Our provider and features as inline tables, under [model_providers] and at
# the top level.
editors_toml_inline_tables() {
  mkdir -p "$home/.codex"
  printf '%s' 'features = { web_search = true } # mine
[model_providers]
OpenAI = { name = "old", env_key = "OPENAI_API_KEY" }
local = { name = "ollama", base_url = "http://localhost:11434/v1" }

[mcp_servers.docs]
command = "npx"
' >"$home/.codex/config.toml"
  editors_codex 0 --apply
  local toml=$home/.codex/config.toml
  expect_contains "$toml" 'features = { web_search = true, goals = true } # mine'
  expect_contains "$toml" 'OpenAI = { name = "OpenAI", base_url = "http://127.0.0.1:9/v1", wire_api = "responses"'
  expect_contains "$toml" 'local = { name = "ollama", base_url = "http://localhost:11434/v1" }'
  expect_contains "$toml" $'[mcp_servers.docs]\ncommand = "npx"\n'
  grep -q 'env_key' "$toml" && problem "the old body of the provider stayed"
}

# A config.toml that is not TOML: the note names the column as the line is
# written, however many non-ASCII letters come before it.
editors_toml_error_column() {
  mkdir -p "$home/.codex"
  printf '%s' $'# Привет\nmodel = "жж" x\n' >"$home/.codex/config.toml"
  editors_codex 0 --dry-run
  expect_printed "===== Codex 配置  [rewrite]"
  expect_printed "（第 2 行第 14 列）"
}

# A model ending in a backslash, twice: the second run reads the first one's
# line back, and the lines after it stay; so does a line written quoted by an
# earlier version.
editors_dotenv_backslash() {
  mkdir -p "$home/.gemini"
  local rest=$'OTHER=1\nNAME="x"\nMULTI="\nline\n"\n'
  printf '%s' "GEMINI_MODEL=old"$'\n'"$rest" >"$home/.gemini/.env"
  editors_gemini 0 'gemini-2.5 pro\' --apply
  editors_gemini 0 'gemini-2.5 pro\' --apply
  local want='GEMINI_MODEL=gemini-2.5 pro\'$'\n'"$rest"$'GOOGLE_GEMINI_BASE_URL=http://127.0.0.1:9\nGEMINI_API_KEY='"$KEY"$'\n'
  expect_file "$home/.gemini/.env" "$want"
  printf '%s' 'GEMINI_MODEL="gemini-2.5 pro\"'$'\n'"$rest" >"$home/.gemini/.env"
  editors_gemini 0 'gemini-2.5 pro\' --apply
  expect_file "$home/.gemini/.env" "$want"
}

# An unterminated quote takes none of the lines after it, not even up to a
# later line that ends in a quote.
editors_dotenv_unterminated_quote() {
  mkdir -p "$home/.gemini"
  printf '%s' $'GEMINI_API_KEY="sk-old\nOTHER=1\n# a "quoted" note\nNAME=x"\n' >"$home/.gemini/.env"
  editors_gemini 0 gemini-2.5-pro --apply
  expect_file "$home/.gemini/.env" \
    "GEMINI_API_KEY=$KEY"$'\nOTHER=1\n# a "quoted" note\nNAME=x"\nGOOGLE_GEMINI_BASE_URL=http://127.0.0.1:9\nGEMINI_MODEL=gemini-2.5-pro\n'
}

# UTF-16 without a byte-order mark is no text to edit line by line: rewritten
# whole with the note, the original in the backup.
editors_dotenv_utf16() {
  mkdir -p "$home/.gemini"
  printf 'MY_VAR=1\nGEMINI_MODEL=old\n' | iconv -f UTF-8 -t UTF-16LE >"$home/.gemini/.env"
  keep "$home/.gemini/.env"
  editors_gemini 0 gemini-2.5-pro --dry-run
  expect_printed "===== Gemini CLI 配置（地址、Key、默认模型）  [rewrite]"
  expect_printed "原文件编码无法识别，已整份重写（原文件已备份）"
  editors_gemini 0 gemini-2.5-pro --apply
  expect_contains "$home/.gemini/.env" "GEMINI_MODEL=gemini-2.5-pro"
  local kept=$home.kept/$(printf '%s' "$home/.gemini/.env" | sha256sum | cut -c1-16) copy found=
  while IFS= read -r copy; do
    cmp -s "$kept" "$copy" && found=$copy
  done < <(find "$home/.quelto-setup/backups" -type f 2>/dev/null)
  [ -n "$found" ] || problem "no backup holds the UTF-16 .env as it was"
}

# A trailing comma in settings.json: the note says where.
editors_json_trailing_comma() {
  mkdir -p "$home/.claude"
  printf '%s' $'{\n  "theme": "dark",\n}\n' >"$home/.claude/settings.json"
  run_cli 0 "${OFFLINE_CLAUDE[@]}" --dry-run
  expect_printed "原 settings.json 不是合法的 JSON：JSON 语法错误：第 2 行第 18 列有多余的逗号"
}

machine_case editors/toml-user-shapes editors_toml_user_shapes
machine_case editors/toml-inline-tables editors_toml_inline_tables
machine_case editors/toml-error-column editors_toml_error_column
machine_case editors/dotenv-backslash editors_dotenv_backslash
machine_case editors/dotenv-unterminated-quote editors_dotenv_unterminated_quote
machine_case editors/dotenv-utf16 editors_dotenv_utf16
machine_case editors/json-trailing-comma editors_json_trailing_comma
