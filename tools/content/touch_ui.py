"""Places of the game's widgets on a touch screen where the reference layout (1280x720 canvas units) does not
suit: upright (a phone in portrait, 720 units wide and 1280 or more tall) and on its side (1280x720 units with
every control grown to a fingertip: at least 88 units on the smallest phones, so controls 90 or more apart and
rows of 88). Every text there reads at 24 units or more. One function per screen, called where it is built."""
import controls_ui
import settings_ui
from scenekit import touch

# Level tiles: 3 columns of 4 rows upright.
TILE_COLUMNS_UPRIGHT = 3


def garage(s):
    """Upright, from the bottom: PLAY across, the car's card above it, the buy panel above that."""
    touch(s, "Title", pos=(0, -150))
    touch(s, "Next_btn", anchor=(0.5, 0), pos=(0, 90), size=(420, 110))
    touch(s, "CarStats", anchor=(0.5, 0), pos=(0, 252))
    touch(s, "Buy_Panel", pos=(0, 450))


def bike_garage(s):
    touch(s, "Title", pos=(0, -150))
    touch(s, "Hint", pos=(0, 220), size=(660, 80))
    touch(s, "Select", anchor=(0.5, 0), pos=(0, 110), size=(420, 110))


def level_choice(s, level_count):
    touch(s, "Backdrop", False, pos=(0, -40), size=(1080, 540))  # below BACK and MY TRACKS, a fingertip tall
    touch(s, "Title", pos=(0, -150), size=(660, 60))
    touch(s, "Backdrop", pos=(0, -40), size=(680, 940))
    for k in range(level_count):
        col, row = k % TILE_COLUMNS_UPRIGHT, k // TILE_COLUMNS_UPRIGHT
        touch(s, "Level%d" % (k + 1), pos=(-200 + 200 * col, 330 - 220 * row))


def my_tracks(s, rows):
    """The player's tracks: rows 90 apart on its side, narrower and 100 apart upright."""
    touch(s, "MyTracksPanel", False, pos=(0, 0), size=(1100, 712))
    touch(s, "MyTracksPanel", True, pos=(0, 0), size=(700, 1100))
    touch(s, "MyTracks_empty", True, size=(660, 80))
    for r in range(rows):
        rid = "MyTracks_row%d" % r
        touch(s, rid, False, pos=(0, -110 - 90 * r), size=(1000, 86))
        touch(s, rid, True, pos=(0, -110 - 100 * r), size=(660, 88))
        for part, x, w in (("_name", 140, 260), ("_length", 330, 100), ("_best", 450, 120)):
            touch(s, rid + part, True, pos=(x, 0), size=(w, 40))
        touch(s, rid + "_play", True, pos=(-60, 0), size=(110, 88))


def settings(s):
    """The panel fills a phone either way; the controls' rows go in two columns on its side."""
    sections = settings_ui.SECTIONS
    for upright, panel, tab_y, area, area_y, reset, close in (
            (False, (1260, 716), -92, (1200, 480), -380, (-300, 52), (300, 52)),
            (True, (700, 1260), -100, (680, 1000), -650, (-170, 60), (200, 60))):
        touch(s, settings_ui.PANEL, upright, size=panel)
        touch(s, "Settings_title", upright, pos=(0, -28), size=(400, 44))
        tab_w = area[0] // len(sections)
        for k, (_, root, _) in enumerate(sections):
            left = -tab_w * len(sections) / 2
            touch(s, "Tab_" + root, upright, pos=(left + tab_w * (k + 0.5), tab_y), size=(tab_w - 8, 88))
            touch(s, root, upright, pos=(0, area_y), size=area)
        touch(s, "Reset", upright, pos=reset, size=(300, 88))
        touch(s, "SettingsClose", upright, pos=close, size=(240, 88))
    controls(s)


def controls(s):
    """The controls' pages: on its side the device buttons down the left and two columns of five rows of 88 units,
    DEFAULTS under the section between the panel's buttons; upright the device buttons and DEFAULTS across the top
    and one column of ten rows."""
    for k, (page, _) in enumerate(controls_ui.DEVICES):
        touch(s, page + "_tab", False, pos=(-500, -80 - 96 * k), size=(180, 88))
        touch(s, page + "_tab", True, pos=(-255 + 170 * k, -48), size=(160, 88))
    touch(s, "Controls_reset", False, anchor=(0.5, 0), pos=(0, -44), size=(200, 88))
    touch(s, "Controls_reset", True, anchor=(0.5, 1), pos=(255, -48), size=(160, 88))
    touch(s, "Controls_hint", False, anchor=(0.5, 1), pos=(100, -18), size=(1000, 30))
    touch(s, "Controls_hint", True, anchor=(0.5, 1), pos=(0, -108), size=(660, 24))
    for k, (name, _, _, _) in enumerate(controls_ui.ACTIONS):
        left, y = -400 + 500 * (k // 5), -80 - 88 * (k % 5)
        for title, box, also in (("Bind_%s_title", "Bind_Key_%s", "Bind_Key_%s_also"),
                                 ("Bind_%s_pad_title", "Bind_Pad_%s", "Bind_Pad_%s_also")):
            touch(s, title % name, False, pos=(left + 110, y), size=(210, 84))
            touch(s, box % name, False, pos=(left + 300, y), size=(160, 88))
            touch(s, also % name, False, pos=(left + 440, y), size=(110, 84))
            y_up = -166 - 88 * k
            touch(s, title % name, True, pos=(-200, y_up), size=(260, 84))
            touch(s, box % name, True, pos=(40, y_up), size=(200, 88))
            touch(s, also % name, True, pos=(245, y_up), size=(180, 84))
    touch_page(s)


def touch_page(s):
    """The small driving screen and its legend: beside each other on its side, the legend below upright."""
    touch(s, "Touch_screen", False, pos=(-45, -152))
    touch(s, "Touch_screen", True, pos=(0, -242))
    for k in range(len(controls_ui.LEGEND)):
        touch(s, "Touch_legend%d" % k, False, pos=(360, -46 - 30 * k), size=(380, 28))
        touch(s, "Touch_legend%d" % k, True, pos=(0, -400 - 36 * k), size=(600, 28))


def hud(s):
    """On its side the pause button, a fingertip tall, keeps the timer to its right; the key list (after a key)
    goes below the best run's difference and split."""
    touch(s, "Timer", False, pos=(250, -86))
    touch(s, "Keys", False, pos=(0, -200), size=(1000, 50))


def tutorial(s):
    """On its side the tutorial's panel goes lower, under the key list and above the steering buttons."""
    touch(s, "Tutorial", False, pos=(220, -325))


def finish_chain(s):
    """On its side x2 COINS goes above the row of NEXT CAR and NEXT LEVEL, and RETRY stays under the finish panel."""
    touch(s, "DoubleCoins", False, pos=(-80, 150))
    touch(s, "RetryLevel", False, pos=(-80, 200))


def pause_menu(s, buttons):
    """On its side the menu's buttons a row of 100 apart (upright, the level asks to be turned)."""
    touch(s, "PausePanel", False, size=(460, 560))
    for j, oid in enumerate(buttons):
        touch(s, oid, False, pos=(0, -140 - 100 * j), size=(300, 88))
