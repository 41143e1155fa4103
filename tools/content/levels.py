"""The twelve levels: a lofted road over terrain with scenery, the start, the follow camera with its dashboard and
controls, crash obstacles, celebration volumes, the finish with its panels, and the loading view."""
import math
import random

import best_run_ui
import meshlib as ml
import props
import roads
import scenekit as sk
import settings_ui
import touch_ui
import tutorial_ui
import vehicles as vh
from scenekit import Scene, Ui, bind, ref, asset, template
from splinemath import Spline, fraction_at_distance, yaw_of

SCENERY_LAYER = 8  # terrain: blocks the chase camera's line of sight

THEMES = {
    "meadow": dict(badge=(0.3, 0.62, 0.3), ground=(0.42, 0.62, 0.3), sky=((0.25, 0.52, 0.92), (0.78, 0.88, 0.96)),
                   fog=(0.78, 0.86, 0.94), sun=(45, -30, 0), sun_color=(1, 0.97, 0.9), ambient=(0.45, 0.47, 0.52),
                   scenery=[("round", 0.5), ("pine", 0.2), ("house", 0.08), ("rock", 0.22)], crown=(0.25, 0.55, 0.22),
                   hills=6),
    "hills": dict(badge=(0.55, 0.65, 0.2), ground=(0.55, 0.62, 0.28), sky=((0.3, 0.55, 0.9), (0.85, 0.9, 0.95)),
                  fog=(0.85, 0.88, 0.92), sun=(38, 20, 0), sun_color=(1, 0.95, 0.85), ambient=(0.45, 0.45, 0.48),
                  scenery=[("round", 0.35), ("house", 0.15), ("rock", 0.2), ("pine", 0.3)], crown=(0.35, 0.55, 0.2),
                  hills=14),
    "lake": dict(badge=(0.2, 0.55, 0.75), ground=(0.38, 0.58, 0.35), sky=((0.2, 0.45, 0.85), (0.7, 0.85, 0.95)),
                 fog=(0.72, 0.84, 0.95), sun=(50, 60, 0), sun_color=(1, 1, 0.95), ambient=(0.45, 0.5, 0.56),
                 scenery=[("pine", 0.55), ("round", 0.2), ("rock", 0.25)], crown=(0.16, 0.42, 0.26), hills=8),
    "forest": dict(badge=(0.12, 0.42, 0.22), ground=(0.28, 0.45, 0.24), sky=((0.35, 0.55, 0.8), (0.75, 0.82, 0.85)),
                   fog=(0.6, 0.7, 0.7), sun=(55, -60, 0), sun_color=(1, 0.95, 0.85), ambient=(0.38, 0.42, 0.4),
                   scenery=[("pine", 0.8), ("rock", 0.2)], crown=(0.1, 0.32, 0.16), hills=12, density=1.6),
    "desert": dict(badge=(0.88, 0.62, 0.25), ground=(0.86, 0.7, 0.45), sky=((0.35, 0.6, 0.95), (0.95, 0.88, 0.75)),
                   fog=(0.95, 0.86, 0.72), sun=(60, 10, 0), sun_color=(1, 0.93, 0.8), ambient=(0.55, 0.48, 0.42),
                   scenery=[("cactus", 0.55), ("rock", 0.45)], crown=(0.35, 0.55, 0.25), hills=9, density=0.7),
    "stadium": dict(badge=(0.85, 0.3, 0.45), ground=(0.35, 0.52, 0.3), sky=((0.3, 0.28, 0.6), (0.98, 0.6, 0.4)),
                    fog=(0.9, 0.62, 0.5), sun=(12, -70, 0), sun_color=(1, 0.75, 0.55), ambient=(0.45, 0.38, 0.45),
                    scenery=[("billboard", 0.3), ("lamp", 0.3), ("round", 0.4)], crown=(0.22, 0.45, 0.2), hills=3),
    "canyon": dict(badge=(0.72, 0.36, 0.2), ground=(0.7, 0.42, 0.28), sky=((0.3, 0.5, 0.85), (0.92, 0.8, 0.68)),
                   fog=(0.9, 0.75, 0.62), sun=(40, 40, 0), sun_color=(1, 0.9, 0.78), ambient=(0.52, 0.42, 0.38),
                   scenery=[("rock", 0.75), ("cactus", 0.25)], crown=(0.4, 0.5, 0.25), hills=18, density=0.8),
    "river": dict(badge=(0.25, 0.45, 0.85), ground=(0.4, 0.6, 0.32), sky=((0.22, 0.42, 0.8), (0.72, 0.82, 0.92)),
                  fog=(0.7, 0.8, 0.9), sun=(35, 100, 0), sun_color=(1, 0.96, 0.88), ambient=(0.44, 0.48, 0.54),
                  scenery=[("round", 0.45), ("pine", 0.3), ("house", 0.1), ("rock", 0.15)], crown=(0.3, 0.52, 0.2),
                  hills=10),
    "snow": dict(badge=(0.7, 0.82, 0.95), ground=(0.92, 0.94, 0.97), sky=((0.45, 0.6, 0.85), (0.88, 0.92, 0.96)),
                 fog=(0.88, 0.9, 0.95), sun=(25, -20, 0), sun_color=(1, 0.98, 0.95), ambient=(0.6, 0.62, 0.68),
                 scenery=[("snowpine", 0.75), ("rock", 0.25)], crown=(0.12, 0.3, 0.2), hills=16),
    "city": dict(badge=(0.55, 0.3, 0.85), ground=(0.3, 0.31, 0.34), sky=((0.08, 0.08, 0.22), (0.55, 0.32, 0.5)),
                 fog=(0.35, 0.25, 0.4), sun=(20, 135, 0), sun_color=(0.9, 0.75, 0.8), ambient=(0.4, 0.36, 0.5),
                 scenery=[("tower", 0.6), ("lamp", 0.3), ("billboard", 0.1)], crown=(0.2, 0.35, 0.25), hills=0,
                 density=0.9),
    "coast": dict(badge=(0.15, 0.7, 0.7), ground=(0.55, 0.66, 0.38), sky=((0.2, 0.5, 0.92), (0.75, 0.9, 0.98)),
                  fog=(0.75, 0.88, 0.97), sun=(42, -110, 0), sun_color=(1, 0.97, 0.9), ambient=(0.46, 0.5, 0.56),
                  scenery=[("round", 0.3), ("house", 0.2), ("rock", 0.3), ("pine", 0.2)], crown=(0.28, 0.55, 0.25),
                  hills=12),
    "volcano": dict(badge=(0.85, 0.2, 0.1), ground=(0.25, 0.22, 0.22), sky=((0.25, 0.1, 0.1), (0.85, 0.4, 0.2)),
                    fog=(0.55, 0.3, 0.2), sun=(18, 70, 0), sun_color=(1, 0.6, 0.4), ambient=(0.45, 0.32, 0.3),
                    scenery=[("rock", 0.7), ("lamp", 0.3)], crown=(0.2, 0.2, 0.2), hills=14),
}

