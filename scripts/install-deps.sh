#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and unpacks the
# full cpp-httplib single header from Debian's source package into
# third_party/. Idempotent: quick when everything is already there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev ca-certificates openssl nlohmann-json3-dev libtomlplusplus-dev
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev clang-tidy-16 clang-format-16
  g++-mingw-w64-x86-64-posix wine wine64
  strace
  btrfs-progs e2fsprogs
  dpkg-dev
  chromium fonts-noto-cjk
)
# The browser tests need Node.js 20 or newer; Debian's own is enough where the
# machine has no newer one.
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# cpp-httplib: Debian's binary package ships only declarations; the full header
# lives in the source package. Fetch it with a private apt configuration so the
# system's own sources stay untouched.
header="$here/third_party/httplib/httplib.h"
if [ ! -s "$header" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/archives/partial"
  : > "$work/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >> "$work/sources.list" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      /^Types:/ { next }
      /^$/ { if (block != "") print "Types: deb-src\n" block; block=""; next }
      { block = block $0 "\n" }
      END { if (block != "") print "Types: deb-src\n" block }
    ' "$f" > "$work/$(basename "$f")"
  done
  mkdir -p "$work/sources.list.d"
  mv "$work"/*.sources "$work/sources.list.d/" 2>/dev/null || true
  opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/sources.list.d"
        -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
        -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  (cd "$work" && apt-get "${opts[@]}" source --download-only -qq cpp-httplib)
  (cd "$work" && dpkg-source -x --no-check ./cpp-httplib_*.dsc src >/dev/null)
  mkdir -p "$(dirname "$header")"
  cp "$work/src/httplib.h" "$header"
  echo "unpacked third_party/httplib/httplib.h"
fi

# playwright-core for the browser tests, exactly as the lock file says (it
# drives the chromium above; it never downloads a browser of its own).
wizard="$here/e2e/wizard"
if [ ! -f "$wizard/node_modules/.package-lock.json" ] ||
   [ "$wizard/package-lock.json" -nt "$wizard/node_modules/.package-lock.json" ]; then
  (cd "$wizard" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

# npm dotenv, the reader Gemini CLI loads .env with, for the merge judge
# (e2e/readers), exactly as its lock file says.
readers="$here/e2e/readers"
if [ ! -f "$readers/node_modules/.package-lock.json" ] ||
   [ "$readers/package-lock.json" -nt "$readers/node_modules/.package-lock.json" ]; then
  (cd "$readers" && npm ci --no-audit --no-fund --loglevel=error)
fi

# prettier, the formatter scripts/check-format.sh runs over the page and the
# JavaScript suites, exactly as its lock file says.
pageformat="$here/scripts/page-format"
if [ ! -f "$pageformat/node_modules/.package-lock.json" ] ||
   [ "$pageformat/package-lock.json" -nt "$pageformat/node_modules/.package-lock.json" ]; then
  (cd "$pageformat" && npm ci --no-audit --no-fund --loglevel=error)
fi
