"""The toolkit's demonstrations (build indices 3..8): kart race, waypoint rider, path checker with follower,
procedural spline with roll animation, steering-wheel car, curved world with the free-flight camera."""
import math
import random

import meshlib as ml
import scenekit as sk
import vehicles as vh
from levels import mesh_object, road_object, sun, THEMES
from scenekit import Scene, Ui, bind, ref, asset

KART_COLORS = [(0.95, 0.2, 0.15), (0.15, 0.5, 0.95), (0.2, 0.8, 0.3), (0.95, 0.8, 0.1), (0.75, 0.3, 0.85)]
KART_NAMES = ["You", "Blue", "Green", "Yellow", "Violet"]


def write_meshes(root):
    kart = ml.Mesh("kart_body")
    ml.prism_x(kart, [(-0.75, 0.12), (-0.8, 0.35), (-0.3, 0.42), (0.45, 0.3), (0.8, 0.18), (0.75, 0.08)], -0.45, 0.45)
    ml.box(kart, (0, 0.45, -0.65), (0.9, 0.08, 0.18))
    kart.write_obj(root + "/meshes/demos/kart_body.obj")
    wheels = ml.Mesh("kart_wheels")
    for x, z in ((-0.5, 0.5), (0.5, 0.5), (-0.52, -0.5), (0.52, -0.5)):
        ml.cylinder_x(wheels, 0.17, 0.18, 10, center=(x, 0.17, z))
    driver = ml.Mesh("kart_driver")
    ml.icosphere(driver, 0.2, center=(0, 0.72, -0.15))
    ml.box(driver, (0, 0.5, -0.2), (0.34, 0.3, 0.3))
    wheels.write_obj(root + "/meshes/demos/kart_wheels.obj")
    driver.write_obj(root + "/meshes/demos/kart_driver.obj")
    track = ml.Mesh("kart_track")
    w = 3.2
    track.facing([(-w, 0, 0), (w, 0, 0), (w, 0, 1), (-w, 0, 1)], (0, 1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
    track.facing([(w, 0, 0), (w, -0.3, 0), (w, -0.3, 1), (w, 0, 1)], (1, 0, 0))
    track.facing([(-w, 0, 0), (-w, -0.3, 0), (-w, -0.3, 1), (-w, 0, 1)], (-1, 0, 0))
    track.write_obj(root + "/meshes/demos/kart_track.obj")
    walls = ml.Mesh("kart_walls")
    for s in (-1, 1):
        x = s * (w + 0.3)
        ml.box(walls, (x, 0.25, 0.5), (0.4, 0.5, 1.0))
    walls.write_obj(root + "/meshes/demos/kart_walls.obj")
    tube = ml.Mesh("tube")
    ring = 8
    for i in range(ring):
        a0, a1 = 2 * math.pi * i / ring, 2 * math.pi * (i + 1) / ring
        p = lambda a, z: (math.cos(a) * 0.25, math.sin(a) * 0.25, z)
        tube.facing([p(a0, 0), p(a1, 0), p(a1, 1), p(a0, 1)], (math.cos((a0 + a1) / 2), math.sin((a0 + a1) / 2), 0))
    tube.write_obj(root + "/meshes/demos/tube.obj")
    ribbon = ml.Mesh("ribbon")
    ribbon.facing([(-1.5, 0, 0), (1.5, 0, 0), (1.5, 0, 1), (-1.5, 0, 1)], (0, 1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
    ribbon.facing([(-1.5, -0.1, 0), (1.5, -0.1, 0), (1.5, -0.1, 1), (-1.5, -0.1, 1)], (0, -1, 0))
    ribbon.write_obj(root + "/meshes/demos/ribbon.obj")


def ground(s, size=40, color=(0.4, 0.58, 0.34), y=0.0):
    s.add("Ground", "Ground", position=(0, y, 0), scale=(size, 1, size), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": {"name": "Grass", "color": list(color) + [1],
                                              "texture": "textures/ground.png"}},
        {"type": "BoxCollider", "Center": [0, -0.5, 0], "Size": [10, 1, 10]}])


def title(ui, text, hint):
    ui.text("DemoTitle", text, anchor=(0, 1), pos=(30, -36), size=(900, 44), font=32, align="MiddleLeft",
            pivot=(0, 0.5))
    ui.text("DemoHint", hint, anchor=(0, 1), pos=(30, -76), size=(1100, 28), font=20, align="MiddleLeft",
            color=[0.85, 0.87, 0.92, 1], pivot=(0, 0.5))
    ui.button("DemoHome", "HOME", [bind("Exits", "finishScript", "Home")], anchor=(1, 1), pos=(-90, -45),
              size=(140, 52), color=sk.GREY)


def exits(s, ui):
    load, bar = ui.loading_view()
    s.add("Exits", "Exits", components=[{"type": "finishScript", "loadingScreen": ref(load),
                                         "loadingBar": ref(bar, "Slider")}])


def kart_race():
    s = Scene("Kart race")
    sun(s, THEMES["meadow"])
    ground(s, 30)
    rng = random.Random(21)
    # a closed track: an irregular ring
    nodes = []
    n = 14
    for k in range(n):
        a = 2 * math.pi * k / n
        r = 48 + 14 * math.sin(3 * a + 0.5) + rng.uniform(-3, 3)
        nodes.append((math.sin(a) * r * 1.25, 0.3, math.cos(a) * r))
    nodes.append(nodes[0])
    s.add("Road_surface", "Surface", parent="Road", components=[
        {"type": "MeshFilter"}, {"type": "MeshRenderer", "material": asset("materials/road.json")},
        {"type": "MeshCollider"}])
    s.add("Road_walls", "Walls", parent="Road", components=[
        {"type": "MeshFilter"}, {"type": "MeshRenderer", "material": asset("materials/barrier.json")},
        {"type": "MeshCollider"}])
    idx = next(i for i, o in enumerate(s.objects) if o.get("parent") == "Road")
    s.ids.add("Road")
    s.objects.insert(idx, {"id": "Road", "name": "Road", "components": [{
        "type": "SplineFormer", "Loop": True, "SegmentsNumber": 120,
        "Nodes": [ref("Road_n%d" % i, "SplineNode") for i in range(len(nodes))],
        "LoftingGroups": [
            {"SegmentMesh": asset("meshes/demos/kart_track.obj"), "MeshFilter": ref("Road_surface", "MeshFilter"),
             "MeshCollider": ref("Road_surface", "MeshCollider")},
            {"SegmentMesh": asset("meshes/demos/kart_walls.obj"), "MeshFilter": ref("Road_walls", "MeshFilter"),
             "MeshCollider": ref("Road_walls", "MeshCollider")}],
        "WaypointsModule": {"Enabled": True, "WaypointsNumber": 100}}]})
    for i, p in enumerate(nodes):
        s.add("Road_n%d" % i, "node%d" % i, parent="Road", position=p,
              components=[{"type": "SplineNode", "SplineFormer": ref("Road", "SplineFormer")}])
    # karts on the grid, the player's first
    places = []
    a0 = 0.0
    start = nodes[0]
    nxt = nodes[1]
    heading = math.degrees(math.atan2(nxt[0] - start[0], nxt[2] - start[2]))
    h = math.radians(heading)
    fwd, right = (math.sin(h), 0, math.cos(h)), (math.cos(h), 0, -math.sin(h))
    for k in range(5):
        kid = "Kart%d" % k
        row, col = k // 2, k % 2
        pos = ml.add(start, ml.add(ml.mul(fwd, 6 - 3.2 * row), ml.mul(right, -1.3 + 2.6 * col)))
        pos = (pos[0], 1.0, pos[2])
        s.add(kid, KART_NAMES[k], position=pos, rotation=(0, heading, 0), components=[
            {"type": "RigidBody", "Mass": 80, "Drag": 0.6, "AngularDrag": 2, "FreezeRotationX": True,
             "FreezeRotationZ": True, "CenterOfMass": [0, -0.1, 0]},
            {"type": "BoxCollider", "Center": [0, 0.3, 0], "Size": [1.0, 0.5, 1.6], "Friction": 0.2},
            {"type": "AudioSource", "clip": asset("sounds/engine.wav"), "loop": True, "playOnAwake": True,
             "volume": 0.25 if k else 0.5},
            {"type": "KartScript", "controlType": "Player" if k == 0 else "Bot"}])
        for part, mat in (("body", vh.mat(KART_COLORS[k], name="Kart")), ("wheels", asset("materials/tyre.json")),
                          ("driver", vh.mat((0.95, 0.95, 0.95) if k else (1, 0.85, 0.2), name="Helmet"))):
            mesh_object(s, "%s_%s" % (kid, part), part, "meshes/demos/kart_%s.obj" % part, mat, parent=kid)
        places.append({"KartTransform": ref(kid), "Color": list(KART_COLORS[k]) + [1]})
    # the camera rides behind the player's kart; the race map and the standings hang in front of it
    s.add("Main Camera", "Main Camera", tag="MainCamera", parent="Kart0", position=(0, 2.6, -5.5),
          rotation=(14, 0, 0), components=[{"type": "Camera", "fieldOfView": 62, "farClipPlane": 600}])
    s.add("Map", "RaceMap", parent="Main Camera", position=(3.9, 1.5, 8), rotation=(0, 0, 0), scale=(0.014, 0.014, 0.014),
          components=[{"type": "WaypointMap", "_lineMaterial": {"color": [1, 1, 1, 1], "lit": False},
                       "_dotsMaterial": {"color": [1, 1, 1, 1], "lit": False}, "_splineFormer": ref("Road", "SplineFormer"),
                       "_places": places, "_text": ref("Standings", "TextMesh"), "_player": ref("Kart0")}])
    s.add("Standings", "Standings", parent="Main Camera", position=(-5.6, 2.5, 8), components=[
        {"type": "TextMesh", "text": "", "characterSize": 0.28, "anchor": "UpperLeft", "alignment": "Left",
         "color": [1, 1, 1, 1]}])
    ui = Ui(s)
    title(ui, "KART RACE", "Arrows / WASD drive the red kart. The map counts laps and ranks the karts.")
    exits(s, ui)
    return s


def spline_road(s, rid, nodes, groups, loop=False, waypoints=60, segments=60):
    for gid, (mesh, material) in groups.items():
        s.add(rid + "_" + gid, gid, parent=rid, components=[
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "material": material}])
    idx = next(i for i, o in enumerate(s.objects) if o.get("parent") == rid)
    s.ids.add(rid)
    s.objects.insert(idx, {"id": rid, "name": rid, "components": [{
        "type": "SplineFormer", "Loop": loop, "SegmentsNumber": segments,
        "Nodes": [ref("%s_n%d" % (rid, i), "SplineNode") for i in range(len(nodes))],
        "LoftingGroups": [{"SegmentMesh": asset(mesh), "MeshFilter": ref(rid + "_" + gid, "MeshFilter")}
                          for gid, (mesh, material) in groups.items()],
        "WaypointsModule": {"Enabled": True, "WaypointsNumber": waypoints, "DrawPath": True}}]})
    for i, p in enumerate(nodes):
        s.add("%s_n%d" % (rid, i), "node%d" % i, parent=rid, position=p,
              components=[{"type": "SplineNode", "SplineFormer": ref(rid, "SplineFormer")}])