# Each level: a path of pieces ("S", metres) straight, ("L"/"R", degrees, radius) bends; heights as
# (distance, metres) keys; features by distance along the path. Lengths rise with the level number.
LEVELS = [
    dict(title="Green Meadow", theme="meadow", seed=1,
         path=[("S", 80), ("L", 40, 140), ("S", 60), ("R", 60, 120), ("S", 90), ("L", 35, 160), ("S", 120)],
         heights=[(0, 0), (600, 0)], obstacles=[220, 380], time=40),
    dict(title="Rolling Hills", theme="hills", seed=2,
         path=[("S", 70), ("R", 45, 110), ("S", 80), ("L", 70, 100), ("S", 90), ("R", 50, 120), ("S", 80),
               ("L", 30, 150), ("S", 90)],
         heights=[(0, 0), (90, 0), (170, 9), (260, 2), (350, 12), (450, 4), (540, 14), (640, 5), (760, 5)],
         obstacles=[200, 400, 590], time=50),
    dict(title="Lakeside", theme="lake", seed=3,
         path=[("S", 80), ("L", 80, 80), ("S", 70), ("R", 90, 70), ("S", 60), ("L", 60, 90), ("S", 130),
               ("R", 50, 90), ("S", 90)],
         heights=[(0, 0), (150, 2), (300, 0), (520, 4), (700, 1), (900, 1)],
         water=True, lakes=[(540, 640)], obstacles=[180, 330, 480, 700], time=50),
    dict(title="Pine Pass", theme="forest", seed=4,
         path=[("S", 60), ("R", 90, 45), ("S", 50), ("L", 110, 40), ("S", 60), ("R", 80, 45), ("S", 70),
               ("L", 70, 50), ("S", 60), ("R", 60, 55), ("S", 100)],
         heights=[(0, 0), (100, 4), (220, 10), (330, 14), (450, 8), (560, 12), (700, 6), (850, 6)],
         obstacles=[130, 290, 420, 560, 700], time=55),
    dict(title="Desert Jumps", theme="desert", seed=5,
         path=[("S", 160), ("L", 40, 150), ("S", 200), ("R", 60, 110), ("S", 220), ("L", 30, 160), ("S", 120)],
         heights=[(0, 0), (150, 0), (200, 6), (210, 6.3), (236, 2), (420, 3), (520, 3), (572, 8.5), (582, 8.8),
                  (610, 4), (800, 6), (1000, 6)],
         obstacles=[120, 300, 450, 700, 850], jumps=[206, 582], time=55),
    dict(title="The Loop", theme="stadium", seed=6,
         path=[("S", 150), ("R", 70, 90), ("S", 90), ("L", 70, 90), ("S", 150)],
         loop_at=330, loop_radius=30, after_loop=[("S", 80), ("R", 90, 80), ("S", 60), ("L", 60, 90), ("S", 140)],
         heights=[(0, 0), (1000, 0)], obstacles=[110, 480, 620, 760], time=60),
    dict(title="Canyon Leap", theme="canyon", seed=7,
         path=[("S", 90), ("L", 60, 70), ("S", 80), ("R", 50, 80), ("S", 160)],
         heights=[(0, 0), (120, 3), (300, 5), (440, 6.5)],
         gap_at=440, gap=12, gap_drop=2.5,
         after_gap=[("S", 90), ("R", 80, 60), ("S", 80), ("L", 70, 70), ("S", 130)],
         after_heights=[(0, 0), (150, -2), (320, 1), (460, 1)],
         obstacles=[150, 330, 560, 720, 820], time=55),
    dict(title="River Bridges", theme="river", seed=8,
         path=[("S", 80), ("L", 50, 90), ("S", 140), ("R", 80, 70), ("S", 60), ("L", 60, 80), ("S", 160),
               ("R", 40, 110), ("S", 110)],
         heights=[(0, 0), (120, 1), (300, 3), (500, 2), (700, 3), (900, 1)],
         water=True, bridges=[(190, 290), (600, 710)], obstacles=[140, 350, 470, 530, 790], time=55),
    dict(title="Snow Ridge", theme="snow", seed=9,
         path=[("S", 70), ("L", 100, 45), ("S", 80), ("R", 120, 40), ("S", 70), ("L", 60, 60), ("S", 100),
               ("R", 90, 45), ("S", 80), ("L", 50, 70), ("S", 110)],
         heights=[(0, 0), (100, 6), (200, 14), (300, 10), (420, 20), (530, 15), (650, 24), (780, 16), (900, 18),
                  (1000, 12)],
         obstacles=[150, 260, 380, 520, 640, 760, 880], time=60),
    dict(title="Neon City", theme="city", seed=10,
         path=[("S", 120), ("R", 90, 30), ("S", 110), ("L", 90, 30), ("S", 90), ("L", 90, 35), ("S", 120),
               ("R", 90, 30), ("S", 100), ("R", 60, 40), ("S", 140)],
         heights=[(0, 0), (1200, 0)], city=True, obstacles=[90, 220, 330, 430, 560, 680, 800, 900], time=65),
    dict(title="Coastal Cliffs", theme="coast", seed=11,
         path=[("S", 80), ("R", 60, 60), ("S", 90), ("L", 150, 38), ("S", 110), ("R", 70, 60), ("S", 180),
               ("L", 60, 80), ("S", 150)],
         heights=[(0, 2), (150, 8), (300, 16), (420, 16), (560, 9), (700, 10), (760, 14), (772, 14.4), (788, 9),
                  (900, 6), (1100, 6)],
         water=True, bridges=[(580, 660)], jumps=[766], obstacles=[130, 250, 380, 500, 700, 880, 980], time=60),
    dict(title="Grand Tour", theme="volcano", seed=12,
         path=[("S", 120), ("L", 80, 60), ("S", 90), ("R", 100, 50), ("S", 260)],
         loop_at=590, loop_radius=30,
         after_loop=[("S", 90), ("R", 70, 70), ("S", 150), ("L", 90, 50), ("S", 90), ("R", 50, 80), ("S", 150)],
         heights=[(0, 0), (120, 3), (250, 6), (330, 0), (1000, 0)],
         after_heights=[(0, 0), (150, 6), (300, 2), (420, 8), (520, 12), (640, 4), (800, 4)],
         bridges_after=[(300, 380)], water=True,
         obstacles=[150, 280, 520, 640, 760, 880, 1000, 1100], time=85),
]


# ---------------------------------------------------------------- paths

def turtle(pieces, start=(0.0, 0.0), heading=0.0, step=2.0):
    """Points every `step` metres along straights and arcs; returns [(x, z, s)] and the final heading."""
    x, z = start
    h = math.radians(heading)
    pts = [(x, z, 0.0)]
    s = 0.0
    for p in pieces:
        if p[0] == "S":
            n = max(1, int(p[1] / step))
            for _ in range(n):
                x += math.sin(h) * p[1] / n
                z += math.cos(h) * p[1] / n
                s += p[1] / n
                pts.append((x, z, s))
        else:
            ang, radius = math.radians(p[1]), p[2]
            sign = 1 if p[0] == "R" else -1
            arc = ang * radius
            n = max(2, int(arc / step))
            for _ in range(n):
                h += sign * ang / n
                x += math.sin(h) * arc / n
                z += math.cos(h) * arc / n
                s += arc / n
                pts.append((x, z, s))
    return pts, math.degrees(h)


def height_at(keys, s):
    if s <= keys[0][0]:
        return keys[0][1]
    for (s0, h0), (s1, h1) in zip(keys, keys[1:]):
        if s <= s1:
            t = (s - s0) / (s1 - s0)
            t = t * t * (3 - 2 * t)
            return h0 + (h1 - h0) * t
    return keys[-1][1]


def nodes_from(pts, keys, spacing=22.0, base=(0.0, 0.0, 0.0), sharp=()):
    """Spline nodes about `spacing` apart (closer in the bends and around the `sharp` distances)."""
    nodes = []
    last = None
    for i, (x, z, s) in enumerate(pts):
        near_sharp = any(abs(s - d) < 14 for d in sharp)
        gap = 6.0 if near_sharp else spacing
        if i > 0 and i + 1 < len(pts):
            # tighter where the heading changes quickly
            a = pts[i - 1]
            b = pts[i + 1]
            turn = abs(math.atan2(b[0] - x, b[1] - z) - math.atan2(x - a[0], z - a[1]))
            turn = min(turn, 2 * math.pi - turn)
            if turn > 0.02:
                gap = min(gap, 12.0)
        if last is None or s - last >= gap or i == len(pts) - 1:
            nodes.append((base[0] + x, base[1] + height_at(keys, s), base[2] + z))
            last = s
    # the last two nodes close together would make a kink: drop the one before the end if too near
    if len(nodes) > 2 and ml.length(ml.sub(nodes[-1], nodes[-2])) < spacing * 0.35:
        del nodes[-2]
    return nodes


def loop_nodes(start, heading, radius, shift, top_radius=None, step=10):
    """A vertical loop entered along `heading`, drifting sideways by `shift` so that the way out passes beside the
    way in. Its radius eases from `radius` at the bottom to `top_radius` at the top (a teardrop, as real loops
    are built), so cars are not pressed into their springs as hard on the way in and out."""
    top = radius * 0.4 if top_radius is None else top_radius
    h = math.radians(heading)
    fwd = (math.sin(h), 0, math.cos(h))
    right = (math.cos(h), 0, -math.sin(h))
    n = 360 // step
    sub = 40
    # the shape in the loop's plane, then the sideways drift spread evenly over the length of the way round
    plane = [(0.0, 0.0, 0.0)]
    along, up, arc = 0.0, 0.0, 0.0
    for k in range(n):
        for j in range(sub):
            phi = math.radians(step * (k + (j + 0.5) / sub))
            r = top + (radius - top) * (1 + math.cos(phi)) / 2
            dphi = math.radians(step) / sub
            along += r * math.cos(phi) * dphi
            up += r * math.sin(phi) * dphi
            arc += r * dphi
        plane.append((along, up, arc))
    out = []
    for along, up, arc_k in plane:
        side = shift * arc_k / arc
        out.append(ml.add(start, ml.add(ml.mul(fwd, along), ml.add((0, up, 0), ml.mul(right, side)))))
    out[-1] = (out[-1][0], start[1], out[-1][2])
    return out


# ---------------------------------------------------------------- terrain

def height_grid(bounds, cell, height_fn):
    """Ground heights at the corners of the terrain's cells, rows along z."""
    x0, z0, x1, z1 = bounds
    nx = int((x1 - x0) / cell) + 1
    nz = int((z1 - z0) / cell) + 1
    return [[height_fn(x0 + i * cell, z0 + j * cell) for i in range(nx)] for j in range(nz)]


def water_mesh(name, bounds, cell, hs, level):
    """The water surface only over the terrain cells that dip below it: elsewhere the ground (whose triangles
    never go below their lowest corner) would hide it, and a hidden blended surface still costs every pixel it
    covers. Cells in a row are joined into one quad per run. None when no cell dips below the water."""
    x0, z0 = bounds[0], bounds[1]
    nz, nx = len(hs), len(hs[0])
    m = ml.Mesh(name)

    def wet(j, c):
        return min(hs[j][c], hs[j][c + 1], hs[j + 1][c], hs[j + 1][c + 1]) < level

    for j in range(nz - 1):
        i = 0
        while i < nx - 1:
            if not wet(j, i):
                i += 1
                continue
            start = i
            while i < nx - 1 and wet(j, i):
                i += 1
            xa, xb = x0 + start * cell, x0 + i * cell
            za, zb = z0 + j * cell, z0 + (j + 1) * cell
            m.facing([(xa, level, za), (xb, level, za), (xb, level, zb), (xa, level, zb)], (0, 1, 0))
    return m if m.tris else None


def terrain_mesh(name, bounds, cell, hs):
    x0, z0 = bounds[0], bounds[1]
    nz, nx = len(hs), len(hs[0])
    m = ml.Mesh(name)
    for j in range(nz):
        for i in range(nx):
            hl = hs[j][max(i - 1, 0)]
            hr = hs[j][min(i + 1, nx - 1)]
            hd = hs[max(j - 1, 0)][i]
            hu = hs[min(j + 1, nz - 1)][i]
            n = ml.norm((-(hr - hl) / (2 * cell), 1.0, -(hu - hd) / (2 * cell)))
            m.vertex((x0 + i * cell, hs[j][i], z0 + j * cell), n, (i * cell / 24.0, j * cell / 24.0))
    for j in range(nz - 1):
        for i in range(nx - 1):
            a = j * nx + i
            b, c, d = a + 1, a + nx, a + nx + 1
            # front faces up: cross(b - a, c - a) along +y
            m.tris.append((a, c, b))
            m.tris.append((b, c, d))
    return m


