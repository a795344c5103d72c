"""Reading what a program under a pty prints, for the terminal tests."""
import os
import select
import time


def read_for(fd, seconds, wanted=None):
    """Everything the pty gives within the time, or until `wanted` shows."""
    out = b""
    end = time.time() + seconds
    while time.time() < end and (wanted is None or wanted not in out):
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out
