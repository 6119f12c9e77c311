#!/usr/bin/env python3
"""Lists the includes that run upward between the platform's floors, and fails when there is one.

Each floor is a folder of platform/ and may include its own headers and those of the floors it
stands on, nothing else. The floors and what each stands on come from the command line (the
platform's CMakeLists.txt passes the same table it builds the floors from), one argument each:

    check_floor_includes.py PLATFORM_DIR base= system=base gdi=base,system ...

Files directly in PLATFORM_DIR belong to the library itself, which sees every floor. The build
already refuses an upward include in a file it compiles (each floor sees only its own and the
lower floors' headers); this also reads headers that no source of their floor includes.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"platform/([^/"]+)/[^"]*"', re.M)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    platform = pathlib.Path(argv[1])
    sees = {}
    for spec in argv[2:]:
        floor, _, below = spec.partition("=")
        sees[floor] = {floor} | {b for b in below.split(",") if b}
    library = set(sees)

    upward = []
    for path in sorted(platform.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(platform)
        floor = relative.parts[0] if len(relative.parts) > 1 else None
        if floor is not None and floor not in sees:
            upward.append(f"{path}: in a folder that is no floor")
            continue
        allowed = sees[floor] if floor is not None else library
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target not in allowed:
                line = text.count("\n", 0, match.start()) + 1
                upward.append(f"{path}:{line}: {floor or 'library'} includes platform/{target}/")

    for entry in upward:
        print(entry)
    print(f"{len(upward)} upward includes")
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
