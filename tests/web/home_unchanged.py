"""Runs a test command with a home folder of its own and fails if the command changed it.

    home_unchanged.py COMMAND [ARGS...]

The command gets HOME set to a fresh folder laid out as a desktop user's (Downloads, .config,
.cache, .local/share) and the XDG folder variables unset, so that they default to it, as they
do for most users. Its exit code is the command's, or 1 when anything in that home was added,
removed or changed (listed on standard error). The folder is removed afterwards.
"""
import os
import shutil
import subprocess
import sys
import tempfile

XDG = ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR")


def snapshot(home):
    """Every path under `home` with its kind, size and modification time."""
    found = {}
    for folder, dirs, files in os.walk(home):
        for name in dirs + files:
            path = os.path.join(folder, name)
            s = os.lstat(path)
            kind = "folder" if name in dirs else "file"
            found[os.path.relpath(path, home)] = (kind, s.st_size if kind == "file" else 0,
                                                  s.st_mtime_ns if kind == "file" else 0)
    return found


def main(argv):
    if not argv:
        print("usage: home_unchanged.py COMMAND [ARGS...]", file=sys.stderr)
        return 2
    home = tempfile.mkdtemp(prefix="pc-home-")
    try:
        for sub in ("Downloads", ".config", ".cache", ".local/share"):
            os.makedirs(os.path.join(home, sub))
        before = snapshot(home)
        env = {k: v for k, v in os.environ.items() if k not in XDG}
        env["HOME"] = home
        code = subprocess.run(argv, env=env).returncode
        after = snapshot(home)
        changes = sorted(["added " + p for p in after.keys() - before.keys()] +
                         ["removed " + p for p in before.keys() - after.keys()] +
                         ["changed " + p for p in before.keys() & after.keys() if before[p] != after[p]])
        if changes:
            print("home_unchanged: the test changed its HOME:\n  " + "\n  ".join(changes[:40]),
                  file=sys.stderr)
            return code or 1
        return code
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
