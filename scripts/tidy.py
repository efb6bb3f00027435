#!/usr/bin/env python3
"""clang-tidy over the given files with a cache of each file's findings.

A file's findings depend only on what the compiler sees (the file after preprocessing, its
compile flags), the checks (.clang-tidy) and clang-tidy itself, so they are kept under a hash of
those and reused while none of them changes. The project's folder is taken out of everything
hashed and stored (and so is the build folder), so a clone elsewhere on the machine finds the
same entries.

Flags that change nothing clang-tidy reports are taken out of each command before it is hashed
and handed to clang-tidy: -Werror (findings are warnings), the debug-information level, and
GCC's precompiled header (a GCC file clang cannot read; every file includes what it uses, and
clang-tidy checks that it does). A developer's build and CI's build then hash alike.

Besides the machine's own cache, the repository keeps the hashes of the files found clean at the
last full run (scripts/tidy.clean), so a fresh clone on a new machine checks again only what
changed since. A full run outside CI rewrites that list; commit it with the change.
Usage: tidy.py ROOT BUILD TIDY FILE...   Prints the findings; exits 1 when there are any.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

root, build, tidy = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3]
files = [os.path.realpath(os.path.join(root, f)) for f in sys.argv[4:]]
full_run = os.environ.get("SHOPDESK_TIDY_FULL") == "1"
cache = os.environ.get("SHOPDESK_TIDY_CACHE") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "shopdesk-tidy")
os.makedirs(cache, exist_ok=True)
clean_list = os.path.join(root, "scripts", "tidy.clean")
PLACE = "@ROOT@"
# The build folder is taken out as well: CI builds into build/, a developer may not.
BUILD = "@BUILD@"
build_dir = os.path.realpath(build)


def normalized(command):
    args = shlex.split(command)
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            skip = True
            continue
        if a in ("-Werror", "-Winvalid-pch") or re.fullmatch(r"-g\d?", a):
            continue
        out.append(a)
    return out


with open(os.path.join(build, "compile_commands.json")) as f:
    commands = {}
    for e in json.load(f):
        args = normalized(e["command"])
        commands[os.path.realpath(os.path.join(e["directory"], e["file"]))] = {
            "directory": e["directory"], "file": e["file"], "arguments": args}
version = subprocess.run([tidy, "--version"], capture_output=True, text=True).stdout
with open(os.path.join(root, ".clang-tidy")) as f:
    config = f.read()
known_clean = set()
if os.path.exists(clean_list):
    with open(clean_list) as f:
        known_clean = {line.strip() for line in f if re.fullmatch(r"[0-9a-f]{64}\s*", line)}

# clang-tidy reads the normalized commands from a compilation database of their own.
database = tempfile.mkdtemp(prefix="shopdesk-tidy-")
with open(os.path.join(database, "compile_commands.json"), "w") as f:
    json.dump(list(commands.values()), f)


def placed(text):
    return text.replace(build_dir, BUILD).replace(root, PLACE)


def preprocessed(entry):
    out, skip = [], False
    for a in entry["arguments"]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c":
            continue
        out.append(a)
    run = subprocess.run(out + ["-E", "-P", "-w", "-o", "-"], cwd=entry["directory"],
                         capture_output=True)
    if run.returncode != 0:
        return None
    return run.stdout


def check(path):
    """Returns (findings, hash of the input or None)."""
    entry = commands.get(path)
    if entry is None:
        return f"{path}: error: not in compile_commands.json [tidy-cache]\n", None
    source = preprocessed(entry)
    key = None
    if source is not None:
        h = hashlib.sha256()
        for part in (version, config, placed(path), placed(shlex.join(entry["arguments"]))):
            h.update(part.encode())
            h.update(b"\0")
        h.update(placed(source.decode(errors="surrogateescape")).encode(errors="surrogateescape"))
        key = h.hexdigest()
        if key in known_clean:
            return "", key
        stored = os.path.join(cache, key)
        if os.path.exists(stored):
            with open(stored) as f:
                return f.read().replace(BUILD, build_dir).replace(PLACE, root), key
    run = subprocess.run([tidy, "-p", database, "--quiet", "--extra-arg=-Wno-error", path],
                         capture_output=True, text=True)
    findings = "".join(
        block for block in re.split(r"(?m)^(?=\S+:\d+:\d+: )", run.stdout)
        if re.match(r"\S+:\d+:\d+: (warning|error):", block))
    if key is not None:
        stored = os.path.join(cache, key)
        tmp = stored + ".tmp%d" % os.getpid()
        with open(tmp, "w") as f:
            f.write(placed(findings))
        os.replace(tmp, stored)
    return findings, key


with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
    results = list(pool.map(check, files))
shutil.rmtree(database, ignore_errors=True)
text = "".join(findings for findings, _ in results)
if full_run and os.environ.get("CI") != "true":
    keys = sorted({key for findings, key in results if key is not None and not findings})
    with open(clean_list + ".tmp", "w") as f:
        f.write("".join(k + "\n" for k in keys))
    os.replace(clean_list + ".tmp", clean_list)
seen, count = set(), 0
for line in text.splitlines():
    if re.match(r"\S+:\d+:\d+: (warning|error):", line):
        if line not in seen:
            seen.add(line)
            count += 1
if count:
    sys.stdout.write(text)
    sys.stderr.write(f"clang-tidy: {count} findings.\n")
    sys.exit(1)
print("clang-tidy: clean.")
