"""A pseudo-terminal for a program's standard descriptors: the program holds
the device end, the test the controller end, where it types and reads what
the terminal shows."""
import os
import select
import termios
import time
import tty


def read_ready(fd, timeout):
    """What `fd` holds within `timeout` seconds: b"" when nothing came, None
    when the other side has gone (a terminal whose every device descriptor is
    closed reads EIO; a pipe reads its end)."""
    if not select.select([fd], [], [], timeout)[0]:
        return b""
    try:
        data = os.read(fd, 4096)
    except OSError:
        return None
    return data or None


class PseudoTerminal:
    """mode "raw": no line editing, echo or translation, so that each byte
    typed is readable at once and the bytes shown are the program's own;
    "lines": line editing kept (the end-of-input key works), echo and output
    processing off; "default": as the system opens it."""

    def __init__(self, mode="raw"):
        self.controller, self.device = os.openpty()
        if mode == "raw":
            tty.setraw(self.device)
        elif mode == "lines":
            attrs = termios.tcgetattr(self.device)
            attrs[1] &= ~termios.OPOST  # no LF -> CR LF on output: the bytes as written
            attrs[3] &= ~termios.ECHO  # typed input is not shown back
            termios.tcsetattr(self.device, termios.TCSANOW, attrs)
        self.shown = b""

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def type(self, data):
        os.write(self.controller, data)

    def end_of_input_key(self):
        return bytes([termios.tcgetattr(self.controller)[6][termios.VEOF][0]])

    def read_once(self, timeout):
        """Adds what the terminal shows within `timeout`; False once the program's side has gone."""
        data = read_ready(self.controller, timeout)
        if data is None:
            return False
        self.shown += data
        return True

    def read_until(self, count, patience, poll=0.05):
        """Reads until the terminal has shown `count` bytes, its program's
        side has gone, or `patience` seconds have passed; returns what it showed."""
        deadline = time.monotonic() + patience
        while len(self.shown) < count and time.monotonic() < deadline:
            if not self.read_once(poll):
                break
        return self.shown

    def read_to_end(self, poll=0.05):
        """Reads until the program's side has gone: every device descriptor,
        this process's too (release_device), closed."""
        while self.read_once(poll):
            pass
        return self.shown

    def release_device(self):
        """Closes this process's device descriptor: with the program's gone
        too, the controller reads what is left and then the end."""
        if self.device is not None:
            os.close(self.device)
            self.device = None

    def hang_up(self):
        if self.controller is not None:
            os.close(self.controller)
            self.controller = None

    def close(self):
        self.release_device()
        self.hang_up()
