"""The ten cars and five bikes: low-poly meshes, their object trees and the car templates with their tuning."""
import math

import meshlib as ml

# A car's root (its chassis origin) rides this high over flat ground; the visual parts are modelled from the
# ground up and hang under a child object moved down by this much.
RIDE_HEIGHT = 0.6

# name, paint, trim, length, width, body height, wheel radius, cabin (front, rear, height, taper), extras, tuning
CARS = [
    dict(name="Pebble", price=0, paint=(0.98, 0.78, 0.18), trim=(0.15, 0.15, 0.17), L=3.5, W=1.66, body=0.72,
         wheel=0.31, cabin=(0.55, -1.45, 0.62, 0.16), nose=0.45, tail=0.2, extras=[]),
    dict(name="Brisk", price=400, paint=(0.1, 0.68, 0.66), trim=(0.12, 0.12, 0.14), L=3.9, W=1.72, body=0.74,
         wheel=0.32, cabin=(0.45, -1.35, 0.58, 0.16), nose=0.55, tail=0.35, extras=["roofbars"]),
    dict(name="Tundra", price=900, paint=(0.3, 0.5, 0.25), trim=(0.1, 0.1, 0.1), L=4.4, W=1.9, body=0.95,
         wheel=0.4, cabin=(0.7, -1.9, 0.7, 0.1), nose=0.35, tail=0.15, extras=["roofbars", "spare", "bullbar"]),
    dict(name="Courier", price=1500, paint=(0.95, 0.45, 0.12), trim=(0.2, 0.2, 0.22), L=4.7, W=1.85, body=0.8,
         wheel=0.36, cabin=(1.25, -0.05, 0.7, 0.1), nose=0.45, tail=0.05, extras=["bed"]),
    dict(name="Marlin", price=2200, paint=(0.16, 0.36, 0.82), trim=(0.75, 0.75, 0.78), L=4.7, W=1.82, body=0.7,
         wheel=0.34, cabin=(0.65, -1.1, 0.56, 0.16), nose=0.6, tail=0.5, extras=["lightbar"]),
    dict(name="Vector", price=3000, paint=(0.85, 0.12, 0.12), trim=(0.1, 0.1, 0.1), L=4.4, W=1.84, body=0.66,
         wheel=0.34, cabin=(0.35, -1.05, 0.5, 0.2), nose=0.7, tail=0.45, extras=["lip"]),
    dict(name="Rally R", price=4000, paint=(0.95, 0.95, 0.97), trim=(0.12, 0.25, 0.7), L=4.2, W=1.82, body=0.72,
         wheel=0.34, cabin=(0.45, -1.2, 0.58, 0.15), nose=0.55, tail=0.35, extras=["scoop", "wing", "stripe",
                                                                                  "lamps"]),
    dict(name="Bison", price=5200, paint=(0.12, 0.12, 0.13), trim=(0.9, 0.72, 0.2), L=4.9, W=1.95, body=0.74,
         wheel=0.37, cabin=(0.1, -1.35, 0.5, 0.17), nose=0.6, tail=0.4, extras=["stripe", "scoop", "lip"]),
    dict(name="Stingray", price=6500, paint=(0.5, 0.2, 0.72), trim=(0.08, 0.08, 0.09), L=4.5, W=1.95, body=0.6,
         wheel=0.35, cabin=(0.1, -1.0, 0.44, 0.22), nose=0.85, tail=0.3, extras=["lip", "wing_low"]),
    dict(name="Apex GT", price=8000, paint=(0.55, 0.9, 0.1), trim=(0.06, 0.06, 0.07), L=4.6, W=2.0, body=0.56,
         wheel=0.36, cabin=(-0.05, -1.05, 0.42, 0.25), nose=0.95, tail=0.3, extras=["wing", "lip", "stripe"]),
]

BIKES = [
    dict(name="Sprint", paint=(0.85, 0.1, 0.1), style="sport"),
    dict(name="Dune", paint=(0.95, 0.6, 0.1), style="dirt"),
    dict(name="Highway", paint=(0.1, 0.1, 0.12), style="cruiser"),
    dict(name="Zip", paint=(0.3, 0.75, 0.95), style="scooter"),
    dict(name="Volt", paint=(0.5, 0.9, 0.3), style="naked"),
]


