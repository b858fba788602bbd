#!/usr/bin/env python3
"""Dictation through the application under Xvfb: the speech page calls stt_model, stt_start and stt_stop
through the real IPC; the microphone is ALSA's file plugin playing a tone and the model a generated one."""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from apptest import Service, check, finish, private_env, wait_for  # noqa: E402


def read_position(pid, path):
    """How far the process has read the file at `path` (its open descriptor's offset), or None if it has none open."""
    fds = f"/proc/{pid}/fd"
    try:
        for fd in os.listdir(fds):
            try:
                if os.readlink(os.path.join(fds, fd)) == path:
                    with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                        return next(int(line.split()[1]) for line in info if line.startswith("pos:"))
            except OSError:
                continue
    except OSError:
        pass
    return None


app, service, make_model, source_dir = sys.argv[1:5]
with tempfile.TemporaryDirectory() as tmp:
    env = private_env(tmp, app, ALSA_CONFIG_PATH=os.path.join(tmp, "asound.conf"))
    data = env["XDG_DATA_HOME"]
    models = os.path.join(data, "com.tinkerly.app", "models")
    os.makedirs(models)
    subprocess.run([make_model, os.path.join(models, "ggml-base-q5_1.bin"), "tiny", "ends"], check=True)

    # Two seconds of a 440 Hz tone, 48 kHz stereo, played as the default capture device.
    tone = os.path.join(tmp, "tone.raw")
    with open(tone, "wb") as f:
        for i in range(96000):
            v = int(12000 * math.sin(2 * math.pi * 440 * i / 48000))
            f.write(struct.pack("<hh", v, v))
    with open(env["ALSA_CONFIG_PATH"], "w") as f:
        f.write("</usr/share/alsa/alsa.conf>\n"
                f'pcm.filein {{ type file slave.pcm "null" file "/dev/null" infile "{tone}" format "raw" }}\n'
                'pcm.!default { type plug slave { pcm "filein" format S16_LE rate 48000 channels 2 } }\n')

    svc = Service(service, env, ["--script", os.path.join(source_dir, "tests/smoke/smoke-script.json")])

    err_path = os.path.join(tmp, "app.err")
    with open(err_path, "w") as err:
        started = time.time()
        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=err)
        # The page records until the service tells it to stop: once the microphone has read the tone, so the
        # recording holds it however slow the machine is. (The file plugin reads its whole input at once.)
        read = wait_for(lambda: read_position(proc.pid, tone), 120, step=0.01)
        check(bool(read), "the recording reads the tone")
        check(bool(wait_for(lambda: "subscribe" in svc.methods(), 60)), "the application subscribed to events")
        svc.send({"cmd": "event", "event": {"event": "speech_stop"}})
        found = wait_for(svc.findings, 120) or {}
        print(f"     page to findings: {time.time() - started:.2f} s")
        proc.terminate()
        proc.wait(10)
    svc.stop()
    print("     findings:", json.dumps(found))
    errors = open(err_path).read()
    if not found:
        print(errors[-3000:])

    check(found.get("available") == {"value": True}, "stt_available answers true on this processor")
    check(found.get("model") == {"value": None} and found.get("model_progress") == 0,
          "stt_model finds the model in place: null, no download")
    check(found.get("stop_first") == {"error": "failed"}, "stt_stop without a recording: failed")
    check(found.get("start") == {"value": None} and found.get("start_again") == {"value": None},
          "stt_start answers null, a second one too")
    check(found.get("stop") == {"value": {"lang": "de", "text": ""}},
          "stt_stop answers {lang, text}: the tie keeps de, the generated model hears no words")
    check(found.get("stop_again") == {"error": "failed"}, "the recording was collected once")
    check(found.get("stop_no_lang") == {
        "error": "invalid args `lang` for command `stt_stop`: command stt_stop missing required key lang"},
          "stt_stop without lang is refused by the command surface")
    check("microphone:" not in errors and "ALSA lib" not in errors, "nothing on standard error from the microphone")

finish("speech app test")
