#!/usr/bin/env python3
"""The layering of the source tree, checked on every build.

Each rule names the files it covers (path prefixes, relative to the source
folder) and the includes they must not make (prefixes of the quoted or
angled include path).  A rule may list exceptions: files it does not cover.
The build runs this script before compiling and stops on the first broken
rule, naming the file, the line and the reason.

With --diagram it prints instead which area of the tree includes which
(a Mermaid graph), the diagram docs/architecture.md shows.

Usage: check-includes.py SOURCE_DIR [STAMP_FILE]
       check-includes.py --diagram SOURCE_DIR
       check-includes.py --check-diagram SOURCE_DIR DOCUMENT
         (exit 1 when the document's diagram is not what the code says)
"""
import os
import re
import sys

CORE = ("model/", "device/", "store/", "lighting/", "macros/", "support/", "sdk/")
WINDOW_SYSTEM = ("X11/", "cairo", "pango", "toolkit/", "platform/linux/ui/")
APPCORE = ("app/AppContext.", "app/Language.", "app/Registry.", "app/SdkSetting.", "app/StartupChoices.", "app/service/")

# (covered files, forbidden includes, exceptions, why[, permitted includes]):
# a permitted include is one the rule lets through although a forbidden
# prefix matches it.
RULES = [
    (CORE, WINDOW_SYSTEM + ("app/",), (),
     "the keyboard logic knows no toolkit, window system or application: "
     "kestrelctl and the tests use it without a display"),
    (APPCORE, WINDOW_SYSTEM + ("app/pages/",), (),
     "the application core is linked into kestrelctl, which runs without a display"),
    (("app/service/",), ("app/pages/", "app/bus/", "app/KeyboardDlg", "app/SdkLight", "app/DeviceWorker",
                         "app/WorkerQueue"), (),
     "the keyboard core is the same for every door: it knows none of them"),
    (("tools/kestrelctl/",), WINDOW_SYSTEM, (),
     "kestrelctl runs on machines without a desktop"),
    (("platform/",), ("toolkit/", "app/") + CORE, (),
     "the platform layer serves the toolkit and the program and knows neither",
     # The instance channel carries the two messages the program takes from
     # outside; their numbers are a header of plain constants.
     ("model/OutsideMessages.h",)),
    (("toolkit/",), ("app/",) + CORE, (),
     "TaviUI is a toolkit of its own: it knows no keyboard and no application"),
    (("device/",), ("store/",), (),
     "the device layer sends what it is given: the report protocol reads the settings "
     "through its ProtocolSource, which the store implements"),
    (("store/",), ("device/",), (),
     "the store keeps the settings and knows no report protocol: what both speak "
     "(the records, ProtocolSource) lies below them in model/"),
    (("toolkit/core/",), ("toolkit/controls/",), (),
     "the toolkit's core knows no control: each control adds itself to the "
     "class table from its own file (ControlFactory::Registration)"),
    (("model/",), ("device/", "store/", "macros/", "lighting/", "sdk/"), (),
     "the keyboard's description is the bottom of the core: what the protocol "
     "family table decides reaches it as a value (ApplyDeviceDescription's macro limit)"),
    (("store/",), ("macros/",), (),
     "the macro rules read the store, so the store knows no rules above it: a file's "
     "play options are checked by the store's own CheckMacroPlayback"),
    (("app/pages/",), ("store/SettingsStore.h",), (),
     "a page reaches the store only through the rules classes its PageHost hands out"),
]

# A page of the main window knows no other page: what one page's change
# means for another goes through the page host.  A file of app/pages/ may
# include a page's header (app/pages/<Name>Page.h) only when the file
# belongs to that page (its name starts with <Name>).
PAGE_HEADER = re.compile(r"app/pages/([A-Za-z0-9]+)Page\.h$")


def crosses_pages(path, included):
    if not path.startswith("app/pages/"):
        return False
    page = PAGE_HEADER.match(included)
    return bool(page) and not os.path.basename(path).startswith(page.group(1))


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIPPED_FOLDERS = {".git", "build", "tests", "bench", "fuzz"}


def sources(root):
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/")


def broken_rules(root):
    for path in sorted(sources(root)):
        rules = [r for r in RULES
                 if path.startswith(r[0]) and not path.startswith(r[2] or ("\0",))]
        if not rules and not path.startswith("app/pages/"):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                included = found.group(1)
                for rule in rules:
                    forbidden, why = rule[1], rule[3]
                    permitted = rule[4] if len(rule) > 4 else ()
                    if included.startswith(forbidden) and included not in permitted:
                        yield f"{path}:{number}: includes {included}: {why}"
                if crosses_pages(path, included):
                    yield (f"{path}:{number}: includes {included}: a page includes no other page; "
                           "pages talk through PageHost")


# The areas the diagram shows, most specific first: a file belongs to the
# first area its path starts with.
AREAS = ("app/pages/", "app/service/", "app/bus/", "app/", "tools/kestrelctl/", "model/", "device/", "store/",
         "lighting/", "macros/", "sdk/", "support/", "toolkit/core/", "toolkit/controls/",
         "platform/linux/ui/", "platform/linux/", "platform/")


def area_of(path):
    for area in AREAS:
        if path.startswith(area):
            return area.rstrip("/")
    return None


def diagram(root):
    edges = set()
    for path in sources(root):
        source_area = area_of(path)
        if source_area is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for line in text:
                found = INCLUDE.match(line)
                target_area = area_of(found.group(1)) if found else None
                if target_area and target_area != source_area:
                    edges.add((source_area, target_area))
    ident = lambda area: area.replace("/", "_")
    areas = sorted({a for edge in edges for a in edge})
    lines = ["graph TD"] + [f'  {ident(a)}["{a}"]' for a in areas]
    lines += [f"  {ident(a)} --> {ident(b)}" for a, b in sorted(edges)]
    return "\n".join(lines) + "\n"


DIAGRAM_START = "```mermaid\n"
DIAGRAM_END = "```\n"


def diagram_in(document):
    """The diagram block of a Markdown document (the first mermaid block)."""
    with open(document, encoding="utf-8") as text:
        content = text.read()
    start = content.find(DIAGRAM_START)
    if start < 0:
        return None
    start += len(DIAGRAM_START)
    return content[start:content.find(DIAGRAM_END, start)]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--diagram":
        sys.stdout.write(diagram(sys.argv[2]))
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "--check-diagram":
        wanted, shown = diagram(sys.argv[2]), diagram_in(sys.argv[3])
        if wanted == shown:
            return 0
        print(f"{sys.argv[3]}: the diagram differs from the includes; scripts/update-diagram.sh "
              f"writes it anew:\n\n{wanted}", file=sys.stderr)
        return 1
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    problems = list(broken_rules(sys.argv[1]))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w", encoding="utf-8") as stamp:
            stamp.write("layering checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
