#!/usr/bin/env python3
"""Writes page_api.js, the page script's mirror of host/web/page_api.h.

    make_page_api.py page_api.h page_api.js

Prints, for the link step, the module inputs the header lists (INCOMING_MODULE_JS_API), a
semicolon, and its exports as _NAME (EXPORTED_FUNCTIONS), each comma-separated. Fails on a header it cannot read whole, so the page and the module
never disagree silently.
"""
import re
import sys


def fail(text):
    print("make_page_api.py: " + text, file=sys.stderr)
    sys.exit(1)


def block(text, start):
    """The text between the brace after `start` and its closing brace."""
    at = text.find(start)
    if at < 0:
        fail("no " + start)
    open_at = text.index("{", at)
    return text[open_at + 1:text.index("}", open_at)]


def main():
    if len(sys.argv) != 3:
        fail("usage: make_page_api.py page_api.h page_api.js")
    with open(sys.argv[1], encoding="utf-8") as f:
        header = f.read()
    code = re.sub(r"//[^\n]*", "", header)

    actions = re.findall(r"(\w+)\s*=\s*(\d+)\s*,", block(code, "enum class PageAction"))
    if not actions:
        fail("PageAction has no values")
    constants = re.findall(r"inline constexpr int (\w+) = (\d+);", code)
    exports = re.findall(r"\b(pc_page_\w+)\s*\(", block(code, 'extern "C"'))
    if not exports:
        fail("no exports")
    inputs = re.findall(r'"(\w+)"', block(code, "kPageModuleInputs[]"))
    if not inputs:
        fail("kPageModuleInputs is empty")

    def names(values):
        return "[" + ", ".join('"%s"' % v for v in values) + "]"

    out = ["// Made from host/web/page_api.h by host/web/make_page_api.py when the page is built.",
           "",
           "// What a key does in the page itself (pc_page_key's answer, under kPageKeyActionMask).",
           "export const PageAction = Object.freeze({"]
    out += ["    %s: %s," % (n, v) for n, v in actions]
    out.append("});")
    out += ["export const %s = %s;" % (n, v) for n, v in constants]
    out += ["",
            "// The module's exports (each called as Module._NAME).",
            "export const EXPORTS = Object.freeze(%s);" % names(exports),
            ""]
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print(",".join(inputs) + ";" + ",".join("_" + e for e in exports), end="")


if __name__ == "__main__":
    main()
