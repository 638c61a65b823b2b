"""Starts a program under the target's emulator with chosen standard
descriptors, and collects its output and exit code.

The emulator comes as one argument whose parts are separated by ';' (CMake's
list form): qemu-user and its options for aarch64, tools/wine-run.sh or
tools/wine64-run.sh and the prefix for Windows, nothing for a native build.
"""
import argparse
import collections
import os
import resource
import subprocess
import sys
import tempfile
import unittest

DEADLINE = 60  # seconds a run may take; then the program is killed, which fails its check

# Names the standard descriptors closed for a run ("0,1"), for an emulator
# that finds them open: Node reopens them on /dev/null before
# tools/wasi-run.mjs starts, which reads this so that the module finds them
# closed. Every run's environment names exactly its own closed descriptors.
CLOSED_DESCRIPTORS_VARIABLE = "SEGMENTS_CLOSED_DESCRIPTORS"

Outcome = collections.namedtuple("Outcome", "stdout stderr exit_code")


def split_emulator(emulator):
    return [part for part in emulator.split(";") if part]


# Set where the kernel itself runs every program of this machine's processor
# under an emulator (binfmt_misc), as in a Debian root of another processor
# under qemu-user-static (tools/debian-root.sh): the emulator's command.
MACHINE_EMULATOR_VARIABLE = "SEGMENTS_MACHINE_EMULATOR"

# The launcher's environments that are a system-call filter, which qemu-user
# refuses to install for the program it runs.
FILTER_ENVIRONMENTS = {"output-takes-nothing", "close-fails-eio"}


def emulator_name(emulator):
    """The name of the emulator that runs the program, without "-static":
    the tree's (`emulator`, as --emulator gives it), else the machine's own,
    else "" (the processor runs it)."""
    parts = split_emulator(emulator) or split_emulator(os.environ.get(MACHINE_EMULATOR_VARIABLE, ""))
    name = os.path.basename(parts[0]) if parts else ""
    return name.removesuffix("-static")


def add_program_options(parser):
    """--program and --emulator, as every script that runs the program takes them."""
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="", help="command that runs the program, ';'-separated")


def program_command(args):
    return split_emulator(args.emulator) + [args.program]


