#!/usr/bin/env python3
"""Windows programs under Wine against kst90-sim on a pseudo-terminal.

A Wine prefix in the build tree (made on first use) gets the device's
pseudo-terminal as dosdevices/comN and, for as long as one wineserver runs
(started with -p, since HARDWARE\\DEVICEMAP\\SERIALCOMM is volatile), the
port in the serial-port map as the maker's adapter would be:
\\Device\\Silabser<k> = COMn. Every Wine process gets the pty parity shim
with LD_PRELOAD. Everything started here is stopped again on the way out,
on failure and time-out too; the children also die with this process.

Used as a module by the tests, and from the command line to run one
program with a device attached:

  wine_fixture.py [--com N] [--hold] [--sim-arg=ARG ...] -- PROGRAM [ARGS]

Paths come from the environment: KST_SIM (kst90-sim), KST_SHIM (the shim),
KST_WINE_PREFIX (the prefix to use or make).
"""

import argparse
import ctypes
import fcntl
import os
import re
import signal
import subprocess
import sys
import termios
import time

_PR_SET_PDEATHSIG = 1
_CAP_SYS_ADMIN = 21


def _die_with_parent(sig=signal.SIGTERM):
    libc = ctypes.CDLL(None, use_errno=True)
    return lambda: libc.prctl(_PR_SET_PDEATHSIG, int(sig), 0, 0, 0)


def _has_sys_admin():
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("CapEff:"):
                return (int(line.split()[1], 16) >> _CAP_SYS_ADMIN) & 1 == 1
    return False


def _stop(process, sig=signal.SIGTERM, grace=10):
    """Ends a child: sig first, SIGKILL after grace seconds."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(sig)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class TimedOut(Exception):
    pass


class Device:
    """kst90-sim on a pseudo-terminal; stop() lets it write its dump and log."""

    def __init__(self, sim, work_dir, name, options, env=None):
        """env: the device's environment; with --com among the options it
        attaches itself in env's KST90_COM_DIR, and is ready once attached."""
        self.dump_file = os.path.join(work_dir, name + ".dump")
        self.output_file = os.path.join(work_dir, name + ".out")
        command = [sim, "--dump", self.dump_file, "--log"] + list(options)
        with open(self.output_file, "w", encoding="utf-8") as out:
            self.process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                            env=env, preexec_fn=_die_with_parent())
        self.pty = self._wait_for(r"serving (\S+)")
        if "--com" in options:
            self._wait_for(r"attached as (COM\d+)")

    def _wait_for(self, pattern, limit=10):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            found = re.search(pattern, self.output())
            if found:
                return found.group(1)
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        raise RuntimeError("kst90-sim did not start:\n" + self.output())

    def output(self):
        with open(self.output_file, encoding="utf-8", errors="replace") as out:
            return out.read()

    def stop(self):
        """Stops the device; its exit status."""
        _stop(self.process)
        return self.process.returncode

    def log(self):
        """The bytes exchanged, as (direction, byte) pairs: '->' to the device."""
        return [(d, int(b, 16)) for d, b in re.findall(r"^(->|<-) ([0-9A-Fa-f]{2})$",
                                                       self.output(), re.M)]


