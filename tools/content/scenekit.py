"""Scene-file building blocks: objects, references, and the user-interface widgets of the game's screens."""
import json
import os

import meshlib as ml


def ref(obj_id, component=None):
    r = {"ref": obj_id}
    if component:
        r["component"] = component
    return r


def asset(path):
    return {"asset": path}


def template(path):
    return {"template": path}


def bind(target_id, component, method, argument=None):
    b = {"target": ref(target_id, component), "method": method}
    if argument is not None:
        b["argument"] = argument
    return b


def rnd(v, digits=3):
    if isinstance(v, float):
        r = round(v, digits)
        return 0.0 if r == 0 else r
    if isinstance(v, (list, tuple)):
        return [rnd(x, digits) for x in v]
    if isinstance(v, dict):
        return {k: rnd(x, digits) for k, x in v.items()}
    return v


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.ids = set()

    def add(self, oid, name=None, parent=None, position=None, rotation=None, scale=None, tag=None, layer=None,
            active=True, components=None):
        assert oid not in self.ids, oid
        self.ids.add(oid)
        o = {"id": oid, "name": name or oid}
        if tag:
            o["tag"] = tag
        if layer:
            o["layer"] = layer
        if not active:
            o["active"] = False
        if parent:
            o["parent"] = parent
        if position is not None:
            o["position"] = rnd(list(position))
        if rotation is not None:
            o["rotation"] = rnd(list(rotation), 2)
        if scale is not None:
            o["scale"] = rnd(list(scale))
        if components:
            o["components"] = rnd(components, 4)
        self.objects.append(o)
        return oid

    def extend(self, objs):
        for o in objs:
            assert o["id"] not in self.ids, o["id"]
            self.ids.add(o["id"])
            self.objects.append(rnd(o, 4))

    def find(self, oid):
        for o in self.objects:
            if o["id"] == oid:
                return o
        raise KeyError(oid)

    def json(self):
        return {"name": self.name, "objects": self.objects}


def write_json(path, data):
    """One object per line: small diffs, and files that still read well."""
    if isinstance(data, dict) and "objects" in data:
        head = {k: v for k, v in data.items() if k != "objects"}
        lines = [json.dumps(o, separators=(", ", ": ")) for o in data["objects"]]
        text = "{" + ", ".join('"%s": %s' % (k, json.dumps(v)) for k, v in head.items())
        text += (", " if head else "") + '"objects": [\n' + ",\n".join(lines) + "\n]}\n"
    else:
        text = json.dumps(data, indent=1) + "\n"
    ml.write_text(path, text)


# ---------------------------------------------------------------- user interface

# Text alignments by number: the UI text's alignment names clash with the 3D text's enumeration of the same
# name in the engine (both kb::TextAlignment), so names do not read reliably.
ALIGN = ["UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
         "LowerCenter", "LowerRight"]

WHITE = [1, 1, 1, 1]
DARK = [0.06, 0.07, 0.1, 0.82]
ACCENT = [0.98, 0.72, 0.12, 1]
GREEN = [0.2, 0.72, 0.32, 1]
RED = [0.85, 0.22, 0.2, 1]
BLUE = [0.2, 0.45, 0.9, 1]
GREY = [0.3, 0.32, 0.38, 0.92]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    return {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot or (0.5, 0.5)), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