class RoadIndex:
    """Nearest road sample lookups on a coarse grid."""

    def __init__(self, samples, cell=24.0):
        self.cell = cell
        self.grid = {}
        for p in samples:
            key = (int(math.floor(p[0] / cell)), int(math.floor(p[2] / cell)))
            self.grid.setdefault(key, []).append(p)

    def nearest(self, x, z, reach=3):
        cx, cz = int(math.floor(x / self.cell)), int(math.floor(z / self.cell))
        best, best_p = 1e18, None
        for dx in range(-reach, reach + 1):
            for dz in range(-reach, reach + 1):
                for p in self.grid.get((cx + dx, cz + dz), ()):
                    d = (p[0] - x) ** 2 + (p[2] - z) ** 2
                    if d < best:
                        best, best_p = d, p
        return math.sqrt(best), best_p


# ---------------------------------------------------------------- scene

def mesh_object(s, oid, name, mesh_path, material, parent=None, position=None, rotation=None, scale=None,
                collider=False, layer=None, shadows=True, extra=None):
    comps = [{"type": "MeshFilter", "Mesh": asset(mesh_path)}, {"type": "MeshRenderer", "material": material}]
    if not shadows:
        comps[1]["castShadows"] = False
    if collider:
        comps.append({"type": "MeshCollider"})
    if extra:
        comps += extra
    return s.add(oid, name, parent=parent, position=position, rotation=rotation, scale=scale, layer=layer,
                 components=comps)


def road_object(s, rid, nodes, groups, loop=False, roller=False, waypoints=60, segment_length=4.0, length=0.0,
                frame=None):
    """A spline road: the SplineFormer with its nodes and one child object per lofting group. `frame` (origin,
    yaw) places the road object, its nodes then given in its own space."""
    lofting = []
    for gid, (mesh, material, start, end, start_piece, end_piece) in groups.items():
        child = rid + "_" + gid
        s.add(child, gid, parent=rid, components=[{"type": "MeshFilter"},
                                                  {"type": "MeshRenderer", "material": material},
                                                  {"type": "MeshCollider"}])
        g = {"SegmentMesh": asset(mesh), "MeshFilter": ref(child, "MeshFilter"),
             "MeshCollider": ref(child, "MeshCollider"), "StartPosition": start, "EndPosition": end,
             "Weld": True, "WeldingDistance": 0.02}
        if start_piece:
            g["StartPiece"] = asset(start_piece)
        if end_piece:
            g["EndPiece"] = asset(end_piece)
        lofting.append(g)
    segs = max(8, int(length / segment_length))
    obj = {"id": rid, "name": rid}
    if frame:
        origin, yaw = frame
        obj["position"] = sk.rnd(list(origin))
        obj["rotation"] = [0, round(yaw, 3), 0]
        c, sn = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        def to_local(p):
            dx, dy, dz = p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]
            return (dx * c - dz * sn, dy, dx * sn + dz * c)
        nodes = [to_local(p) for p in nodes]
    obj["components"] = [{
        "type": "SplineFormer", "Loop": loop, "SegmentsNumber": segs, "RollerCoasterFix": roller,
        "Nodes": [ref("%s_n%d" % (rid, i), "SplineNode") for i in range(len(nodes))],
        "LoftingGroups": lofting,
        "WaypointsModule": {"Enabled": True, "WaypointsNumber": waypoints}}]
    # the road object goes before its children in the file
    idx = next(i for i, o in enumerate(s.objects) if o.get("parent") == rid)
    s.ids.add(rid)
    s.objects.insert(idx, obj)
    for i, p in enumerate(nodes):
        s.add("%s_n%d" % (rid, i), "node%d" % i, parent=rid, position=p,
              components=[{"type": "SplineNode", "SplineFormer": ref(rid, "SplineFormer")}])


def road_groups(spline, bridges, theme_road):
    """Lofting groups of one road: wide surface, kerbs and barriers, and the narrow bridge sections."""
    table = spline.arc_table()
    spans = []
    for a, b in bridges:
        spans.append((fraction_at_distance(table, a), fraction_at_distance(table, b)))
    spans.sort()
    groups = {}
    edges = [0.0]
    for a, b in spans:
        edges += [a, b]
    edges.append(1.0)
    road_mat, kerb_mat, barrier_mat = theme_road
    for k in range(0, len(edges), 2):
        a, b = edges[k], edges[k + 1]
        if b - a < 1e-4:
            continue
        groups["Surface%d" % k] = ("meshes/roads/road_surface.obj", road_mat, a, b, None, None)
        groups["Kerbs%d" % k] = ("meshes/roads/road_kerbs.obj", kerb_mat, a, b, None, None)
        groups["Barriers%d" % k] = ("meshes/roads/road_barriers.obj", barrier_mat, a, b, None, None)
    for k, (a, b) in enumerate(spans):
        groups["BridgeSurface%d" % k] = ("meshes/roads/bridge_surface.obj", road_mat, a, b,
                                         "meshes/roads/bridge_surface_in.obj", "meshes/roads/bridge_surface_out.obj")
        groups["BridgeKerbs%d" % k] = ("meshes/roads/bridge_kerbs.obj", kerb_mat, a, b,
                                       "meshes/roads/bridge_kerbs_in.obj", "meshes/roads/bridge_kerbs_out.obj")
        groups["BridgeRails%d" % k] = ("meshes/roads/bridge_barriers.obj", barrier_mat, a, b,
                                       "meshes/roads/bridge_barriers_in.obj", "meshes/roads/bridge_barriers_out.obj")
    return groups


class Track:
    """The roads of one level, in driving order, with lookups by distance along the whole drive."""

    def __init__(self):
        self.splines = []  # (spline, start distance, bridges in local metres)
        self.total = 0.0
        self.lakes = []  # stretches (metres along the whole drive) where the road crosses a lake on a causeway

    def add(self, spline, bridges=(), ground_y=None):
        """`ground_y`: the ground level under a road that leaves it (a loop), for the terrain."""
        table = spline.arc_table()
        self.splines.append((spline, self.total, table, list(bridges), ground_y))
        self.total += table[-1][1]

    def frame(self, d):
        for spline, start, table, _, _ in self.splines:
            length = table[-1][1]
            if d <= start + length or spline is self.splines[-1][0]:
                f = fraction_at_distance(table, d - start)
                return spline.frame(f)
        raise ValueError(d)

    def forbidden(self, jumps=(), gap=False):
        """Stretches where no obstacle may stand: loops and their run-up, bridges, jumps, the start and finish."""
        out = [(0.0, 70.0), (self.total - 140.0, self.total)]
        for k, (spline, start, table, bridges, ground_y) in enumerate(self.splines):
            length = table[-1][1]
            if ground_y is not None:
                out.append((start - 110.0, start + length + 40.0))
            for a, b in bridges:
                out.append((start + a - 30.0, start + b + 30.0))
            if gap and k > 0:
                out.append((start - 60.0, start + 45.0))
        for d in jumps:
            out.append((d - 50.0, d + 50.0))
        return sorted(out)

    def place(self, wanted, jumps=(), gap=False, spacing=45.0):
        """Obstacle distances: each wanted one moved past any stretch where it may not stand."""
        bad = self.forbidden(jumps, gap)
        out = []
        for d in wanted:
            moved = True
            while moved:
                moved = False
                for a, b in bad:
                    if a <= d <= b:
                        d = b + 5.0
                        moved = True
                for q in out:
                    if abs(q - d) < spacing:
                        d = q + spacing
                        moved = True
            if d < self.total - 140.0:
                out.append(d)
        return out

    def lake_weight(self, d, fade=60.0):
        """1 along a lake stretch, easing to 0 over `fade` metres beyond its ends."""
        w = 0.0
        for a, b in self.lakes:
            out = max(a - d, d - b, 0.0)
            t = max(0.0, 1.0 - out / fade)
            w = max(w, t * t * (3 - 2 * t))
        return w

    def samples(self, step=4.0):
        out = []
        for spline, start, table, bridges, ground_y in self.splines:
            length = table[-1][1]
            n = max(2, int(length / step))
            for i in range(n + 1):
                local = length * i / n
                p = spline.point(fraction_at_distance(table, local))
                if ground_y is not None:
                    p = (p[0], ground_y, p[2])
                on_bridge = any(a - 8 <= local <= b + 8 for a, b in bridges)
                out.append((p[0], p[1], p[2], start + local, on_bridge, self.lake_weight(start + local)))
        return out