def tuning(i):
    """DriveController settings that rise with the price: pull, top speed, grip, steering and boost. The pull
    is per kilogram (a longer, heavier car gets the torque to match), so each dearer car accelerates harder
    than the one before it whatever its size (the garage's figures and docs/cars.md check that)."""
    t = i / (len(CARS) - 1)
    car = CARS[i]
    mass = 1050 + 500 * (car["L"] - 3.5) / 1.4 + (250 if "spare" in car["extras"] else 0)
    torque = (0.85 + 1.4 * t) * mass / 1050
    curve = [[1000, 200 * torque], [3000, 270 * torque], [4500, 295 * torque], [6000, 270 * torque],
             [7000, 215 * torque]]
    return dict(
        mass=round(mass),
        fields={
            "controlMode": "Touch",
            "automaticGearbox": True,
            "torqueCurve": [[round(a), round(b)] for a, b in curve],
            "maxRpm": 7000,
            "gearRatios": [3.3, 3.4, 2.15, 1.55, 1.2, 0.97, 0.8],
            "finalDrive": round(4.1 - 0.7 * t, 2),
            "tireGrip": round(1.55 + 0.7 * t, 2),
            "aeroDrag": round(1.6 - 1.15 * t, 2),
            "downforce": round(0.5 + 1.1 * t, 2),
            "brakeForce": round(13000 + 8000 * t),
            "maxSteerAngle": 33,
            "highSpeedSteerAngle": round(7 + 3 * t, 1),
            "steerSpeed": round(2.6 + 1.2 * t, 2),
            "boostMultiplier": round(1.6 + 0.7 * t, 2),
            "rollInfluence": 0.03,
            "suspensionTravel": 0.3,
            "suspensionStiffness": 45,
            "maxSuspensionForce": 60000,
            "antiRoll": 30,
        })


# ---------------------------------------------------------------- meshes

