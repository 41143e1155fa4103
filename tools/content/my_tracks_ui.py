"""The level choice's MY TRACKS page: a button beside the title and a page of the player's own tracks (name,
length, best time, PLAY), filled by the MyTracksPage component from the data folder's tracks/."""
import scenekit as sk
from scenekit import bind, ref

ROWS = 6


def add_my_tracks(s, ui, load, bar):
    page = lambda method, arg=None: bind("MyTracks", "MyTracksPage", method, arg)
    ui.button("MyTracksButton", "MY TRACKS", [page("Open")], anchor=(1, 1), pos=(-140, -50), size=(220, 56),
              color=sk.BLUE)
    panel = ui.panel("MyTracksPanel", size=(900, 560), pos=(0, -10), active=False, modal=True,
                     color=[0.05, 0.06, 0.1, 0.98])
    ui.text("MyTracks_title", "MY TRACKS", parent=panel, anchor=(0.5, 1), pos=(0, -40), size=(600, 50), font=38,
            color=sk.ACCENT)
    ui.text("MyTracks_empty", "No tracks yet. Make one with: kerbstone edit --new NAME", parent=panel,
            pos=(0, 20), size=(800, 40), font=22, color=[0.85, 0.85, 0.9, 1])
    rows, names, lengths, bests = [], [], [], []
    for r in range(ROWS):
        rid = "MyTracks_row%d" % r
        ui.panel(rid, parent=panel, anchor=(0.5, 1), pos=(0, -120 - 62 * r), size=(820, 54),
                 color=[0.12, 0.14, 0.2, 0.9])
        names.append(ref(ui.text(rid + "_name", "", parent=rid, anchor=(0, 0.5), pos=(190, 0), size=(340, 40),
                                 font=24, align="MiddleLeft"), "Text"))
        lengths.append(ref(ui.text(rid + "_length", "", parent=rid, anchor=(0, 0.5), pos=(440, 0), size=(120, 40),
                                   font=20, color=[0.8, 0.82, 0.9, 1]), "Text"))
        bests.append(ref(ui.text(rid + "_best", "--:--.--", parent=rid, anchor=(0, 0.5), pos=(580, 0),
                                 size=(140, 40), font=22, color=sk.ACCENT), "Text"))
        ui.button(rid + "_play", "PLAY", [page("Play", r)], parent=rid, anchor=(1, 0.5), pos=(-70, 0),
                  size=(120, 46), color=sk.GREEN, font=22)
        rows.append(ref(rid))
    ui.button("MyTracks_prev", "<", [page("PreviousPage")], parent=panel, anchor=(0.5, 0), pos=(-110, 45),
              size=(70, 50), color=sk.GREY, font=26)
    page_text = ui.text("MyTracks_page", "1 / 1", parent=panel, anchor=(0.5, 0), pos=(0, 45), size=(120, 40), font=22)
    ui.button("MyTracks_next", ">", [page("NextPage")], parent=panel, anchor=(0.5, 0), pos=(110, 45),
              size=(70, 50), color=sk.GREY, font=26)
    ui.button("MyTracks_back", "BACK", [page("Close")], parent=panel, anchor=(0, 0), pos=(110, 45), size=(160, 50),
              color=sk.GREY, font=22)
    s.add("MyTracks", "MyTracks", components=[{
        "type": "MyTracksPage", "loadingScreen": ref(load), "loadingBar": ref(bar, "Slider"), "page": ref(panel),
        "rows": rows, "names": names, "lengths": lengths, "bests": bests,
        "emptyText": ref("MyTracks_empty", "Text"), "pageText": ref(page_text, "Text")}])
