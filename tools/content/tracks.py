"""A player's own tracks: the base every track plays on (the follow camera with its dashboard, the interface and
panels, the finish sequence's panels and effects), the track `kerbstone edit --new NAME` starts from (ground, a
default road, the start and the finish) and the palette of the level objects the editor places (a coin, a crash
obstacle, a checkpoint). The same objects and components as the shipped levels, so a track plays like a level."""
import math
import random

import levels
import meshlib as ml
import props
import roads
import scenekit as sk
import vehicles as vh
from levels import (SCENERY_LAYER, THEMES, confetti, finish_components, height_grid, mesh_object, road_groups,
                    road_object, terrain_mesh)
from scenekit import Scene, Ui, asset, ref, template
from splinemath import Spline, fraction_at_distance, yaw_of

BASE = "tracks/base.json"
THEME = THEMES["meadow"]
# The default road: a gentle S over flat ground, about 420 m from the first node to the last.
NODES = [(0.0, 0.0, 0.0), (0.0, 0.0, 70.0), (18.0, 0.0, 150.0), (55.0, 0.0, 220.0), (62.0, 0.0, 300.0),
         (62.0, 0.0, 400.0)]
GROUND_HALF = 600.0


def base_scene():
    """What every track plays on; it refers to the track's "StartPoint" and "Finish"."""
    s = Scene("Track base")
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 4, -8), components=[
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 900},
        {"type": "VehicleCamera", "Race_info_Panel": ref("RaceInfoPanel"), "StartPoint": ref("StartPoint"),
         "Car_prefab": [template("templates/car%d.json" % i) for i in range(len(vh.CARS))],
         **levels.CHASE_VIEW, "lineOfSightMask": [SCENERY_LAYER],
         "CarUI": {"tachometerNeedle": ref("Needle", "Image"), "barShiftGUI": ref("BoostBar", "Image"),
                   "speedText": ref("SpeedText", "Text"), "GearText": ref("GearText", "Text")}}])
    levels.sun(s, THEME)
    s.add("FinishSong", "FinishSong", components=[
        {"type": "AudioSource", "clip": asset("sounds/finish.wav"), "volume": 0.8}, {"type": "MusicTrack"}])
    # the texts that name the level are the track's own, filled in when it starts (PlayerTrack)
    levels.hud_and_panels(s, Ui(s), 0, {"title": "My track", "time": 60}, -1)
    s.add("KeyboardDriving", "KeyboardDriving", components=[{"type": "KeyboardDriving", "lightsButton": ref("Lights")}])
    s.add("PlayerTrack", "PlayerTrack", components=[{
        "type": "PlayerTrack", "timer": ref("LevelTimer", "LevelTimer"), "levelName": ref("LevelName", "Text"),
        "infoTitle": ref("Info_title", "Text"), "infoName": ref("Info_name", "Text"),
        "infoGoal": ref("Info_goal", "Text")}])
    return s


