#!/usr/bin/env python3
"""clang-tidy over the given files with a cache of each file's findings.

A file's findings depend only on what the compiler sees (the file after preprocessing, its
compile flags), the checks (.clang-tidy) and clang-tidy itself, so they are kept under a hash of
those and reused while none of them changes. The project's folder is taken out of everything
hashed and stored, so a clone elsewhere on the machine finds the same entries.
Usage: tidy.py ROOT BUILD TIDY FILE...   Prints the findings; exits 1 when there are any.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

root, build, tidy = sys.argv[1], sys.argv[2], sys.argv[3]
files = [os.path.realpath(os.path.join(root, f)) for f in sys.argv[4:]]
cache = os.environ.get("SHOPDESK_TIDY_CACHE") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "shopdesk-tidy")
os.makedirs(cache, exist_ok=True)
PLACE = "@ROOT@"

with open(os.path.join(build, "compile_commands.json")) as f:
    commands = {os.path.realpath(os.path.join(e["directory"], e["file"])): e
                for e in json.load(f)}
version = subprocess.run([tidy, "--version"], capture_output=True, text=True).stdout
with open(os.path.join(root, ".clang-tidy")) as f:
    config = f.read()


def placed(text):
    return text.replace(root, PLACE)


def preprocessed(entry):
    args = shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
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
    entry = commands.get(path)
    if entry is None:
        return f"{path}: error: not in compile_commands.json [tidy-cache]\n"
    source = preprocessed(entry)
    key = None
    if source is not None:
        h = hashlib.sha256()
        for part in (version, config, placed(path), placed(entry["command"])):
            h.update(part.encode())
            h.update(b"\0")
        h.update(source.replace(root.encode(), PLACE.encode()))
        key = os.path.join(cache, h.hexdigest())
        if os.path.exists(key):
            with open(key) as f:
                return f.read().replace(PLACE, root)
    run = subprocess.run([tidy, "-p", build, "--quiet", "--extra-arg=-Wno-error", path],
                         capture_output=True, text=True)
    findings = "".join(
        block for block in re.split(r"(?m)^(?=\S+:\d+:\d+: )", run.stdout)
        if re.match(r"\S+:\d+:\d+: (warning|error):", block))
    if key is not None:
        tmp = key + ".tmp%d" % os.getpid()
        with open(tmp, "w") as f:
            f.write(placed(findings))
        os.replace(tmp, key)
    return findings


with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
    results = list(pool.map(check, files))
text = "".join(results)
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