def rider_demo():
    s = Scene("Waypoint rider")
    sun(s, THEMES["lake"])
    ground(s, 20)
    nodes = [(-30, 2, -10), (-15, 6, 5), (0, 3, 12), (15, 8, 4), (28, 4, 18), (36, 10, 32)]
    spline_road(s, "Path", nodes, {"Rail": ("meshes/demos/tube.obj", vh.mat((0.95, 0.75, 0.2), name="Rail"))},
                waypoints=80, segments=80)
    for k, speed in enumerate((4.0, 7.0, -5.0, 10.0)):
        rid = "Rider%d" % k
        s.add(rid, rid, position=nodes[0], components=[
            {"type": "MeshFilter", "Mesh": asset("primitives/sphere")},
            {"type": "MeshRenderer", "material": vh.mat(KART_COLORS[k], name="Rider")},
            {"type": "WaypointRider", "_splineFormer": ref("Path", "SplineFormer"), "_speed": speed}])
        s.find(rid)["scale"] = [1.8, 1.8, 1.8]
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(2, 18, -34), rotation=(22, 8, 0),
          components=[{"type": "Camera", "fieldOfView": 55}])
    ui = Ui(s)
    title(ui, "WAYPOINT RIDER", "Riders follow the sampled waypoints at their own speeds; a negative speed rides "
                                "backwards and open paths stop at their ends.")
    exits(s, ui)
    return s


