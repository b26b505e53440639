#!/usr/bin/env python3
"""The whole command line on a large Claude Code state file, beside node.

Runs, several times each, on fresh copies of one home that holds FILE as its
.claude.json (hasCompletedOnboarding false, so the file must be rewritten):

  dry-run   quelto-setup --offline --platform anthropic --clients claude
            --onboarding --dry-run, standard output to a file
  apply     the same with --apply (backup copy, atomic write)
  node      node reading the file, JSON.parse, setting the flag,
            JSON.stringify(x, null, 2), writing it: the same work done the
            way a JavaScript client does it

Prints the median wall time and the median peak RSS of each process, the
ratio to node and the RSS as a multiple of the file. Checks that --apply
wrote what node wrote (node's text with a final line feed, as ours has).

usage: bench/claude_json_process.py [FILE] [RUNS] [PROGRAM]
  FILE    default build/bench/claude.json (made by claude_json_gen.py, 100 MB)
  RUNS    default 7
  PROGRAM default build/linux-release/src/program/quelto-setup
"""
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEY = "sk-demo-0123456789abcdef"

NODE_SCRIPT = r"""
const fs = require("fs");
const o = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
o.hasCompletedOnboarding = true;
fs.writeFileSync(process.argv[1], JSON.stringify(o, null, 2) + "\n");
"""


def timed(argv, stdout_path, env=None):
    """Runs argv once; gives (seconds, peak RSS in MiB, exit code). The RSS
    comes from GNU time, which starts the program from its own small process
    (a child forked from this script would count the script's pages too)."""
    rss_path = stdout_path + ".rss"
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        rc = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", rss_path] + argv,
                             stdout=out, stderr=subprocess.STDOUT, env=env)
        elapsed = time.perf_counter() - start
    with open(rss_path) as f:
        rss_kib = int(f.read().split()[-1])
    return elapsed, rss_kib / 1024.0, rc


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bench/claude.json")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    program = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        ROOT, "build/linux-release/src/program/quelto-setup")
    if not os.path.exists(src):
        os.makedirs(os.path.dirname(src), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench/claude_json_gen.py"), src, "100"], check=True)
    size_mib = os.path.getsize(src) / 1048576.0

    work = tempfile.mkdtemp(prefix="quelto-bench-")
    try:
        home = os.path.join(work, "home")
        state = os.path.join(home, ".claude.json")
        os.makedirs(os.path.join(home, ".claude"))
        env = {k: v for k, v in os.environ.items() if k not in ("CLAUDE_CONFIG_DIR", "QUELTO_KEY")}
        base = [program, "--offline", "--platform", "anthropic", "--clients", "claude", "--onboarding",
                "--base", "http://127.0.0.1:9/v1", "--key", KEY, "--home", home]
        cases = {
            "dry-run": base + ["--dry-run"],
            "apply": base + ["--apply"],
            "node": ["node", "-e", NODE_SCRIPT, state],
        }
        results = {name: [] for name in cases}
        outputs = {}
        for _ in range(runs):
            for name, argv in cases.items():
                shutil.rmtree(home)
                os.makedirs(os.path.join(home, ".claude"))
                shutil.copyfile(src, state)
                secs, rss, rc = timed(argv, os.path.join(work, name + ".out"), env)
                if rc != 0:
                    with open(os.path.join(work, name + ".out"), "rb") as f:
                        sys.exit("%s failed (%d): %s" % (name, rc, f.read()[-2000:]))
                results[name].append((secs, rss))
                if name != "dry-run":
                    outputs[name] = digest(state)
        if outputs["apply"] != outputs["node"]:
            sys.exit("--apply wrote other bytes than node")

        load = open("/proc/loadavg").read().split()[0]
        node_ms = statistics.median(s for s, _ in results["node"]) * 1000
        print("file %s: %.1f MiB; %d runs each, medians; %d cores, load %s"
              % (os.path.relpath(src, ROOT), size_mib, runs, os.cpu_count(), load))
        print("  %-9s %10s %10s %8s %12s %10s" % ("", "ours ms", "node ms", "ratio", "peak RSS MiB", "x file"))
        for name in ("dry-run", "apply", "node"):
            ms = statistics.median(s for s, _ in results[name]) * 1000
            rss = statistics.median(r for _, r in results[name])
            print("  %-9s %10.1f %10.1f %8.3f %12.1f %10.2f" % (name, ms, node_ms, ms / node_ms, rss, rss / size_mib))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