def finish_spot(s, p, fyaw, rng):
    """The finish and what its sequence shows, on one object the editor moves: the trigger, the arch, the line,
    the parked car, the claim podium, the big coin, the confetti and the two after-finish cameras, in its space
    (x right, z along the road)."""
    spot = s.add("FinishSpot", "FinishSpot", position=p, rotation=(0, fyaw, 0))
    claim = (22.0, -0.1, 12.0)
    cam1 = (-14.0, 6.0, 22.0)
    cam2 = ml.add(claim, (-7.5, 2.6, 2.5))

    def look(frm, to):
        d = ml.sub(to, frm)
        return (-math.degrees(math.atan2(d[1], math.hypot(d[0], d[2]))), math.degrees(math.atan2(d[0], d[2])), 0)

    s.add("AfterFinishCamera", "After_Finish_camera", parent=spot, tag="MainCamera", position=cam1,
          rotation=look(cam1, (0, 1, 0)), active=False,
          components=[{"type": "Camera", "fieldOfView": 55, "farClipPlane": 900}])
    s.add("AfterFinishCamera2", "After_Finish_camera_2", parent=spot, tag="MainCamera", position=cam2,
          rotation=look(cam2, ml.add(claim, (0, 0.9, 0))), active=False,
          components=[{"type": "Camera", "fieldOfView": 50, "farClipPlane": 900}])
    s.add("Finish", "Finish", parent=spot, position=(0, 2, 0), components=finish_components())
    badge = vh.mat(THEME["badge"], name="Arch")
    mesh_object(s, "FinishArch", "FinishArch", "meshes/props/arch_pillars.obj", badge, parent=spot,
                position=(0, -0.45, 0))
    mesh_object(s, "FinishBanner", "FinishBanner", "meshes/props/arch_banner.obj", asset("materials/checker.json"),
                parent=spot, position=(0, -0.45, 0))
    s.add("FinishText", "FinishText", parent=spot, position=(0, 5.55, -0.2), components=[
        {"type": "TextMesh", "text": "FINISH", "characterSize": 0.9, "anchor": "MiddleCenter", "alignment": "Center",
         "color": [0.95, 0.15, 0.1, 1]}])
    s.add("FinishLine", "FinishLine", parent=spot, position=(0, 0.03, 0), scale=(roads.WIDE / 10, 1, 0.12),
          components=[{"type": "MeshFilter", "Mesh": asset("primitives/plane")},
                      {"type": "MeshRenderer", "material": asset("materials/checker.json")}])
    s.extend(vh.car_objects(rng.randrange(len(vh.CARS)), "FakeCar", "FakeCar", False, position=(13, -0.2, 0),
                            parent=spot))
    s.add("ClaimPosition", "Car_claim_position", parent=spot, position=ml.add(claim, (0, 0.5 + vh.RIDE_HEIGHT, 0)),
          rotation=(0, 150, 0), active=False)
    mesh_object(s, "Podium", "Podium", "meshes/props/podium.obj", vh.mat((0.32, 0.36, 0.46), name="Podium"),
                parent=spot, position=claim)
    s.add("CoinPosition", "Coin_position", parent=spot, position=(-9.5, 3.2, 0), active=False)
    mesh_object(s, "CoinModel", "Coin", "meshes/props/coin.obj", vh.mat((1, 0.8, 0.15), name="Gold"),
                parent="CoinPosition", rotation=(0, 60, 0), scale=(1.4, 1.4, 1.4),
                extra=[{"type": "Spinner", "degreesPerSecond": 120}])
    gold, party = [(1, 0.82, 0.15), (1, 0.95, 0.5)], [(1, 0.25, 0.3), (0.2, 0.6, 1), (1, 0.85, 0.1), (0.3, 0.9, 0.4)]
    confetti(s, "Particle1", (-6, 6.5, 0), party, parent=spot, count=60, speed=8)
    confetti(s, "Particle2", (6, 6.5, 0), party, parent=spot, count=60, speed=8)
    confetti(s, "Particle3", ml.add(cam1, ml.add(ml.mul(ml.norm(ml.sub((0, 0, 0), cam1)), 9), (0, -2, 0))), gold,
             parent=spot, count=40, speed=6, spread=2)
    confetti(s, "Particle4", ml.add(claim, (0, 1, 0)), party, parent=spot, count=70, speed=10, spread=2.5)
    confetti(s, "Particle5", (0, 1, 0), party, parent=spot, count=70, speed=12, spread=4)
    confetti(s, "Particle6", ml.add(claim, (0, 0.6, 0)), gold, parent=spot, count=40, speed=5, spread=3)


