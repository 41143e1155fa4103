"""The settings screen's controls section: a page per device (KEYBOARD, CONTROLLER, TOUCH), chosen by the buttons
down the left side (ControlSettings opens the page of the device last used). The key and controller pages have a row per
action whose box waits for the new key or button (pad buttons drawn as their glyphs); the touch page shows where
the on-screen controls are."""
import scenekit as sk
from scenekit import bind, ref

# The order of PlayerAction in the game's controls, with what always does the same on each device.
ACTIONS = [("Throttle", "Accelerate", "also Up Arrow", "also stick up"),
           ("Reverse", "Brake / reverse", "also Down Arrow", "also stick down"),
           ("SteerLeft", "Steer left", "also Left Arrow", "also the left stick"),
           ("SteerRight", "Steer right", "also Right Arrow", "also the left stick"),
           ("Brake", "Hand brake", "", ""), ("Boost", "Boost", "also Right Shift", ""),
           ("Reset", "Reset car", "", ""), ("View", "Switch view", "", ""),
           ("Pause", "Pause", "also Escape", ""), ("Lights", "Police lights", "", "")]
DEVICES = [("Controls_keys", "KEYBOARD"), ("Controls_pad", "CONTROLLER"), ("Controls_touch", "TOUCH")]
ROW_TOP, ROW_STEP = -30, 31
DIM = [0.72, 0.74, 0.8, 1]


def row_label(ui, oid, text, parent, y):
    ui.text(oid, text, parent=parent, anchor=(0.5, 1), pos=(70, y), size=(230, 28), font=19, align="MiddleLeft")


def key_page(ui, root, page, labels):
    for k, (name, text, also, _) in enumerate(ACTIONS):
        y = ROW_TOP - ROW_STEP * k
        row_label(ui, "Bind_%s_title" % name, text, page, y)
        ui.button("Bind_Key_" + name, "-", [bind(root, "ControlSettings", "RebindKey", k)],
                  parent=page, anchor=(0.5, 1), pos=(-150, y), size=(180, 27), color=sk.GREY, font=18)
        ui.text("Bind_Key_%s_also" % name, also, parent=page, anchor=(0.5, 1), pos=(320, y), size=(200, 27),
                font=16, color=DIM, align="MiddleLeft")
        labels.append(ref("Bind_Key_%s_label" % name, "Text"))


def pad_page(ui, root, page, labels, badges):
    for k, (name, text, _, also) in enumerate(ACTIONS):
        y = ROW_TOP - ROW_STEP * k
        row_label(ui, "Bind_%s_pad_title" % name, text, page, y)
        box = ui.button("Bind_Pad_" + name, "", [bind(root, "ControlSettings", "RebindPad", k)],
                        parent=page, anchor=(0.5, 1), pos=(-150, y), size=(180, 27), color=sk.GREY)
        # the glyph's badge under the button's label
        ui.image(box + "_badge", parent=box, size=(74, 25), color=sk.GREY)
        ui.text(box + "_label", "-", parent=box, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), font=17)
        ui.text("Bind_Pad_%s_also" % name, also, parent=page, anchor=(0.5, 1), pos=(320, y), size=(200, 27),
                font=16, color=DIM, align="MiddleLeft")
        labels.append(ref(box + "_label", "Text"))
        badges.append(ref(box + "_badge", "Image"))


# The driving screen in small, a schematic: (label, sprite or None, anchor, position, size), the controls in the
# corners where a level has them, drawn larger than to scale so that their names fit; and what each does.
SCREEN = (400, 225)
ZONES = [("<", "textures/grey_button.png", (0, 0), (34, 38), (50, 50)),
         (">", "textures/grey_button.png", (0, 0), (92, 38), (50, 50)),
         ("GO", "textures/pedal_button.png", (1, 0), (-34, 42), (56, 56)),
         ("REV", "textures/brake_button.png", (1, 0), (-94, 32), (46, 46)),
         ("BRAKE", "textures/grey_button.png", (1, 0), (-94, 86), (46, 46)),
         ("BOOST", "textures/boost_button.png", (1, 0), (-34, 108), (50, 50)),
         ("II", None, (0, 1), (18, -14), (26, 20)), ("RESET", None, (1, 1), (-86, -14), (52, 20)),
         ("VIEW", None, (1, 1), (-28, -14), (48, 20))]
LEGEND = ["< >   steer (hold)", "GO   accelerate (hold)", "REV   brake, then reverse", "BRAKE   hand brake",
          "BOOST   boost (hold)", "VIEW   switch view", "RESET   back on the wheels", "II   pause"]


def touch_page(ui, page):
    screen = ui.panel("Touch_screen", parent=page, anchor=(0.5, 1), pos=(-45, -30 - SCREEN[1] / 2), size=SCREEN,
                      color=[0.18, 0.24, 0.2, 1])
    for k, (text, sprite, anchor, pos, size) in enumerate(ZONES):
        oid = "Touch_zone%d" % k
        if sprite:
            ui.image(oid, parent=screen, anchor=anchor, pos=pos, size=size, sprite=sprite)
        else:
            ui.panel(oid, parent=screen, anchor=anchor, pos=pos, size=size, color=[0.3, 0.32, 0.38, 0.92])
        ui.text(oid + "_label", text, parent=oid, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), font=12)
    for k, text in enumerate(LEGEND):
        ui.text("Touch_legend%d" % k, text, parent=page, anchor=(0.5, 1), pos=(300, -36 - 30 * k), size=(250, 28),
                font=16, align="MiddleLeft")


def controls_section(s, ui, root):
    tabs, pages, keys, pads, badges = [], [], [], [], []
    for k, (page, text) in enumerate(DEVICES):
        tab = ui.button(page + "_tab", text, [bind(root, "ControlSettings", "ShowDevice", k)], parent=root,
                        anchor=(0.5, 1), pos=(-345, -36 - 50 * k), size=(160, 40), color=sk.GREY, font=18)
        tabs.append(ref(tab, "Image"))
        ui.group(page, parent=root, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=k == 0)
        pages.append(ref(page))
    key_page(ui, root, "Controls_keys", keys)
    pad_page(ui, root, "Controls_pad", pads, badges)
    touch_page(ui, "Controls_touch")
    ui.text("Controls_hint", "", parent=root, anchor=(0.5, 0), pos=(-120, 20), size=(520, 26), font=16,
            color=[0.75, 0.77, 0.82, 1])
    ui.button("Controls_reset", "DEFAULTS", [bind(root, "ControlSettings", "ResetControls")], parent=root,
              anchor=(0.5, 0), pos=(300, 20), size=(160, 34), color=sk.GREY, font=18)
    s.find(root)["components"].append({"type": "ControlSettings", "keyLabels": keys, "padLabels": pads,
                                       "padBadges": badges, "pages": pages, "deviceTabs": tabs,
                                       "defaults": ref("Controls_reset"), "hint": ref("Controls_hint", "Text")})
