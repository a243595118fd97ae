#!/usr/bin/env python3
"""Checks the include directions of the tree's folders.

- Each library folder includes only its own layer and those below it:
  platform/os < the other platform rooms, codecs, resources < frame < keys
  < certs < rsa, sm2, seals < library; codecs/ use only win32/, openssl/
  and os/ of the platform, and seals/ does not include sm2/.
- platform/os/ (the static base library) includes only platform/os/.
- devices/ use only keys/abi/, platform/os/ and the header-only
  platform/openssl/ossl_ptr.h and legacy_lib_ctx.h of the library.
- No library folder includes tools/, tests/, bench/ or fuzz/.
- tools/ includes the public interface, its own headers and the library
  headers named in tools/keysign/library_headers.txt.
Prints each violation; exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
RANK = {"platform/os": 0, "platform/win32": 1, "platform/openssl": 1, "codecs": 1, "resources": 1,
        "platform/cryptoapi": 1, "platform/ui": 1, "platform/gtk": 1, "platform/drawing": 1, "frame": 2, "keys": 3,
        "certs": 4, "rsa": 5, "sm2": 5, "seals": 5, "library": 6}
DEVICE_ALLOWED = ("devices/", "keys/abi/", "platform/os/", "platform/openssl/ossl_ptr.h",
                  "platform/openssl/legacy_lib_ctx.h", "keysign/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "platform" and len(parts) > 2 else parts[0]


def tool_headers():
    lines = (ROOT / "tools/keysign/library_headers.txt").read_text().splitlines()
    return {line.strip() for line in lines if line.strip() and not line.startswith("#")}


def main():
    problems = []
    provisioning = tool_headers()
    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in (".h", ".cpp") or "build" in path.relative_to(ROOT).parts[0]:
            continue
        rel = path.relative_to(ROOT).as_posix()
        top = layer(rel)
        for header in INCLUDE.findall(path.read_text(errors="replace")):
            if "/" not in header or header.startswith("keysign/"):
                continue  # keysign.h, keysign/ records and system headers
            target = layer(header)
            if top in RANK:
                if target in ("tools", "tests", "bench", "fuzz", "devices"):
                    problems.append(f"{rel}: includes {header}")
                elif target in RANK and RANK[target] > RANK[top]:
                    problems.append(f"{rel}: includes {header} from a layer above")
                elif top == "seals" and target == "sm2":
                    problems.append(f"{rel}: includes {header} (seals/ stands beside sm2/)")
                elif top == "codecs" and target in ("platform/cryptoapi", "platform/ui", "platform/gtk"):
                    problems.append(f"{rel}: includes {header} (codecs/ stand on the platform's base rooms)")
                elif rel.startswith("platform/os/") and not header.startswith("platform/os/"):
                    problems.append(f"{rel}: includes {header} outside the base library")
            elif top == "devices":
                if not header.startswith(DEVICE_ALLOWED):
                    problems.append(f"{rel}: includes {header}")
            elif top == "tools":
                if not header.startswith("tools/") and header not in provisioning:
                    problems.append(f"{rel}: includes {header}, which library_headers.txt does not name")
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
