"""Small mesh toolkit for the content generator: flat-shaded low-poly parts, OBJ and PNG writers.

Meshes are built in the engine's frame (left-handed, x right, y up, z forward) with front faces such that
cross(b - a, c - a) points out of the surface. The OBJ writer converts to OBJ's right-handed convention
(x negated, triangles reversed), which the engine's reader undoes.
"""
import math
import os
import struct
import zlib


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 0.0, 0.0)


class Mesh:
    def __init__(self, name):
        self.name = name
        self.v = []
        self.n = []
        self.uv = []
        self.tris = []

    def vertex(self, p, normal, uv=(0.0, 0.0)):
        self.v.append(tuple(float(c) for c in p))
        self.n.append(tuple(float(c) for c in normal))
        self.uv.append((float(uv[0]), float(uv[1])))
        return len(self.v) - 1

    def polygon(self, pts, uvs=None, normal=None):
        """A flat convex polygon, corners in order so that the fan faces outwards."""
        if normal is None:
            normal = (0.0, 0.0, 0.0)
            for i in range(1, len(pts) - 1):
                normal = add(normal, cross(sub(pts[i], pts[0]), sub(pts[i + 1], pts[0])))
            normal = norm(normal)
        base = len(self.v)
        for i, p in enumerate(pts):
            self.vertex(p, normal, uvs[i] if uvs else (0.0, 0.0))
        for i in range(1, len(pts) - 1):
            self.tris.append((base, base + i, base + i + 1))

    def facing(self, pts, outward, uvs=None):
        """A flat convex polygon whose front faces along `outward` (the corner order is fixed up)."""
        nrm = (0.0, 0.0, 0.0)
        for i in range(1, len(pts) - 1):
            nrm = add(nrm, cross(sub(pts[i], pts[0]), sub(pts[i + 1], pts[0])))
        if dot(nrm, outward) < 0:
            pts = list(reversed(pts))
            uvs = list(reversed(uvs)) if uvs else None
        self.polygon(pts, uvs)

    def quad(self, a, b, c, d, uvs=((0, 0), (1, 0), (1, 1), (0, 1))):
        self.polygon([a, b, c, d], list(uvs))

    def append(self, other):
        base = len(self.v)
        self.v += other.v
        self.n += other.n
        self.uv += other.uv
        self.tris += [(a + base, b + base, c + base) for a, b, c in other.tris]

    def transformed(self, fn_point, fn_normal=None):
        m = Mesh(self.name)
        m.v = [fn_point(p) for p in self.v]
        m.n = [norm(fn_normal(n)) if fn_normal else n for n in self.n]
        m.uv = list(self.uv)
        m.tris = list(self.tris)
        return m

    def translated(self, offset):
        return self.transformed(lambda p: add(p, offset))

    def write_obj(self, path, decimals=4):
        """Positions, texture coordinates and normals as separate, de-duplicated lists (faces index each)."""
        assert len(self.v) <= 65535, (self.name, len(self.v))
        fmt = "%%.%df" % decimals
        def f(x):
            s = fmt % x
            s = s.rstrip("0").rstrip(".") if "." in s else s
            return "0" if s in ("-0", "", "-") else s
        vs, vts, vns = {}, {}, {}
        lines_v, lines_vt, lines_vn = [], [], []
        def idx(table, lines, key, line):
            i = table.get(key)
            if i is None:
                i = len(lines) + 1
                table[key] = i
                lines.append(line)
            return i
        corner = []
        for k in range(len(self.v)):
            p, t, n = self.v[k], self.uv[k], self.n[k]
            pv = "v %s %s %s" % (f(-p[0]), f(p[1]), f(p[2]))
            tv = "vt %s %s" % (f(t[0]), f(t[1]))
            nv = "vn %s %s %s" % (f(-n[0]), f(n[1]), f(n[2]))
            corner.append("%d/%d/%d" % (idx(vs, lines_v, pv, pv), idx(vts, lines_vt, tv, tv), idx(vns, lines_vn, nv, nv)))
        lines = ["# made by tools/content/generate.py", "o " + self.name] + lines_v + lines_vt + lines_vn
        for a, b, c in self.tris:
            # reversed winding for OBJ's counter-clockwise front faces
            lines.append("f %s %s %s" % (corner[a], corner[c], corner[b]))
        write_text(path, "\n".join(lines) + "\n")


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, "r", encoding="utf-8") as fh:
            old = fh.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as fh:
            if fh.read() == data:
                return
    with open(path, "wb") as fh:
        fh.write(data)


# ---------------------------------------------------------------- shapes

def box(mesh, center, size, uv_scale=1.0, skip=()):
    """An axis-aligned box, one quad per face; faces whose outward normal is in `skip` are left out (those
    nothing can ever see)."""
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, 1)), ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    for n, u, v in faces:
        if n in skip:
            continue
        # corners: centre + n*h + (+-u)*h + (+-v)*h with cross(u, v) == n
        def corner(su, sv):
            return (cx + n[0] * hx + su * u[0] * hx + sv * v[0] * hx,
                    cy + n[1] * hy + su * u[1] * hy + sv * v[1] * hy,
                    cz + n[2] * hz + su * u[2] * hz + sv * v[2] * hz)
        mesh.facing([corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)], n,
                    [(0, 0), (uv_scale, 0), (uv_scale, uv_scale), (0, uv_scale)])