def build_track(L):
    track = Track()
    roads_out = []
    pts, heading = turtle(L["path"])
    base = (0.0, 0.0, 0.0)
    if "loop_at" in L:
        # road up to the loop, the loop itself, and the road after it
        cut = [p for p in pts if p[2] <= L["loop_at"]]
        n1 = nodes_from(cut, L["heights"])
        last = cut[-1]
        h = math.degrees(math.atan2(last[0] - cut[-2][0], last[1] - cut[-2][1]))
        y0 = height_at(L["heights"], last[2])
        start = (last[0], y0, last[1])
        loop = loop_nodes(start, h, L["loop_radius"], 16.0, top_radius=8.0)
        hr = math.radians(h)
        fwd = (math.sin(hr), 0, math.cos(hr))
        lead_in = [ml.add(start, ml.mul(fwd, -24)), ml.add(start, ml.mul(fwd, -12))]
        n1 = [p for p in n1 if ml.length(ml.sub(p, start)) > 30] or n1[:1]
        n1 = n1 + [lead_in[0]]
        loop_all = [lead_in[1]] + loop + [ml.add(loop[-1], ml.mul(fwd, 12)), ml.add(loop[-1], ml.mul(fwd, 24))]
        sp1 = Spline(n1 + [lead_in[1]])
        roads_out.append(("Road", n1 + [lead_in[1]], False, [], sp1, None))
        track.add(sp1)
        sp_loop = Spline(loop_all)
        # the toolkit's roller-coaster fix takes its up hints in the spline's own space, which works for a loop
        # that climbs along that space's z axis: the loop's object is turned to the heading
        roads_out.append(("LoopRoad", loop_all, True, [], sp_loop, (lead_in[1], h)))
        track.add(sp_loop, ground_y=y0)
        exit_start = loop_all[-1]
        pts2, _ = turtle(L["after_loop"], start=(exit_start[0], exit_start[2]), heading=h)
        keys = L.get("after_heights", [(0, 0), (2000, 0)])
        n2 = nodes_from(pts2, keys, base=(0, exit_start[1], 0))
        n2 = [exit_start] + n2[1:]
        bridges = L.get("bridges_after", [])
        sp2 = Spline(n2)
        roads_out.append(("Road2", n2, False, bridges, sp2, None))
        track.add(sp2, bridges)
    elif "gap_at" in L:
        cut = [p for p in pts if p[2] <= L["gap_at"]]
        n1 = nodes_from(cut, L["heights"])
        # a take-off ramp: the last stretch rises a little
        last = n1[-1]
        h = math.atan2(cut[-1][0] - cut[-2][0], cut[-1][1] - cut[-2][1])
        fwd = (math.sin(h), 0, math.cos(h))
        n1[-1] = (last[0], last[1] + 1.2, last[2])
        sp1 = Spline(n1)
        roads_out.append(("Road", n1, False, [], sp1, None))
        track.add(sp1)
        land = ml.add(n1[-1], ml.mul(fwd, L["gap"]))
        land = (land[0], n1[-1][1] - 1.2 - L["gap_drop"], land[2])
        pts2, _ = turtle(L["after_gap"], start=(land[0], land[2]), heading=math.degrees(h))
        n2 = nodes_from(pts2, L["after_heights"], base=(0, land[1], 0))
        n2 = [land] + n2[1:]
        sp2 = Spline(n2)
        roads_out.append(("Road2", n2, False, [], sp2, None))
        track.gap = (n1[-1], land)
        track.add(sp2)
    else:
        n = nodes_from(pts, L["heights"], sharp=L.get("jumps", []))
        bridges = L.get("bridges", [])
        sp = Spline(n)
        roads_out.append(("Road", n, False, bridges, sp, None))
        track.add(sp, bridges)
    track.lakes = list(L.get("lakes", []))
    return track, roads_out


def confetti(s, oid, position, colors, parent=None, count=40, spread=4.0, speed=9.0, active=False, rate=30.0):
    return s.add(oid, oid, parent=parent, position=position, active=active, components=[{
        "type": "Confetti", "count": count, "spread": spread, "speed": speed, "rate": rate,
        "colors": [list(c) + [1] for c in colors], "piece": asset("meshes/props/confetti.obj")}])


def finish_components():
    """The finish line's trigger, its finish sequence and its recorder: the same in a level and a player's track."""
    return [
        {"type": "BoxCollider", "IsTrigger": True, "Size": [12, 4, 3]},
        {"type": "finishScript", "loadingScreen": ref("LoadingScreen"), "loadingBar": ref("LoadingBar", "Slider"),
         "car_fakes": [ref("FakeCar")],
         "car_Claim": [template("templates/car%d_display.json" % i) for i in range(len(vh.CARS))],
         "game_finish_song": ref("FinishSong", "AudioSource"),
         "claimCarName": ref("Claim_car", "Text"),
         "Finish_panel": ref("FinishPanel"), "Victory_Img": ref("VictoryImg"), "Coin_panel": ref("CoinPanel"),
         "Car_Claim_panel": ref("ClaimPanel"), "Car_Unlocked_panel": ref("UnlockedPanel"),
         "Coin_position": ref("CoinPosition"), "Car_claim_position": ref("ClaimPosition"), "Hide_Ui": ref("HUD"),
         "Particle_1": ref("Particle1"), "Particle_2": ref("Particle2"), "Particle_3": ref("Particle3"),
         "Particle_4": ref("Particle4"), "Particle_5": ref("Particle5"), "Particle_6": ref("Particle6"),
         "After_Finish_camera": ref("AfterFinishCamera"), "After_Finish_camera_2": ref("AfterFinishCamera2")},
        {"type": "FinishRecorder", "timer": ref("LevelTimer", "LevelTimer"), "timeText": ref("Finish_time", "Text"),
         "targetText": ref("Finish_target", "Text"), "bestText": ref("Finish_best", "Text"),
         "recordBadge": ref("Finish_record"), "stars": [ref("RunStar%d" % j, "Image") for j in range(3)],
         "victoryStars": [ref("Star%d" % j, "Image") for j in range(3)],
         "briefingText": ref("Info_goal", "Text"), "medalText": ref("Finish_medal", "Text"),
         "rewardText": ref("Coin_reward", "Text"), "coinEffect": ref("CoinEffect", "CollectingEffectController"),
         "doubleOffer": ref("RewardedCoins", "RewardedCoins"), "runRecorder": ref("BestRun", "RunRecorder")}]


# The follow camera's chase views (the near one and the far one, further back and higher), on levels and tracks.
CHASE_VIEW = {"smooth": 0.25, "distance": 6.5, "height": 0.6, "Angle": 9, "farDistance": 10, "farHeight": 1.5}


