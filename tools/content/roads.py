"""Road cross-sections lofted along the splines: surface, kerbs and barriers, in a wide and a narrow (bridge)
version with taper pieces between them. Each is one slice along z from 0 to 1 (the loft axis)."""
import meshlib as ml

WIDE = 9.0
NARROW = 5.4
KERB = 0.7
DEPTH = 0.45


def surface(w0, w1, name):
    m = ml.Mesh(name)
    a, b = w0 / 2, w1 / 2
    # top, textured across (u) and along (v)
    m.facing([(-a, 0, 0), (a, 0, 0), (b, 0, 1), (-b, 0, 1)], (0, 1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
    # sides and underside
    m.facing([(a, 0, 0), (a, -DEPTH, 0), (b, -DEPTH, 1), (b, 0, 1)], (1, 0, 0), [(0.98, 0)] * 4)
    m.facing([(-a, 0, 0), (-a, -DEPTH, 0), (-b, -DEPTH, 1), (-b, 0, 1)], (-1, 0, 0), [(0.98, 0)] * 4)
    m.facing([(-a * 0.9, -DEPTH, 0), (a * 0.9, -DEPTH, 0), (b * 0.9, -DEPTH, 1), (-b * 0.9, -DEPTH, 1)], (0, -1, 0),
             [(0.98, 0)] * 4)
    return m


def kerbs(w0, w1, name):
    m = ml.Mesh(name)
    for s in (-1, 1):
        a, b = w0 / 2, w1 / 2
        h = 0.07
        inner0, inner1 = s * a, s * b
        outer0, outer1 = s * (a + KERB), s * (b + KERB)
        top0, top1 = s * (a + 0.25), s * (b + 0.25)
        # slope up from the road, flat top, outer face
        m.facing([(inner0, 0.0, 0), (top0, h, 0), (top1, h, 1), (inner1, 0.0, 1)], (-s * 0.3, 1, 0),
                 [(0, 0), (1, 0), (1, 1), (0, 1)])
        m.facing([(top0, h, 0), (outer0, h, 0), (outer1, h, 1), (top1, h, 1)], (0, 1, 0),
                 [(0, 0), (1, 0), (1, 1), (0, 1)])
        m.facing([(outer0, h, 0), (outer0, -DEPTH, 0), (outer1, -DEPTH, 1), (outer1, h, 1)], (s, 0, 0),
                 [(0, 0), (1, 0), (1, 1), (0, 1)])
    return m


def barriers(w0, w1, name, height=0.95, on_ground=True):
    """Guard rails just outside the kerbs, with a post at the start of every slice. On the ground a post has no
    top (it ends inside the rail) and no bottom (in the ground); bridge posts can be seen from below."""
    m = ml.Mesh(name)
    for s in (-1, 1):
        x0, x1 = s * (w0 / 2 + KERB + 0.25), s * (w1 / 2 + KERB + 0.25)
        t = 0.22
        lo, hi = 0.35, height
        # rail: inner face, outer face, top
        m.facing([(x0 - s * t / 2, lo, 0), (x0 - s * t / 2, hi, 0), (x1 - s * t / 2, hi, 1), (x1 - s * t / 2, lo, 1)],
                 (-s, 0, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
        m.facing([(x0 + s * t / 2, lo, 0), (x0 + s * t / 2, hi, 0), (x1 + s * t / 2, hi, 1), (x1 + s * t / 2, lo, 1)],
                 (s, 0, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
        m.facing([(x0 - s * t / 2, hi, 0), (x0 + s * t / 2, hi, 0), (x1 + s * t / 2, hi, 1), (x1 - s * t / 2, hi, 1)],
                 (0, 1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
        m.facing([(x0 - s * t / 2, lo, 0), (x0 + s * t / 2, lo, 0), (x1 + s * t / 2, lo, 1), (x1 - s * t / 2, lo, 1)],
                 (0, -1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
        # post
        post = ml.Mesh("post")
        # within the rail's thickness, a centimetre in from its outer face
        ml.box(post, (x0 + s * 0.035, (hi - 0.1 - DEPTH) / 2, 0.05), (0.13, hi - 0.1 + DEPTH, 0.1),
               skip=((0, 1, 0), (0, -1, 0)) if on_ground else ())
        for k in range(len(post.uv)):
            post.uv[k] = (0.5, 0.1)
        m.append(post)
    return m


def write_all(root):
    out = root + "/meshes/roads/"
    pieces = {
        "road_surface": surface(WIDE, WIDE, "road_surface"),
        "road_kerbs": kerbs(WIDE, WIDE, "road_kerbs"),
        "road_barriers": barriers(WIDE, WIDE, "road_barriers"),
        "bridge_surface": surface(NARROW, NARROW, "bridge_surface"),
        "bridge_kerbs": kerbs(NARROW, NARROW, "bridge_kerbs"),
        "bridge_barriers": barriers(NARROW, NARROW, "bridge_barriers", 1.1, on_ground=False),
        "bridge_surface_in": surface(WIDE, NARROW, "bridge_surface_in"),
        "bridge_kerbs_in": kerbs(WIDE, NARROW, "bridge_kerbs_in"),
        "bridge_barriers_in": barriers(WIDE, NARROW, "bridge_barriers_in", 1.1, on_ground=False),
        "bridge_surface_out": surface(NARROW, WIDE, "bridge_surface_out"),
        "bridge_kerbs_out": kerbs(NARROW, WIDE, "bridge_kerbs_out"),
        "bridge_barriers_out": barriers(NARROW, WIDE, "bridge_barriers_out", 1.1, on_ground=False),
    }
    for name, mesh in pieces.items():
        mesh.write_obj(out + name + ".obj")
