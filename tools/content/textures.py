"""Textures and icons, drawn pixel by pixel (PNG, standard library only)."""
import math
import random

import meshlib as ml


def clamp8(v):
    return max(0, min(255, int(v)))


def disc_icon(size, draw):
    """An icon of size x size; draw(u, v) in -1..1 (v up) returns (r, g, b, a) floats 0..1 or None."""
    def px(x, y):
        # 2x2 supersampling for soft edges
        acc = [0.0, 0.0, 0.0, 0.0]
        for sx in (0.25, 0.75):
            for sy in (0.25, 0.75):
                u = (x + sx) / size * 2 - 1
                v = 1 - (y + sy) / size * 2
                c = draw(u, v)
                if c:
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
        a = acc[3] / 4
        if a <= 0:
            return (0, 0, 0, 0)
        return (clamp8(acc[0] / acc[3] * 255), clamp8(acc[1] / acc[3] * 255), clamp8(acc[2] / acc[3] * 255),
                clamp8(a * 255))
    return ml.png(size, size, px)


def coin(u, v):
    r = math.hypot(u, v)
    if r > 0.95:
        return None
    if r > 0.8:
        return (0.85, 0.55, 0.08, 1)
    # a star-ish "K" emboss: darker ring and a bright centre
    if 0.62 < r < 0.68:
        return (0.9, 0.62, 0.1, 1)
    shade = 0.15 * (u - v)
    if abs(u) < 0.12 and abs(v) < 0.45:
        return (1.0, 0.95, 0.6, 1)
    if abs(v - u * 1.2) < 0.12 and u > -0.05 and v > -0.05 and v < 0.45:
        return (1.0, 0.95, 0.6, 1)
    if abs(v + u * 1.2) < 0.12 and u > -0.05 and v < 0.05 and v > -0.45:
        return (1.0, 0.95, 0.6, 1)
    return (min(1, 1.0 + shade), min(1, 0.8 + shade), 0.2, 1)


def lock(u, v):
    # shackle
    if v > -0.05:
        r = math.hypot(u, v - 0.05)
        if 0.32 < r < 0.5 and v > 0.05:
            return (0.8, 0.82, 0.86, 1)
        if 0.32 < abs(u) < 0.5 and -0.05 <= v <= 0.05:
            return (0.8, 0.82, 0.86, 1)
    if -0.85 < v < -0.02 and abs(u) < 0.62:
        if math.hypot(u, v + 0.38) < 0.1 or (abs(u) < 0.04 and -0.62 < v < -0.38):
            return (0.25, 0.2, 0.1, 1)
        return (0.95, 0.75, 0.15, 1)
    return None


def arrow(direction):
    def draw(u, v):
        x = u * direction
        if math.hypot(u, v) > 0.95:
            return None
        inside = x < 0.45 and abs(v) < (x + 0.55) * 0.9 and x > -0.5
        if inside and not (abs(v) < 0.55 * (x + 0.1) and x > 0.1):
            pass
        if x > -0.45 and x < 0.45 and abs(v) < 0.8 * (0.45 - x) and abs(v) > 0.8 * (0.45 - x) - 0.38:
            return (1, 1, 1, 1)
        return (0.1, 0.12, 0.18, 0.55)
    return draw


