#!/usr/bin/env python3
"""Writes a synthetic Claude Code state file (.claude.json) of about SIZE MB.

Shaped like the real ones that grow large: a few top-level settings and a
"projects" object with thousands of entries, each holding a prompt history
(objects with unicode text, escapes and pasted contents), tool lists, model
usage numbers and arrays of numbers. Laid out as Claude Code writes it
(two-space indentation). Deterministic for a given size.

usage: claude_json_gen.py OUT [SIZE_MB]   (default 100)
"""
import json
import random
import sys
import uuid

WORDS = [
    "refactor", "the", "parser", "so", "that", "tests", "pass", "fix", "bug", "in", "login", "flow",
    "add", "retry", "when", "network", "fails", "请", "帮我", "重构", "这个", "函数", "并且", "补充", "单元测试",
    "日志", "输出", "太多", "了", "émigré", "naïve", "café", "Größe", "🚀", "✅", "🐛", "→", "≤", "λ",
    "`npm run build`", "src/app/main.ts", "<div class=\"x\">", "a & b", "C:\\Users\\dev\\proj", "line1\nline2",
    "\ttabbed", "quote \"this\"", "100%", "$HOME/.config", "SELECT * FROM users;",
]

TOOLS = ["Bash(npm test)", "Bash(git status)", "Read(src/**)", "Edit", "WebFetch(domain:example.com)"]


def sentence(rng, lo, hi):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi)))


def project(rng, i):
    history = []
    for _ in range(rng.randint(10, 40)):
        entry = {"display": sentence(rng, 5, 60), "pastedContents": {}}
        if rng.random() < 0.15:
            entry["pastedContents"] = {
                "1": {"id": 1, "type": "text", "content": sentence(rng, 20, 120)}
            }
        history.append(entry)
    return {
        "allowedTools": rng.sample(TOOLS, rng.randint(0, 3)),
        "history": history,
        "mcpContextUris": [],
        "mcpServers": {},
        "enabledMcpjsonServers": [],
        "disabledMcpjsonServers": [],
        "hasTrustDialogAccepted": rng.random() < 0.8,
        "projectOnboardingSeenCount": rng.randint(0, 5),
        "hasClaudeMdExternalIncludesApproved": False,
        "hasClaudeMdExternalIncludesWarningShown": False,
        "lastCost": round(rng.random() * 3, 6),
        "lastAPIDuration": rng.randint(1000, 900000),
        "lastDuration": rng.randint(1000, 9000000),
        "lastLinesAdded": rng.randint(0, 2000),
        "lastLinesRemoved": rng.randint(0, 800),
        "lastTotalInputTokens": rng.randint(0, 5000000),
        "lastTotalOutputTokens": rng.randint(0, 200000),
        "lastTotalCacheCreationInputTokens": rng.randint(0, 900000),
        "lastTotalCacheReadInputTokens": rng.randint(0, 9000000),
        "lastTotalWebSearchRequests": 0,
        "lastSessionId": str(uuid.UUID(int=rng.getrandbits(128))),
        "lastModelUsage": {
            "claude-sonnet-4": {"inputTokens": rng.randint(0, 99999), "outputTokens": rng.randint(0, 9999),
                                "costUSD": rng.random() * 2},
        },
        "turnDurationsMs": [rng.randint(100, 60000) for _ in range(rng.randint(5, 40))],
        "exampleFiles": [f"src/module_{rng.randint(0, 99)}.ts" for _ in range(5)],
        "exampleFilesGeneratedAt": 1730000000000 + i,
    }


def main():
    out = sys.argv[1]
    target = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 100 * 1024 * 1024
    rng = random.Random(7)
    head = {
        "numStartups": 412,
        "installMethod": "global",
        "autoUpdates": True,
        "theme": "dark",
        "tipsHistory": {"new-user-warmup": 7, "memory-command": 12, "theme-command": 3},
        "userID": "%064x" % rng.getrandbits(256),
        "firstStartTime": "2025-03-01T08:15:30.123Z",
        "hasCompletedOnboarding": False,
    }
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        text = json.dumps(head, indent=2, ensure_ascii=False)
        f.write(text[:-2] + ",\n  \"projects\": {")
        written = len(text.encode("utf-8"))
        i = 0
        while written < target:
            key = json.dumps(f"/home/dev/work/项目-{i:05d}", ensure_ascii=False)
            body = json.dumps(project(rng, i), indent=2, ensure_ascii=False).replace("\n", "\n    ")
            chunk = ("," if i else "") + f"\n    {key}: {body}"
            f.write(chunk)
            written += len(chunk.encode("utf-8"))
            i += 1
        f.write("\n  },\n  \"lastReleaseNotesSeen\": \"1.0.99\"\n}\n")
    print(f"{out}: {i} projects")


if __name__ == "__main__":
    main()
