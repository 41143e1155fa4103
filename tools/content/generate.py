#!/usr/bin/env python3
"""Writes Kerbstone's content: meshes, textures, sounds, car and bike templates, every scene and the build list.

    python3 tools/content/generate.py            (from anywhere; writes under assets/)

Everything is made from code here (standard library only), so the output is reproducible; files are rewritten
only when their text changes.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import meshlib as ml  # noqa: E402
import scenekit as sk  # noqa: E402
import sounds  # noqa: E402
import textures  # noqa: E402
import vehicles as vh  # noqa: E402
import levels  # noqa: E402
import demos  # noqa: E402
import settings_ui  # noqa: E402
import touch_ui  # noqa: E402
import tracks  # noqa: E402
import my_tracks_ui  # noqa: E402
from my_tracks_ui import add_my_tracks  # noqa: E402

from scenekit import Scene, Ui, bind, ref, asset, template  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))

HOME, LEVEL_CHOICE, BIKE_GARAGE = 0, 1, 2
FIRST_LEVEL = 9
LEVEL_COUNT = 12


def write_materials():
    mats = {
        "glass": {"name": "Glass", "color": [0.12, 0.18, 0.26, 1], "lit": True},
        "headlight": {"name": "Headlight", "color": [1.0, 0.97, 0.82, 1], "lit": False},
        "taillight": {"name": "Taillight", "color": [0.9, 0.08, 0.06, 1], "lit": False},
        "tyre": {"name": "Tyre", "color": [0.09, 0.09, 0.1, 1], "lit": True},
        "rim": {"name": "Rim", "color": [0.72, 0.74, 0.78, 1], "lit": True},
        "road": {"name": "Road", "color": [1, 1, 1, 1], "texture": "textures/road.png", "lit": True},
        "kerb": {"name": "Kerb", "color": [1, 1, 1, 1], "texture": "textures/kerb.png", "lit": True},
        "barrier": {"name": "Barrier", "color": [1, 1, 1, 1], "texture": "textures/barrier.png", "lit": True},
        "hazard": {"name": "Hazard", "color": [1, 1, 1, 1], "texture": "textures/hazard.png", "lit": True},
        "checker": {"name": "Checker", "color": [1, 1, 1, 1], "texture": "textures/checker.png", "lit": False},
        "tiles": {"name": "Tiles", "color": [0.55, 0.56, 0.6, 1], "texture": "textures/tiles.png", "lit": True},
        "facade": {"name": "Facade", "color": [1, 1, 1, 1], "texture": "textures/facade.png", "lit": True},
        "concrete": {"name": "Concrete", "color": [0.62, 0.6, 0.57, 1], "lit": True},
        "water": {"name": "Water", "color": [0.18, 0.45, 0.7, 0.85], "lit": True},
    }
    for name, m in mats.items():
        sk.write_json("%s/materials/%s.json" % (ROOT, name), m)


# ---------------------------------------------------------------- shared scene pieces

def sun(scene, rotation=(42, -35, 0), intensity=1.05, ambient=(0.42, 0.44, 0.5), fog=True, fog_color=(0.7, 0.8, 0.9),
        fog_start=90, fog_end=520, sky=((0.25, 0.5, 0.9), (0.75, 0.85, 0.95), (0.35, 0.33, 0.3)), color=(1, 0.97, 0.9)):
    scene.add("Sun", "Sun", rotation=rotation, components=[{
        "type": "Light", "color": list(color) + [1], "intensity": intensity, "shadows": True, "shadowStrength": 0.7,
        "shadowDistance": 70, "ambientColor": list(ambient) + [1], "fog": fog, "fogColor": list(fog_color) + [1],
        "fogStart": fog_start, "fogEnd": fog_end, "skyTopColor": list(sky[0]) + [1],
        "skyHorizonColor": list(sky[1]) + [1], "skyGroundColor": list(sky[2]) + [1]}])


def settings_object(scene, **refs):
    comp = {"type": "GameSettings"}
    comp.update(refs)
    return scene.add("Settings", "Settings", components=[comp])


def coin_badge(ui, oid, anchor, pos, parent=None):
    """Coin icon and the balance text; returns the text's id."""
    g = ui.panel(oid, parent=parent, anchor=anchor, pos=pos, size=(220, 60), color=[0.05, 0.06, 0.08, 0.7])
    ui.image(oid + "_icon", parent=g, anchor=(0, 0.5), pos=(34, 0), size=(44, 44), sprite="textures/coin.png")
    return ui.text(oid + "_text", "0", parent=g, anchor=(0, 0.5), pos=(130, 0), size=(140, 50), font=34,
                   color=sk.ACCENT, align="MiddleLeft")