def new_track(root):
    """Ground, the default road, the start and the finish, on the base."""
    rng = random.Random(13)
    s = Scene("New track")
    path = "meshes/tracks/ground.obj"
    bounds = (-GROUND_HALF, -GROUND_HALF, GROUND_HALF, GROUND_HALF)
    terrain_mesh("track_ground", bounds, 50.0, height_grid(bounds, 50.0, lambda x, z: -0.5)).write_obj(
        root + "/" + path, decimals=2)
    ground = {"name": "Ground", "color": list(THEME["ground"]) + [1], "texture": "textures/ground.png", "lit": True}
    mesh_object(s, "Ground", "Ground", path, ground, collider=True, layer=SCENERY_LAYER, position=(31, 0, 200))
    spline = Spline(NODES)
    theme_road = ({"asset": "materials/road.json"}, {"asset": "materials/kerb.json"},
                  {"asset": "materials/barrier.json"})
    length = spline.arc_table()[-1][1]
    road_object(s, "Road", NODES, road_groups(spline, [], theme_road), waypoints=int(length / 9), length=length)
    table = spline.arc_table()
    p, f, _ = spline.frame(fraction_at_distance(table, 14.0))
    s.add("StartPoint", "StartPoint", position=ml.add(p, (0, 1.0, 0)), rotation=(0, yaw_of(f), 0))
    p, f, _ = spline.frame(fraction_at_distance(table, length - 45.0))
    finish_spot(s, p, yaw_of(f), rng)
    data = s.json()
    data["base"] = asset(BASE)
    data["length"] = round(length, 1)
    return data


def palette():
    """One object tree per kind the editor places, each placed at its origin facing +z, with the references the
    shipped levels' objects carry (the crash panel, the finish)."""
    s = Scene("Track palette")
    s.add("RoadCoin", "RoadCoin", position=(0, 1.0, 0), components=[
        {"type": "BoxCollider", "IsTrigger": True, "Size": [0.8, 1.6, 1.0]},
        {"type": "CollectableItem", "_quantity": 1}, {"type": "RoadCoin"}])
    mesh_object(s, "RoadCoin_model", "Coin", "meshes/props/coin.obj", vh.mat((1, 0.8, 0.15), name="Gold"),
                parent="RoadCoin", scale=(0.6, 0.6, 0.6), extra=[{"type": "Spinner", "degreesPerSecond": 140}])
    s.add("CrashObstacle", "CrashObstacle", components=[
        {"type": "BoxCollider", "Center": [0, 0.7, 0], "Size": [2.4, 1.4, 0.6]},
        {"type": "Game_over_script", "gameover_panel": ref("CrashPanel"), "Finish_cube": ref("Finish")}])
    mesh_object(s, "CrashObstacle_stripes", "Stripes", "meshes/props/roadblock.obj", asset("materials/hazard.json"),
                parent="CrashObstacle")
    mesh_object(s, "CrashObstacle_legs", "Legs", "meshes/props/roadblock_legs.obj", vh.mat((0.2, 0.2, 0.22)),
                parent="CrashObstacle")
    s.add("Checkpoint", "Checkpoint", position=(0, 2, 0), components=[
        {"type": "BoxCollider", "IsTrigger": True, "Size": [12, 4, 2]},
        {"type": "Checkpoint", "finish": ref("Finish"), "passedMarker": ref("Checkpoint_passed")}])
    for side, name in ((-1, "L"), (1, "R")):
        mesh_object(s, "Checkpoint_flag" + name, "Flag", "meshes/props/roadblock_legs.obj", vh.mat(THEME["badge"]),
                    parent="Checkpoint", position=(side * 6.8, -2, 0), scale=(1, 4, 1))
    mesh_object(s, "Checkpoint_passed", "Passed", "meshes/props/arch_banner.obj", vh.mat((0.2, 0.85, 0.3)),
                parent="Checkpoint", position=(0, -2.45, 0))
    s.find("Checkpoint_passed")["active"] = False
    return s


def write_all(root):
    sk.write_json(root + "/" + BASE, base_scene().json())
    sk.write_json(root + "/tracks/new_track.json", new_track(root))
    sk.write_json(root + "/tracks/palette.json", palette().json())
