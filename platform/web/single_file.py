#!/usr/bin/env python3
"""Writes the web build as one HTML file: the page with its script, the program's script and the
program itself (base64) inside, so that it plays from disk as well as from any host.

    single_file.py SITE_FOLDER OUT.html

The page needs nothing beyond the file: the audio worklet's source is already in it, and the
program is handed to the compiler's loader as bytes instead of being fetched.
"""
import base64
import pathlib
import re
import sys


def inline_script(text, name):
    # The HTML parser ends a script at the first "</script", whatever the JavaScript means by it.
    if re.search(r"</script|<!--", text, re.IGNORECASE):
        sys.exit(f"single_file.py: {name} contains text that would end its inline script early")
    return "<script>\n" + text + "\n</script>"


def replace_once(html, pattern, replacement, what):
    html, count = re.subn(pattern, lambda _: replacement, html)
    if count != 1:
        sys.exit(f"single_file.py: expected one {what} in index.html, found {count}")
    return html


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    html = (site / "index.html").read_text(encoding="utf-8")
    page = (site / "page.js").read_text(encoding="utf-8")
    program_script = (site / "index.js").read_text(encoding="utf-8")
    program = base64.b64encode((site / "index.wasm").read_bytes()).decode("ascii")

    # The loader takes Module.wasmBinary instead of fetching index.wasm; page.js made Module.
    binary = (
        "Module.wasmBinary = (function (text) {\n"
        "  const bytes = new Uint8Array(text.length);\n"
        "  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n"
        "  return bytes;\n"
        f"}})(atob('{program}'));"
    )
    html = replace_once(html, r'<script src="page.js"></script>', inline_script(page, "page.js"), "page script")
    html = replace_once(html, r'<script[^>]*\ssrc="index.js"[^>]*></script>',
                        inline_script(binary, "the program") + "\n" + inline_script(program_script, "index.js"),
                        "program script")

    # Written beside the target and renamed, so a failed build never leaves half a page.
    partial = out.with_name("." + out.name + ".partial")
    partial.write_text(html, encoding="utf-8")
    partial.replace(out)


if __name__ == "__main__":
    main()