def car_meshes(i):
    c = CARS[i]
    L, W, H = c["L"], c["W"], c["body"]
    r = c["wheel"]
    hw = W / 2
    front, rear = L / 2, -L / 2
    low = 0.28  # floor above the ground
    nose, tail = c["nose"], c["tail"]
    body = ml.Mesh("car%d_body" % i)
    # side profile of the lower body: bumper, bonnet slope, boot; the nose stays above the front bumper's
    # corner, so that a long low nose keeps the outline in order (and every face wound outwards)
    nose_y = max(H - 0.22 - nose * 0.1, low + 0.14)
    ml.prism_x(body, [(rear + 0.08, low), (rear, low + 0.1), (rear, H - 0.12), (rear + 0.25, H),
                      (front - nose, H), (front, nose_y), (front, low + 0.12), (front - 0.1, low)],
               -hw, hw)
    cab_f, cab_r, cab_h, taper = c["cabin"]
    cabin = ml.Mesh("car%d_cabin" % i)
    glass = ml.Mesh("car%d_glass" % i)
    top = H + cab_h
    screen = 0.45 + 0.5 * taper  # windscreen rake
    cab_profile = [(cab_r, H), (cab_r + 0.22, top), (cab_f - screen, top), (cab_f, H)]
    inset = lambda y: taper * (y - H) / cab_h * 0.9 + 0.06
    ml.prism_x(cabin, cab_profile, -hw, hw, taper=inset)
    # windows: slightly outside the cabin faces
    e = 0.012
    def lerp(a, b, s):
        return tuple(a[k] + (b[k] - a[k]) * s for k in range(len(a)))
    def cab_point(side, zy):
        z, y = zy
        x = side * (hw - inset(y))
        return (x, y, z)
    # windscreen
    a, b = cab_profile[3], cab_profile[2]
    lo, hi = lerp(a, b, 0.12), lerp(a, b, 0.9)
    n_ws = ml.norm((0, b[0] - a[0], -(b[1] - a[1])))
    if n_ws[2] < 0:
        n_ws = ml.mul(n_ws, -1)
    corners = [cab_point(-1, lo), cab_point(1, lo), cab_point(1, hi), cab_point(-1, hi)]
    corners = [ml.add((p[0] * 0.88, p[1], p[2]), ml.mul(n_ws, e)) for p in corners]
    glass.facing(corners, n_ws)
    # rear window
    a, b = cab_profile[0], cab_profile[1]
    lo, hi = lerp(a, b, 0.15), lerp(a, b, 0.88)
    n_rw = ml.norm((0, -(b[0] - a[0]), (b[1] - a[1])))
    if n_rw[2] > 0:
        n_rw = ml.mul(n_rw, -1)
    corners = [cab_point(-1, lo), cab_point(1, lo), cab_point(1, hi), cab_point(-1, hi)]
    corners = [ml.add((p[0] * 0.85, p[1], p[2]), ml.mul(n_rw, e)) for p in corners]
    glass.facing(corners, n_rw)
    # side windows: the cabin side shrunk towards its centre, split by a pillar
    cz = sum(p[0] for p in cab_profile) / 4
    cy = sum(p[1] for p in cab_profile) / 4 + 0.04
    for side in (-1, 1):
        pts = []
        for zy in cab_profile:
            z, y = zy
            z = cz + (z - cz) * 0.8
            y = cy + (y - cy) * 0.72
            x = side * (hw - inset(y) + e)
            pts.append((x, y, z))
        glass.facing(pts, (side, 0, 0))
    # trim: bumpers, skirts and the extras
    trim = ml.Mesh("car%d_trim" % i)
    ml.box(trim, (0, low + 0.12, front + 0.03), (W * 0.96, 0.2, 0.1))
    ml.box(trim, (0, low + 0.12, rear - 0.03), (W * 0.96, 0.2, 0.1))
    ml.box(trim, (0, low - 0.02, 0), (W * 0.9, 0.06, L * 0.8))
    ex = c["extras"]
    if "roofbars" in ex:
        for s in (-1, 1):
            ml.box(trim, (s * (hw - inset(top) - 0.08), top + 0.06, (cab_f - screen + cab_r + 0.22) / 2),
                   (0.05, 0.05, (cab_f - screen) - (cab_r + 0.22) + 0.1))
        ml.box(trim, (0, top + 0.1, (cab_f - screen + cab_r + 0.22) / 2), (W * 0.6, 0.04, 0.05))
    if "wing" in ex or "wing_low" in ex:
        hgt = 0.32 if "wing" in ex else 0.12
        for s in (-1, 1):
            ml.box(trim, (s * hw * 0.6, H + hgt / 2, rear + 0.25), (0.06, hgt, 0.12))
        ml.box(trim, (0, H + hgt + 0.03, rear + 0.22), (W * 0.92, 0.05, 0.34))
    if "lip" in ex:
        ml.box(trim, (0, low + 0.02, front - 0.02), (W * 0.98, 0.05, 0.24))
    if "spare" in ex:
        ml.cylinder_x(trim, 0.34, 0.22, 10, center=(0, H - 0.05, rear - 0.12))
    if "bullbar" in ex:
        ml.box(trim, (0, low + 0.35, front + 0.1), (W * 0.7, 0.08, 0.06))
        for s in (-1, 1):
            ml.box(trim, (s * W * 0.3, low + 0.25, front + 0.1), (0.07, 0.35, 0.07))
    paint2 = ml.Mesh("car%d_accent" % i)
    if "stripe" in ex:
        ml.box(paint2, (0, H + 0.005, (front - nose + rear + 0.25) / 2 + nose * 0.3), (0.4, 0.02, L - nose - 0.3))
        ml.box(paint2, (0, top + 0.005, (cab_f - screen + cab_r + 0.22) / 2), (0.4, 0.02, (cab_f - screen) - (cab_r + 0.22)))
    if "scoop" in ex:
        ml.box(paint2, (0, H + 0.07, front - nose - 0.4), (0.55, 0.14, 0.6))
    if "bed" in ex:
        # pickup bed walls behind the cabin
        for s in (-1, 1):
            ml.box(paint2, (s * (hw - 0.05), H + 0.18, (cab_r + rear) / 2), (0.1, 0.36, cab_r - rear - 0.1))
        ml.box(paint2, (0, H + 0.18, rear + 0.05), (W, 0.36, 0.1))
    if "lamps" in ex:
        for s in (-1, 0, 1):
            ml.cylinder_x(paint2, 0.09, 0.05, 8, center=(s * 0.35, top + 0.12, cab_f - screen + 0.1))
    if not paint2.v:
        ml.box(paint2, (0, low + 0.3, 0), (W + 0.004, 0.04, L * 0.7))  # a side line
    head = ml.Mesh("car%d_headlights" % i)
    tailm = ml.Mesh("car%d_taillights" % i)
    for s in (-1, 1):
        ml.box(head, (s * (hw - 0.3), H - 0.14 - nose * 0.08, front - 0.0), (0.34, 0.12, 0.06))
        ml.box(tailm, (s * (hw - 0.25), H - 0.12, rear + 0.0), (0.36, 0.12, 0.06))
    tyre = ml.Mesh("car%d_tyre" % i)
    ml.cylinder_x(tyre, r, 0.24, 14)
    hub = ml.Mesh("car%d_hub" % i)
    ml.cylinder_x(hub, r * 0.62, 0.26, 10)
    return {"body": body, "cabin": cabin, "glass": glass, "trim": trim, "accent": paint2, "headlights": head,
            "taillights": tailm, "tyre": tyre, "hub": hub}


