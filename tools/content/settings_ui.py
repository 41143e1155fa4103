"""The settings screen that the home garage and every level carry: a panel with one tab per section, each
section built by its own function below (add a section by adding a function and an entry to SECTIONS)."""
import best_run_ui
import camera_settings_ui
import controls_ui
import scenekit as sk
import touch_ui
from scenekit import bind, ref

PANEL = "SettingsPanel"
AREA_SIZE = (860, 420)

def label(ui, oid, text, parent, pos, size=(240, 36), font=24, align="MiddleLeft"):
    return ui.text(oid, text, parent=parent, anchor=(0.5, 1), pos=pos, size=size, font=font, align=align)


def sound_section(s, ui, root):
    """Master, music and effects levels."""
    sliders = {}
    for k, (oid, text, method) in enumerate([("VolumeSlider", "Master volume", "SetMaster"),
                                             ("MusicSlider", "Music", "SetMusic"),
                                             ("EffectsSlider", "Effects", "SetEffects")]):
        y = -60 - 100 * k
        label(ui, oid + "_title", text, root, (-210, y))
        sliders[oid] = ui.slider(oid, parent=root, anchor=(0.5, 1), pos=(0, y - 40), size=(560, 28), value=1.0,
                                 interactable=True, bindings=[bind(root, "AudioSettings", method)], fill=sk.ACCENT)
    s.find(root)["components"].append({"type": "AudioSettings", "masterSlider": ref("VolumeSlider", "Slider"),
                                       "musicSlider": ref("MusicSlider", "Slider"),
                                       "effectsSlider": ref("EffectsSlider", "Slider")})


def display_section(s, ui, root):
    """Fullscreen and the window size."""
    ui.button("Fullscreen", "Fullscreen: off", [bind(root, "DisplaySettings", "ToggleFullscreen")], parent=root,
              anchor=(0.5, 1), pos=(0, -80), size=(380, 60), color=sk.GREY, font=24)
    ui.button("SizePrev", "<", [bind(root, "DisplaySettings", "PreviousWindowSize")], parent=root, anchor=(0.5, 1),
              pos=(-230, -180), size=(64, 60), color=sk.GREY, font=30)
    ui.text("WindowSize", "Window: 1280x720", parent=root, anchor=(0.5, 1), pos=(0, -180), size=(360, 60), font=24)
    ui.button("SizeNext", ">", [bind(root, "DisplaySettings", "NextWindowSize")], parent=root, anchor=(0.5, 1),
              pos=(230, -180), size=(64, 60), color=sk.GREY, font=30)
    s.find(root)["components"].append({"type": "DisplaySettings", "fullscreenLabel": ref("Fullscreen_label", "Text"),
                                       "sizeLabel": ref("WindowSize", "Text")})


def graphics_section(s, ui, root):
    """Quality preset, frame budget, render scale and vsync (the renderer applies them at once)."""
    def stepper(oid, text, y, less, more):
        ui.button(oid + "Prev", "<", [bind(root, "QualitySettings", less)], parent=root, anchor=(0.5, 1),
                  pos=(-270, y), size=(64, 56), color=sk.GREY, font=30)
        ui.text(oid, text, parent=root, anchor=(0.5, 1), pos=(0, y), size=(460, 56), font=24)
        ui.button(oid + "Next", ">", [bind(root, "QualitySettings", more)], parent=root, anchor=(0.5, 1),
                  pos=(270, y), size=(64, 56), color=sk.GREY, font=30)
    stepper("Quality", "Quality: Auto", -50, "PreviousPreset", "NextPreset")
    stepper("RenderScale", "Render scale: 100 %", -140, "ScaleDown", "ScaleUp")
    ui.button("FrameBudget", "Frame budget: 60 fps (16.7 ms)", [bind(root, "QualitySettings", "ToggleBudget")],
              parent=root, anchor=(0.5, 1), pos=(0, -230), size=(460, 56), color=sk.GREY, font=22)
    ui.button("Vsync", "Vsync: on", [bind(root, "QualitySettings", "ToggleVsync")], parent=root, anchor=(0.5, 1),
              pos=(0, -320), size=(460, 56), color=sk.GREY, font=22)
    s.find(root)["components"].append({"type": "QualitySettings", "presetLabel": ref("Quality", "Text"),
                                       "scaleLabel": ref("RenderScale", "Text"),
                                       "budgetLabel": ref("FrameBudget_label", "Text"),
                                       "vsyncLabel": ref("Vsync_label", "Text")})


# (tab label, object id of the section root, builder)
SECTIONS = [("SOUND", "Settings_sound", sound_section), ("CONTROLS", "Settings_controls", controls_ui.controls_section),
            ("DISPLAY", "Settings_display", display_section), ("GRAPHICS", "Settings_graphics", graphics_section),
            ("RACE", "Settings_race", best_run_ui.race_section),
            ("CAMERA", "Settings_camera", camera_settings_ui.camera_section)]


def settings_screen(s, ui):
    """The panel, its tabs and sections, the progress reset with its confirmation, and the Settings object."""
    panel = ui.panel(PANEL, size=(920, 620), active=False, color=[0.06, 0.07, 0.1, 0.96], modal=True)
    ui.text("Settings_title", "SETTINGS", parent=panel, anchor=(0.5, 1), pos=(0, -36), size=(400, 50), font=36)
    tabs, roots = [], []
    width = 860 // len(SECTIONS)
    for k, (text, root, build) in enumerate(SECTIONS):
        tab = ui.button("Tab_" + root, text, [bind("Settings", "GameSettings", "ShowSection", k)], parent=panel,
                        anchor=(0.5, 1), pos=(-430 + width * (k + 0.5), -92), size=(width - 12, 48), color=sk.GREY,
                        font=22)
        tabs.append(ref(tab, "Image"))
        ui.group(root, parent=panel, anchor=(0.5, 1), pos=(0, -336), size=AREA_SIZE, active=k == 0)
        build(s, ui, root)
        roots.append(ref(root))
    ui.button("Reset", "Reset progress", [bind("Settings", "GameSettings", "AskReset")], parent=panel,
              anchor=(0.5, 0), pos=(-270, 42), size=(260, 52), color=sk.RED, font=22)
    ui.button("SettingsClose", "CLOSE", [bind("Settings", "GameSettings", "Close")], parent=panel, anchor=(0.5, 0),
              pos=(270, 42), size=(200, 52), color=sk.BLUE)
    confirm = ui.panel("ConfirmReset", size=(600, 260), active=False, color=[0.1, 0.04, 0.04, 0.97], modal=True)
    ui.text("Confirm_text", "Erase coins, cars, unlocked levels and records?", parent=confirm, anchor=(0.5, 1),
            pos=(0, -60), size=(580, 40), font=24)
    ui.button("Confirm_yes", "ERASE", [bind("Settings", "GameSettings", "ConfirmReset")], parent=confirm,
              anchor=(0.5, 0), pos=(-120, 60), size=(200, 60), color=sk.RED)
    ui.button("Confirm_no", "KEEP", [bind("Settings", "GameSettings", "CancelReset")], parent=confirm,
              anchor=(0.5, 0), pos=(120, 60), size=(200, 60), color=sk.GREY, rank=1)
    touch_ui.settings(s)
    s.add("Settings", "Settings", components=[{"type": "GameSettings", "settingsPanel": ref(panel),
                                               "confirmPanel": ref(confirm), "sections": roots, "tabs": tabs}])