def gear(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    teeth = 0.78 + 0.14 * (1 if math.cos(a * 8) > 0.2 else 0)
    if r < 0.28:
        return None
    if r < teeth:
        return (0.92, 0.93, 0.96, 1)
    return None


def rotate(u, v):
    """A phone on its side with an arrow turning round it: the level's ask to turn an upright phone."""
    inside_body = abs(u) < 0.62 and abs(v) < 0.34
    if inside_body and not (abs(u) < 0.5 and abs(v) < 0.24):
        return (0.92, 0.93, 0.96, 1)
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    if 0.8 < r < 0.92 and 0.35 < a < 2.6:
        return (0.98, 0.72, 0.12, 1)
    # the arrow's head at the arc's right end, pointing down
    hx, hy = u - 0.74, v - 0.32
    if -0.16 < hx < 0.16 and -0.2 < hy < 0.06 and abs(hx) < (hy + 0.2) * 0.8:
        return (0.98, 0.72, 0.12, 1)
    return None


def wheel(u, v):
    r = math.hypot(u, v)
    if 0.72 < r < 0.97:
        return (0.12, 0.12, 0.14, 1)
    if r <= 0.72 and (abs(v + 0.05) < 0.1 and abs(u) < 0.72 or (abs(u) < 0.1 and v < 0 and r < 0.72)):
        return (0.2, 0.2, 0.23, 1)
    if r < 0.22:
        return (0.85, 0.2, 0.15, 1)
    if 0.7 < r <= 0.72:
        return (0.3, 0.3, 0.33, 1)
    if r > 0.96 and r < 0.99:
        return (0.9, 0.9, 0.9, 1)
    return None


def dial(u, v):
    r = math.hypot(u, v)
    if r > 0.98:
        return None
    a = math.degrees(math.atan2(v, u))
    if r > 0.9:
        return (0.85, 0.86, 0.9, 1)
    # ticks from +175 (0 rpm) down to -90 (redline at the end)
    if 0.72 < r < 0.88:
        ang = a if a >= -95 else a + 360
        if -90 <= ang <= 175:
            step = (175 - ang) / 26.5
            if abs(step - round(step)) < 0.1:
                red = ang < -35
                return (0.95, 0.2, 0.15, 1) if red else (0.95, 0.95, 0.95, 1)
    return (0.06, 0.07, 0.1, 0.85)


def needle(u, v):
    # pointing along +x from the centre (the needle turns about the dial's centre)
    if u > -0.05 and abs(v) < 0.05 * (1.0 - u) + 0.01 and u < 0.95:
        return (1.0, 0.25, 0.1, 1)
    if math.hypot(u, v) < 0.1:
        return (0.9, 0.9, 0.9, 1)
    return None


def star(u, v):
    a = math.atan2(v, u) - math.pi / 2
    r = math.hypot(u, v)
    k = math.cos(5 * a)
    edge = 0.45 + 0.45 * (k + 1) / 2
    if r < edge:
        return (1.0, 0.85, 0.2, 1)
    return None


def round_button(color):
    def draw(u, v):
        r = math.hypot(u, v)
        if r > 0.97:
            return None
        if r > 0.88:
            return (1, 1, 1, 0.8)
        return (color[0], color[1], color[2], 0.78)
    return draw


def ring(u, v):
    """The tutorial's ring round an on-screen control."""
    r = math.hypot(u, v)
    if 0.84 < r < 0.97:
        return (1.0, 0.82, 0.2, 1)
    return None


def write_all(root):
    out = root + "/textures/"
    for name, fn, size in (("coin", coin, 64), ("lock", lock, 96), ("arrow_left", arrow(-1), 96),
                           ("arrow_right", arrow(1), 96), ("gear", gear, 64), ("rotate", rotate, 128), ("steering_wheel", wheel, 192),
                           ("dial", dial, 192), ("needle", needle, 128), ("star", star, 64),
                           ("pedal_button", round_button((0.16, 0.5, 0.22)), 96),
                           ("brake_button", round_button((0.62, 0.14, 0.12)), 96),
                           ("grey_button", round_button((0.2, 0.22, 0.28)), 96),
                           ("boost_button", round_button((0.1, 0.42, 0.85)), 96),
                           ("pad_glyph", round_button((1, 1, 1)), 64), ("ring", ring, 128)):
        ml.write_bytes(out + name + ".png", disc_icon(size, fn))
    rng = random.Random(7)
    # road: asphalt with a dashed centre line and solid edge lines (u across, v along one lofted copy)
    grain = [[rng.random() for _ in range(64)] for _ in range(64)]
    def road(x, y):
        u, v = x / 64.0, 1 - y / 64.0
        g = 70 + grain[y][x] * 18
        if abs(u - 0.5) < 0.012 and v < 0.55:
            return (235, 232, 220, 255)
        if 0.035 < u < 0.055 or 0.945 < u < 0.965:
            return (235, 235, 235, 255)
        return (clamp8(g), clamp8(g), clamp8(g + 6), 255)
    ml.write_bytes(out + "road.png", ml.png(64, 64, road))
    def kerb(x, y):
        v = 1 - y / 32.0
        return (205, 35, 30, 255) if v < 0.5 else (240, 240, 240, 255)
    ml.write_bytes(out + "kerb.png", ml.png(8, 32, kerb))
    def barrier(x, y):
        v = 1 - y / 32.0
        return (240, 240, 240, 255) if (v * 4) % 1 < 0.5 else (40, 90, 200, 255)
    ml.write_bytes(out + "barrier.png", ml.png(8, 32, barrier))
    def hazard(x, y):
        return (245, 190, 20, 255) if ((x + y) // 8) % 2 == 0 else (25, 25, 28, 255)
    ml.write_bytes(out + "hazard.png", ml.png(32, 32, hazard))
    def checker(x, y):
        return (245, 245, 245, 255) if ((x // 8) + (y // 8)) % 2 == 0 else (20, 20, 22, 255)
    ml.write_bytes(out + "checker.png", ml.png(64, 32, checker))
    noise = [[rng.random() for _ in range(64)] for _ in range(64)]
    def ground(x, y):
        n = noise[y][x] * 0.5 + noise[(y * 7) % 64][(x * 3) % 64] * 0.5
        g = 200 + n * 55
        return (clamp8(g), clamp8(g), clamp8(g), 255)
    ml.write_bytes(out + "ground.png", ml.png(64, 64, ground))
    def tiles(x, y):
        line = x % 32 == 0 or y % 32 == 0
        g = 190 + noise[y % 64][x % 64] * 30
        return (120, 120, 125, 255) if line else (clamp8(g), clamp8(g), clamp8(g + 4), 255)
    ml.write_bytes(out + "tiles.png", ml.png(64, 64, tiles))
    def windows(x, y):
        # building facade: rows of windows
        wx, wy = x % 16, y % 16
        if 3 < wx < 13 and 4 < wy < 13:
            lit = ((x // 16) * 7 + (y // 16) * 3) % 5 == 0
            return (250, 230, 150, 255) if lit else (60, 80, 110, 255)
        return (215, 215, 215, 255)
    ml.write_bytes(out + "facade.png", ml.png(64, 64, windows))