def wheel_layout(i):
    c = CARS[i]
    L, W, r = c["L"], c["W"], c["wheel"]
    zf = L / 2 - max(0.62, r + 0.35)
    zr = -L / 2 + max(0.62, r + 0.38)
    x = W / 2 - 0.16
    # wheel centre with the suspension at rest, in the chassis frame (origin RIDE_HEIGHT over the ground)
    y = r - RIDE_HEIGHT + 0.06
    return [("WheelFL", -x, y, zf, True), ("WheelFR", x, y, zf, True), ("WheelRL", -x, y, zr, False),
            ("WheelRR", x, y, zr, False)]


def bike_meshes(i):
    b = BIKES[i]
    style = b["style"]
    frame = ml.Mesh("bike%d_frame" % i)
    dark = ml.Mesh("bike%d_dark" % i)
    chrome = ml.Mesh("bike%d_chrome" % i)
    r = {"sport": 0.32, "dirt": 0.36, "cruiser": 0.34, "scooter": 0.22, "naked": 0.31}[style]
    wb = {"sport": 0.7, "dirt": 0.72, "cruiser": 0.85, "scooter": 0.58, "naked": 0.68}[style]
    for z in (wb, -wb):
        ml.cylinder_x(dark, r, 0.14, 14, center=(0, r, z))
        ml.cylinder_x(chrome, r * 0.55, 0.16, 8, center=(0, r, z))
    if style == "sport":
        ml.prism_x(frame, [(-0.55, 0.55), (-0.75, 0.9), (-0.2, 0.88), (0.2, 1.0), (0.62, 0.95), (0.72, 0.6),
                           (0.3, 0.35)], -0.2, 0.2)
        ml.box(dark, (0, 0.92, -0.35), (0.26, 0.06, 0.45))
        ml.box(chrome, (0, 1.0, 0.55), (0.55, 0.04, 0.05))
    elif style == "dirt":
        ml.prism_x(frame, [(-0.6, 0.7), (-0.7, 0.95), (0.1, 0.95), (0.45, 1.05), (0.5, 0.75), (0.1, 0.45)],
                   -0.14, 0.14)
        ml.box(frame, (0, r * 2 + 0.06, wb), (0.2, 0.04, 0.5))
        ml.box(dark, (0, 0.98, -0.25), (0.22, 0.06, 0.6))
        ml.box(chrome, (0, 1.12, 0.45), (0.7, 0.04, 0.04))
    elif style == "cruiser":
        ml.prism_x(frame, [(-0.35, 0.55), (-0.3, 0.75), (0.1, 0.85), (0.5, 0.8), (0.5, 0.6), (0.1, 0.45)],
                   -0.17, 0.17)
        ml.box(dark, (0, 0.72, -0.5), (0.36, 0.1, 0.45))
        ml.box(dark, (0, 0.95, -0.75), (0.3, 0.35, 0.08))
        ml.box(chrome, (0, 1.1, 0.6), (0.85, 0.05, 0.05))
        for s in (-1, 1):
            ml.box(chrome, (s * 0.42, 1.0, 0.6), (0.05, 0.22, 0.05))
            ml.cylinder_x(chrome, 0.05, 0.05, 6, center=(s * 0.18, 0.35, -0.35))
    elif style == "scooter":
        ml.prism_x(frame, [(-0.75, 0.3), (-0.75, 0.7), (-0.2, 0.72), (0.0, 0.3)], -0.22, 0.22)
        ml.prism_x(frame, [(0.35, 0.25), (0.45, 1.05), (0.62, 1.05), (0.6, 0.25)], -0.2, 0.2)
        ml.box(frame, (0, 0.24, -0.05), (0.36, 0.06, 0.9))
        ml.box(dark, (0, 0.78, -0.45), (0.34, 0.1, 0.5))
        ml.box(chrome, (0, 1.1, 0.52), (0.6, 0.05, 0.05))
    else:
        ml.prism_x(frame, [(-0.45, 0.6), (-0.55, 0.85), (0.0, 0.95), (0.4, 0.95), (0.45, 0.6), (0.05, 0.4)],
                   -0.18, 0.18)
        ml.box(dark, (0, 0.92, -0.35), (0.26, 0.06, 0.4))
        ml.box(chrome, (0, 1.08, 0.5), (0.7, 0.04, 0.04))
        ml.icosphere(chrome, 0.1, center=(0, 0.98, 0.66))
    # forks and the swing arm
    ml.box(chrome, (0, r + 0.35, wb - 0.08), (0.12, 0.75, 0.05))
    ml.box(dark, (0, r + 0.05, -wb / 2), (0.1, 0.08, wb))
    return {"frame": frame, "dark": dark, "chrome": chrome}


