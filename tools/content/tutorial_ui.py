"""Level 1's first-run tutorial (FirstRunTutorial): a panel below the top row with the step, its prompt, two
badges (key caps or pad glyphs) and SKIP, and a ring round each on-screen control a step asks for."""
import scenekit as sk
from scenekit import bind, ref

# the on-screen controls the steps ask for, in the component's order
ZONES = ["SteerLeft", "SteerRight", "Accelerate", "Reverse", "Boost", "ResetCar"]


def tutorial(s, ui, parent):
    # on the left under the coin counter: clear of the top row, the splits, the countdown and the controls
    panel = ui.panel("Tutorial", parent=parent, anchor=(0, 1), pos=(220, -265), size=(400, 170),
                     color=[0.04, 0.05, 0.08, 0.8], active=False)
    ui.text("Tutorial_step", "TUTORIAL", parent=panel, anchor=(0, 1), pos=(110, -22), size=(200, 24), font=16,
            color=sk.ACCENT, align="MiddleLeft")
    ui.text("Tutorial_skip_hint", "", parent=panel, anchor=(1, 1), pos=(-150, -22), size=(100, 24), font=14,
            color=[0.8, 0.82, 0.88, 1])
    ui.button("Tutorial_skip", "SKIP", [bind("TutorialGuide", "FirstRunTutorial", "Skip")], parent=panel,
              anchor=(1, 1), pos=(-50, -22), size=(84, 30), color=sk.GREY, font=16, navigable=False)
    ui.text("Tutorial_prompt", "", parent=panel, anchor=(0.5, 1), pos=(0, -70), size=(380, 52), font=22)
    badges, labels = [], []
    for k in range(2):
        badge = ui.image("Tutorial_badge%d" % k, parent=panel, anchor=(0.5, 0), pos=(-85 + 170 * k, 34),
                         size=(150, 42), color=sk.GREY)
        ui.text(badge + "_label", "", parent=badge, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), font=22)
        badges.append(ref(badge, "Image"))
        labels.append(ref(badge + "_label", "Text"))
    rings = []
    for zone in ZONES:
        ring = ui.image(zone + "_ring", parent=zone, anchor=(0, 0), anchor_max=(1, 1), size=(20, 20),
                        sprite="textures/ring.png", active=False)
        s.find(ring)["components"][1]["preserveAspect"] = False  # round on round buttons, oval on wide ones
        rings.append(ref(ring))
    s.add("TutorialGuide", "TutorialGuide", components=[{
        "type": "FirstRunTutorial", "panel": ref(panel), "stepText": ref("Tutorial_step", "Text"),
        "prompt": ref("Tutorial_prompt", "Text"), "skipHint": ref("Tutorial_skip_hint", "Text"), "badges": badges,
        "badgeLabels": labels, "rings": rings}])