# (label, what CarStats calls the figure)
CAR_FIGURES = [("TOP SPEED", "speed"), ("0-100 KM/H", "acceleration"), ("GRIP", "grip"), ("BOOST", "boost")]


def car_stats_card(s, ui, parent):
    """The displayed car's name and its figures as bars, read from the level templates' tuning by CarStats. At
    the bottom left, clear of the buy panel in the middle and PLAY on the right."""
    card = ui.panel("CarStats", parent=parent, anchor=(0, 0), pos=(200, 122), size=(360, 204),
                    color=[0.04, 0.05, 0.08, 0.72])
    name = ui.text("CarStats_name", "", parent=card, anchor=(0.5, 1), pos=(0, -26), size=(330, 36), font=28,
                   color=sk.ACCENT)
    bars, values = [], []
    for k, (text, _) in enumerate(CAR_FIGURES):
        y = -70 - 36 * k
        ui.text("CarStats_%d_label" % k, text, parent=card, anchor=(0, 1), pos=(74, y), size=(120, 28), font=16,
                align="MiddleLeft")
        back = ui.image("CarStats_%d_bar" % k, parent=card, anchor=(0, 1), pos=(190, y), size=(110, 12),
                        color=[0.22, 0.23, 0.27, 1])
        fill = ui.image("CarStats_%d_fill" % k, parent=back, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                        color=sk.ACCENT)
        s.find(fill)["components"][1]["fillAmount"] = 0.0
        bars.append(ref(fill, "Image"))
        values.append(ref(ui.text("CarStats_%d_value" % k, "", parent=card, anchor=(1, 1), pos=(-62, y),
                                  size=(96, 28), font=16, align="MiddleRight"), "Text"))
    s.add("CarStatsView", "CarStatsView", components=[{
        "type": "CarStats", "garage": ref("Main Camera", "Car_Select"),
        "Car_templates": [template("templates/car%d.json" % i) for i in range(len(vh.CARS))],
        "carName": ref(name, "Text"), "bars": bars, "values": values}])


# ---------------------------------------------------------------- 0: home garage