def checker_demo():
    s = Scene("Path checker")
    sun(s, THEMES["hills"])
    ground(s, 20)
    nodes = []
    for k in range(9):
        a = 2 * math.pi * k / 8
        nodes.append((math.sin(a) * (24 + 8 * math.cos(2 * a)), 0.2, math.cos(a) * 20))
    nodes[-1] = nodes[0]
    spline_road(s, "Path", nodes, {"Ribbon": ("meshes/demos/ribbon.obj", asset("materials/road.json"))}, loop=True,
                waypoints=64, segments=96)
    s.add("Checker", "Checker", position=(5, 0.5, 5), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/sphere")},
        {"type": "MeshRenderer", "material": vh.mat((0.95, 0.25, 0.2), name="Checker")},
        {"type": "PathIntersectionDataChecker", "_splineFormer": ref("Path", "SplineFormer"),
         "_lineMaterial": {"color": [1, 0.2, 0.2, 1], "lit": False}}])
    for k, shift in enumerate((6.0, -6.0, 12.0)):
        fid = "Follower%d" % k
        s.add(fid, fid, components=[
            {"type": "MeshFilter", "Mesh": asset("primitives/cube")},
            {"type": "MeshRenderer", "material": vh.mat(KART_COLORS[k + 1], name="Follower")},
            {"type": "Follower", "_splineFormer": ref("Path", "SplineFormer"), "_target": ref("Checker",
                                                                                            "PathIntersectionDataChecker"),
             "_shift": shift}])
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 55, -22), rotation=(66, 0, 0),
          components=[{"type": "Camera", "fieldOfView": 55}])
    ui = Ui(s)
    title(ui, "PATH CHECKER", "Move the pointer: the red ball finds its nearest path point, lap and direction; "
                              "the cubes keep their distance along the path.")
    exits(s, ui)
    return s


