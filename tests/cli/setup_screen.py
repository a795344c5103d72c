#!/usr/bin/env python3
"""The sound set-up screen on a terminal.  Esc leaves the show with status 0,
the component's text and no graphics; answered with Enter, the answers are
remembered and the next start asks nothing; --setup asks again.
Arguments: the binaries' folder and the generated show's."""
import os
import pty
import sys
import tempfile

from pty_reader import read_for

binary = os.path.join(os.path.abspath(sys.argv[1]), "thekrova")
show = os.path.abspath(sys.argv[2])
config = tempfile.mkdtemp()
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TERM="xterm", XDG_CONFIG_HOME=config)


def start(folder, *args):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve(binary, [binary, *args], env)
    return pid, fd


def finish(pid):
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


failures = []

# Esc: the component's text, status 0, nothing remembered.
empty = tempfile.mkdtemp()
open(os.path.join(empty, "VUZUROZA.VI"), "wb").close()
pid, fd = start(empty)
screen = read_for(fd, 2)
if b"sound set-up" not in screen:
    failures.append("no set-up screen: %r" % screen[:200])
os.write(fd, b"\x1b")
rest = read_for(fd, 2)
code = finish(pid)
if code != 0 or b"Sound set-up left: no output device was chosen." not in rest or b"Output device" in rest:
    failures.append("Esc: status %d, %r" % (code, rest[-200:]))
if os.path.exists(os.path.join(config, "thekrova", "thekrova.conf")):
    failures.append("Esc remembered an answer")

# Answered: remembered for the next start, which asks nothing.
pid, fd = start(show)
read_for(fd, 1.5)
os.write(fd, b"3\r")  # the last device, no sound
read_for(fd, 1)
os.write(fd, b"\x03")
read_for(fd, 3)
finish(pid)
conf = os.path.join(config, "thekrova", "thekrova.conf")
text = open(conf).read() if os.path.exists(conf) else ""
if "device = none" not in text or "rate = 48000" not in text:
    failures.append("answers not remembered: %r" % text)
for args, asks in (((), False), (("--setup",), True)):
    pid, fd = start(show, *args)
    out = read_for(fd, 1.5)
    if asks:
        os.write(fd, b"\x1b")
    else:
        os.write(fd, b"\x03")
    out += read_for(fd, 3)
    finish(pid)
    if (b"sound set-up" in out) != asks:
        failures.append("%s: set-up screen %s" % (" ".join(args) or "second start", "missing" if asks else "shown"))
    if not asks and b"Output device: No sound" not in out:
        failures.append("second start did not use the remembered device: %r" % out[:200])

for f in failures:
    print("FAIL", f)
print("ok" if not failures else "")
sys.exit(1 if failures else 0)