def garage_room(scene, floor_material, stand_color, wall_color, radius=16):
    scene.add("Floor", "Floor", scale=(6, 1, 6), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": floor_material}])
    scene.add("Stand", "DisplayStand", position=(0, 0.1, 0), scale=(7.2, 0.1, 7.2), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/cylinder")},
        {"type": "MeshRenderer", "material": vh.mat(stand_color, name="Stand")}])
    scene.add("StandRing", "StandRing", position=(0, 0.03, 0), scale=(7.8, 0.03, 7.8), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/cylinder")},
        {"type": "MeshRenderer", "material": vh.mat((1.0, 0.75, 0.2), lit=False)}])
    # a ring of walls with light strips, and pillars, so the orbiting view always has something behind the car
    n = 12
    for k in range(n):
        a = 2 * math.pi * k / n
        x, z = math.sin(a) * radius, math.cos(a) * radius
        yaw = math.degrees(a)
        scene.add("Wall%d" % k, "Wall", position=(x, 3.5, z), rotation=(0, yaw, 0), scale=(8.6, 7, 0.4), components=[
            {"type": "MeshFilter", "Mesh": asset("primitives/cube")},
            {"type": "MeshRenderer", "material": vh.mat(wall_color, name="Wall")}])
        scene.add("Strip%d" % k, "LightStrip", position=(x * 0.985, 5.6, z * 0.985), rotation=(0, yaw, 0),
                  scale=(7.5, 0.18, 0.1), components=[
            {"type": "MeshFilter", "Mesh": asset("primitives/cube")},
            {"type": "MeshRenderer", "material": vh.mat((0.95, 0.95, 1.0), lit=False), "castShadows": False}])
        px, pz = math.sin(a + math.pi / n) * (radius - 0.6), math.cos(a + math.pi / n) * (radius - 0.6)
        scene.add("Pillar%d" % k, "Pillar", position=(px, 3.5, pz), scale=(0.9, 3.5, 0.9), components=[
            {"type": "MeshFilter", "Mesh": asset("primitives/cylinder")},
            {"type": "MeshRenderer", "material": vh.mat((0.2, 0.21, 0.24), name="Pillar")}])
    scene.add("Ceiling", "Ceiling", position=(0, 7.2, 0), rotation=(180, 0, 0), scale=(4, 1, 4), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": vh.mat((0.16, 0.17, 0.2)), "castShadows": False}])
    # The signs shrink with the room, so that they fit between the pillars seen from the stand.
    sign = round(1.3 * radius / 16, 2)
    scene.add("Logo", "Logo", position=(0, 5.0, radius - 0.8), rotation=(0, 0, 0), components=[
        {"type": "TextMesh", "text": "KERBSTONE", "characterSize": sign, "anchor": "MiddleCenter",
         "alignment": "Center", "color": [1.0, 0.75, 0.2, 1]}])
    scene.add("Logo2", "Logo", position=(0, 5.0, -radius + 0.8), rotation=(0, 180, 0), components=[
        {"type": "TextMesh", "text": "GARAGE", "characterSize": sign, "anchor": "MiddleCenter", "alignment": "Center",
         "color": [1.0, 0.75, 0.2, 1]}])


def home_garage():
    s = Scene("Home garage")
    s.add("Ads", "AdsController", components=[{"type": "AdsController", "testMode": True}])
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 2.2, -6.8), rotation=(12, 0, 0),
          components=[{"type": "Camera", "fieldOfView": 60, "farClipPlane": 200, "clearFlags": "SolidColor",
                       "backgroundColor": [0.1, 0.11, 0.14, 1]}])
    sun(s, rotation=(60, -25, 0), intensity=0.95, ambient=(0.5, 0.5, 0.56), fog=False,
        sky=((0.12, 0.13, 0.16), (0.2, 0.21, 0.25), (0.1, 0.1, 0.12)))
    garage_room(s, {"name": "Tiles", "color": [0.3, 0.31, 0.35, 1], "texture": "textures/tiles.png"},
                (0.16, 0.17, 0.2), (0.32, 0.34, 0.4))
    prefabs = []
    # every car starts hidden: the garage shows the stored one
    for i, car in enumerate(vh.CARS):
        cid = "car%d" % i
        # on the stand (its top at 0.2) with the wheels on it
        s.extend(vh.car_objects(i, cid, car["name"], False, position=(0, 0.2 + vh.RIDE_HEIGHT, 0),
                                rotation=(0, 215, 0), active=False))
        prefabs.append({"vehicle": ref(cid), "price": car["price"]})
    ui = Ui(s)
    load, bar = ui.loading_view()
    # the garage's interface, in a group of its own: hidden while the settings lie over it
    face = ui.group("GarageInterface", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0))
    coins = coin_badge(ui, "Coins", (0, 1), (130, -50), parent=face)
    ui.text("Title", "CHOOSE YOUR CAR", parent=face, anchor=(0.5, 1), pos=(0, -48), size=(600, 60), font=40)
    ui.button("Prev", "", [bind("Main Camera", "Car_Select", "Pre_Vehicle")], parent=face, anchor=(0, 0.5),
              pos=(90, 0), size=(110, 110), color=sk.WHITE, sprite="textures/arrow_left.png")
    ui.button("Next", "", [bind("Main Camera", "Car_Select", "Next_Vehicle")], parent=face, anchor=(1, 0.5),
              pos=(-90, 0), size=(110, 110), color=sk.WHITE, sprite="textures/arrow_right.png")
    ui.button("Next_btn", "PLAY", [bind("Main Camera", "Car_Select", "Select_Car")], parent=face, anchor=(1, 0),
              pos=(-170, 80), size=(260, 90), color=sk.GREEN, font=40, rank=2)
    buy = ui.panel("Buy_Panel", parent=face, anchor=(0.5, 0), pos=(0, 95), size=(460, 150), active=False)
    ui.text("Buy_title", "LOCKED", parent=buy, anchor=(0.5, 1), pos=(0, -24), size=(400, 36), font=28, color=sk.RED)
    ui.image("Buy_coin", parent=buy, anchor=(0, 0.5), pos=(60, -8), size=(40, 40), sprite="textures/coin.png")
    cost = ui.text("Cost", "0", parent=buy, anchor=(0, 0.5), pos=(150, -8), size=(140, 44), font=34, color=sk.ACCENT,
                   align="MiddleLeft")
    ui.button("Buy", "BUY", [bind("Main Camera", "Car_Select", "Buy_Vehicle")], parent=buy, anchor=(1, 0.5),
              pos=(-95, -8), size=(150, 64), color=sk.GREEN, rank=3)
    ui.text("Buy_hint", "Win coins at the finish line", parent=buy, anchor=(0.5, 0), pos=(0, 18), size=(440, 26),
            font=18, color=[0.75, 0.77, 0.82, 1])
    car_stats_card(s, ui, face)
    ui.button("Bikes", "BIKES", [bind("BikeLoader", "level_selection", "Select_Level", BIKE_GARAGE)], parent=face,
              anchor=(1, 1), pos=(-250, -50), size=(150, 56), color=sk.GREY, font=24)
    ui.button("SettingsButton", "", [bind("Settings", "GameSettings", "Open")], parent=face, anchor=(1, 1),
              pos=(-90, -50), size=(64, 64), color=sk.WHITE, sprite="textures/gear.png")
    s.add("BikeLoader", "BikeLoader", components=[{"type": "level_selection", "loadingScreen": ref(load),
                                                   "loadingBar": ref(bar, "Slider"), "Lock_imgs": []}])
    settings_ui.settings_screen(s, ui)
    touch_ui.garage(s)
    s.add("ControlsCover", "ControlsCover", components=[{"type": "ControlsCover", "underPanels": ref(face),
                                                         "panels": [ref(settings_ui.PANEL)]}])
    cam = s.find("Main Camera")
    cam["components"].append({"type": "Car_Select", "Total_Coin": ref(coins, "Text"), "loadingScreen": ref(load),
                              "loadingBar": ref(bar, "Slider"), "Buy_Panel": ref(buy), "Next_btn": ref("Next_btn"),
                              "cameraRotateSpeed": 5, "vehicleRoot": ref("Stand"), "vehicle_cost": ref(cost, "Text"),
                              "Car_prefabs": prefabs})
    return s


