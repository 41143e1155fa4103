#!/usr/bin/env python3
"""Completes the page's folder after the build: the app icons, the asset files held back from the first
download (copied beside the page, listed per scene in deferred.json), and the service worker with the build's
content hash and the list of files it caches when it installs.

Usage: site.py SITE_DIR ASSET_DIR --deferred PATTERN... --precache SCENE   (run by the build after each link)
PATTERN: fnmatch patterns of asset paths left out of index.data; SCENE: the scene whose held-back files the worker
caches with the page (the first level, so that an installed page plays it offline)."""
import argparse
import fnmatch
import hashlib
import json
import os
import re
import shutil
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


def asset_files(assets):
    """Every asset file's path inside ASSET_DIR, with '/' separators, sorted."""
    out = []
    for folder, _, names in os.walk(assets):
        out += [os.path.relpath(os.path.join(folder, n), assets).replace(os.sep, "/") for n in names]
    return sorted(out)


def named_files(assets, path, wanted):
    """The files of `wanted` that the JSON file `path` names in its strings, and those that they name in turn."""
    found, todo = [], [path]
    while todo:
        with open(os.path.join(assets, todo.pop()), encoding="utf-8") as f:
            text = f.read()
        for name in sorted(set(re.findall(r'"([^"\\]+)"', text)) & wanted):
            if name not in found:
                found.append(name)
                if name.endswith(".json"):
                    todo.append(name)
    return found


def deferred_scenes(assets, patterns):
    """{scene: [[file, bytes], ...]} for every scene that needs held-back files (a held-back scene needs itself).
    A file the first download keeps that names a held-back one would miss it: refused, naming both."""
    files = asset_files(assets)
    deferred = {f for f in files if any(fnmatch.fnmatchcase(f, p) for p in patterns)}
    scenes = {}
    for f in files:
        if not f.endswith(".json") or f == "build.json":
            continue
        named = named_files(assets, f, deferred)
        if f in deferred:
            named = [f] + [n for n in named if n != f]
        elif named and not f.startswith("scenes/"):
            sys.exit("web/site.py: %s names %s, which the page downloads only with a scene" % (f, named[0]))
        if named:
            scenes[f] = [[n, os.path.getsize(os.path.join(assets, n))] for n in named]
    return deferred, scenes


def copy_deferred(assets, site, deferred):
    """The held-back files beside the page under assets/, as the build has them (others removed)."""
    target = os.path.join(site, "assets")
    for name in deferred:
        source, copy = os.path.join(assets, name), os.path.join(target, name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        if not os.path.exists(copy) or open(copy, "rb").read() != open(source, "rb").read():
            shutil.copyfile(source, copy)
    for name in asset_files(target) if os.path.isdir(target) else []:
        if name not in deferred:
            os.remove(os.path.join(target, name))


def main(site, assets, patterns, precache):
    deferred, scenes = deferred_scenes(assets, patterns)
    if precache not in scenes:
        sys.exit("web/site.py: the scene to cache with the page, %s, holds no held-back file" % precache)
    copy_deferred(assets, site, deferred)
    with open(os.path.join(assets, "build.json"), encoding="utf-8") as f:
        build_list = json.load(f)["scenes"]
    with open(os.path.join(site, "deferred.json"), "w") as f:
        json.dump({"build": build_list, "scenes": scenes}, f, separators=(",", ":"), sort_keys=True)
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for size in (192, 512):
        path = os.path.join(site, "icons", "icon-%d.png" % size)
        data = icon(size)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
    files = ["index.html", "index.js", "index.wasm", "index.data", "deferred.json", "manifest.webmanifest",
             "icons/icon-192.png", "icons/icon-512.png"]
    files += sorted("page/" + n for n in os.listdir(os.path.join(site, "page")) if n.endswith(".js"))
    files += ["assets/" + name for name, _ in scenes[precache]]
    # The cache is named by every file of the build, the held-back ones too: a new level mesh is a new build.
    digest = hashlib.sha256()
    for name in files + sorted("assets/" + n for n in deferred if "assets/" + n not in files):
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    build = digest.hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js")) as f:
        worker = f.read().replace("@BUILD@", build).replace("@FILES@", json.dumps(files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)
    print("web/site.py: build %s, %d files for the service worker, %d held back for %d scenes" %
          (build, len(files), len(deferred), len(scenes)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site")
    parser.add_argument("assets")
    parser.add_argument("--deferred", nargs="+", required=True)
    parser.add_argument("--precache", required=True)
    args = parser.parse_args()
    main(args.site, args.assets, args.deferred, args.precache)