def write_meshes(root):
    for i in range(len(CARS)):
        for part, mesh in car_meshes(i).items():
            mesh.write_obj("%s/meshes/cars/car%d_%s.obj" % (root, i, part))
    for i in range(len(BIKES)):
        for part, mesh in bike_meshes(i).items():
            mesh.write_obj("%s/meshes/bikes/bike%d_%s.obj" % (root, i, part))


# ---------------------------------------------------------------- object trees

def mat(color, lit=True, name=None):
    m = {"color": [round(c, 3) for c in color] + ([1] if len(color) == 3 else []), "lit": lit}
    if name:
        m["name"] = name
    return m


def renderer(mesh_path, material, shadows=True):
    comps = [{"type": "MeshFilter", "Mesh": {"asset": mesh_path}},
             {"type": "MeshRenderer", "material": material}]
    if not shadows:
        comps[1]["castShadows"] = False
    return comps


def light_bar(objs, obj, c):
    """A police light bar across the roof: a dark base, a red and a blue lens, and over each lens its lit look
    (hidden until the car's light switch flashes it). Returns the ids of the lit looks."""
    cab_f, cab_r, cab_h, _ = c["cabin"]
    cube = {"asset": "primitives/cube"}
    objs.append({"id": obj("lightbar"), "name": "LightBar", "parent": obj("model"),
                 "position": [0, round(c["body"] + cab_h + 0.05, 3), round((cab_f + cab_r) / 2 + 0.1, 3)],
                 "scale": [round(c["W"] * 0.55, 3), 0.08, 0.22],
                 "components": renderer("", mat((0.1, 0.1, 0.12), name="LightBarBase"), shadows=False)})
    objs[-1]["components"][0]["Mesh"] = cube
    lit = []
    for side, name, dim, bright in ((-1, "red", (0.45, 0.05, 0.05), (1.0, 0.12, 0.1)),
                                    (1, "blue", (0.05, 0.1, 0.5), (0.15, 0.35, 1.0))):
        lens = obj("lightbar_" + name)
        objs.append({"id": lens, "name": "Lens_" + name, "parent": obj("lightbar"),
                     "position": [side * 0.25, 0.9, 0], "scale": [0.42, 1.0, 0.9],
                     "components": renderer("", mat(dim, name="Lens_" + name), shadows=False)})
        objs[-1]["components"][0]["Mesh"] = cube
        objs.append({"id": lens + "_lit", "name": "Lit_" + name, "parent": lens, "active": False,
                     "scale": [1.06, 1.1, 1.06],
                     "components": renderer("", mat(bright, lit=False, name="Lit_" + name), shadows=False)})
        objs[-1]["components"][0]["Mesh"] = cube
        lit.append(lens + "_lit")
    return lit


