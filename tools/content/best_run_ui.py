"""The best run on a level: split gates along the route, the recorder, the ghost car, and the splits on the
driving interface and the finish panel (the game's RunRecorder, GhostCar, SplitGate and SplitsView)."""
from scenekit import GREY, bind, ref, template

SPLITS = 3  # a quarter, half and three quarters of the way
FINISH_CELLS = SPLITS + 1


def split_gates(s, track, start_d, finish_d, forbidden, yaw_of):
    """Gates across the road at even fractions of the drive, each moved past a stretch where the car leaves the
    road (a jump, a gap, a loop) so that it drives through the gate."""
    out = []
    for j in range(1, SPLITS + 1):
        d = start_d + (finish_d - start_d) * j / (SPLITS + 1)
        moved = True
        while moved:
            moved = False
            for a, b in forbidden:
                if 70.0 < b < finish_d - 40 and a <= d <= b:
                    d = b + 5.0
                    moved = True
        if out and d <= out[-1] + 20:
            d = out[-1] + 20
        if d >= finish_d - 30:
            continue
        out.append(d)
    for j, d in enumerate(out):
        p, f, _ = track.frame(d)
        s.add("SplitGate%d" % j, "SplitGate%d" % j, position=(p[0], p[1] + 2.0, p[2]), rotation=(0, yaw_of(f), 0),
              components=[{"type": "BoxCollider", "IsTrigger": True, "Size": [16, 6, 4]},
                          {"type": "SplitGate", "index": j}])
    return out


def best_run(s, ui, face, finish_panel, car_count):
    """The recorder and the ghost, the live difference and the split on the driving interface, the splits row of
    the finish panel. Returns the ids the banner must keep clear."""
    s.add("BestRun", "BestRun", components=[
        {"type": "RunRecorder", "timer": ref("LevelTimer", "LevelTimer"), "camera": ref("Main Camera", "VehicleCamera")},
        {"type": "GhostCar", "recorder": ref("BestRun", "RunRecorder"), "timer": ref("LevelTimer", "LevelTimer"),
         "carTemplates": [template("templates/car%d_display.json" % i) for i in range(car_count)]},
        {"type": "SplitsView", "recorder": ref("BestRun", "RunRecorder"), "timer": ref("LevelTimer", "LevelTimer"),
         "camera": ref("Main Camera", "VehicleCamera"), "liveText": ref("LiveDelta_text", "Text"),
         "livePanel": ref("LiveDelta"), "splitText": ref("SplitTime_text", "Text"), "splitPanel": ref("SplitTime"),
         "finishCells": [ref("FinishSplit%d" % j, "Text") for j in range(FINISH_CELLS)]}])
    # beside the coin counter, under the clock: ahead (green) or behind (red) of the best run, on a dark backing
    # (the sky behind is light)
    back = [0.05, 0.06, 0.08, 0.6]
    ui.panel("LiveDelta", parent=face, anchor=(0, 1), pos=(262, -134), size=(110, 40), color=back, active=False)
    ui.text("LiveDelta_text", "+0.00", parent="LiveDelta", size=(100, 36), font=26)
    ui.panel("SplitTime", parent=face, anchor=(0.5, 1), pos=(0, -150), size=(400, 44), color=back, active=False)
    ui.text("SplitTime_text", "", parent="SplitTime", size=(390, 40), font=26)
    width = 620 // FINISH_CELLS
    for j in range(FINISH_CELLS):
        ui.text("FinishSplit%d" % j, "", parent=finish_panel, pos=(-310 + width * (j + 0.5), -77),
                size=(width - 6, 40), font=17, active=False)
    return ["LiveDelta", "SplitTime"]


def race_section(s, ui, root):
    """The ghost of the best run, on or off."""
    ui.button("GhostSwitch", "Ghost of the best run: on", [bind(root, "RaceSettings", "ToggleGhost")], parent=root,
              anchor=(0.5, 1), pos=(0, -80), size=(460, 60), color=GREY, font=24)
    ui.text("GhostHint", "A see-through car drives your best run of the level, beside you.", parent=root,
            anchor=(0.5, 1), pos=(0, -150), size=(760, 30), font=18, color=[0.75, 0.77, 0.82, 1])
    s.find(root)["components"].append({"type": "RaceSettings", "ghostLabel": ref("GhostSwitch_label", "Text")})

