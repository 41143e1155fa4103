"""Scenery and obstacle meshes, as parts that the level generator copies and merges (one mesh per material)."""
import math
import random

import meshlib as ml


def pine(rng):
    crown, trunk = ml.Mesh("crown"), ml.Mesh("trunk")
    ml.cylinder_y(trunk, 0.35, 2.2, 6, top_radius=0.25)
    h = 1.8
    for k in range(3):
        r = 2.4 - 0.6 * k
        ml.cone_y(crown, r, 3.2 - 0.3 * k, 7, base=(0, h, 0))
        h += 1.9
    return {"crown": crown, "trunk": trunk}


def round_tree(rng):
    crown, trunk = ml.Mesh("crown"), ml.Mesh("trunk")
    ml.cylinder_y(trunk, 0.3, 3.0, 6, top_radius=0.22)
    ml.icosphere(crown, 2.6, center=(0, 4.6, 0), squash=0.85, jitter=lambda i: 0.85 + 0.3 * rng.random())
    ml.icosphere(crown, 1.7, center=(1.2, 3.9, 0.5), jitter=lambda i: 0.85 + 0.3 * rng.random())
    return {"crown": crown, "trunk": trunk}


def rock(rng):
    m = ml.Mesh("rock")
    ml.icosphere(m, 1.0, center=(0, 0.35, 0), squash=0.6, jitter=lambda i: 0.7 + 0.6 * rng.random())
    return {"rock": m}


def cactus(rng):
    m = ml.Mesh("cactus")
    ml.cylinder_y(m, 0.35, 4.0, 7, top_radius=0.3)
    for s in (-1, 1):
        y = 1.4 + rng.random() * 1.2
        ml.box(m, (s * 0.7, y, 0), (1.0, 0.5, 0.5))
        ml.cylinder_y(m, 0.25, 1.4, 6, base=(s * 1.1, y, 0), top_radius=0.2)
    return {"crown": m}


def house(rng):
    walls, roof = ml.Mesh("walls"), ml.Mesh("roof")
    w, d, h = 6 + rng.random() * 3, 5 + rng.random() * 3, 3 + rng.random()
    ml.box(walls, (0, h / 2, 0), (w, h, d))
    ml.prism_x(roof, [(-d / 2 - 0.4, h), (0, h + 2.2), (d / 2 + 0.4, h)], -w / 2 - 0.3, w / 2 + 0.3)
    return {"walls": walls, "roof": roof}


def tower(rng):
    walls, roof = ml.Mesh("walls"), ml.Mesh("roof")
    w, d, h = 10 + rng.random() * 8, 10 + rng.random() * 8, 14 + rng.random() * 30
    ml.box(walls, (0, h / 2, 0), (w, h, d), uv_scale=max(1, round(h / 8)))
    ml.box(roof, (0, h + 0.4, 0), (w * 0.6, 0.8, d * 0.6))
    return {"facade": walls, "roof": roof}


def snow_pine(rng):
    parts = pine(rng)
    cap = ml.Mesh("snow")
    ml.cone_y(cap, 1.3, 1.6, 7, base=(0, 5.6, 0))
    parts["snow"] = cap
    return parts


def lamp(rng):
    post, light = ml.Mesh("post"), ml.Mesh("light")
    ml.cylinder_y(post, 0.12, 6.0, 6)
    ml.box(post, (0.0, 6.0, 0.8), (0.16, 0.16, 1.8))
    ml.box(light, (0.0, 5.85, 1.5), (0.4, 0.15, 0.6))
    return {"post": post, "light": light}


def billboard(rng):
    post, board = ml.Mesh("post"), ml.Mesh("board")
    for s in (-1, 1):
        ml.cylinder_y(post, 0.18, 5.0, 6, base=(s * 2.5, 0, 0))
    ml.box(board, (0, 5.5, 0), (7.0, 3.0, 0.3))
    return {"post": post, "board": board}


KINDS = {"pine": pine, "round": round_tree, "rock": rock, "cactus": cactus, "house": house, "tower": tower,
         "snowpine": snow_pine, "lamp": lamp, "billboard": billboard}


def placed(mesh, pos, yaw, scale):
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    def point(p):
        x, y, z = p[0] * scale, p[1] * scale, p[2] * scale
        return (pos[0] + x * c + z * s, pos[1] + y, pos[2] - x * s + z * c)
    def normal(n):
        return (n[0] * c + n[2] * s, n[1], -n[0] * s + n[2] * c)
    return mesh.transformed(point, normal)


def roadblock():
    """A striped road-works barrier on two legs (the crash obstacle), 2.4 m wide."""
    stripes, legs = ml.Mesh("roadblock"), ml.Mesh("legs")
    ml.box(stripes, (0, 0.85, 0), (2.4, 0.45, 0.2))
    for s in (-1, 1):
        ml.box(legs, (s * 0.95, 0.4, 0), (0.12, 0.8, 0.6))
    return stripes, legs


def barrel_cluster():
    m = ml.Mesh("barrels")
    for x, z in ((-0.55, 0), (0.55, 0.1), (0, 0.75)):
        ml.cylinder_y(m, 0.42, 1.1, 10, base=(x, 0, z))
    return m


def arch(width):
    """Finish arch: two pillars and a banner across the road."""
    pillars, banner = ml.Mesh("pillars"), ml.Mesh("banner")
    for s in (-1, 1):
        ml.box(pillars, (s * width / 2, 3.2, 0), (0.8, 6.4, 0.8))
    ml.box(banner, (0, 6.0, 0), (width + 0.8, 1.4, 0.35))
    return pillars, banner


def coin_disc():
    m = ml.Mesh("coin")
    ml.cylinder_x(m, 0.9, 0.18, 20)
    return m


def podium():
    m = ml.Mesh("podium")
    ml.cylinder_y(m, 3.2, 0.5, 16)
    return m


def confetti_piece():
    m = ml.Mesh("confetti")
    ml.box(m, (0, 0, 0), (0.22, 0.04, 0.14))
    return m


def write_shared(root):
    stripes, legs = roadblock()
    stripes.write_obj(root + "/meshes/props/roadblock.obj")
    legs.write_obj(root + "/meshes/props/roadblock_legs.obj")
    barrel_cluster().write_obj(root + "/meshes/props/barrels.obj")
    coin_disc().write_obj(root + "/meshes/props/coin.obj")
    podium().write_obj(root + "/meshes/props/podium.obj")
    confetti_piece().write_obj(root + "/meshes/props/confetti.obj")
    rng = random.Random(11)
    pine(rng)["crown"].write_obj(root + "/meshes/props/tree_pine.obj")
    rng = random.Random(12)
    r = round_tree(rng)
    r["crown"].write_obj(root + "/meshes/props/tree_round.obj")
    r["trunk"].write_obj(root + "/meshes/props/trunk.obj")
