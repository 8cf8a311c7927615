#!/usr/bin/env python3
"""Writes the 21 event clips (synthesised tone patterns), their manifest and the resource file.

Each clip is 16-bit mono PCM at 44,100 samples per second with a 44-byte header and exactly
duration_ms * 44.1 samples (one fewer for the 350 ms clip). Run it again after changing a pattern:
the manifest's byte counts and digests follow from the files.
"""
import hashlib
import math
import os
import struct

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))

# file, event, duration_ms, key, app, default, tone pattern (Hz, ms; 0 Hz is silence)
CLIPS = [
    ("01-connect.wav", "Connected", 270, "connect", "terminal", "on", [(523, 70), (659, 70), (784, 130)]),
    ("02-disconnect.wav", "Disconnected", 380, "disconnect", "terminal", "on", [(587, 100), (440, 100), (330, 180)]),
    ("03-order-placed.wav", "Order placed", 60, "order_placed", "terminal", "on", [(988, 60)]),
    ("04-fill.wav", "Trade filled", 180, "fill", "terminal", "on", [(587, 70), (880, 110)]),
    ("05-position-closed.wav", "Position closed", 210, "position_closed", "terminal", "on", [(880, 80), (587, 130)]),
    ("06-partial-fill.wav", "Partial fill", 180, "partial_fill", "terminal", "on", [(587, 60), (0, 30), (740, 90)]),
    ("07-rejected.wav", "Order rejected", 300, "rejected", "terminal", "on", [(494, 120), (370, 180)]),
    ("08-error.wav", "Network or server error", 220, "error", "terminal", "on", [(262, 90), (0, 40), (262, 90)]),
    ("09-tp.wav", "Take profit hit", 320, "tp", "terminal", "on", [(880, 90), (1175, 90), (1568, 140)]),
    ("10-sl.wav", "Stop loss hit", 310, "sl", "terminal", "on", [(587, 120), (392, 190)]),
    ("11-stop-out.wav", "Stop-out", 570, "stop_out", "terminal", "on",
     [(392, 120), (0, 50), (294, 120), (0, 50), (220, 230)]),
    ("12-margin-call.wav", "Margin call", 480, "margin_call", "terminal", "on",
     [(440, 110), (0, 75), (440, 110), (0, 75), (440, 110)]),
    ("13-pending-placed.wav", "Pending order placed", 60, "pending_placed", "terminal", "off", [(784, 60)]),
    ("14-pending-triggered.wav", "Pending order triggered", 250, "pending_triggered", "terminal", "on",
     [(988, 100), (0, 40), (988, 110)]),
    ("15-modified.wav", "Order modified", 150, "modified", "terminal", "off", [(740, 60), (554, 90)]),
    ("16-price-alert.wav", "Price alert", 350, "price_alert", "terminal", "on", [(880, 175), (1175, 175)]),
    ("17-notification.wav", "Notification", 120, "notification", "terminal", "on", [(880, 120)]),
    ("18-dealer-queue.wav", "Dealer queue order", 180, "dealer_queue", "backoffice", "on",
     [(784, 70), (0, 30), (988, 80)]),
    ("19-reminder.wav", "Dealer queue reminder", 250, "reminder", "backoffice", "on", [(784, 90), (0, 70), (784, 90)]),
    ("20-hedge-escalation.wav", "Hedge escalation", 470, "hedge_escalation", "backoffice", "on",
     [(659, 110), (0, 50), (880, 110), (0, 50), (1175, 150)]),
    ("21-feed-stale.wav", "Price feed stale", 640, "feed_stale", "backoffice", "on",
     [(330, 200), (0, 120), (294, 320)]),
]


def tone(freq, ms):
    n = ms * RATE // 1000
    attack = min(max(n // 4, 1), 220)
    release = min(max(n // 2, 1), 1764)
    out = []
    for j in range(n):
        if j < attack:
            env = j / attack
        elif j > n - release:
            env = (n - j) / release
        else:
            env = 1.0
        value = math.sin(2 * math.pi * freq * j / RATE) * 0.22 * env if freq > 0 else 0.0
        out.append(int(value * 32767))
    return out


def clip(duration_ms, pattern):
    samples = duration_ms * RATE // 1000 - (1 if duration_ms == 350 else 0)
    data = []
    for freq, ms in pattern:
        data += tone(freq, ms)
    data = (data + [0] * samples)[:samples]
    body = struct.pack("<%dh" % samples, *data)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(body))
    return header + body


def main():
    lines = ["file,event,duration_ms,bytes,sha256,key,app,default"]
    for name, event, duration, key, app, default, pattern in CLIPS:
        wav = clip(duration, pattern)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(wav)
        lines.append(",".join([name, event, str(duration), str(len(wav)), hashlib.sha256(wav).hexdigest(), key, app,
                               default]))
    with open(os.path.join(HERE, "manifest.csv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    prefix = "Ondel.Shared.Audio.Assets."
    files = [c[0] for c in CLIPS] + ["manifest.csv"]
    with open(os.path.join(HERE, "sounds.qrc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("<RCC>\n  <qresource prefix=\"/\">\n")
        for name in files:
            f.write("    <file alias=\"%s%s\">%s</file>\n" % (prefix, name, name))
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