class PortHolder:
    """Another program holding the device's terminal for itself (TIOCEXCL)."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        fcntl.ioctl(self.fd, termios.TIOCEXCL)

    def release(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


class WineSession:
    """One wineserver on the test prefix, kept alive until close()."""

    SERIALCOMM = r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM"

    def __init__(self, prefix, shim, work_dir):
        self.prefix = prefix
        self.work_dir = work_dir
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LD_PRELOAD=shim)
        # Root passes TIOCEXCL by CAP_SYS_ADMIN: Wine goes without it, so
        # that a terminal held by another program stays closed to it.
        self.wrapper = ["setpriv", "--bounding-set=-sys_admin"] if _has_sys_admin() else []
        self.server = None
        self.links = []
        os.makedirs(prefix, exist_ok=True)
        new_prefix = not os.path.exists(os.path.join(prefix, "system.reg"))
        # -p: the server and the volatile registry keys stay between programs.
        self.server = subprocess.Popen(self.wrapper + ["wineserver", "-f", "-p"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=_die_with_parent(signal.SIGKILL))
        if new_prefix:
            try:
                self.run(["wineboot", "-i"], limit=240, check=True)
            except BaseException:
                self.close()
                raise

    def close(self):
        # A stale comN would be in Wine's own port map next time.
        for link in self.links:
            if os.path.lexists(link):
                os.remove(link)
        self.links = []
        if self.server is not None:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30, check=False)
            _stop(self.server, grace=15)
            self.server = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self, command, output=None, env=None):
        """Starts a Wine command; its process, output to the file output."""
        full = self.wrapper + (command if command[0].startswith("wine") else ["wine"] + command)
        out = open(output, "w", encoding="utf-8") if output else subprocess.DEVNULL
        try:
            return subprocess.Popen(full, env=dict(self.env, **(env or {})), stdout=out,
                                    stderr=subprocess.STDOUT,
                                    preexec_fn=_die_with_parent(signal.SIGKILL))
        finally:
            if output:
                out.close()

    @staticmethod
    def finish(process, limit):
        """The exit status of a started command; TimedOut (after killing
        it) when it takes longer than limit seconds."""
        try:
            return process.wait(limit)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise TimedOut(" ".join(process.args) + " still running after %d s" % limit)

    def run(self, command, limit, output=None, check=False, env=None):
        """Runs a Wine command to its end; its exit status."""
        status = self.finish(self.start(command, output, env), limit)
        if check and status != 0:
            raise RuntimeError(" ".join(command) + " ended with %d" % status)
        return status

    def attach(self, com, pty, adapter_index=0):
        """COM<com> becomes the pty, listed as the maker's adapter."""
        link = os.path.join(self.prefix, "dosdevices", "com%d" % com)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(pty, link)
        self.links.append(link)
        # Wine's mount manager writes the map as the server starts; until
        # then the key may be missing.
        end = time.monotonic() + 30
        while self.run(["reg", "add", self.SERIALCOMM, "/v",
                        "\\Device\\Silabser%d" % adapter_index, "/t", "REG_SZ", "/d",
                        "COM%d" % com, "/f"], limit=60) != 0:
            if time.monotonic() > end:
                raise RuntimeError("cannot write the serial-port map")
            time.sleep(0.5)
        self._drop_other_names(com, adapter_index)

    def _drop_other_names(self, com, adapter_index):
        # One name per port, as Windows has: drop any other Wine gave COMn.
        listing = os.path.join(self.work_dir, "serialcomm.txt")
        self.run(["reg", "query", self.SERIALCOMM], limit=60, output=listing, check=True)
        with open(listing, encoding="utf-8", errors="replace") as text:
            for name, data in re.findall(r"^\s+(\S+)\s+REG_SZ\s+(\S+)\s*$", text.read(), re.M):
                if data == "COM%d" % com and name != "\\Device\\Silabser%d" % adapter_index:
                    self.run(["reg", "delete", self.SERIALCOMM, "/v", name, "/f"], limit=60,
                             check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--com", type=int, default=60)
    parser.add_argument("--hold", action="store_true",
                        help="another program holds the device's terminal")
    parser.add_argument("--sim-arg", action="append", default=[])
    parser.add_argument("--limit", type=int, default=120, help="seconds the program may take")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = args.program[1:] if args.program[:1] == ["--"] else args.program
    missing = [os.environ[k] for k in ("KST_SIM", "KST_SHIM") if not os.path.exists(os.environ[k])]
    if missing:
        print("wine_fixture: missing %s: build the linux preset first" % ", ".join(missing))
        return 1
    prefix = os.environ["KST_WINE_PREFIX"]
    work_dir = os.path.join(os.path.dirname(prefix), "run-%d" % args.com)
    os.makedirs(work_dir, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))

    device = holder = None
    status = 1
    try:
        with WineSession(prefix, os.environ["KST_SHIM"], work_dir) as wine:
            device = Device(os.environ["KST_SIM"], work_dir, "device", args.sim_arg)
            wine.attach(args.com, device.pty)
            if args.hold:
                holder = PortHolder(device.pty)
            output = os.path.join(work_dir, "program.out")
            try:
                status = wine.run(program, args.limit, output=output,
                                  env={"KST_WINE_COM": str(args.com)})
            finally:
                with open(output, encoding="utf-8", errors="replace") as text:
                    sys.stdout.write(text.read())
    except TimedOut as error:
        print("wine_fixture:", error)
    finally:
        if holder:
            holder.release()
        if device:
            device.stop()
            print("wine_fixture: device output:\n" + device.output())
    return status


if __name__ == "__main__":
    sys.exit(main())
