#!/usr/bin/env python3
"""clang-tidy over the given files, skipping a file whose exact input it already passed.

A file's input is what the compiler sees: its preprocessed text (every header it includes)
and its compile command, with the source root's path taken out so that another clone of
the same commit finds the same inputs. Together with clang-tidy's version and the
project's .clang-tidy, that decides clang-tidy's findings, so a file that passed once with
the same input passes again and a full run would add nothing. Only passes are kept; any
change to a file, a header it includes, a flag or a check runs clang-tidy on it again.

    tidy_cached.py BUILD_DIR FILE...    (VEXLO_TIDY_CACHE names the cache folder)
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys


def cache_dir():
    if os.environ.get("VEXLO_TIDY_CACHE"):
        return os.environ["VEXLO_TIDY_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "vexlo", "clang-tidy")


def preprocess_command(entry):
    # The compile command with -E in place of its object file.
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c":
            kept.append(word)
    return kept + ["-E"]


def input_key(root, entry, common):
    command = preprocess_command(entry)
    done = subprocess.run(command, cwd=entry["directory"], capture_output=True)
    if done.returncode != 0:
        return None  # clang-tidy reports what the compiler cannot read
    digest = hashlib.sha256(common)
    for part in (" ".join(command).encode(), done.stdout):
        digest.update(part.replace(root, b"@ROOT@"))
    return digest.hexdigest()


def check(root, build, entry, common, store):
    key = input_key(root, entry, common)
    if key and os.path.exists(os.path.join(store, key)):
        return entry["file"], True, "", False
    done = subprocess.run(["clang-tidy", "-p", build, "-quiet", entry["file"]],
                          capture_output=True, text=True)
    report = done.stdout + done.stderr
    passed = done.returncode == 0 and "error:" not in report
    if passed and key:
        os.makedirs(store, exist_ok=True)
        with open(os.path.join(store, key), "w", encoding="utf-8") as mark:
            mark.write(entry["file"].replace(root.decode(), "@ROOT@") + "\n")
    return entry["file"], passed, report, True


def main():
    build, files = sys.argv[1], sys.argv[2:]
    root = os.path.realpath(os.getcwd())
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        entries = {os.path.realpath(e["file"]): e for e in json.load(database)}
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    with open(".clang-tidy", "rb") as config:
        common = version + config.read()
    missing = [f for f in files if os.path.realpath(f) not in entries]
    if missing:
        print("Not in the build's compile commands: " + " ".join(missing), file=sys.stderr)
        return 1
    store, failed, checked = cache_dir(), 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        jobs = [pool.submit(check, root.encode(), build, entries[os.path.realpath(f)], common, store)
                for f in files]
        for job in jobs:
            _, passed, report, ran = job.result()
            checked += 1 if ran else 0
            if not passed:
                failed += 1
                lines = [l for l in report.splitlines() if "error:" in l or "warning:" in l]
                print("\n".join(lines) or report, file=sys.stderr)
    print(f"clang-tidy: {len(files)} files, {checked} checked, the rest unchanged since they passed.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