def procedural_demo():
    s = Scene("Procedural spline")
    sun(s, THEMES["stadium"])
    ground(s, 20, color=(0.32, 0.46, 0.36))
    groups = {"Ribbon": ("meshes/demos/ribbon.obj", vh.mat((0.2, 0.75, 0.95), name="Ribbon"))}
    for gid, (mesh, material) in groups.items():
        s.add("Wave_" + gid, gid, parent="Wave", components=[
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "material": material}])
    idx = next(i for i, o in enumerate(s.objects) if o.get("parent") == "Wave")
    s.ids.add("Wave")
    s.objects.insert(idx, {"id": "Wave", "name": "Wave", "position": [0, 2, -20], "components": [
        {"type": "SplineFormer", "SegmentsNumber": 120,
         "LoftingGroups": [{"SegmentMesh": asset("meshes/demos/ribbon.obj"), "MeshFilter": ref("Wave_Ribbon", "MeshFilter")}],
         "WaypointsModule": {"Enabled": True, "WaypointsNumber": 40, "DrawPath": True}},
        {"type": "ProceduralSpline", "_nodesNumber": 14, "_step": 0.3, "_scale": 6},
        {"type": "Randomizer"}]})
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(-34, 20, 34), rotation=(28, 90, 0),
          components=[{"type": "Camera", "fieldOfView": 55}])
    ui = Ui(s)
    title(ui, "PROCEDURAL SPLINE", "Nodes laid out along a sine wave; the roll animation relofts the ribbon every "
                                   "frame.")
    exits(s, ui)
    return s


