#!/usr/bin/env python3
"""A film recorded on a terminal: the progress line gives the share done,
the encoding speed and the time left; Ctrl+C stops the recording at the next
frame, closes the file and ends with status 130 and a note of what it holds.
Arguments: the folder of the binaries and the generated show's folder."""
import os
import pty
import sys
import tempfile

from pty_reader import read_for

binary = os.path.join(sys.argv[1], "thekrova-record")
show = sys.argv[2]
folder = tempfile.mkdtemp()
os.symlink(os.path.join(show, "THEKROVA.ZOL"), os.path.join(folder, "THEKROVA.ZOL"))
film = os.path.join(folder, "gare.mkv")
args = [binary, "--video", film, "--", "gare.3ds", "garm.pcx", "/lib", "THEKROVA.ZOL", "/b2"]
pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder)
    os.execve(binary, args, dict(os.environ, TERM="xterm"))


screen = read_for(fd, 60, b" left")
screen += read_for(fd, 1.5)
line = screen.split(b"\r")[-1]
fail = []
if not (b"%" in line and b" fps" in line and b" left" in line):
    fail.append("no progress line with share, speed and time left: %r" % screen[-300:])
os.write(fd, b"\x03")
rest = read_for(fd, 30)
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
if code != 130:
    fail.append("status %d after Ctrl+C" % code)
if b"gare.mkv holds the first" not in rest:
    fail.append("no note of what the film holds: %r" % rest[-300:])
if not os.path.isfile(film) or os.path.getsize(film) < 10000:
    fail.append("no film left")
for f in fail:
    print("FAIL:", f)
print("ok" if not fail else "failed", line[-100:], rest[-120:])
sys.exit(1 if fail else 0)
