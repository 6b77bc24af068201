#!/usr/bin/env python3
"""What a program costs with every process it starts, counted the same way for each program a benchmark compares.

The process that waits for the program makes itself the subreaper of the program's tree (prctl
PR_SET_CHILD_SUBREAPER), so a process that outlives its parent is reaped by it and not lost to init, and a process
reaped by its own parent is counted in that parent's children's usage. Once the whole tree has ended, the growth of
the waiting process's children's usage is the tree's CPU time. A process still alive LINGER seconds after the program
itself has ended is killed. Peak memory is that of the largest single process. The program is started through GNU
time, which reports its own peak: a process's peak includes that of the process it was forked from, and the waiting
process, an interpreter, is larger than some programs it measures.

`run` waits in the benchmark's own process, for a program that ends by itself. `Started` runs the program under a
keeper, this file run as a script, which is stopped from outside, while the benchmark watches the tree in /proc.

  python3 tests/bench/process_tree.py REPORT_FD LINGER COMMAND...    (the keeper; Started starts it)
"""
import ctypes
import dataclasses
import json
import os
import pathlib
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
TICKS = os.sysconf("SC_CLK_TCK")
KEEPER = pathlib.Path(__file__).resolve()
GNU_TIME = "/usr/bin/time"


@dataclasses.dataclass
class Cost:
    user: float  # seconds
    system: float
    peak_kb: int  # of the largest single process
    wall: float  # from the program's start to the end of the last process of its tree
    exit_code: int
    stdout: bytes = b""
    stderr: bytes = b""

    @property
    def cpu(self):
        return self.user + self.system


def _read(path):
    try:
        return pathlib.Path(path).read_text()
    except OSError:
        return ""


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name: [0] is the state, [1] the parent, [11:15] the times."""
    return _read(f"/proc/{pid}/stat").rsplit(")", 1)[-1].split()


def descendants(root):
    """The live processes below root, from one look at /proc."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            fields = _stat_fields(entry.name)
            if len(fields) > 1:
                children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, queue = [], list(children.get(root, []))
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def _kill_tree(root):
    # Repeated, as a process may start another while the first are killed.
    for _ in range(5):
        members = descendants(root)
        if not members:
            return
        for pid in members:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.01)


def _keep(report_fd, linger, command):
    """The keeper's side: starts the program, reaps its whole tree, and writes what the tree cost to report_fd."""
    os.set_inheritable(report_fd, False)
    _become_subreaper()
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: (stopping.append(True), _kill_tree(os.getpid())))
    if not shutil.which(command[0]):
        os.write(report_fd, json.dumps({"error": f"{command[0]} is missing"}).encode())
        return
    with tempfile.NamedTemporaryFile("r", prefix="process-tree-") as program_peak:
        start = time.monotonic()
        program = os.posix_spawn(GNU_TIME, [GNU_TIME, "-f", "%M", "-o", program_peak.name, *command], os.environ)
        exit_code, peak, wall = _reap(program, linger)
        # The last line, after any line saying that a signal ended the program.
        lines = program_peak.read().split()
        peak = max(peak, int(lines[-1]) if lines and lines[-1].isdigit() else 0)
    tree = resource.getrusage(resource.RUSAGE_CHILDREN)
    os.write(report_fd, json.dumps({"user": tree.ru_utime, "system": tree.ru_stime, "peak_kb": peak, "wall": wall,
                                    "exit_code": exit_code, "stopped": bool(stopping)}).encode())


def _reap(program, linger):
    """Waits for the whole tree: its exit code, the largest peak of a process other than the program's own, and the
    seconds until the last process ended."""
    start = time.monotonic()
    exit_code, peak, program_ended = None, 0, None
    while True:
        try:
            flags = 0 if program_ended is None else os.WNOHANG
            pid, status, usage = os.wait4(-1, flags)
        except ChildProcessError:
            break
        if pid == 0:
            if time.monotonic() - program_ended > linger:
                _kill_tree(os.getpid())
            time.sleep(0.01)
            continue
        if pid == program:
            exit_code = os.waitstatus_to_exitcode(status)
            program_ended = time.monotonic()
        else:
            peak = max(peak, usage.ru_maxrss)
    return exit_code, peak, time.monotonic() - start


def _keeper_command(report_fd, linger, command):
    return [sys.executable, str(KEEPER), str(report_fd), str(linger), *[str(word) for word in command]]


