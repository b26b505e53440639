#!/usr/bin/env python3
"""The clients' own readers judge every merge of the real program.

Runs `quelto-setup --offline --apply` on a table of hand-edited client files
and on a seeded random batch per format, each in a throwaway home, and reads
the file before and after with the reader its client uses: npm dotenv (the
range Gemini CLI depends on) for .env, Python's tomllib (TOML 1.0, the grammar
Codex reads) for config.toml, JSON with member order and number literals as
written for the JSON files. After the write (a) the file parses, (b) every
setting that is not ours reads back equal and (c) ours read back as our
values. A failing random file is shrunk line by line before it is reported.

usage: judge.py PROGRAM [COUNT_PER_FORMAT] [SEED]
"""
import base64
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import tomllib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOG = os.path.join(HERE, "..", "fixtures", "codex-models.json")
KEY = "sk-judge0123456789abcdef"
BASE = "http://127.0.0.1:9/v1"
GEMINI = ["--platform", "gemini", "--clients", "gemini", "--model", "gemini-2.5-pro"]
CODEX = ["--platform", "gemini", "--clients", "codex", "--model", "gemini-2.5-pro", "--catalog", CATALOG]
CLAUDE = ["--platform", "anthropic", "--clients", "claude"]
PI = ["--platform", "gemini", "--clients", "pi", "--model", "gemini-2.5-pro"]
DESKTOP = ["--platform", "anthropic", "--clients", "desktop"]
PROFILE_ID = "7c1e6a52-5b0d-4f3e-9a41-8d2f1c3b6e90"

# Each file we merge: where it lives in the home, how the program is run for it, its reader.
KINDS = {
    "env": (".gemini/.env", GEMINI, "dotenv"),
    "toml": (".codex/config.toml", CODEX, "toml"),
    "gemini-settings": (".gemini/settings.json", GEMINI, "json"),
    "claude-settings": (".claude/settings.json", CLAUDE, "json"),
    "claude-state": (".claude.json", CLAUDE, "json"),
    "pi-models": (".pi/agent/models.json", PI, "json"),
    "pi-settings": (".pi/agent/settings.json", PI, "json"),
    "desktop-config": ("AppData/Local/Claude/claude_desktop_config.json", DESKTOP, "json"),
    "desktop-profile": (f"AppData/Local/Claude-3p/configLibrary/{PROFILE_ID}.json", DESKTOP, "json"),
    "desktop-meta": ("AppData/Local/Claude-3p/configLibrary/_meta.json", DESKTOP, "json"),
}


class Unreadable(Exception):
    pass


SKIPPED = "the reader cannot read the file before the merge"


