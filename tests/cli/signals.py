#!/usr/bin/env python3
"""Ctrl+C, SIGTERM and SIGHUP on a terminal: at the sound set-up screen they
leave as Esc does; during the show and a falgor scene they end it as a key
press does.  Every time the terminal is left as it was found: echo and line
mode on, the alternate screen left, the cursor visible, and the prompt on a
fresh line.  Arguments: the binaries' folder and the generated show's."""
import os
import pty
import signal
import sys
import tempfile
import termios

from pty_reader import read_for

bin_dir, show_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TERM="xterm",
           XDG_CONFIG_HOME=tempfile.mkdtemp())


def run(argv, start_keys, how, expect):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(show_dir)
        os.execve(argv[0], argv, env)
    out = read_for(fd, 1.5)
    if start_keys:
        os.write(fd, start_keys)
        out += read_for(fd, 1.5)
    if how == "ctrl-c":
        os.write(fd, b"\x03")
    else:
        os.kill(pid, {"term": signal.SIGTERM, "hup": signal.SIGHUP}[how])
    out += read_for(fd, 4)
    attrs = termios.tcgetattr(fd)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    problems = []
    if code != 0:
        problems.append("status %d" % code)
    if expect not in out:
        problems.append("no %r" % expect)
    if not (attrs[3] & termios.ECHO and attrs[3] & termios.ICANON):
        problems.append("terminal left without echo or line mode")
    if out.count(b"\x1b[?1049h") != out.count(b"\x1b[?1049l"):
        problems.append("alternate screen not left")
    if b"\x1b[?25l" in out and out.rfind(b"\x1b[?25h") < out.rfind(b"\x1b[?25l"):
        problems.append("cursor left hidden")
    if not out.endswith(b"\n"):
        problems.append("prompt would not start on a fresh line: %r" % out[-40:])
    return problems


thekrova = os.path.join(bin_dir, "thekrova")
falgor = os.path.join(bin_dir, "falgor")
cases = [
    ("set-up screen, Ctrl+C", [thekrova], None, "ctrl-c", b"Sound set-up left"),
    ("set-up screen, SIGTERM", [thekrova], None, "term", b"Sound set-up left"),
    ("show, Ctrl+C", [thekrova], b"\r", "ctrl-c", b"first presented at"),
    ("show, SIGTERM", [thekrova], b"\r", "term", b"first presented at"),
    ("show, SIGHUP", [thekrova], b"\r", "hup", b"first presented at"),
    ("falgor, Ctrl+C", [falgor, "gare.3ds", "garm.pcx", "/lib", "THEKROVA.ZOL", "/loop"], None, "ctrl-c",
     b"NOMBRE D'IMAGES"),
]
failed = 0
for name, argv, keys, how, expect in cases:
    problems = run(argv, keys, how, expect)
    print(("FAIL " if problems else "ok   ") + name + (": " + "; ".join(problems) if problems else ""))
    failed += bool(problems)
sys.exit(1 if failed else 0)