def level_scene(root, k, build_index):
    L = LEVELS[k]
    T = THEMES[L["theme"]]
    rng = random.Random(L["seed"] * 101)
    s = Scene("Level %d: %s" % (k + 1, L["title"]))
    track, road_list = build_track(L)
    samples = track.samples()
    index = RoadIndex(samples)
    xs = [p[0] for p in samples]
    zs = [p[2] for p in samples]
    margin = 170
    bounds = (min(xs) - margin, min(zs) - margin, max(xs) + margin, max(zs) + margin)
    ys = [p[1] for p in samples]
    water_level = min(ys) - 3.0 if L.get("water") else None
    hills = T["hills"]
    ph = [rng.uniform(0, 6.28) for _ in range(6)]
    gap = getattr(track, "gap", None)

    def natural(x, z):
        return (hills * (0.55 * math.sin(x / 61.0 + ph[0]) * math.cos(z / 53.0 + ph[1]) +
                         0.3 * math.sin(x / 23.0 + ph[2] + z / 31.0) + 0.25 * math.cos(z / 19.0 + ph[3])) +
                hills * 0.6 + 2.0)

    def height(x, z):
        d, p = index.nearest(x, z)
        if p is None:
            return natural(x, z) + 8
        road_y = p[1]
        n = natural(x, z) + (road_y - 1.0) * 0.6
        if p[4] and water_level is not None:
            # under and around a bridge: a river bed below the water
            bed = water_level - 2.5
            t = min(1.0, max(0.0, (d - 6) / 60.0))
            return bed + (n - bed) * t * t if d < 66 else n
        shoulder = road_y - 0.5
        if d < 8.5:
            h = shoulder
        elif d < 45:
            t = (d - 8.5) / 36.5
            t = t * t * (3 - 2 * t)
            h = shoulder + (max(n, shoulder - 6) - shoulder) * t
        else:
            h = n
        if p[5] > 0 and water_level is not None:
            # a causeway: the road's shoulders fall away into a lake bed on both sides
            bed = water_level - 2.0
            if d < 8.5:
                lake = shoulder
            elif d < 26:
                t = (d - 8.5) / 17.5
                lake = shoulder + (bed - shoulder) * t * t * (3 - 2 * t)
            elif d < 55:
                lake = bed
            else:
                t = min(1.0, (d - 55) / 15.0)
                lake = bed + (n - bed) * t * t * (3 - 2 * t)
            h = h + (lake - h) * p[5]
        if gap:
            a, b = gap
            mid = ((a[0] + b[0]) / 2, (a[2] + b[2]) / 2)
            dir_ = ml.norm((b[0] - a[0], 0, b[2] - a[2]))
            rel = (x - mid[0], z - mid[1])
            along = rel[0] * dir_[0] + rel[1] * dir_[2]
            if abs(along) < 9:
                h = min(h, b[1] - 16)
        return h

    if water_level is not None:
        pass
    # ---- terrain, water, scenery
    heights = height_grid(bounds, 12.0, height)
    tmesh = terrain_mesh("terrain_level%d" % (k + 1), bounds, 12.0, heights)
    tpath = "meshes/levels/level%02d_terrain.obj" % (k + 1)
    tmesh.write_obj(root + "/" + tpath, decimals=2)
    ground_mat = {"name": "Ground", "color": list(T["ground"]) + [1], "texture": "textures/ground.png", "lit": True}
    # objects that the camera must see first: the two after-finish cameras (tagged so they take over when shown)
    road_names = [r[0] for r in road_list]
    # ---- roads
    theme_road = ({"asset": "materials/road.json"}, {"asset": "materials/kerb.json"},
                  {"asset": "materials/barrier.json"})
    finish_d = track.total - 75  # room to stop after the line
    start_d = 14
    p_start, f_start, _ = track.frame(start_d)
    p_fin, f_fin, r_fin = track.frame(finish_d)
    claim_p = ml.add(p_fin, ml.add(ml.mul(r_fin, 22), ml.mul(f_fin, 12)))
    claim_p = (claim_p[0], max(p_fin[1] - 0.5, height(claim_p[0], claim_p[2])) - 0.1, claim_p[2])  # on the ground
    cam1_p = ml.add(p_fin, ml.add(ml.mul(r_fin, -14), ml.add(ml.mul(f_fin, 22), (0, 6, 0))))
    cam2_p = ml.add(claim_p, ml.add(ml.mul(r_fin, -7.5), ml.add(ml.mul(f_fin, 2.5), (0, 2.6, 0))))
    def look(frm, to):
        d = ml.sub(to, frm)
        yaw = math.degrees(math.atan2(d[0], d[2]))
        pitch = -math.degrees(math.atan2(d[1], math.hypot(d[0], d[2])))
        return (pitch, yaw, 0)
    s.add("AfterFinishCamera", "After_Finish_camera", tag="MainCamera", position=cam1_p,
          rotation=look(cam1_p, ml.add(p_fin, (0, 1, 0))), active=False,
          components=[{"type": "Camera", "fieldOfView": 55, "farClipPlane": 900}])
    s.add("AfterFinishCamera2", "After_Finish_camera_2", tag="MainCamera", position=cam2_p,
          rotation=look(cam2_p, ml.add(claim_p, (0, 0.9, 0))), active=False,
          components=[{"type": "Camera", "fieldOfView": 50, "farClipPlane": 900}])
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=ml.add(p_start, (0, 4, -8)),
          components=[{"type": "Camera", "fieldOfView": 60, "farClipPlane": 900}])
    sun(s, T)
    mesh_object(s, "Terrain", "Terrain", tpath, ground_mat, collider=True, layer=SCENERY_LAYER)
    wmesh = water_mesh("water_level%d" % (k + 1), bounds, 12.0, heights, water_level) if water_level is not None else None
    if wmesh:
        wpath = "meshes/levels/level%02d_water.obj" % (k + 1)
        wmesh.write_obj(root + "/" + wpath, decimals=2)
        mesh_object(s, "Water", "Water", wpath, asset("materials/water.json"), shadows=False)
    for name, nodes, roller, bridges, spline, frame in road_list:
        groups = road_groups(spline, bridges, theme_road)
        # placeholder children first, then the road object is inserted before them
        length = spline.arc_table()[-1][1]
        road_object(s, name, nodes, groups, roller=roller, waypoints=min(100, max(20, int(length / 9))),
                    length=length, segment_length=2.2 if roller else 4.0, frame=frame)
        # pillars under raised stretches and bridges
        table = spline.arc_table()
        d = 6.0
        while d < length - 4:
            p, f, r = spline.frame(fraction_at_distance(table, d))
            ground = height(p[0] + r[0] * 0, p[2])
            if not roller and p[1] - ground > 2.5:
                hgt = p[1] - ground
                s.add("%s_pillar%d" % (name, int(d)), "Pillar", position=(p[0], ground + hgt / 2 - 0.4, p[2]),
                      rotation=(0, yaw_of(f), 0), scale=(4.5, hgt / 2, 0.9), components=[
                    {"type": "MeshFilter", "Mesh": asset("primitives/cube")},
                    {"type": "MeshRenderer", "material": asset("materials/concrete.json")}])
            d += 24.0
        if roller:
            # the loop's own supports and a banner over the entry
            p0 = nodes[1]
            for side in (-1, 1):
                pass
    # scenery: merged meshes, one per material
    kinds = T["scenery"]
    density = T.get("density", 1.0)
    batches = {}
    count = int(190 * density)
    tries = 0
    placed_pts = []
    while len(placed_pts) < count and tries < count * 8:
        tries += 1
        x = rng.uniform(bounds[0] + 20, bounds[2] - 20)
        z = rng.uniform(bounds[1] + 20, bounds[3] - 20)
        d, p = index.nearest(x, z)
        kind = rng.choices([k_[0] for k_ in kinds], [k_[1] for k_ in kinds])[0]
        clear = 24 if kind in ("tower", "house", "billboard") else 14
        if kind == "lamp":
            if not (10.5 < d < 13):
                continue
        elif d < clear:
            continue
        if L.get("city") and kind == "tower" and d > 90:
            continue
        y = height(x, z)
        if water_level is not None and y < water_level + 0.3:
            continue
        if any((q[0] - x) ** 2 + (q[1] - z) ** 2 < 36 for q in placed_pts):
            continue
        placed_pts.append((x, z))
        parts = props.KINDS[kind](rng)
        sc = rng.uniform(0.8, 1.35) if kind not in ("lamp", "billboard") else 1.0
        yaw = rng.uniform(0, 360)
        if kind in ("lamp", "billboard") and p is not None:
            yaw = math.degrees(math.atan2(p[0] - x, p[2] - z))
            if kind == "lamp":
                yaw -= 90
        for part, mesh in parts.items():
            batches.setdefault(part, ml.Mesh("level%d_%s" % (k + 1, part))).append(
                props.placed(mesh, (x, y - 0.2, z), yaw, sc))
    part_mats = {
        "crown": vh.mat(T["crown"], name="Leaves"), "trunk": vh.mat((0.38, 0.26, 0.16), name="Bark"),
        "rock": vh.mat((0.5, 0.47, 0.44) if L["theme"] != "volcano" else (0.16, 0.14, 0.14), name="Rock"),
        "walls": vh.mat((0.92, 0.88, 0.8), name="Walls"), "roof": vh.mat((0.65, 0.22, 0.16), name="Roof"),
        "facade": asset("materials/facade.json"), "snow": vh.mat((0.97, 0.98, 1.0), name="Snow"),
        "post": vh.mat((0.3, 0.32, 0.35), name="Post"), "light": vh.mat((1.0, 0.95, 0.7), lit=False),
        "board": vh.mat(T["badge"], lit=False, name="Board"),
    }
    if L["theme"] == "desert" or L["theme"] == "canyon":
        part_mats["crown"] = vh.mat((0.3, 0.55, 0.28), name="Cactus")
    for part, mesh in sorted(batches.items()):
        # split big batches under the 16-bit vertex limit
        chunks = []
        cur = ml.Mesh(mesh.name)
        for a, b, c in mesh.tris:
            if len(cur.v) + 3 > 60000:
                chunks.append(cur)
                cur = ml.Mesh(mesh.name)
            for v in (a, b, c):
                cur.vertex(mesh.v[v], mesh.n[v], mesh.uv[v])
            n = len(cur.v)
            cur.tris.append((n - 3, n - 2, n - 1))
        chunks.append(cur)
        for ci, chunk in enumerate(chunks):
            path = "meshes/levels/level%02d_%s%s.obj" % (k + 1, part, "" if ci == 0 else str(ci))
            chunk.write_obj(root + "/" + path, decimals=2)
            mesh_object(s, "Scenery_%s%d" % (part, ci), "Scenery", path, part_mats[part], shadows=part != "light")
    # ---- start
    s.add("StartPoint", "StartPoint", position=ml.add(p_start, (0, 1.0, 0)), rotation=(0, yaw_of(f_start), 0))
    # start gantry
    s.extend([])
    # ---- crash obstacles
    ui = Ui(s)
    crash_panel = "CrashPanel"
    obstacles = []
    side = 1
    spots = track.place(L["obstacles"], L.get("jumps", ()), "gap_at" in L)
    for j, d in enumerate(spots):
        p, f, r = track.frame(d)
        side = -side
        off = side * 2.3
        pos = ml.add(p, ml.mul(r, off))
        oid = "Obstacle%d" % j
        kind = j % 2
        comps = [{"type": "BoxCollider", "Center": [0, 0.7, 0], "Size": [2.4, 1.4, 0.6] if kind == 0 else [2.0, 1.1, 1.7]},
                 {"type": "Game_over_script", "gameover_panel": ref(crash_panel), "Finish_cube": ref("Finish")}]
        s.add(oid, "CrashObstacle", position=pos, rotation=(0, yaw_of(f), 0), components=comps)
        if kind == 0:
            mesh_object(s, oid + "_stripes", "Stripes", "meshes/props/roadblock.obj", asset("materials/hazard.json"),
                        parent=oid)
            mesh_object(s, oid + "_legs", "Legs", "meshes/props/roadblock_legs.obj", vh.mat((0.2, 0.2, 0.22)),
                        parent=oid)
        else:
            mesh_object(s, oid + "_barrels", "Barrels", "meshes/props/barrels.obj", vh.mat((0.85, 0.25, 0.1), name="Barrels"),
                        parent=oid, position=(0, 0, -0.4))
        obstacles.append(oid)
    # ---- coins along the road, at its edges (clear of the centre line) and away from the obstacles
    coin_side = 1
    # (the autopilot swerves from 65 m before an obstacle to 20 m past it)
    for j in range(1, 25):
        d = track.total * j / 25.0
        if any(q - 80.0 < d < q + 30.0 for q in spots) or d < 80.0 or d > track.total - 150.0:
            continue
        if any(a <= d <= b for a, b in track.forbidden(L.get("jumps", ()), "gap_at" in L)):
            continue
        p, f, r = track.frame(d)
        coin_side = -coin_side
        cid = "RoadCoin%d" % j
        s.add(cid, "RoadCoin", position=ml.add(ml.add(p, ml.mul(r, coin_side * 3.6)), (0, 1.0, 0)),
              rotation=(0, yaw_of(f), 0), components=[
            {"type": "BoxCollider", "IsTrigger": True, "Size": [0.8, 1.6, 1.0]},
            {"type": "CollectableItem", "_quantity": 1}, {"type": "RoadCoin"}])
        mesh_object(s, cid + "_model", "Coin", "meshes/props/coin.obj", vh.mat((1, 0.8, 0.15), name="Gold"),
                    parent=cid, scale=(0.6, 0.6, 0.6), extra=[{"type": "Spinner", "degreesPerSecond": 140}])
    # ---- celebration volumes: just before the finish and half way
    for j, d in enumerate((track.total * 0.5, finish_d - 45)):
        p, f, r = track.frame(d)
        vid = "Celebration%d" % j
        s.add(vid, "CelebrationVolume", position=ml.add(p, (0, 2, 0)), rotation=(0, yaw_of(f), 0), components=[
            {"type": "BoxCollider", "IsTrigger": True, "Size": [12, 4, 2]},
            {"type": "WinCrackerScript", "WinCrackerParticle": [ref(vid + "_fxL"), ref(vid + "_fxR")]}])
        for sd, nm in ((-1, "L"), (1, "R")):
            confetti(s, vid + "_fx" + nm, ml.add(p, ml.add(ml.mul(r, sd * 7), (0, 1, 0))),
                     [(1, 0.8, 0.1), (0.2, 0.7, 1), (1, 0.3, 0.4)], count=30, spread=1.5, speed=11)
        mesh_object(s, vid + "_flagL", "Flag", "meshes/props/roadblock_legs.obj", vh.mat(T["badge"]),
                    position=ml.add(p, ml.mul(r, -6.8)), rotation=(0, yaw_of(f), 0), scale=(1, 4, 1))
        mesh_object(s, vid + "_flagR", "Flag", "meshes/props/roadblock_legs.obj", vh.mat(T["badge"]),
                    position=ml.add(p, ml.mul(r, 6.8)), rotation=(0, yaw_of(f), 0), scale=(1, 4, 1))
    # ---- splits: gates across the road along the way
    best_run_ui.split_gates(s, track, start_d, finish_d, track.forbidden(L.get("jumps", ()), "gap_at" in L), yaw_of)
    # ---- finish: arch, line, trigger
    fyaw = yaw_of(f_fin)
    s.add("Finish", "Finish", position=ml.add(p_fin, (0, 2, 0)), rotation=(0, fyaw, 0),
          components=finish_components())
    pillars, banner = props.arch(roads.WIDE + 3.2)
    apath = "meshes/props/arch.obj"
    pillars.write_obj(root + "/meshes/props/arch_pillars.obj")
    banner.write_obj(root + "/meshes/props/arch_banner.obj")
    mesh_object(s, "FinishArch", "FinishArch", "meshes/props/arch_pillars.obj", vh.mat(T["badge"], name="Arch"),
                position=ml.add(p_fin, (0, -0.45, 0)), rotation=(0, fyaw, 0))
    mesh_object(s, "FinishBanner", "FinishBanner", "meshes/props/arch_banner.obj", asset("materials/checker.json"),
                position=ml.add(p_fin, (0, -0.45, 0)), rotation=(0, fyaw, 0))
    s.add("FinishText", "FinishText", position=ml.add(p_fin, ml.add((0, 5.55, 0), ml.mul(f_fin, -0.2))),
          rotation=(0, fyaw, 0), components=[{"type": "TextMesh", "text": "FINISH", "characterSize": 0.9,
                                              "anchor": "MiddleCenter", "alignment": "Center",
                                              "color": [0.95, 0.15, 0.1, 1]}])
    s.add("FinishLine", "FinishLine", position=ml.add(p_fin, (0, 0.03, 0)), rotation=(0, fyaw, 0),
          scale=(roads.WIDE / 10, 1, 0.12), components=[{"type": "MeshFilter", "Mesh": asset("primitives/plane")},
                                                       {"type": "MeshRenderer",
                                                        "material": asset("materials/checker.json")}])
    # a parked car at the finish stands in for the crowd until the level starts (finishScript hides it)
    s.extend(vh.car_objects(rng.randrange(len(vh.CARS)), "FakeCar", "FakeCar", False,
                            position=ml.add(p_fin, ml.add(ml.mul(r_fin, 13), (0, -0.2, 0))), rotation=(0, fyaw, 0)))
    # claim podium and the coin
    s.add("ClaimPosition", "Car_claim_position", position=ml.add(claim_p, (0, 0.5 + vh.RIDE_HEIGHT, 0)),
          rotation=(0, fyaw + 150, 0), active=False)
    mesh_object(s, "Podium", "Podium", "meshes/props/podium.obj", vh.mat((0.32, 0.36, 0.46), name="Podium"),
                position=claim_p)
    # the big coin floats beside the finish arch, clear of the coin panel in the middle of the view
    s.add("CoinPosition", "Coin_position", position=ml.add(p_fin, ml.add(ml.mul(r_fin, -9.5), (0, 3.2, 0))),
          active=False)
    mesh_object(s, "CoinModel", "Coin", "meshes/props/coin.obj", vh.mat((1, 0.8, 0.15), name="Gold"),
                parent="CoinPosition", rotation=(0, fyaw + 60, 0), scale=(1.4, 1.4, 1.4),
                extra=[{"type": "Spinner", "degreesPerSecond": 120}])
    # particles switched by the finish sequence
    gold, party = [(1, 0.82, 0.15), (1, 0.95, 0.5)], [(1, 0.25, 0.3), (0.2, 0.6, 1), (1, 0.85, 0.1), (0.3, 0.9, 0.4)]
    confetti(s, "Particle1", ml.add(p_fin, ml.add(ml.mul(r_fin, -6), (0, 6.5, 0))), party, count=60, speed=8)
    confetti(s, "Particle2", ml.add(p_fin, ml.add(ml.mul(r_fin, 6), (0, 6.5, 0))), party, count=60, speed=8)
    confetti(s, "Particle3", ml.add(cam1_p, ml.add(ml.mul(ml.norm(ml.sub(p_fin, cam1_p)), 9), (0, -2, 0))), gold,
             count=40, speed=6, spread=2)
    confetti(s, "Particle4", ml.add(claim_p, (0, 1, 0)), party, count=70, speed=10, spread=2.5)
    confetti(s, "Particle5", ml.add(p_fin, (0, 1, 0)), party, count=70, speed=12, spread=4)
    confetti(s, "Particle6", ml.add(claim_p, (0, 0.6, 0)), gold, count=40, speed=5, spread=3)
    s.add("FinishSong", "FinishSong", position=p_fin,
          components=[{"type": "AudioSource", "clip": asset("sounds/finish.wav"), "volume": 0.8},
                      {"type": "MusicTrack"}])
    # ---- camera: the follow camera with the dashboard
    cam = s.find("Main Camera")
    cam["components"].append({
        "type": "VehicleCamera", "Race_info_Panel": ref("RaceInfoPanel"), "StartPoint": ref("StartPoint"),
        "Car_prefab": [template("templates/car%d.json" % i) for i in range(len(vh.CARS))],
        **CHASE_VIEW, "lineOfSightMask": [SCENERY_LAYER],
        "CarUI": {"tachometerNeedle": ref("Needle", "Image"), "barShiftGUI": ref("BoostBar", "Image"),
                  "speedText": ref("SpeedText", "Text"), "GearText": ref("GearText", "Text")}})
    hud_and_panels(s, ui, k, L, build_index)
    s.add("KeyboardDriving", "KeyboardDriving", components=[{"type": "KeyboardDriving", "lightsButton": ref("Lights")}])
    s.add("Level", "Level", components=[{"type": "level_%d" % (k + 1)}])
    return s


