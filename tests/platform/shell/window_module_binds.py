#!/usr/bin/env python3
"""The window module leaves the shell core, log and runtime to the program it is loaded into: each of
those symbols it needs must be one the program exports, or loading the window fails at run time.

usage: window_module_binds.py <zantel> <zantel-window.so>
"""
import subprocess
import sys


def symbols(path, which):
    out = subprocess.run(["nm", "-D", which, path], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.strip()}


def main():
    program, module = sys.argv[1:3]
    needed = {s for s in symbols(module, "--undefined-only") if "zantel_lib" in s}
    missing = sorted(needed - symbols(program, "--defined-only"))
    if not needed or missing:
        print("the program does not export %d of the %d symbols the window needs:" % (len(missing), len(needed)))
        print(subprocess.run(["c++filt"], input="\n".join(missing), capture_output=True, text=True).stdout)
        return 1
    print("all %d symbols the window needs are the program's" % len(needed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
