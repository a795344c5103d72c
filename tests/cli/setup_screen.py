#!/usr/bin/env python3
"""Leaving the sound set-up screen with Esc ends the show with status 0,
the component's text, and no graphics.  Runs the show on a terminal."""
import os
import pty
import select
import sys
import tempfile
import time

binary = os.path.join(sys.argv[1], "thekrova")
folder = tempfile.mkdtemp()
open(os.path.join(folder, "VUZUROZA.VI"), "wb").close()
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TERM="xterm")
pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder)
    os.execve(binary, [binary], env)

def read_for(seconds):
    out = b""
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out

screen = read_for(3)
if b"sound set-up" not in screen:
    print("FAIL: no set-up screen:", screen[:200])
    sys.exit(1)
os.write(fd, b"\x1b")
rest = read_for(3)
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
ok = code == 0 and b"Sound set-up left: no output device was chosen." in rest and b"Output device" not in rest
print("status", code, "ok" if ok else "FAIL", rest[-200:])
sys.exit(0 if ok else 1)