def sun(s, T):
    sky = T["sky"]
    s.add("Sun", "Sun", rotation=T["sun"], components=[{
        "type": "Light", "color": list(T["sun_color"]) + [1], "intensity": 1.05, "shadows": True,
        "shadowStrength": 0.65, "shadowDistance": 60, "ambientColor": list(T["ambient"]) + [1], "fog": True,
        "fogColor": list(T["fog"]) + [1], "fogStart": 120, "fogEnd": 700, "skyTopColor": list(sky[0]) + [1],
        "skyHorizonColor": list(sky[1]) + [1], "skyGroundColor": list(T["ground"]) + [1]}])


def hud_and_panels(s, ui, k, L, build_index):
    cs = lambda method, arg=None: bind("Main Camera", "VehicleCamera", method, arg)
    load, bar = ui.loading_view()
    hud = ui.group("HUD", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))
    # the driving interface, in a group of its own: hidden under every panel, so nothing shows half covered
    face = ui.group("DrivingInterface", parent=hud, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))
    # dashboard: rev counter with the needle, speed, gear, boost bar
    # the dial sits just above the boost bar, whose label is on the bar's left (not over the dial's "km/h")
    dial = ui.image("Dial", parent=face, anchor=(0.5, 0), pos=(0, 116), size=(160, 160), sprite="textures/dial.png")
    ui.image("Needle", parent=dial, size=(126, 126), sprite="textures/needle.png", rotation=(0, 0, 175))
    ui.text("SpeedText", "0", parent=dial, pos=(0, -24), size=(110, 44), font=34)
    ui.text("SpeedUnit", "km/h", parent=dial, pos=(0, -52), size=(100, 22), font=16, color=[0.8, 0.8, 0.85, 1])
    ui.text("GearText", "N", parent=dial, pos=(0, 32), size=(60, 36), font=28)
    back = ui.image("BoostBack", parent=face, anchor=(0.5, 0), pos=(0, 14), size=(260, 16),
                    color=[0.1, 0.1, 0.12, 0.8])
    ui.image("BoostBar", parent=back, anchor=(0, 0.5), pos=(0, 0), size=(260, 16), color=[0.25, 0.65, 1, 1],
             pivot=(0, 0.5))
    ui.text("BoostLabel", "BOOST", parent=face, anchor=(0.5, 0), pos=(-180, 14), size=(80, 20), font=16,
            color=[0.7, 0.8, 1, 1])
    # controls, in a group of their own: hidden before the start and under every panel
    drive = ui.group("DriveControls", parent=hud, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))
    ui.hold("SteerLeft", "<", [cs("CarSteer", -1.0)], [cs("CarSteer", 0.0)], parent=drive, anchor=(0, 0),
            pos=(95, 110), size=(130, 130), font=54, sprite="textures/grey_button.png", color=sk.WHITE)
    ui.hold("SteerRight", ">", [cs("CarSteer", 1.0)], [cs("CarSteer", 0.0)], parent=drive, anchor=(0, 0),
            pos=(250, 110), size=(130, 130), font=54, sprite="textures/grey_button.png", color=sk.WHITE)
    ui.hold("Accelerate", "GO", [cs("CarAccelForward", 1.0)], [cs("CarAccelForward", 0.0)], parent=drive,
            anchor=(1, 0), pos=(-95, 120), size=(140, 140), font=34, sprite="textures/pedal_button.png",
            color=sk.WHITE)
    ui.hold("Reverse", "REV", [cs("CarAccelBack", 1.0)], [cs("CarAccelBack", 0.0)], parent=drive, anchor=(1, 0),
            pos=(-250, 90), size=(110, 110), font=24, sprite="textures/brake_button.png", color=sk.WHITE)
    ui.hold("HandBrake", "BRAKE", [cs("CarHandBrake", True)], [cs("CarHandBrake", False)], parent=drive,
            anchor=(1, 0), pos=(-250, 215), size=(100, 100), font=18, sprite="textures/grey_button.png",
            color=sk.WHITE)
    ui.hold("Boost", "BOOST", [cs("CarShift", True)], [cs("CarShift", False)], parent=drive, anchor=(1, 0),
            pos=(-95, 270), size=(110, 110), font=20, sprite="textures/boost_button.png", color=sk.WHITE)
    # the police car's light bar: shown for a car that has one
    ui.button("Lights", "LIGHTS", [cs("PoliceLightSwitch")], parent=drive, anchor=(0, 0), pos=(172, 232),
              size=(150, 54), color=sk.BLUE, font=20, navigable=False, active=False)
    ui.button("PauseButton", "II", [bind("Pause", "PauseMenu", "TogglePause")], parent=face, anchor=(0, 1),
              pos=(50, -40), size=(64, 50), color=sk.GREY, font=24, navigable=False)
    ui.button("ViewSwitch", "VIEW", [cs("CameraSwitch")], parent=face, anchor=(1, 1), pos=(-80, -45), size=(120, 50),
              color=sk.GREY, font=20, navigable=False)
    ui.button("ResetCar", "RESET", [cs("RestCar")], parent=face, anchor=(1, 1), pos=(-215, -45), size=(120, 50),
              color=sk.GREY, font=20, navigable=False)
    ui.button("RestartLevel", "RESTART", [bind("LevelLoader", "Load_Levels", "Restart")], parent=face, anchor=(1, 1),
              pos=(-350, -45), size=(130, 50), color=sk.GREY, font=20, navigable=False)
    ui.text("LevelName", "LEVEL %d  %s" % (k + 1, L["title"].upper()), parent=face, anchor=(0, 1), pos=(320, -40),
            size=(440, 36), font=24, align="MiddleLeft")
    ui.text("Timer", "0:00.00", parent=face, anchor=(0, 1), pos=(140, -86), size=(240, 36), font=28, color=sk.ACCENT,
            align="MiddleLeft")
    ui.text("Countdown", "3", parent=face, size=(400, 200), font=120, color=sk.ACCENT, active=False)
    s.add("LevelTimer", "LevelTimer", components=[{"type": "LevelTimer", "label": ref("Timer", "Text"),
                                                   "targetSeconds": L["time"], "running": ref("HUD"),
                                                   "raceInfo": ref("RaceInfoPanel"),
                                                   "countdownText": ref("Countdown", "Text"),
                                                   "countdownSeconds": 3}])
    ui.text("Keys", "Keys: arrows / WASD drive, Space brake, Shift boost, C view, G reset, L lights, Esc pause", parent=face,
            anchor=(0.5, 1), pos=(0, -100), size=(700, 24), font=16, color=[1, 1, 1, 0.55])
    s.find("Keys")["components"].append({"type": "KeyboardHint", "hint": ref("Keys", "Text")})
    # race information
    info = ui.panel("RaceInfoPanel", size=(620, 330), active=False, modal=True)
    ui.text("Info_title", "LEVEL %d" % (k + 1), parent=info, anchor=(0.5, 1), pos=(0, -40), size=(500, 50), font=40,
            color=sk.ACCENT)
    ui.text("Info_name", L["title"], parent=info, anchor=(0.5, 1), pos=(0, -90), size=(560, 40), font=30)
    tm = "%d:%02d" % (L["time"] // 60, L["time"] % 60)
    ui.text("Info_goal", "Reach the finish within %s." % tm, parent=info, anchor=(0.5, 0.5), pos=(0, 0),
            size=(580, 60), font=20)
    ui.text("Info_hint", "Striped barriers and barrels end the run.", parent=info, anchor=(0.5, 0.5),
            pos=(0, -52), size=(580, 28), font=20, color=[1, 1, 1, 0.7])
    ui.button("Info_ok", "OK", [cs("Hide_Race_Info_Panel_okbtn")], parent=info, anchor=(0.5, 0), pos=(0, 55),
              size=(200, 64), color=sk.GREEN, font=30, rank=1)
    fin = "Finish"
    # finish panels
    fp = ui.panel("FinishPanel", anchor=(0.5, 1), pos=(0, -150), size=(660, 210), active=False,
                  color=[0.05, 0.06, 0.1, 0.75])
    ui.text("Finish_text", "FINISH!", parent=fp, pos=(0, 76), size=(500, 52), font=44, color=sk.ACCENT)
    for j in range(3):
        ui.image("RunStar%d" % j, parent=fp, pos=(-56 + 56 * j, 29), size=(40, 40), sprite="textures/star.png")
    for j, (oid, text) in enumerate([("Finish_time", "TIME"), ("Finish_target", "TARGET"), ("Finish_best", "BEST")]):
        ui.text(oid, text, parent=fp, pos=(-215 + 215 * j, -8), size=(210, 30), font=22)
    # the stars reached and how far the next was; a new record's badge beside the stars; the splits below
    ui.text("Finish_medal", "", parent=fp, pos=(0, -37), size=(620, 26), font=18, color=[0.85, 0.87, 0.92, 1])
    ui.text("Finish_record", "NEW RECORD!", parent=fp, pos=(205, 29), size=(230, 34), font=24, color=sk.GREEN,
            active=False)
    vic = ui.group("VictoryImg", parent=fp, pos=(0, -150), size=(300, 60), active=False)
    for j in range(3):
        ui.image("Star%d" % j, parent=vic, pos=(-80 + 80 * j, 0), size=(60, 60), sprite="textures/star.png")
    best_clear = best_run_ui.best_run(s, ui, face, fp, len(vh.CARS))
    cp = ui.panel("CoinPanel", size=(560, 320), pos=(0, -115), active=False, modal=True)
    ui.text("Coin_title", "COINS EARNED", parent=cp, anchor=(0.5, 1), pos=(0, -36), size=(500, 44), font=34)
    disp = ui.group("CoinDisplay", parent=cp, anchor=(0.5, 1), pos=(0, -92), size=(240, 50))
    ui.image("CoinDisplay_icon", parent=disp, anchor=(0, 0.5), pos=(20, 0), size=(42, 42), sprite="textures/coin.png")
    ui.text("CoinDisplay_text", "0", parent=disp, anchor=(0, 0.5), pos=(130, 0), size=(160, 46), font=36,
            color=sk.ACCENT, align="MiddleLeft")
    s.find("CoinDisplay")["components"].append({"type": "ItemDisplayer", "_itemDisplay": ref("CoinDisplay_text", "Text")})
    ui.text("Coin_reward", "+500", parent=cp, pos=(0, 0), size=(300, 50), font=42, color=sk.ACCENT)
    s.find("Coin_reward")["components"].append({"type": "PanelSwitch"})  # gone once the coins fly
    ui.group("CoinPop", parent=cp, pos=(0, 0), size=(10, 10))
    ui.button("Collect", "COLLECT", [bind("CoinEffect", "CollectingEffectController", "Call_collectItem"),
                                     bind("Collect", "PanelSwitch", "Hide"), bind("Coin_reward", "PanelSwitch", "Hide"),
                                     bind("ClaimCars", "PanelSwitch", "Show")],
              parent=cp, anchor=(0.5, 0), pos=(0, 60), size=(240, 70), color=sk.GREEN, font=30, rank=3)
    s.find("Collect")["components"].append({"type": "PanelSwitch"})
    ui.button("ClaimCars", "NEW CAR >", [bind(fin, "finishScript", "Call_Claim_cars"),
                                         bind(fin, "finishScript", "Call_Interstitial"),
                                         bind("ClaimCars", "PanelSwitch", "Hide")],
              parent=cp, anchor=(0.5, 0), pos=(-130, 60), size=(230, 70), color=sk.BLUE, font=28, active=False, rank=2)
    s.find("ClaimCars")["components"].append({"type": "PanelSwitch"})
    # a rewarded video the player chooses: the finish's coins again, only when watched to its end
    ui.button("DoubleCoins", "x2 COINS", [bind("RewardedCoins", "RewardedCoins", "Watch")], parent=cp,
              anchor=(1, 0), pos=(-75, 60), size=(120, 56), color=sk.BLUE, font=20, active=False)
    s.add("RewardedCoins", "RewardedCoins", components=[{"type": "RewardedCoins", "button": ref("DoubleCoins")}])
    ui.button("SkipLevel", "SKIP >>", [bind("LevelLoader", "Load_Levels", "Skip_it")], parent=cp, anchor=(1, 1),
              pos=(-70, -30), size=(120, 40), color=sk.GREY, font=18)
    ui.button("NextLevel", "NEXT LEVEL", [bind(fin, "finishScript", "Loss_it")], parent="ClaimCars",
              anchor=(1, 0.5), pos=(145, 0), size=(230, 70), color=sk.GREY, font=26, rank=1)
    # once the coins are in, the level again to beat the time (the coin panel's top left, across from SKIP)
    ui.button("RetryLevel", "RETRY", [bind("Exits", "finishScript", "Retry")], parent="ClaimCars",
              pos=(-80, 230), size=(120, 40), color=sk.GREY, font=18)
    s.add("CoinEffect", "CoinEffect", components=[
        {"type": "AudioSource", "clip": asset("sounds/coin.wav"), "volume": 0.6},
        {"type": "CollectingEffectController", "_playSoundMode": "OnArrival", "_expansionMode": "Explosion",
         "_emissionRate": 0.08, "_itemDisplayer": ref("CoinDisplay"), "_popPosition": ref("CoinPop"),
         "_itemPrefab": template("templates/coin_item.json"), "_callQuantity": 10}])
    # the road's coins fly to the driving interface's coin display; this controller comes last, so pickups use it
    hc = ui.panel("HudCoins", parent=face, anchor=(0, 1), pos=(110, -130), size=(180, 44), color=[0.05, 0.06, 0.08, 0.6])
    ui.image("HudCoins_icon", parent=hc, anchor=(0, 0.5), pos=(26, 0), size=(32, 32), sprite="textures/coin.png")
    ui.text("HudCoins_text", "0", parent=hc, anchor=(0, 0.5), pos=(105, 0), size=(120, 36), font=26,
            color=sk.ACCENT, align="MiddleLeft")
    s.find("HudCoins")["components"].append({"type": "ItemDisplayer", "_itemDisplay": ref("HudCoins_text", "Text")})
    ui.group("RoadCoinPop", parent=hud, pos=(0, 0), size=(10, 10))
    s.add("RoadCoinEffect", "RoadCoinEffect", components=[
        {"type": "AudioSource", "clip": asset("sounds/coin.wav"), "volume": 0.6},
        {"type": "CollectingEffectController", "_playSoundMode": "OnArrival", "_expansionMode": "Upward",
         "_emissionRate": 0.08, "_itemDisplayer": ref("HudCoins"), "_popPosition": ref("RoadCoinPop"),
         "_itemPrefab": template("templates/coin_item.json")}])
    claim = ui.panel("ClaimPanel", anchor=(0.5, 0), pos=(0, 120), size=(620, 190), active=False, modal=True)
    ui.text("Claim_title", "A NEW CAR FOR YOU!", parent=claim, anchor=(0.5, 1), pos=(0, -36), size=(580, 44),
            font=34, color=sk.ACCENT)
    ui.text("Claim_car", "", parent=claim, anchor=(0.5, 1), pos=(0, -82), size=(580, 34), font=26)
    ui.button("Claim", "CLAIM", [bind(fin, "finishScript", "Claim_car")], parent=claim, anchor=(0.5, 0),
              pos=(-130, 50), size=(220, 70), color=sk.GREEN, font=32, rank=1)
    ui.button("NoThanks", "NO THANKS", [bind(fin, "finishScript", "Loss_it")], parent=claim, anchor=(0.5, 0),
              pos=(130, 50), size=(220, 70), color=sk.GREY, font=24)
    un = ui.panel("UnlockedPanel", anchor=(0.5, 0), pos=(0, 120), size=(620, 150), active=False)
    ui.text("Unlocked_title", "CAR UNLOCKED!", parent=un, pos=(0, 20), size=(580, 50), font=42, color=sk.GREEN)
    ui.text("Unlocked_text", "It waits for you in the garage. Next level...", parent=un, pos=(0, -35),
            size=(580, 30), font=22)
    crash = ui.panel("CrashPanel", size=(560, 300), active=False, color=[0.12, 0.03, 0.03, 0.9], modal=True)
    ui.text("Crash_title", "CRASHED!", parent=crash, anchor=(0.5, 1), pos=(0, -50), size=(500, 70), font=56,
            color=sk.RED)
    ui.text("Crash_text", "You hit an obstacle.", parent=crash, pos=(0, 10), size=(500, 30), font=24)
    ui.button("Crash_restart", "RESTART", [bind("Exits", "finishScript", "Restart")], parent=crash,
              anchor=(0.5, 0), pos=(-120, 60), size=(210, 70), color=sk.GREEN, font=28, rank=1)
    ui.button("Crash_home", "HOME", [bind("Exits", "finishScript", "Home")], parent=crash, anchor=(0.5, 0),
              pos=(120, 60), size=(210, 70), color=sk.GREY, font=28)
    pause = ui.panel("PausePanel", size=(460, 470), active=False, color=[0.05, 0.06, 0.1, 0.94], modal=True)
    ui.text("Pause_title", "PAUSED", parent=pause, anchor=(0.5, 1), pos=(0, -50), size=(400, 60), font=48,
            color=sk.ACCENT)
    for j, (oid, text, method, color) in enumerate([("Pause_resume", "RESUME", "Resume", sk.GREEN),
                                                    ("Pause_restart", "RESTART", "Restart", sk.BLUE),
                                                    ("Pause_settings", "SETTINGS", "OpenSettings", sk.GREY),
                                                    ("Pause_home", "HOME GARAGE", "Home", sk.GREY)]):
        ui.button(oid, text, [bind("Pause", "PauseMenu", method)], parent=pause, anchor=(0.5, 1),
                  pos=(0, -140 - 78 * j), size=(300, 64), color=color, font=28, rank=1 if j == 0 else 0)
    touch_ui.pause_menu(s, ["Pause_resume", "Pause_restart", "Pause_settings", "Pause_home"])
    touch_ui.hud(s)
    touch_ui.finish_chain(s)
    # driving wants a phone on its side: an upright touch screen gets this over the level, which waits paused
    turn = ui.panel("RotatePrompt", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), color=[0.05, 0.06, 0.09, 1],
                    active=False, modal=True)
    ui.image("RotatePrompt_icon", parent=turn, pos=(0, 140), size=(150, 150), sprite="textures/rotate.png")
    ui.text("RotatePrompt_text", "Turn your phone on its side to drive", parent=turn, pos=(0, -20),
            size=(640, 120), font=44)
    ui.text("RotatePrompt_hint", "The level waits, paused.", parent=turn, pos=(0, -120), size=(640, 50), font=30,
            color=[0.75, 0.77, 0.82, 1])
    s.add("Pause", "Pause", components=[{"type": "PauseMenu", "pausePanel": ref("PausePanel"),
                                         "rotatePrompt": ref("RotatePrompt"),
                                         "exits": ref("Exits", "finishScript"),
                                         "panels": [ref(p) for p in ("RaceInfoPanel", "CrashPanel", "FinishPanel",
                                                                      "CoinPanel", "ClaimPanel", "UnlockedPanel")]}])
    s.add("ControlsCover", "ControlsCover", components=[{
        "type": "ControlsCover", "controls": ref("DriveControls"), "underPanels": ref("DrivingInterface"),
        "panels": [ref("PausePanel"), ref("CrashPanel"), ref("RaceInfoPanel"), ref("SettingsPanel")]}])
    # the crash panel's exits live on an object of their own: the finish object is hidden by the crash
    s.add("Exits", "Exits", components=[{"type": "finishScript", "loadingScreen": ref(load),
                                         "loadingBar": ref(bar, "Slider")}])
    s.add("LevelLoader", "LevelLoader", components=[{"type": "Load_Levels", "loadingScreen": ref(load),
                                                     "loadingBar": ref(bar, "Slider")}])
    # the top of the interface moves down while the ad banner shows there
    s.find("Canvas")["components"].append({"type": "BannerClearance", "targets": [
        ref(o, "UiRect") for o in ("LevelName", "Timer", "HudCoins", "PauseButton", "ViewSwitch", "ResetCar",
                                   "RestartLevel", "Keys", "FinishPanel") + tuple(best_clear)]})
    if k == 0:
        tutorial_ui.tutorial(s, ui, face)  # the first level teaches the controls, once
        touch_ui.tutorial(s)
    settings_ui.settings_screen(s, ui)
    # the loading view draws over everything: move it to the end of the canvas
    canvas_children = [o for o in s.objects if o["id"] in ("LoadingScreen",)]
    canvas_children += [o for o in s.objects if o["id"] == "RotatePrompt" or o.get("parent") == "RotatePrompt"]
    for o in canvas_children:
        s.objects.remove(o)
        s.objects.append(o)


def write_props(root):
    props.write_shared(root)
    roads.write_all(root)


def write_shared(root):
    coin_item = Scene("coin item")
    coin_item.add("coin", "CoinItem", components=[
        sk.rect((0.5, 0.5), (0, 0), (46, 46)), {"type": "Image", "sprite": "textures/coin.png", "raycastTarget": False},
        {"type": "CollectAnimation", "travelTime": 0.6}])
    sk.write_json(root + "/templates/coin_item.json", coin_item.json())