class Ui:
    """Widgets under one canvas of a scene."""

    def __init__(self, scene, canvas_id="Canvas", sorting=0):
        self.s = scene
        self.canvas = scene.add(canvas_id, "Canvas", components=[{"type": "Canvas", "sortingOrder": sorting}])

    def group(self, oid, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), active=True, anchor_max=None,
              pivot=None):
        return self.s.add(oid, oid, parent=parent or self.canvas, active=active,
                          components=[rect(anchor, pos, size, pivot, anchor_max)])

    def panel(self, oid, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 300), color=DARK, active=True,
              anchor_max=None, pivot=None, name=None, modal=False):
        """A modal panel keeps keyboard and controller navigation inside it while it is shown."""
        comp = {"type": "Panel", "color": color}
        if modal:
            comp["modal"] = True
        return self.s.add(oid, name or oid, parent=parent or self.canvas, active=active,
                          components=[rect(anchor, pos, size, pivot, anchor_max), comp])

    def image(self, oid, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), color=WHITE, sprite=None,
              active=True, catch=False, rotation=None, pivot=None, anchor_max=None, name=None):
        img = {"type": "Image", "color": color, "raycastTarget": catch}
        if sprite:
            img["sprite"] = sprite
            img["preserveAspect"] = True
        return self.s.add(oid, name or oid, parent=parent or self.canvas, active=active, rotation=rotation,
                          components=[rect(anchor, pos, size, pivot, anchor_max), img])

    def text(self, oid, text, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 40), font=24, color=WHITE,
             align="MiddleCenter", active=True, pivot=None, anchor_max=None):
        return self.s.add(oid, oid, parent=parent or self.canvas, active=active,
                          components=[rect(anchor, pos, size, pivot, anchor_max),
                                      {"type": "Text", "text": text, "fontSize": font, "color": color,
                                       "alignment": ALIGN.index(align)}])

    def button(self, oid, label, bindings, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(200, 64), color=BLUE,
               font=26, active=True, sprite=None, label_color=WHITE, pivot=None, navigable=True, rank=0):
        """rank: the focus starts at the shown button of the highest rank (docs/ui.md lists each screen's)."""
        img = {"type": "Image", "color": color}
        if sprite:
            img["sprite"] = sprite
            img["preserveAspect"] = True
        btn = {"type": "Button", "onClick": bindings}
        if not navigable:
            btn["navigable"] = False
        if rank:
            btn["focusRank"] = rank
        self.s.add(oid, oid, parent=parent or self.canvas, active=active,
                   components=[rect(anchor, pos, size, pivot), img, btn])
        if label:
            self.text(oid + "_label", label, parent=oid, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), font=font,
                      color=label_color)
        return oid

    def hold(self, oid, label, down, up, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(110, 110), color=GREY,
             font=24, sprite=None):
        """A control held with a finger: bindings on press and on release."""
        img = {"type": "Image", "color": color}
        if sprite:
            img["sprite"] = sprite
            img["preserveAspect"] = True
        self.s.add(oid, oid, parent=parent or self.canvas,
                   components=[rect(anchor, pos, size), img,
                               {"type": "PointerEventTrigger", "PointerDown": down, "PointerUp": up}])
        if label:
            self.text(oid + "_label", label, parent=oid, anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), font=font)
        return oid

    def slider(self, oid, parent=None, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 24), value=0.0, interactable=False,
               bindings=None, fill=(0.2, 0.7, 0.2, 1), active=True):
        comp = {"type": "Slider", "value": value, "interactable": interactable, "fillColor": list(fill)}
        if bindings:
            comp["onValueChanged"] = bindings
        return self.s.add(oid, oid, parent=parent or self.canvas, active=active, components=[rect(anchor, pos, size), comp])

    def loading_view(self, prefix=""):
        """The loading view: a full-screen cover with a title, a hint and the progress bar."""
        lid = self.panel(prefix + "LoadingScreen", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                         color=[0.05, 0.06, 0.09, 1], active=False, modal=True)
        self.text(prefix + "LoadingTitle", "KERBSTONE", parent=lid, pos=(0, 90), size=(800, 90), font=72, color=ACCENT)
        self.text(prefix + "LoadingText", "Loading...", parent=lid, pos=(0, 0), size=(600, 40), font=28)
        bar = self.slider(prefix + "LoadingBar", parent=lid, pos=(0, -70), size=(640, 22), fill=ACCENT)
        self.text(prefix + "LoadingHint", "Tip: hold BOOST on the straights, let go before the bends.", parent=lid,
                  pos=(0, -150), size=(1000, 36), font=22, color=[0.7, 0.72, 0.8, 1])
        return lid, bar


def touch(scene, oid, upright=True, anchor=None, pos=None, size=None, pivot=None, anchor_max=None):
    """Where the widget goes on a touch screen, upright (a phone in portrait: 720 canvas units wide) or on its
    side (1280x720 units, every control at least 88 of them): its UiRect with these changes (an anchor given
    alone sets both of its corners)."""
    o = scene.find(oid)
    r = next(c for c in o["components"] if c["type"] == "UiRect")
    u = {"type": "TouchRect", "upright": upright, "anchorMin": r["anchorMin"], "anchorMax": r["anchorMax"],
         "pivot": r["pivot"], "anchoredPosition": r["anchoredPosition"], "sizeDelta": r["sizeDelta"]}
    if anchor is not None:
        u["anchorMin"] = list(anchor)
        u["anchorMax"] = list(anchor_max or anchor)
    elif anchor_max is not None:
        u["anchorMax"] = list(anchor_max)
    if pos is not None:
        u["anchoredPosition"] = list(pos)
    if size is not None:
        u["sizeDelta"] = list(size)
    if pivot is not None:
        u["pivot"] = list(pivot)
    o["components"].append(rnd(u, 4))
    return oid