class StandardDescriptors:
    """Standard input and output of one run, and what must be closed after it.

    stdin_from: "pipe" (the input written while the program runs), "file",
      "null" (/dev/null), "closed" (descriptor 0 not open), "open_pipe" (a
      pipe that holds the input and whose writer stays open, read without
      waiting: a read past the input fails with EAGAIN), or an open
      descriptor (a number or a file object), passed as it is.
    stdout_to: "pipe", "file", "null", "closed", "full" (/dev/full),
      "broken_pipe" (a pipe whose reader has gone), or an open descriptor.
    """

    def __init__(self, stdin_from, stdout_to, stdin_bytes, workdir):
        self.stdin_from, self.stdout_to, self.stdin_bytes = stdin_from, stdout_to, stdin_bytes
        self.out_path = os.path.join(workdir, "stdout")
        self.in_path = os.path.join(workdir, "stdin")
        self.closers = []
        self.stdin = self._open_input()
        self.stdout = self._open_output()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for item in self.closers:
            item.close()

    def _keep(self, item):
        self.closers.append(item)
        return item

    def _open(self, kind, openers, what):
        """What Popen takes for standard input or output of `kind`."""
        if not isinstance(kind, str):
            return kind
        shared = {"pipe": subprocess.PIPE, "null": subprocess.DEVNULL, "closed": subprocess.DEVNULL}
        if kind in shared:
            return shared[kind]
        if kind not in openers:
            raise ValueError(f"unknown standard {what} {kind!r}")
        return openers[kind]()

    def _open_input(self):
        return self._open(self.stdin_from, {"file": self._input_file, "open_pipe": self._open_pipe}, "input")

    def _open_output(self):
        openers = {
            "file": lambda: self._keep(open(self.out_path, "wb")),
            "full": lambda: self._keep(open("/dev/full", "wb")),
            "broken_pipe": self._broken_pipe,
        }
        return self._open(self.stdout_to, openers, "output")

    def _input_file(self):
        with open(self.in_path, "wb") as f:
            f.write(self.stdin_bytes)
        return self._keep(open(self.in_path, "rb"))

    def _open_pipe(self):
        reader, writer = os.pipe()
        os.write(writer, self.stdin_bytes)
        os.set_blocking(reader, False)
        self._keep(os.fdopen(writer, "wb"))
        return self._keep(os.fdopen(reader, "rb"))

    def _broken_pipe(self):
        reader, writer = os.pipe()
        os.close(reader)
        return self._keep(os.fdopen(writer, "wb"))

    def start(self, command, file_size_limit=None, capture_stderr=False, before_exec=None, env=None):
        """Starts `command` on these descriptors; `env` replaces the environment, where given."""
        closed = [fd for fd, kind in ((0, self.stdin_from), (1, self.stdout_to)) if kind == "closed"]

        def prepare_child():
            # A descriptor that is not open must reach the program as missing.
            for fd in closed:
                os.close(fd)
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
            if before_exec is not None:
                before_exec()

        needs_preparing = closed or file_size_limit is not None or before_exec is not None
        return subprocess.Popen(
            command,
            stdin=self.stdin,
            stdout=self.stdout,
            stderr=subprocess.PIPE if capture_stderr else subprocess.DEVNULL,
            preexec_fn=prepare_child if needs_preparing else None,
            env=naming_closed(env, closed),
        )

    def finish(self, proc, deadline=DEADLINE):
        """Feeds a piped input, waits for the end (killing the program after
        `deadline` seconds) and returns its Outcome."""
        feed = self.stdin_bytes if self.stdin_from == "pipe" else None
        try:
            out, err = proc.communicate(feed, timeout=deadline)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
        if self.stdout_to == "file":
            self.stdout.close()
            with open(self.out_path, "rb") as f:
                out = f.read()
        return Outcome(out or b"", err or b"", proc.returncode)


def naming_closed(env, closed):
    """The environment of a run (`env`, or this process's) that names exactly
    the `closed` descriptors: a value inherited from outside never counts."""
    env = dict(os.environ if env is None else env)
    env.pop(CLOSED_DESCRIPTORS_VARIABLE, None)
    if closed:
        env[CLOSED_DESCRIPTORS_VARIABLE] = ",".join(str(fd) for fd in closed)
    return env


def run_program(
    command,
    stdin_bytes=b"",
    stdin_from="pipe",
    stdout_to="pipe",
    workdir=None,
    file_size_limit=None,
    capture_stderr=False,
    deadline=DEADLINE,
):
    """Runs `command` (emulator, program and arguments) once; returns its
    Outcome. `file_size_limit` is the largest file in bytes that the program
    may write, as `ulimit -f` sets it (POSIX only)."""
    if workdir is None:
        with tempfile.TemporaryDirectory() as scratch:
            return run_program(
                command, stdin_bytes, stdin_from, stdout_to, scratch, file_size_limit, capture_stderr, deadline
            )
    with StandardDescriptors(stdin_from, stdout_to, stdin_bytes, workdir) as descriptors:
        proc = descriptors.start(command, file_size_limit, capture_stderr)
        return descriptors.finish(proc, deadline)


def run_unit_tests(command, add_options=None, use_arguments=None):
    """The main of a script of unittest cases that run the program: takes
    --program and --emulator (and what `add_options` adds to the parser),
    fills `command` with the command that runs the program, hands the
    arguments to `use_arguments`, and runs the cases with the rest."""
    parser = argparse.ArgumentParser()
    add_program_options(parser)
    if add_options is not None:
        add_options(parser)
    args, rest = parser.parse_known_args()
    command[:] = program_command(args)
    if use_arguments is not None:
        use_arguments(args)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
