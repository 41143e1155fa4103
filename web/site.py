#!/usr/bin/env python3
"""Completes the page's folder after the build: the app icons, and the service worker with the build's content
hash and the list of files it caches. Usage: site.py SITE_DIR (run by the build after each link)."""
import hashlib
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(size, pixel):
    """A PNG of size x size from pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(size):
    """A kerb: red and white blocks on a band across the dark page colour, inside the maskable safe zone."""
    def pixel(x, y):
        u, v = x / size, y / size
        if 0.42 <= v <= 0.62 and 0.12 <= u <= 0.88:
            block = int((u - 0.12 + (v - 0.42) * 0.5) / 0.095)
            return (214, 40, 40) if block % 2 == 0 else (240, 240, 236)
        if 0.62 < v <= 0.66 and 0.12 <= u <= 0.88:
            return (60, 66, 74)
        return (16, 20, 24)
    return png(size, pixel)


def main(site):
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for size in (192, 512):
        path = os.path.join(site, "icons", "icon-%d.png" % size)
        data = icon(size)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
    files = ["index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest",
             "icons/icon-192.png", "icons/icon-512.png"]
    files += sorted("page/" + n for n in os.listdir(os.path.join(site, "page")) if n.endswith(".js"))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    build = digest.hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = f.read().replace("@BUILD@", build).replace("@FILES@", json.dumps(files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)
    print("web/site.py: build %s, %d files for the service worker" % (build, len(files)))


if __name__ == "__main__":
    main(sys.argv[1])
