"""A test's virtual machine (scripts/vm.sh) and its conversation with it.

The guest runs a shell script the test writes, with the helpers of PRELUDE;
the work directory is shared, so the test follows the guest's programs
through their output and status files while the machine runs, and changes
the machine's devices through QMP (a device swapped behind the 16550, the
USB adapter unplugged and plugged back).
"""

import json
import os
import re
import signal
import socket
import subprocess
import time

# Shell functions for the guest's script. marker: the port at 1200 baud
# 7N2, which no program here uses, so QEMU's trace shows where each
# program's settings begin and end. program NAME COMMAND...: runs COMMAND
# to its end, its output and status in NAME.out, NAME.err, NAME.status.
# host NAME: waits for the test to create NAME. appears PATH: waits up to
# 10 s for PATH (a device being plugged in). shows NAME TEXT: waits for TEXT
# in NAME.out, or for NAME to end.
PRELUDE = r"""
work=%(work)s
marker() { stty -F "$1" 1200 cs7 -parenb cstopb clocal -crtscts; }
program() {
  name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status.tmp"
  mv "$work/$name.status.tmp" "$work/$name.status"
}
host() { while [ ! -e "$work/$1" ]; do sleep 0.2; done; }
appears() {
  n=0
  while [ ! -e "$1" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
}
shows() {
  until grep -q "$2" "$work/$1.out" 2>/dev/null || [ -e "$work/$1.status" ]; do sleep 0.2; done
}
"""


class Qmp:
    """QEMU's machine protocol on a Unix socket: commands and events."""

    def __init__(self, path, limit=30):
        end = time.monotonic() + limit
        while True:
            try:
                self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.socket.connect(path)
                break
            except OSError:
                self.socket.close()
                if time.monotonic() > end:
                    raise
                time.sleep(0.1)
        self.socket.settimeout(limit)
        self.stream = self.socket.makefile("rw", encoding="utf-8")
        self.events = []
        self._read()  # the greeting
        self.execute("qmp_capabilities")

    def _read(self):
        line = self.stream.readline()
        if not line:
            raise RuntimeError("QMP: the machine closed the connection")
        return json.loads(line)

    def execute(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.stream.write(json.dumps(message) + "\n")
        self.stream.flush()
        while True:
            reply = self._read()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError("QMP %s: %s" % (command, reply["error"]))
            self.events.append(reply)

    def wait_event(self, name, limit):
        end = time.monotonic() + limit
        while not any(e.get("event") == name for e in self.events):
            if time.monotonic() > end:
                raise RuntimeError("QMP: no %s within %d s" % (name, limit))
            self.events.append(self._read())

    def close(self):
        self.stream.close()
        self.socket.close()


class Machine:
    """scripts/vm.sh running a guest script, in a process group of its own."""

    def __init__(self, vm_script, work, script, serial=None, usb_serial=None, traces=(),
                 limit=400):
        self.work = work
        self.trace_file = os.path.join(work, "trace.log")
        self.qmp_path = os.path.join(work, "qmp.sock")
        with open(os.path.join(work, "guest.sh"), "w", encoding="utf-8") as guest:
            guest.write(PRELUDE % {"work": work} + script)
        command = [vm_script, "run", "--work", work, "--qmp", self.qmp_path, "--limit",
                   str(limit), "--trace-file", self.trace_file]
        if serial:
            command += ["--serial", serial]
        if usb_serial:
            command += ["--usb-serial", usb_serial, "--wait-for", "/dev/ttyUSB0"]
        for trace in traces:
            command += ["--trace", trace]
        # The build trees, which the guest would not see under /tmp otherwise
        # (the Windows one may not have been made).
        for share in os.environ.get("KST_VM_SHARE", "").split(os.pathsep):
            if share and os.path.isdir(share):
                command += ["--share", share]
        command += ["--", "sh", os.path.join(work, "guest.sh")]
        self.output_file = os.path.join(work, "vm.out")
        with open(self.output_file, "w", encoding="utf-8") as out:
            self.process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        self._qmp = None

    def qmp(self):
        if self._qmp is None:
            self._qmp = Qmp(self.qmp_path)
        return self._qmp

    def output(self):
        with open(self.output_file, encoding="utf-8", errors="replace") as out:
            return out.read()

    def _file(self, name):
        path = os.path.join(self.work, name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def program_output(self, name):
        return (self._file(name + ".out") or "") + (self._file(name + ".err") or "")

    def program_errors(self, name):
        return self._file(name + ".err") or ""

    def _until(self, found, what, limit):
        end = time.monotonic() + limit
        while True:
            stopped = self.process.poll() is not None
            value = found()
            if value is not None:
                return value
            if stopped or time.monotonic() > end:
                break
            time.sleep(0.2)
        raise RuntimeError("%s not seen (machine %s):\n%s" % (
            what, "stopped" if self.process.poll() is not None else "running",
            self.output()[-3000:]))

    def status(self, name, limit):
        """The exit status of the guest's program NAME, once it has ended."""
        text = self._until(lambda: self._file(name + ".status"), name + "'s status", limit)
        return int(text)

    def wait_output(self, name, pattern, limit):
        """Waits until NAME's output matches pattern."""
        self._until(lambda: True if re.search(pattern, self._file(name + ".out") or "") else None,
                    "%r in %s's output" % (pattern, name), limit)

    def tell(self, name):
        """Creates NAME for the guest's `host NAME`."""
        with open(os.path.join(self.work, name), "w", encoding="ascii"):
            pass

    def finish(self, limit):
        """The guest script's exit status; the machine is stopped after limit s."""
        try:
            return self.process.wait(limit)
        except subprocess.TimeoutExpired:
            self.stop()
            raise RuntimeError("the machine was still running after %d s:\n%s"
                               % (limit, self.output()[-3000:]))

    def stop(self):
        if self._qmp is not None:
            self._qmp.close()
            self._qmp = None
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
