#!/usr/bin/python3
"""Drives a console program through a real pseudo-terminal, as a person would.

Usage: pty_drive.py TRANSCRIPT EXE [LINE...]
Waits (bounded) for each prompt before typing the next line, writes what the
terminal showed to TRANSCRIPT and exits with the program's exit status.
"""
import os
import pty
import select
import sys
import time

PROMPT = b"folderbeacon> "
TIMEOUT = 20.0


def main():
    transcript_path, exe, lines = sys.argv[1], sys.argv[2], sys.argv[3:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(exe, [exe])
    seen = b""
    prompts = 0

    def read_some(deadline):
        nonlocal seen
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return False
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program ended and closed the terminal
            return None
        if not chunk:
            return None
        seen += chunk
        return True

    for line in lines:
        deadline = time.monotonic() + TIMEOUT
        while seen.count(PROMPT) <= prompts:
            if time.monotonic() > deadline or read_some(deadline) is None:
                sys.exit("no prompt before typing %r" % line)
        prompts += 1
        os.write(fd, line.encode() + b"\n")
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline and read_some(deadline) is not None:
        pass
    _, status = os.waitpid(pid, 0)
    with open(transcript_path, "wb") as f:
        f.write(seen.replace(b"\r\n", b"\n"))
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
