"""The karts' engine hum; the other sounds of the game are made by tools/content-audio."""
import math

import meshlib as ml

RATE = 22050


def write_all(root):
    # The coin, finish, crash and click sounds come from tools/content-audio; only the karts' hum is made here.
    # an engine hum that loops cleanly: whole periods of 55 Hz and its harmonics
    n = int(RATE / 55) * 22
    hum = []
    for i in range(n):
        t = i / RATE
        hum.append(0.3 * math.sin(2 * math.pi * 55 * t) + 0.15 * math.sin(2 * math.pi * 110 * t) +
                   0.08 * (1 if (t * 165) % 1 < 0.5 else -1))
    ml.write_bytes(root + "/sounds/engine.wav", ml.wav(hum, RATE))