def wheel_demo():
    s = Scene("Steering wheel car")
    sun(s, THEMES["meadow"])
    s.add("Ground", "Ground", scale=(200, 1, 200), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": {"name": "Grid", "color": [0.55, 0.6, 0.65, 1],
                                              "texture": "textures/tiles.png"}}])
    rng = random.Random(31)
    for k in range(60):
        x, z = rng.uniform(-300, 300), rng.uniform(-300, 300)
        s.add("Cone%d" % k, "Marker", position=(x, 0, z), scale=(2, 3, 2), components=[
            {"type": "MeshFilter", "Mesh": asset("meshes/props/tree_pine.obj")},
            {"type": "MeshRenderer", "material": vh.mat((0.2, 0.5, 0.25), name="Leaves")}])
    s.extend(vh.car_objects(4, "DemoCar", "DemoCar", False, position=(0, 0.6, 0)))
    s.find("DemoCar")["components"] = [{"type": "CarExample"}]
    s.add("Main Camera", "Main Camera", tag="MainCamera", parent="DemoCar", position=(0, 3.5, -9),
          rotation=(14, 0, 0), components=[{"type": "Camera", "fieldOfView": 60}, {"type": "cullFixer"}])
    ui = Ui(s)
    wheel = ui.image("Wheel", anchor=(0, 0), pos=(170, 170), size=(260, 260), sprite="textures/steering_wheel.png",
                     catch=True)
    w = s.find(wheel)
    w["components"].append({"type": "SteeringWheel", "steeringWheel": ref(wheel),
                            "backToZeroDegreeRotation": ref(wheel, "SteeringWheelRotateBack"), "maxAngle": 180,
                            "returnValue": 120})
    w["components"].append({"type": "SteeringWheelRotateBack", "steeringWheel": ref(wheel, "SteeringWheel")})
    title(ui, "STEERING WHEEL", "Turn the wheel with the mouse or a finger; let go and it springs back.")
    exits(s, ui)
    return s


def curved_demo():
    s = Scene("Curved world")
    T = dict(THEMES["coast"])
    sun(s, T)
    s.add("Ground", "Ground", position=(0, 0, 300), scale=(60, 1, 80), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": {"name": "Grass", "color": [0.45, 0.62, 0.35, 1],
                                              "texture": "textures/ground.png"}}])
    s.add("Road", "Road", position=(0, 0.02, 300), scale=(1.0, 1, 80), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": {"name": "Road", "color": [1, 1, 1, 1], "texture": "textures/road.png"}}])
    rng = random.Random(41)
    for k in range(120):
        side = -1 if k % 2 else 1
        x, z = side * rng.uniform(12, 60), rng.uniform(-80, 700)
        kind = rng.choice(["meshes/props/tree_pine.obj", "meshes/props/tree_round.obj"])
        sc = rng.uniform(0.8, 1.4)
        s.add("Tree%d" % k, "Tree", position=(x, 0, z), scale=(sc, sc, sc), components=[
            {"type": "MeshFilter", "Mesh": asset(kind)},
            {"type": "MeshRenderer", "material": vh.mat((0.2, 0.5, 0.25), name="Leaves")}])
    for k in range(6):
        cid = "Traffic%d" % k
        s.extend(vh.car_objects(k, cid, "Traffic", False, position=(-2.2 if k % 2 else 2.2, 0.6, 40 + 90 * k),
                                rotation=(0, 0 if k % 2 else 180, 0)))
        s.find(cid)["components"] = [{"type": "Move_Car"}]
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 6, -20), rotation=(8, 0, 0),
          components=[{"type": "Camera", "fieldOfView": 60, "farClipPlane": 800},
                      {"type": "CameraFreeflight", "speedNormal": 12, "speedFast": 50}])
    s.add("Curve", "CurveController", components=[{"type": "CurveController", "camTrans": ref("Main Camera"),
                                                   "Distance": 10, "EndX": 0.0025, "EndY": 0.0015,
                                                   "TimeToChange": 5, "SpeedToChange": 0.4}])
    ui = Ui(s)
    title(ui, "CURVED WORLD", "Right mouse button looks around, arrows / WASD fly, Shift flies fast; the world "
                              "bends away with distance.")
    exits(s, ui)
    return s


def all_demos(root):
    write_meshes(root)
    return [("scenes/demo_kart_race.json", kart_race()), ("scenes/demo_waypoint_rider.json", rider_demo()),
            ("scenes/demo_path_checker.json", checker_demo()), ("scenes/demo_procedural_spline.json", procedural_demo()),
            ("scenes/demo_steering_wheel.json", wheel_demo()), ("scenes/demo_curved_world.json", curved_demo())]
