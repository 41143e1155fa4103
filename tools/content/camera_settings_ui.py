"""The settings screen's camera section: a button per view, the chosen one lit (CameraSettings)."""
import scenekit as sk
from scenekit import bind, ref

# (object id, label, what the view shows), in the game's CameraView order
VIEWS = [("View_near", "NEAR CHASE", "Close behind the car"),
         ("View_far", "FAR CHASE", "Further back and higher: more of the road ahead"),
         ("View_bonnet", "BONNET", "On the bonnet: the road as the driver sees it")]


def camera_section(s, ui, root):
    options = []
    for k, (oid, text, about) in enumerate(VIEWS):
        y = -60 - 95 * k
        ui.button(oid, text, [bind(root, "CameraSettings", "Choose", k)], parent=root, anchor=(0.5, 1),
                  pos=(-200, y), size=(260, 64), color=sk.GREY, font=24)
        ui.text(oid + "_about", about, parent=root, anchor=(0.5, 1), pos=(170, y), size=(440, 64), font=18,
                color=[0.8, 0.82, 0.88, 1], align="MiddleLeft")
        options.append(ref(oid, "Image"))
    ui.text("Views_hint", "Every level starts in this view; the view switch (C, the VIEW button) changes it "
            "while you drive and keeps the new one.", parent=root, anchor=(0.5, 0), pos=(0, 40), size=(800, 56),
            font=18, color=[0.75, 0.77, 0.82, 1])
    s.find(root)["components"].append({"type": "CameraSettings", "options": options})