class DotenvReader:
    """One node process running dotenv.parse, shared by the workers."""

    def __init__(self):
        self.proc = subprocess.Popen(["node", os.path.join(HERE, "dotenv_read.js")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.lock = threading.Lock()

    def read(self, data):
        with self.lock:
            self.proc.stdin.write(json.dumps({"b64": base64.b64encode(data).decode()}) + "\n")
            self.proc.stdin.flush()
            return dict(json.loads(self.proc.stdout.readline())["vars"])


class Num(str):
    """A JSON number kept as its literal."""


def read_json(data):
    try:
        value = json.loads(data.decode("utf-8-sig"), object_pairs_hook=dict, parse_int=Num, parse_float=Num,
                           parse_constant=Num)
    except (ValueError, UnicodeDecodeError) as e:
        raise Unreadable(str(e))
    return value


def ordered(v):
    """A value whose comparison also sees member order and number literals."""
    if isinstance(v, dict):
        return [("obj",)] + [(k, ordered(x)) for k, x in v.items()]
    if isinstance(v, list):
        return [ordered(x) for x in v]
    if isinstance(v, Num):
        return ("num", str(v))
    return v


def read(reader, data, dotenv):
    if reader == "dotenv":
        return dotenv.read(data)
    if reader == "toml":
        try:
            # A byte-order mark, which the writer drops, says nothing about the settings.
            return tomllib.loads(data.decode("utf-8-sig"))
        except (tomllib.TOMLDecodeError, UnicodeDecodeError) as e:
            raise Unreadable(str(e))
    return read_json(data)


def run_program(program, kind, content):
    path, args, _ = KINDS[kind]
    home = tempfile.mkdtemp(prefix="judge-")
    try:
        target = os.path.join(home, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if content is not None:
            with open(target, "wb") as f:
                f.write(content)
        env = dict(os.environ, no_proxy="127.0.0.1,localhost", NO_PROXY="127.0.0.1,localhost")
        env.pop("CODEX_API_KEY", None)
        run = subprocess.run([program, "--offline", "--apply", "--base", BASE, "--key", KEY, "--home", home] + args,
                             capture_output=True, env=env, timeout=60)
        with open(target, "rb") as f:
            after = f.read()
        return run.returncode, run.stdout.decode("utf-8", "replace"), after, home
    finally:
        shutil.rmtree(home, ignore_errors=True)


def with_home(v, old, new):
    if isinstance(v, dict):
        return {k: with_home(x, old, new) for k, x in v.items()}
    if isinstance(v, list):
        return [with_home(x, old, new) for x in v]
    if isinstance(v, str) and not isinstance(v, Num):
        return v.replace(old, new)
    return v


def overlay(before, ours, whole=()):
    """`before` with every member of `ours` set (objects merged member by member, except `whole`)."""
    out = dict(before)
    for k, v in ours.items():
        if isinstance(v, dict) and isinstance(out.get(k), dict) and k not in whole:
            out[k] = overlay(out[k], v)
        else:
            out[k] = v
    return out


def expected(kind, before, fresh):
    if kind == "env":
        return {**before, **fresh}
    if kind == "toml":
        providers = overlay(before.get("model_providers", {}), fresh["model_providers"],
                            whole=fresh["model_providers"].keys())
        out = overlay(before, {k: v for k, v in fresh.items() if k != "model_providers"})
        out["model_providers"] = providers
        if "model_reasoning_effort" not in fresh:
            out.pop("model_reasoning_effort", None)
        return out
    if not isinstance(before, dict):
        return None
    if kind == "gemini-settings":
        security = before.get("security", {})
        if not isinstance(security, dict) or not isinstance(security.get("auth", {}), dict):
            return before  # the merge declines and says why
    if kind == "pi-models":
        out = dict(before)
        providers = out.get("providers")
        out["providers"] = {**(providers if isinstance(providers, dict) else {}), **fresh["providers"]}
        return out
    if kind == "desktop-profile":
        if not before:
            return fresh  # a new profile: seeded and sorted
        out = {k: v for k, v in before.items() if k not in ("inferenceModels", "modelDiscoveryEnabled")}
        out = overlay(out, {k: v for k, v in fresh.items() if k.startswith("inference")})
        return overlay(out, {k: v for k, v in fresh.items() if k not in out})
    if kind == "desktop-meta":
        entries = before.get("entries", [])
        if not isinstance(entries, list):
            return fresh  # the file is rewritten, as the plan says
        ours = fresh["entries"][0]
        entries = list(entries)
        for i, e in enumerate(entries):
            if isinstance(e, dict) and e.get("id") == ours["id"]:
                entries[i] = overlay(e, {"name": ours["name"]})
                break
        else:
            entries.append(ours)
        return overlay(overlay(before, {"entries": entries}), {"appliedId": fresh["appliedId"]})
    if kind == "pi-settings" and before.get("defaultProvider", "quelto-gemini") != "quelto-gemini":
        return before  # another default provider: the merge declines and says so
    if kind == "claude-settings":
        # "$schema" goes only into a file that was empty, which no reader reads.
        ours = {k: v for k, v in fresh.items() if k != "$schema"}
        out = dict(before)
        if not isinstance(out.get("env"), dict):
            out["env"] = {}
        out["env"] = {k: v for k, v in out["env"].items() if k != "ANTHROPIC_API_KEY"}
        return overlay(out, ours)
    return overlay(before, fresh)


class Judge:
    def __init__(self, program):
        self.program = program
        self.dotenv = DotenvReader()
        self.fresh = {}
        for kind in KINDS:
            _, _, after, home = run_program(program, kind, None)
            self.fresh[kind] = (read(KINDS[kind][2], after, self.dotenv), home)

    def fault(self, kind, content):
        """Why the merge of `content` is wrong, or None (also when the reader cannot read `content`)."""
        reader = KINDS[kind][2]
        try:
            before = read(reader, content, self.dotenv)
        except Unreadable:
            return SKIPPED
        code, out, after, home = run_program(self.program, kind, content)
        if code != 0:
            return f"exit {code}: {out[-400:]}"
        try:
            got = read(reader, after, self.dotenv)
        except Unreadable as e:
            return f"the result does not parse: {e}"
        fresh, fresh_home = self.fresh[kind]
        want = expected(kind, before, with_home(fresh, fresh_home, home))
        if want is None:
            return None
        # TOML tables are unordered; JSON members keep their order.
        if (got != want) if reader == "toml" else (ordered(got) != ordered(want)):
            return f"read back\n  got  {ordered(got)!r}\n  want {ordered(want)!r}"
        return None


def shrink_lines(judge, kind, content):
    lines = content.splitlines(keepends=True)
    changed = True
    while changed:
        changed = False
        for i in range(len(lines)):
            trial = lines[:i] + lines[i + 1:]
            if judge.fault(kind, b"".join(trial)) not in (None, SKIPPED):
                lines = trial
                changed = True
                break
    return b"".join(lines)


def dump_json(v, unit, depth=0):
    """JSON text of a tree read with object_pairs_hook=list: members in order, repeats kept,
    number literals and lone surrogate halves as they were."""
    pad, end = "\n" + unit * (depth + 1), "\n" + unit * depth
    if isinstance(v, list) and v and all(isinstance(m, Member) for m in v) or isinstance(v, Obj):
        if not v:
            return "{}"
        return "{" + ",".join(pad + json.dumps(m.name) + ": " + dump_json(m.value, unit, depth + 1) for m in v) + end + "}"
    if isinstance(v, list):
        return "[" + ",".join(pad + dump_json(x, unit, depth + 1) for x in v) + end + "]" if v else "[]"
    if isinstance(v, Num):
        return str(v)
    return json.dumps(v)


class Obj(list):
    pass


class Member:
    def __init__(self, name, value):
        self.name, self.value = name, value


def removals(v):
    """Every tree with one member or element less, or one container replaced by its only child,
    outermost first."""
    if isinstance(v, list):
        for i in range(len(v)):
            yield type(v)(v[:i] + v[i + 1:])
        for i, x in enumerate(v):
            inner = x.value if isinstance(x, Member) else x
            if isinstance(inner, list) and len(inner) == 1:
                child = inner[0].value if isinstance(inner[0], Member) else inner[0]
                yield type(v)(v[:i] + [Member(x.name, child) if isinstance(x, Member) else child] + v[i + 1:])
            for smaller in removals(inner):
                item = Member(x.name, smaller) if isinstance(x, Member) else smaller
                yield type(v)(v[:i] + [item] + v[i + 1:])


def shrink_json(judge, kind, content):
    try:
        tree = json.loads(content.decode("utf-8-sig"), object_pairs_hook=lambda ps: Obj(Member(k, x) for k, x in ps),
                          parse_int=Num, parse_float=Num, parse_constant=Num)
    except ValueError:
        return shrink_lines(judge, kind, content)
    best = content
    changed = True
    while changed:
        changed = False
        for smaller in removals(tree):
            text = (dump_json(smaller, "  ") + "\n").encode()
            if judge.fault(kind, text) not in (None, SKIPPED):
                tree, best, changed = smaller, text, True
                break
    return best


def shrink(judge, kind, content):
    if KINDS[kind][2] == "json":
        return shrink_json(judge, kind, content)
    return shrink_lines(judge, kind, content)


# ---- realistic hand-edited files ----

TABLE = [
    ("env", b'NOTE="first line\nGEMINI_API_KEY=inside-quotes"\n'),
    ("env", b'HELP="To use another account, put\nGEMINI_API_KEY=your-other-key\nin this file."\n'),
    ("env", b'GEMINI_API_KEY="old\nOTHER=x"\nKEEP=1\n'),
    ("env", b'A="x\\" # c\n# comment "\nGEMINI_MODEL=old\n'),
    ("env", b"\xef\xbb\xbf# mine\r\nexport GEMINI_API_KEY='sk-old'  # old\r\nPROXY=http://p:8080\r\n"),
    ("env", b"GEMINI_MODEL: gemini-2.0\nGEMINI_MODEL=again\nPATH_EXTRA=/opt/bin\nDEBUG=1"),
    ("env", b"MULTI=`line one\nGEMINI_MODEL mentioned\nline three`\nGOOGLE_GEMINI_BASE_URL=\"https://old\n  .example\n\"\n"),
    ("env", b"NAME=\"unclosed\nGEMINI_API_KEY=k\nX='y'\n"),
    ("toml", b'# my codex\nmodel = "o3"\nmodel_reasoning_effort = "high"\n\n[profiles.fast]\nmodel = "gpt-5"\n'
             b'\n[mcp_servers.docs]\ncommand = "npx"\nargs = ["-y", "docs-mcp"]\nenv = { TOKEN = "t" }\n'),
    ("toml", b'model_provider = "sub2api"\n[model_providers.sub2api]\nname = "old"\nbase_url = "https://old/v1"\n'
             b'\n[model_providers.other]\nname = "Other"\n[[skills]]\npath = \'C:\\Users\\me\\skills\'\n'
             b'[[skills]]\npath = "D:\\\\x"\n'),
    ("toml", b'notes = """\n[model_providers.sub2api]\nmodel = "inside a string"\n"""\ntui.theme = "dark"\n'
             b'[features]\nweb_search = true\n'),
    ("toml", b"\xef\xbb\xbfmodel = 'x'\r\n[history]\r\npersistence = \"none\"\r\n"),
    ("gemini-settings", b'{\n    "theme": "Dracula",\n    "security": {"auth": {"selectedType": "oauth-personal"}},\n'
                        b'    "mcpServers": {"x": {"command": "node", "args": ["a.js"], "timeout": 30000.50}}\n}\n'),
    ("claude-settings", b'{\n\t"env": {"ANTHROPIC_API_KEY": "sk-old", "MY_VAR": "keep \\u00e9 \\/"},\n'
                        b'\t"permissions": {"allow": ["Bash(ls:*)"]},\n\t"big": 123456789012345678901234567890\n}\n'),
    ("claude-state", b'{"numStartups": 12, "history": [{"display": "deploy \\ud83d"}, {"display": "\\ud83d\\ude00 ok"}],'
                     b' "hasCompletedOnboarding": false, "tipsHistory": {"a": 1e3}}'),
    ("claude-state", b'{"projects": {"/home/u/x": {"allowedTools": [], "lastCost": 0.10}}, "a": "<&>"}\n'),
    ("pi-models", b'{\n  "providers": {\n    "mine": {"baseUrl": "http://localhost:11434/v1", "api": "openai-completions",'
                  b' "models": [{"id": "llama3.1:8b", "contextWindow": 128000}]},\n'
                  b'    "quelto-gemini": {"baseUrl": "https://old", "apiKey": "sk-old"}\n  },\n  "note": "caf\\u00e9"\n}\n'),
    ("pi-settings", b'{\n  "defaultProvider": "quelto-gemini",\n  "defaultModel": "old",\n  "theme": "dark"\n}\n'),
    ("pi-settings", b'{"defaultProvider": "anthropic", "defaultModel": "claude-sonnet-4-5"}'),
    ("desktop-config", b'{\n  "mcpServers": {"fs": {"command": "npx", "args": ["-y", "@x/fs", "C:\\\\Users\\\\me"]}},\n'
                       b'  "deploymentMode": "1p",\n  "scale": 1.25\n}\n'),
    ("desktop-profile", b'{"inferenceModels": ["a"], "coworkEgressAllowedHosts": ["example.com"], '
                        b'"inferenceProvider": "other", "note": "\\ud83d"}'),
    ("desktop-meta", b'{"entries": [{"id": "other", "name": "Mine"}, {"id": "' + PROFILE_ID.encode() +
                     b'", "name": "old", "pinned": true}], "appliedId": "other", "v": 2}'),
]

# ---- seeded random files, built from the constructs users write ----

OURS_ENV = ["GOOGLE_GEMINI_BASE_URL", "GEMINI_API_KEY", "GEMINI_MODEL"]


def gen_env(r):
    names = OURS_ENV + ["OTHER", "PROXY", "DEBUG", "NOTE", "A_B.c-d"]
    values = ["v", "https://x.example/v1", "a b", "sk-old", "", "x#y", "it's", 'say "hi"', "C:\\path\\", "a\\nb"]
    lines = []
    for _ in range(r.randint(0, 8)):
        n, v = r.choice(names), r.choice(values)
        pick = r.randrange(12)
        if pick == 0:
            lines.append("# " + r.choice(["comment", "GEMINI_API_KEY=commented", "it's \"mine\""]))
        elif pick == 1:
            lines.append(r.choice(["", "   "]))
        elif pick == 2:
            inner = r.choice(names) + "=" + r.choice(values)
            q = r.choice("\"'`")
            lines.append(f"{n}={q}first\n{inner}\nlast{q}")
        elif pick == 3:
            lines.append(f"export {n}={v}")
        elif pick == 4:
            lines.append(f"{n}: {v}")
        elif pick == 5:
            lines.append(f'{n} = "{v}"  # why')
        elif pick == 6:
            lines.append(f"{n}='{v}'")
        elif pick == 7:
            lines.append(f'{n}="unclosed {v}')
        elif pick == 8:
            lines.append(f'{n}="esc \\" {v}"')
        else:
            lines.append(f"{n}={v}")
    text = "\n".join(lines)
    if lines and r.random() < 0.7:
        text += "\n"
    if r.random() < 0.2:
        text = text.replace("\n", "\r\n")
    data = text.encode()
    if r.random() < 0.1:
        data = b"\xef\xbb\xbf" + data
    return data


def gen_toml(r):
    out = []
    strings = ['"o3"', "'C:\\Users\\me'", '"C:\\\\Program Files\\\\x"', '"a # not a comment"', '""']
    for _ in range(r.randint(0, 4)):
        pick = r.randrange(7)
        if pick == 0:
            out.append("# " + r.choice(["top comment", "[model_providers.sub2api] in a comment"]))
        elif pick == 1:
            out.append(f"{r.choice(['model', 'approval_policy', 'model_reasoning_effort', 'model_provider'])} = "
                       f"{r.choice(strings)}")
        elif pick == 2:
            out.append(f"tui.{r.choice(['theme', 'notifications'])} = {r.choice(['true', strings[0]])}")
        elif pick == 3:
            out.append('notes = """\n[not.a.table]\nmodel = "x"\n"""')
        elif pick == 4:
            out.append(f"big = {r.choice(['12345678901234567', '1_000', '0x1F', '1.5e3', '-0.0'])}")
        elif pick == 5:
            out.append(f"sandbox = {{ mode = {strings[0]}, writable = [\"/tmp\"] }}  # inline")
        else:
            out.append("")
    tables = ["profiles.fast", "profiles.slow", "mcp_servers.docs", "model_providers.sub2api",
              "model_providers.other", "features", "history"]
    used = set()
    for _ in range(r.randint(0, 4)):
        pick = r.randrange(5)
        if pick == 0:
            out.append("[[skills]]")
            out.append(f"path = {r.choice(strings[1:3])}")
            continue
        t = r.choice(tables)
        if t in used:
            continue
        used.add(t)
        out.append(f"[{t}]" + r.choice(["", "  # mine"]))
        for _ in range(r.randint(0, 3)):
            k = r.choice(["name", "base_url", "model", "command", "goals", "enabled"])
            v = r.choice(strings + ["true", "42", '["-y", "pkg"]', "{ A = \"1\" }"])
            line = f"{k} = {v}"
            if line.split(" = ")[0] not in [x.split(" = ")[0] for x in out[-3:]]:
                out.append(line)
    text = "\n".join(out)
    if out and r.random() < 0.8:
        text += "\n"
    if r.random() < 0.2:
        text = text.replace("\n", "\r\n")
    return text.encode()


def gen_json_value(r, depth, unit):
    pick = r.randrange(8 if depth < 3 else 5)
    if pick == 0:
        return r.choice(["1", "-0", "1.50", "2E+3", "123456789012345678901234", "0.1e-7"])
    if pick == 1:
        return r.choice(['"plain"', '"caf\\u00e9"', '"a\\/b"', '"deploy \\ud83d"', '"<&>"', '"\\ud83d\\ude00"',
                         '"line\\nbreak"', '"\\u001F"', '"中文"', '"\\ude00\\ud83d"'])
    if pick == 2:
        return r.choice(["true", "false", "null"])
    pad, end = "\n" + unit * (depth + 1), "\n" + unit * depth
    if pick in (3, 4):
        items = [gen_json_value(r, depth + 1, unit) for _ in range(r.randint(0, 3))]
        return "[" + ",".join(pad + x for x in items) + end + "]" if items else "[]"
    names = ["a", "b", "env", "theme", "x\\u0079", "security", "auth", "selectedType", "hasCompletedOnboarding",
             "ANTHROPIC_API_KEY", "MY_VAR"]
    members = [f'"{r.choice(names)}": {gen_json_value(r, depth + 1, unit)}' for _ in range(r.randint(0, 4))]
    return "{" + ",".join(pad + m for m in members) + end + "}" if members else "{}"


def gen_json(r):
    unit = r.choice(["  ", "    ", "\t"])
    pad = "\n" + unit
    members = [f'"k{i}": {gen_json_value(r, 1, unit)}' for i in range(r.randint(0, 4))]
    for name in r.sample(["env", "security", "hasCompletedOnboarding", "theme", "providers", "defaultProvider",
                          "defaultModel", "deploymentMode", "inferenceModels", "inferenceProvider"], r.randint(0, 3)):
        members.append(f'"{name}": {gen_json_value(r, 1, unit)}')
    r.shuffle(members)
    text = "{" + ",".join(pad + m for m in members) + "\n}" if members else "{}"
    return (text + ("\n" if r.random() < 0.8 else "")).encode()


GENERATORS = {"env": gen_env, "toml": gen_toml, "json": gen_json}
JSON_KINDS = ["gemini-settings", "claude-settings", "claude-state", "pi-models", "pi-settings", "desktop-config",
              "desktop-profile"]


def main():
    program = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    judge = Judge(program)
    r = random.Random(seed)
    cases = [("table", kind, content) for kind, content in TABLE]
    for fmt in ("env", "toml", "json"):
        for _ in range(count):
            kind = r.choice(JSON_KINDS) if fmt == "json" else fmt
            cases.append(("random", kind, GENERATORS[fmt](r)))

    with ThreadPoolExecutor(max_workers=int(os.environ.get("JUDGE_JOBS", "4"))) as pool:
        faults = list(pool.map(lambda c: judge.fault(c[1], c[2]), cases))
    failed = 0
    skipped = sum(1 for f in faults if f == SKIPPED)
    for (origin, kind, content), fault in zip(cases, faults):
        if fault in (None, SKIPPED):
            continue
        failed += 1
        if origin == "random":
            content = shrink(judge, kind, content)
            fault = judge.fault(kind, content)
        print(f"FAIL {kind} ({origin}, seed {seed}): {content!r}\n  {fault}")
    per = {k: sum(1 for c in cases if c[1] == k) for k in KINDS}
    print(f"judged {len(cases) - skipped} files ({', '.join(f'{k} {n}' for k, n in per.items())}; "
          f"{skipped} the reader could not read before): {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