def _cost_of(report, stdout=b"", stderr=b""):
    figures = json.loads(report or b'{"error": "the keeper reported nothing"}')
    if "error" in figures:
        raise RuntimeError(figures["error"])
    return Cost(figures["user"], figures["system"], figures["peak_kb"], figures["wall"], figures["exit_code"], stdout,
                stderr)


def run(command, env=None, linger=5.0):
    """Runs the program to its end and gives what its whole tree cost, with what it printed. The calling process
    becomes the subreaper and reaps every child it has, so it must have no other child."""
    global _subreaper
    if not _subreaper:
        _become_subreaper()
        _subreaper = True
    if not shutil.which(str(command[0])):
        raise RuntimeError(f"{command[0]} is missing")
    with tempfile.NamedTemporaryFile("r", prefix="process-tree-") as program_peak, tempfile.TemporaryFile() as stdout, \
            tempfile.TemporaryFile() as stderr:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        program = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", program_peak.name, *[str(word) for word in command]],
                                   env=env, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        exit_code, peak, wall = _reap(program.pid, linger)
        program.returncode = exit_code
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        lines = program_peak.read().split()
        peak = max(peak, int(lines[-1]) if lines and lines[-1].isdigit() else 0)
        stdout.seek(0)
        stderr.seek(0)
        return Cost(after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime, peak,
                    time.monotonic() - start, exit_code, stdout.read(), stderr.read())


_subreaper = False


def _become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise RuntimeError(f"prctl: {os.strerror(ctypes.get_errno())}")


class Started:
    """A program that runs until stopped, its tree watched from /proc while it runs."""

    def __init__(self, command, env=None, linger=1.0):
        read_end, write_end = os.pipe()
        try:
            self.keeper = subprocess.Popen(_keeper_command(write_end, linger, command), env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        self._report = os.fdopen(read_end, "rb")
        self.started = time.monotonic()

    def running(self):
        """Whether the program's tree is still there; the keeper ends with it."""
        return self.keeper.poll() is None

    def members(self):
        return descendants(self.keeper.pid)

    def cpu(self):
        """CPU seconds of the tree so far: what the keeper has reaped, and each live process with what it reaped."""
        fields = _stat_fields(self.keeper.pid)
        total = (int(fields[13]) + int(fields[14])) / TICKS if len(fields) > 14 else 0.0
        for pid in self.members():
            total += _live_cpu(pid)
        return total

    def peak_kb(self):
        """The sum of each live process's own peak resident memory."""
        return sum(_status_field(pid, "VmHWM") for pid in self.members())

    def threads(self):
        """The live threads of the tree by id: (name, context switches so far)."""
        counts = {}
        for task in (t for pid in self.members() for t in pathlib.Path(f"/proc/{pid}/task").glob("*")):
            total = sum(int(line.split()[1]) for line in _read(task / "status").splitlines()
                        if "ctxt_switches:" in line)
            counts[task.name] = (_read(task / "comm").strip(), total)
        return counts

    def stop(self):
        """Kills the tree and gives its whole cost."""
        if self.keeper.poll() is None:
            self.keeper.send_signal(signal.SIGTERM)
        self.keeper.wait()
        with self._report as report:
            return _cost_of(report.read())


def _live_cpu(pid):
    """A live process's CPU seconds with its reaped children's: its own is the larger of the tick count, which keeps
    threads that ended, and the nanosecond run times of its live threads."""
    fields = _stat_fields(pid)
    if len(fields) < 15:
        return 0.0
    own = (int(fields[11]) + int(fields[12])) / TICKS
    nanoseconds = 0
    for task in pathlib.Path(f"/proc/{pid}/task").glob("*"):
        schedule = _read(task / "schedstat").split()
        nanoseconds += int(schedule[0]) if schedule else 0
    return max(own, nanoseconds / 1e9) + (int(fields[13]) + int(fields[14])) / TICKS


def _status_field(pid, name):
    for line in _read(f"/proc/{pid}/status").splitlines():
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def ratios(ours, theirs):
    """The ratio ours / theirs of each pair of runs taken one after the other: (min, median)."""
    pairs = [a / b for a, b in zip(ours, theirs) if b > 0]
    if not pairs:
        return float("nan"), float("nan")
    return min(pairs), statistics.median(pairs)


def load():
    """The machine's load averages, which every table states, as others share the machine."""
    return "load " + " ".join(f"{value:.2f}" for value in os.getloadavg())


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    _keep(int(sys.argv[1]), float(sys.argv[2]), sys.argv[3:])
