#!/usr/bin/env python3
"""Fails when a module includes a header of a module its CMake target does
not link.

Include folders are shared by every target, so `#include "x/..."` of a
module that is not linked compiles silently when only the header is used.
This reads the DEPS lists of quelto_module and quelto_support_library in
CMakeLists.txt, follows them (links are transitive), and checks every
`#include "x/..."` in src/M and tools/M against what M links. A module's
tests and test helpers (`*_test.cpp`, `*_test.hpp`, `*_test_*.hpp`) also
link testsupport and fake_relay.
"""
import re
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
cmake = (root / "CMakeLists.txt").read_text()

# Third-party code we compile ourselves: the include folder and its target.
ALIASES = {"quelto_toml": "toml"}
TEST_LINKS = ["testsupport", "fake_relay"]

deps = {}
folders = {}
for kind, folder in (("quelto_module", "src"), ("quelto_support_library", "tools")):
    for name, args in re.findall(kind + r"\((\w+)((?:\s+[^)]*)?)\)", cmake):
        words = args.split()
        listed = words[words.index("DEPS") + 1:] if "DEPS" in words else []
        deps[name] = [ALIASES.get(w, w) for w in listed]
        folders[name] = root / folder / name
deps.setdefault("toml", [])


def links(name, seen=None):
    seen = set() if seen is None else seen
    if name in seen:
        return seen
    seen.add(name)
    for d in deps.get(name, []):
        if d in deps:
            links(d, seen)
    return seen


include = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/', re.M)
faults = []
for module, folder in sorted(folders.items()):
    allowed = links(module)
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        ok = allowed
        if re.search(r"_test(_|$)", path.stem):
            ok = set(allowed)
            for t in TEST_LINKS:
                ok |= links(t)
        text = path.read_text(encoding="utf-8")
        for m in include.finditer(text):
            target = m.group(1)
            if target in deps and target not in ok:
                line = text.count("\n", 0, m.start()) + 1
                rel = path.relative_to(root)
                faults.append(f"{rel}:{line}: {module} includes {target}/, which it does not link")

for f in faults:
    print(f)
if faults:
    print(f"include check: {len(faults)} include(s) of modules not linked "
          "(add the module to DEPS in CMakeLists.txt, or move the code)")
    sys.exit(1)
print(f"include check passed ({len(folders)} modules)")
