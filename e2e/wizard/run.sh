#!/usr/bin/env bash
# Browser tests of the wizard, in Debian's Chromium: the page against a
# stand-in bridge, then the real program end to end.
#   bash e2e/wizard/run.sh [FILE.test.mjs ...]
# Screenshots go to build/wizard-screens/.
set -euo pipefail
cd "$(dirname "$0")"
{ [ -d node_modules/playwright-core ] && [ -d node_modules/axe-core ]; } || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
if [ $# -eq 0 ]; then set -- *.test.mjs; fi
exec node --test --test-concurrency=2 "$@"