# ---------------------------------------------------------------- 2: bike garage

def bike_garage():
    s = Scene("Bike garage")
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 1.5, -4.3), rotation=(11, 0, 0),
          components=[{"type": "Camera", "fieldOfView": 60, "farClipPlane": 200, "clearFlags": "SolidColor",
                       "backgroundColor": [0.1, 0.1, 0.12, 1]}])
    sun(s, rotation=(55, 30, 0), intensity=1.0, ambient=(0.5, 0.48, 0.46), fog=False,
        sky=((0.14, 0.12, 0.1), (0.24, 0.2, 0.17), (0.1, 0.1, 0.1)))
    garage_room(s, vh.mat((0.42, 0.36, 0.3), name="Boards"), (0.3, 0.12, 0.1), (0.45, 0.3, 0.22), radius=13)
    bikes = []
    for i, b in enumerate(vh.BIKES):
        bid = "bike%d" % i
        s.extend(vh.bike_objects(i, bid, (0, 0.2, 0), active=False))
        s.find(bid)["rotation"] = [0, 60, 0]
        s.add(bid + "_label", "NamePlate", parent=bid, position=(0, -0.05, -3.9), rotation=(90, -60, 0),
              components=[{"type": "TextMesh", "text": b["name"].upper() + "\n" + b["style"].upper(),
                           "characterSize": 0.34, "anchor": "MiddleCenter", "alignment": "Center",
                           "color": [0.95, 0.95, 0.97, 1]}])
        bikes.append(ref(bid))
    ui = Ui(s)
    load, bar = ui.loading_view()
    ui.text("Title", "BIKE GARAGE", anchor=(0.5, 1), pos=(0, -48), size=(600, 60), font=40)
    ui.text("Hint", "Bikes are for show for now: pick one and ride a car through the levels.", anchor=(0.5, 0),
            pos=(0, 30), size=(1000, 30), font=20, color=[0.75, 0.77, 0.82, 1])
    ui.button("Prev", "", [bind("Main Camera", "Bike_Select", "Pre_Vehicle")], anchor=(0, 0.5), pos=(90, 0),
              size=(110, 110), color=sk.WHITE, sprite="textures/arrow_left.png")
    ui.button("Next", "", [bind("Main Camera", "Bike_Select", "Next_Vehicle")], anchor=(1, 0.5), pos=(-90, 0),
              size=(110, 110), color=sk.WHITE, sprite="textures/arrow_right.png")
    ui.button("Select", "CHOOSE", [bind("Main Camera", "Bike_Select", "Select_Bike")], anchor=(1, 0), pos=(-170, 80),
              size=(260, 90), color=sk.GREEN, font=36, rank=1)
    ui.button("Back", "CARS", [bind("Exits", "finishScript", "Home")], anchor=(0, 1), pos=(110, -50), size=(160, 56),
              color=sk.GREY)
    s.find("Back")["components"].append({"type": "BackKey", "button": ref("Back", "Button")})
    s.add("Exits", "Exits", components=[{"type": "finishScript", "loadingScreen": ref(load),
                                         "loadingBar": ref(bar, "Slider")}])
    settings_object(s)
    touch_ui.bike_garage(s)
    s.find("Main Camera")["components"].append(
        {"type": "Bike_Select", "loadingScreen": ref(load), "loadingBar": ref(bar, "Slider"), "cameraRotateSpeed": 5,
         "vehicleRoot": ref("Stand"), "Bike_prefabs": bikes})
    return s