def car_objects(i, root_id, name, physics, position=(0, 0, 0), rotation=(0, 0, 0), parent=None, active=True):
    """The object tree of car i. With `physics` the root carries the body, the chassis collider and the drive
    controller (the level template); without, it is a display model whose wheels rest on the ground."""
    c = CARS[i]
    p = "meshes/cars/car%d_" % i
    obj = lambda suffix: root_id + "_" + suffix
    objs = []
    root = {"id": root_id, "name": name, "position": list(position), "rotation": list(rotation), "components": []}
    if parent:
        root["parent"] = parent
    if not active:
        root["active"] = False
    wheels = wheel_layout(i)
    if physics:
        t = tuning(i)
        root["tag"] = "Vehicle"
        drive = {"type": "DriveController"}
        drive.update(t["fields"])
        drive["viewPoints"] = [{"ref": obj("bonnet")}]  # the view after the two chase views
        drive["wheels"] = [{"position": [round(x, 3), round(y, 3), round(z, 3)], "radius": c["wheel"],
                            "steered": front, "driven": not front or "spare" in c["extras"], "handBrake": not front,
                            "model": {"ref": obj(wn)}} for wn, x, y, z, front in wheels]
        root["components"] = [
            {"type": "RigidBody", "Mass": t["mass"], "CenterOfMass": [0, -0.25, 0.05], "AngularDrag": 0.3},
            # the chassis box stays well clear of the road, so loops and crests press the springs, not the body
            {"type": "BoxCollider", "Center": [0, round(0.5 + 0.14 - RIDE_HEIGHT, 3), 0],
             "Size": [round(c["W"] * 0.95, 3), 0.28, round(c["L"] * 0.92, 3)]},
            {"type": "BoxCollider",
             "Center": [0, round(c["body"] + c["cabin"][2] / 2 - RIDE_HEIGHT, 3), round((c["cabin"][0] + c["cabin"][1]) / 2, 3)],
             "Size": [round(c["W"] * 0.75, 3), round(c["cabin"][2], 3), round(c["cabin"][0] - c["cabin"][1], 3)]},
            drive]
    objs.append(root)
    model = {"id": obj("model"), "name": "Model", "parent": root_id, "position": [0, -RIDE_HEIGHT, 0]}
    objs.append(model)
    paint = mat(c["paint"], name="Paint")
    parts = [("body", paint), ("cabin", paint), ("glass", {"asset": "materials/glass.json"}),
             ("trim", mat(c["trim"], name="Trim")), ("accent", mat(c["trim"] if i != 6 else (0.12, 0.3, 0.85))),
             ("headlights", {"asset": "materials/headlight.json"}),
             ("taillights", {"asset": "materials/taillight.json"})]
    if "bed" in c["extras"]:
        parts[4] = ("accent", paint)
    for part, material in parts:
        objs.append({"id": obj(part), "name": part.capitalize(), "parent": obj("model"),
                     "components": renderer(p + part + ".obj", material, shadows=part in ("body", "cabin"))})
    for wn, x, y, z, front in wheels:
        # display models rest their wheels on the ground; the drive controller places them in a level
        wy = y if physics else y - 0.06
        objs.append({"id": obj(wn), "name": wn, "parent": root_id, "position": [round(x, 3), round(wy, 3), round(z, 3)],
                     "components": renderer(p + "tyre.obj", {"asset": "materials/tyre.json"})})
        objs.append({"id": obj(wn + "_hub"), "name": "Hub", "parent": obj(wn),
                     "components": renderer(p + "hub.obj", {"asset": "materials/rim.json"}, shadows=False)})
    cab_f, cab_r, cab_h, taper = c["cabin"]
    if "lightbar" in c["extras"]:
        lamps = light_bar(objs, obj, c)
        if physics:
            root["components"].append({"type": "PoliceLights", "lamps": [{"ref": lamp} for lamp in lamps]})
    objs.append({"id": obj("bonnet"), "name": "ViewBonnet", "parent": root_id,
                 "position": [0, round(c["body"] + 0.25 - RIDE_HEIGHT, 3), round(cab_f - 0.2, 3)]})
    return objs


def bike_objects(i, root_id, position, parent=None, active=True):
    b = BIKES[i]
    p = "meshes/bikes/bike%d_" % i
    root = {"id": root_id, "name": b["name"], "position": list(position)}
    if parent:
        root["parent"] = parent
    if not active:
        root["active"] = False
    objs = [root]
    for part, material in (("frame", mat(b["paint"], name="Paint")), ("dark", {"asset": "materials/tyre.json"}),
                           ("chrome", {"asset": "materials/rim.json"})):
        objs.append({"id": root_id + "_" + part, "name": part.capitalize(), "parent": root_id,
                     "components": renderer(p + part + ".obj", material)})
    return objs


def write_templates(root, write_json):
    for i in range(len(CARS)):
        write_json("%s/templates/car%d.json" % (root, i),
                   {"name": "car%d" % i, "objects": car_objects(i, "car", CARS[i]["name"], True)})
        write_json("%s/templates/car%d_display.json" % (root, i),
                   {"name": "car%d display" % i, "objects": car_objects(i, "car", CARS[i]["name"], False)})
