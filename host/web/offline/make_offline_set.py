#!/usr/bin/env python3
"""Makes the page's offline set: pc_version.js and the service worker sw.js in SITE.

    make_offline_set.py SITE TEMPLATE

Every file of SITE (but the two made here) is listed in sw.js with its SHA-256, and the
version is a hash of that list: a new build of any file gives a new version, and a worker
that installs keeps only a set whose every file has the hash of its own build. A file is
rewritten only when its contents change, so an unchanged build keeps its version.
"""
import hashlib
import json
import os
import sys

MADE = ("sw.js", "pc_version.js")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main(site, template):
    files = []
    for folder, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, site).replace(os.sep, "/")
            if relative in MADE or name.endswith(".tmp"):
                continue
            files.append([relative, digest(path)])
    version = hashlib.sha256(json.dumps(files).encode()).hexdigest()[:16]
    version_module = ("// The build of this page's files (made by make_offline_set.py).\n"
                      "export const VERSION = \"%s\";\n" % version)
    write_if_changed(os.path.join(site, "pc_version.js"), version_module)
    files.append(["pc_version.js", hashlib.sha256(version_module.encode()).hexdigest()])
    with open(template, encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(files, indent=0))
    write_if_changed(os.path.join(site, "sw.js"), worker)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