# ---------------------------------------------------------------- 1: level choice

def level_choice():
    s = Scene("Level choice")
    s.add("Main Camera", "Main Camera", tag="MainCamera", position=(0, 30, -60), rotation=(20, 0, 0),
          components=[{"type": "Camera", "fieldOfView": 55, "farClipPlane": 600}])
    sun(s, rotation=(35, -40, 0), fog_start=80, fog_end=420)
    # a view over a little landscape behind the menu
    s.add("Ground", "Ground", scale=(60, 1, 60), components=[
        {"type": "MeshFilter", "Mesh": asset("primitives/plane")},
        {"type": "MeshRenderer", "material": vh.mat((0.4, 0.6, 0.32), name="Grass")}])
    import random
    rng = random.Random(3)
    for k in range(70):
        x, z = rng.uniform(-160, 160), rng.uniform(10, 260)
        h = rng.uniform(5, 11)
        s.add("Tree%d" % k, "Tree", position=(x, 0, z), scale=(h / 8, h / 8, h / 8), components=[
            {"type": "MeshFilter", "Mesh": asset("meshes/props/tree_pine.obj")},
            {"type": "MeshRenderer", "material": vh.mat((0.18, 0.42, 0.22), name="Leaves")}])
    ui = Ui(s)
    load, bar = ui.loading_view()
    # the level tiles, laid out on a frame that draws nothing (a locked tile is dimmed, opaque: it needs no
    # backdrop, and a backdrop's pixels would be blended over the view)
    backdrop = ui.panel("Backdrop", anchor=(0.5, 0.5), pos=(0, 0), size=(1040, 400), color=[0, 0, 0, 0])
    ui.text("Title", "CHOOSE A LEVEL", anchor=(0.5, 1), pos=(0, -60), size=(700, 60), font=42)
    locks = [None] * (FIRST_LEVEL - 1)
    stars, best = [], []
    for k in range(LEVEL_COUNT):
        col, row = k % 6, k // 6
        x = -425 + col * 170
        y = 90 - row * 200
        bid = "Level%d" % (k + 1)
        ui.button(bid, "", [bind("LevelChoice", "level_selection", "Select_Level", FIRST_LEVEL + k)],
                  parent=backdrop, pos=(x, y + 10), size=(150, 150), color=list(levels.THEMES[levels.LEVELS[k]["theme"]]["badge"]) + [1],
                  rank=1)
        ui.text(bid + "_number", str(k + 1), parent=bid, pos=(0, 34), size=(72, 60), font=48)
        ui.text(bid + "_name", levels.LEVELS[k]["title"], parent=bid, pos=(0, -10), size=(146, 26), font=16)
        for j in range(3):
            stars.append(ref(ui.image(bid + "_star%d" % j, parent=bid, pos=(-30 + 30 * j, -38), size=(26, 26),
                                      sprite="textures/star.png"), "Image"))
        best.append(ref(ui.text(bid + "_best", "--:--.--", parent=bid, pos=(0, -62), size=(146, 22), font=16,
                                color=[0.95, 0.95, 1, 1]), "Text"))
        if k > 0:
            # the lock of level k+1 is entry FIRST_LEVEL + k - 1: it goes once the level before it has started.
            # It takes the tile's presses and draws nothing itself (the locked tile is drawn dimmed); its padlock
            # sits in the corner, clear of the number and the name.
            lid = ui.image("Lock%d" % (k + 1), parent=bid, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                           color=[0, 0, 0, 0], catch=True)
            ui.image("Lock%d_icon" % (k + 1), parent=lid, anchor=(1, 1), pos=(-21, -21), size=(34, 34),
                     sprite="textures/lock.png")
            locks.append(ref(lid))
        else:
            locks.append(None)
    ui.button("Back", "GARAGE", [bind("Exits", "finishScript", "Home")], anchor=(0, 1), pos=(120, -50),
              size=(180, 56), color=sk.GREY)
    s.find("Back")["components"].append({"type": "BackKey", "button": ref("Back", "Button")})
    add_my_tracks(s, ui, load, bar)
    touch_ui.level_choice(s, LEVEL_COUNT)
    touch_ui.my_tracks(s, my_tracks_ui.ROWS)
    s.add("Exits", "Exits", components=[{"type": "finishScript", "loadingScreen": ref(load),
                                         "loadingBar": ref(bar, "Slider")}])
    settings_object(s)
    s.add("Records", "Records", components=[{"type": "LevelRecordsView", "firstBuildIndex": FIRST_LEVEL,
                                             "bestLabels": best, "starImages": stars}])
    s.add("LevelChoice", "LevelChoice", components=[{"type": "level_selection", "loadingScreen": ref(load),
                                                     "loadingBar": ref(bar, "Slider"), "Lock_imgs": locks}])
    return s


def main():
    textures.write_all(ROOT)
    sounds.write_all(ROOT)
    write_materials()
    vh.write_meshes(ROOT)
    levels.write_props(ROOT)
    vh.write_templates(ROOT, sk.write_json)
    levels.write_shared(ROOT)
    build = {}
    build[HOME] = ("scenes/home_garage.json", home_garage())
    build[LEVEL_CHOICE] = ("scenes/level_choice.json", level_choice())
    build[BIKE_GARAGE] = ("scenes/bike_garage.json", bike_garage())
    for k, (path, scene) in enumerate(demos.all_demos(ROOT)):
        build[3 + k] = (path, scene)
    for k in range(LEVEL_COUNT):
        build[FIRST_LEVEL + k] = ("scenes/level_%02d.json" % (k + 1), levels.level_scene(ROOT, k, FIRST_LEVEL + k))
    for path, scene in build.values():
        sk.write_json(ROOT + "/" + path, scene.json())
    sk.write_json(ROOT + "/build.json", {"scenes": [build[i][0] for i in sorted(build)]})
    tracks.write_all(ROOT)  # after the levels, whose finish arch meshes the tracks use too
    print("wrote %d scenes under %s" % (len(build), ROOT))


if __name__ == "__main__":
    main()