def prism_x(mesh, profile, x0, x1, taper=None):
    """Extrudes a convex side profile [(z, y), ...] (corners in order, either way round) across x from x0 to
    x1. `taper(y)` returns an inset of both sides at height y (for cabins)."""
    inset = taper or (lambda y: 0.0)
    right = [(x1 - inset(y), y, z) for z, y in profile]
    left = [(x0 + inset(y), y, z) for z, y in profile]
    n = len(profile)
    cz = sum(p[0] for p in profile) / n
    cy = sum(p[1] for p in profile) / n
    mesh.facing(right, (1, 0, 0))
    mesh.facing(left, (-1, 0, 0))
    for i in range(n):
        j = (i + 1) % n
        mz = (profile[i][0] + profile[j][0]) / 2 - cz
        my = (profile[i][1] + profile[j][1]) / 2 - cy
        mesh.facing([right[i], right[j], left[j], left[i]], (0, my, mz))


def cylinder_x(mesh, radius, width, segments=12, center=(0, 0, 0), caps=True):
    """A cylinder along x (a wheel)."""
    cx, cy, cz = center
    hw = width / 2
    ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    pa = lambda x, c: (cx + x, cy + c[1] * radius, cz + c[0] * radius)
    for i in range(segments):
        a, b = ring[i], ring[(i + 1) % segments]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        mesh.facing([pa(hw, a), pa(-hw, a), pa(-hw, b), pa(hw, b)], (0, mid[1], mid[0]))
    if caps:
        mesh.facing([pa(hw, c) for c in ring], (1, 0, 0))
        mesh.facing([pa(-hw, c) for c in ring], (-1, 0, 0))


def cylinder_y(mesh, radius, height, segments=8, base=(0, 0, 0), top_radius=None, caps=True):
    """A (possibly tapered) cylinder standing on `base` (trunks, posts, cones with a small top)."""
    bx, by, bz = base
    rt = radius if top_radius is None else top_radius
    ring = [(math.sin(2 * math.pi * i / segments), math.cos(2 * math.pi * i / segments)) for i in range(segments)]
    for i in range(segments):
        a, b = ring[i], ring[(i + 1) % segments]
        mesh.facing([(bx + a[0] * radius, by, bz + a[1] * radius), (bx + a[0] * rt, by + height, bz + a[1] * rt),
                     (bx + b[0] * rt, by + height, bz + b[1] * rt), (bx + b[0] * radius, by, bz + b[1] * radius)],
                    ((a[0] + b[0]) / 2, 0, (a[1] + b[1]) / 2))
    if caps:
        if rt > 1e-4:
            mesh.facing([(bx + c[0] * rt, by + height, bz + c[1] * rt) for c in ring], (0, 1, 0))
        mesh.facing([(bx + c[0] * radius, by, bz + c[1] * radius) for c in ring], (0, -1, 0))


def cone_y(mesh, radius, height, segments=8, base=(0, 0, 0)):
    bx, by, bz = base
    top = (bx, by + height, bz)
    ring = [(bx + math.sin(2 * math.pi * i / segments) * radius, by, bz + math.cos(2 * math.pi * i / segments) * radius)
            for i in range(segments)]
    for i in range(segments):
        a, b = ring[i], ring[(i + 1) % segments]
        mesh.facing([a, top, b], (a[0] + b[0] - 2 * bx, radius * 0.5, a[2] + b[2] - 2 * bz))
    mesh.facing(ring, (0, -1, 0))


def icosphere(mesh, radius, center=(0, 0, 0), squash=1.0, jitter=None):
    """A low-poly ball (20 faces), flat shaded; `jitter(i)` moves vertex i outwards for rocks and crowns."""
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    pts = []
    for i, v in enumerate(verts):
        d = norm(v)
        r = radius * (jitter(i) if jitter else 1.0)
        pts.append((center[0] + d[0] * r, center[1] + d[1] * r * squash, center[2] + d[2] * r))
    for a, b, c in faces:
        tri = [pts[a], pts[b], pts[c]]
        nrm = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]))
        mid = mul(add(add(tri[0], tri[1]), tri[2]), 1 / 3)
        if dot(nrm, sub(mid, center)) < 0:
            tri = [tri[0], tri[2], tri[1]]
        mesh.polygon(tri)


# ---------------------------------------------------------------- images

def png(width, height, pixel):
    """PNG bytes of an RGBA image; pixel(x, y) -> (r, g, b, a) in 0..255, y = 0 the top row."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


# ---------------------------------------------------------------- sounds

def wav(samples, rate=22050):
    """16-bit mono RIFF WAVE bytes of float samples in -1..1."""
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(data)) + data
