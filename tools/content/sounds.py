"""Short sounds synthesised here: the finish jingle, the coin blip and the engine loop of the karts."""
import math

import meshlib as ml

RATE = 22050


def tone(freq, seconds, volume=0.5, shape="square", decay=6.0):
    out = []
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        ph = (t * freq) % 1.0
        if shape == "square":
            s = 1.0 if ph < 0.5 else -1.0
        elif shape == "tri":
            s = 4 * abs(ph - 0.5) - 1
        else:
            s = math.sin(2 * math.pi * ph)
        env = min(1.0, t * 200) * math.exp(-decay * t)
        out.append(s * env * volume)
    return out


def write_all(root):
    # finish: a rising arpeggio and a held chord
    song = []
    for f in (523.25, 659.25, 783.99, 1046.5):
        song += tone(f, 0.14, 0.35, "square", 8)
    chord = [sum(v) for v in zip(tone(523.25, 0.9, 0.2, "tri", 2.5), tone(659.25, 0.9, 0.2, "tri", 2.5),
                                 tone(783.99, 0.9, 0.2, "tri", 2.5))]
    song += chord
    ml.write_bytes(root + "/sounds/finish.wav", ml.wav(song, RATE))
    blip = tone(1318.5, 0.06, 0.35, "square", 20) + tone(1975.5, 0.12, 0.3, "square", 18)
    ml.write_bytes(root + "/sounds/coin.wav", ml.wav(blip, RATE))
    # an engine hum that loops cleanly: whole periods of 55 Hz and its harmonics
    n = int(RATE / 55) * 22
    hum = []
    for i in range(n):
        t = i / RATE
        hum.append(0.3 * math.sin(2 * math.pi * 55 * t) + 0.15 * math.sin(2 * math.pi * 110 * t) +
                   0.08 * (1 if (t * 165) % 1 < 0.5 else -1))
    ml.write_bytes(root + "/sounds/engine.wav", ml.wav(hum, RATE))
    crash = []
    import random
    rng = random.Random(5)
    for i in range(int(0.5 * RATE)):
        t = i / RATE
        crash.append(rng.uniform(-1, 1) * math.exp(-7 * t) * 0.6)
    ml.write_bytes(root + "/sounds/crash.wav", ml.wav(crash, RATE))
