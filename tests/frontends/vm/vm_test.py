#!/usr/bin/env python3
"""The program over real kernel serial drivers in a virtual machine
(scripts/vm.sh): the 8250 driver behind a 16550 (ttyS1, COM2) and ftdi_sio
behind a USB adapter on xHCI (ttyUSB0, COM33), each wired to kst90-sim on a
pty of this machine. QEMU's trace is the witness of the line settings the
guest's drivers programmed (line_witness.py): a test whose settings were
anything but the expected 8E1 sessions fails, whatever the device made of
the bytes.

Environment: KST_VM (scripts/vm.sh), KST_PROGRAM, KST_SIM, KST_SHIM (the
planted 8N1), KST_SOURCE_DIR, KST_WORK (a directory for the runs), for the
Windows program KST_WINDOWS_PROGRAM, and KST_VM_SHARE: the folders (build
trees) the guest is given, separated by colons.

  vm_test.py [unittest options] [VmTest.test_name ...]
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "wine_serial"))
import line_witness  # noqa: E402
import vm_fixture  # noqa: E402
import wine_fixture  # noqa: E402
from program_test import expected_after_update, read_dump  # noqa: E402

UPDATED = 0
TRANSMISSION_FAILURE = 3
NO_ANSWER = 4

E81_9600 = (9600, "E", 8, 1)
E81_115200 = (115200, "E", 8, 1)

UART_TRACES = ["serial_update_parameters", "serial_write"]
FTDI_TRACES = ["usb_serial_*"]

MCR_DTR, MCR_RTS = 0x01, 0x02

AS_ORDINARY_USER = "env HOME=/tmp/other setpriv --reuid 65534 --regid 65534 --clear-groups "

WINE_ENVIRONMENT = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}

# The guest's Wine prefix: the one made on this machine, read-only over 9p,
# under a tmpfs overlay for what Wine writes (a prefix is about 700 MB, more
# than the guest's memory would hold as a copy), with COM2 on ttyS1. Wine
# runs as the prefix's owner, who is given the port.
WINE_IN_GUEST = r"""
owner=$(stat -c %%u:%%g %(prefix)s)
mkdir -p /tmp/wine/upper /tmp/wine/work /tmp/wine/prefix
chown "$owner" /tmp/wine/upper /dev/ttyS1
mount -t overlay overlay -o lowerdir=%(prefix)s,upperdir=/tmp/wine/upper,workdir=/tmp/wine/work \
  /tmp/wine/prefix
ln -sfn /dev/ttyS1 /tmp/wine/prefix/dosdevices/com2
export WINEPREFIX=/tmp/wine/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
as_owner() { setpriv --reuid "${owner%%:*}" --regid "${owner#*:}" --clear-groups "$@"; }
"""


class VmTest(unittest.TestCase):
    def setUp(self):
        for variable in ("KST_VM", "KST_PROGRAM", "KST_SIM", "KST_SOURCE_DIR"):
            self.assertTrue(os.path.exists(os.environ.get(variable, "")),
                            "%s: %s" % (variable, os.environ.get(variable)))
        self.work = os.path.join(os.environ["KST_WORK"], self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.devices = 0

    def device(self, options):
        """kst90-sim on a pty of this machine."""
        self.devices += 1
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work,
                                     "device%d" % self.devices, options)
        self.addCleanup(device.stop)
        return device

    def wine_prefix(self):
        """A Wine prefix made on this machine once, without a display driver
        (the guest has no display; the program's window is never seen)."""
        prefix = os.path.normpath(os.path.join(os.environ["KST_WORK"], "..", "wineprefix"))
        ready = os.path.join(prefix, "kst-ready")
        if not os.path.exists(ready):
            shutil.rmtree(prefix, ignore_errors=True)
            os.makedirs(prefix)
            environment = dict(os.environ, WINEPREFIX=prefix, **WINE_ENVIRONMENT)
            for command in (["wineboot", "-i"],
                            ["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v",
                             "Graphics", "/d", "null", "/f"],
                            ["wineserver", "-w"]):
                subprocess.run(command, env=environment, check=True, timeout=300,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(ready, "w", encoding="ascii"):
                pass
        return prefix

    def untouched(self, options):
        """The memories of a device started with options, before any session."""
        device = self.device(options)
        self.assertEqual(device.stop(), 0, device.output())
        return read_dump(device.dump_file)

    def stopped(self, device):
        self.assertEqual(device.stop(), 0, device.output())
        return read_dump(device.dump_file)

    def machine(self, script, **options):
        machine = vm_fixture.Machine(os.environ["KST_VM"], self.work, script, **options)
        self.addCleanup(machine.stop)
        return machine

    def run_program(self, name, port, *options, wrapper=""):
        """The guest's script line running the Linux program (through
        wrapper, a command that runs another)."""
        return "program %s %s%s --port %s --lang en %s\n" % (
            name, wrapper, os.environ["KST_PROGRAM"], port, " ".join(options))

    def hex_file(self, name):
        return os.path.join(os.environ["KST_SOURCE_DIR"], "resources", name)

    def assertUpdated(self, memories, before, image):
        expected = expected_after_update(self.hex_file(image), before)
        for kind, got, want in zip(("program", "data"), memories, expected):
            diff = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), None)
            self.assertEqual(len(got), len(want), kind)
            self.assertIsNone(diff, "%s memory differs first at %s" % (kind, diff))

    def assertLine(self, sessions, expected, expected_sent=None):
        self.assertIsNone(line_witness.check(sessions, expected, expected_sent), sessions)

    # Image A, then image B on another device swapped in behind the same
    # UART; while B is being programmed a second program asks for the port
    # and is kept out. Every byte goes at 9600 8E1 with DTR off and RTS on.
    # B's device answers late (a slow adapter), so that programming outlasts
    # the second program's whole power-on wait (45 s). The second program
    # runs as an ordinary user who may use the port, as a technician in
    # dialout would: the kernel refuses the open (TIOCEXCL, EBUSY) before
    # the driver is touched. Root passes TIOCEXCL, and the driver's open
    # raises DTR before our lock refuses the port: the trace then shows DTR
    # up on the first program's line at each attempt.
    def test_uart_images_a_and_b_port_held(self):
        before_a = self.untouched(["--variant", "1"])
        before_b = self.untouched(["--variant", "4"])
        device_a = self.device(["--variant", "1"])
        device_b = self.device(["--variant", "4", "--turnaround", "16"])
        script = ("marker /dev/ttyS1\n" + self.run_program("a", "COM2", "--yes") +
                  "host device-b\n" +
                  self.run_program("b", "COM2", "--yes").rstrip() + " &\n" +
                  "shows b 'Step n. 9'\n" +
                  "chmod 0666 /dev/ttyS1\nmkdir -m 0777 /tmp/other\n" +
                  self.run_program("held", "COM2", "--yes", wrapper=AS_ORDINARY_USER) +
                  "wait\n")
        machine = self.machine(script, serial=device_a.pty, traces=UART_TRACES)
        self.assertEqual(machine.status("a", 150), UPDATED, machine.program_output("a"))
        machine.qmp().execute("chardev-change", id="line",
                              backend={"type": "serial", "data": {"device": device_b.pty}})
        self.assertUpdated(self.stopped(device_a), before_a, "firmware_a.hex")
        machine.tell("device-b")
        self.assertEqual(machine.finish(200), 0, machine.output())

        self.assertEqual(machine.status("b", 0), UPDATED, machine.program_output("b"))
        self.assertUpdated(self.stopped(device_b), before_b, "firmware_b.hex")
        self.assertEqual(machine.status("held", 0), NO_ANSWER, machine.program_output("held"))
        self.assertIn("access denied: the port is in use or not permitted (5)",
                      machine.program_errors("held"))

        sessions = line_witness.uart_sessions(machine.trace_file)
        self.assertLine(sessions, [[E81_9600], [E81_9600]])
        for session in sessions:
            self.assertEqual({m & (MCR_DTR | MCR_RTS) for _, m in session.sent}, {MCR_RTS})

    # --fast: 9600 8E1, 115200 8E1 for the rows, 9600 8E1 again for the end.
    # Before asking the loader to move, the program checks that the port
    # takes the rate (115200 and back, no byte sent).
    def test_uart_fast(self):
        before = self.untouched(["--variant", "2"])
        device = self.device(["--variant", "2", "--turnaround", "1"])
        script = "marker /dev/ttyS1\n" + self.run_program("fast", "COM2", "--yes", "--fast")
        machine = self.machine(script, serial=device.pty, traces=UART_TRACES)
        self.assertEqual(machine.finish(200), 0, machine.output())
        self.assertEqual(machine.status("fast", 0), UPDATED, machine.program_output("fast"))
        self.assertUpdated(self.stopped(device), before, "firmware_a.hex")
        self.assertLine(line_witness.uart_sessions(machine.trace_file),
                        [[E81_9600, E81_115200, E81_9600, E81_115200, E81_9600]],
                        [[E81_9600, E81_115200, E81_9600]])

    # A port set up 8N1 by mistake (a shim in the program clears parity):
    # the device cannot tell on a pty, the witness does.
    def test_planted_8n1_is_caught(self):
        self.assertTrue(os.path.exists(os.environ.get("KST_SHIM", "")), "KST_SHIM")
        device = self.device([])
        script = "marker /dev/ttyS1\nexport LD_PRELOAD=%s\n" % os.environ["KST_SHIM"] + \
                 self.run_program("planted", "COM2", "--info")
        machine = self.machine(script, serial=device.pty, traces=UART_TRACES)
        self.assertEqual(machine.finish(120), 0, machine.output())
        self.assertEqual(machine.status("planted", 0), UPDATED,
                         machine.program_output("planted"))
        verdict = line_witness.check(line_witness.uart_sessions(machine.trace_file),
                                     [[E81_9600]])
        self.assertIsNotNone(verdict)
        self.assertIn("9600 8N1", verdict)

    # The Windows program under Wine in the guest, Wine's COM2 on the 16550,
    # without the parity shim the pty tests need: a whole update, every byte
    # at 9600 8E1 with DTR off and RTS on. Wine's serial driver sets the
    # rate and the format in two calls, so its open and close pass through
    # halfway states (the new rate in the old format) before any byte goes.
    def test_windows_program_under_wine(self):
        exe = os.environ.get("KST_WINDOWS_PROGRAM", "")
        self.assertTrue(os.path.exists(exe), "%s: build the windows preset first" % exe)
        prefix = self.wine_prefix()
        before = self.untouched(["--variant", "4"])
        device = self.device(["--variant", "4"])
        script = (WINE_IN_GUEST % {"prefix": prefix} + "marker /dev/ttyS1\n" +
                  "program wine as_owner wine %s --port COM2 --yes --lang en\n" % exe +
                  "as_owner wineserver -k\n")
        machine = self.machine(script, serial=device.pty, traces=UART_TRACES)
        self.assertEqual(machine.finish(350), 0, machine.output())
        self.assertEqual(machine.status("wine", 0), UPDATED, machine.program_output("wine"))
        self.assertUpdated(self.stopped(device), before, "firmware_b.hex")
        sessions = line_witness.uart_sessions(machine.trace_file)
        self.assertEqual(len(sessions), 1, sessions)
        self.assertEqual(line_witness.sent_at(sessions[0]), [E81_9600], sessions)
        self.assertEqual({m & (MCR_DTR | MCR_RTS) for _, m in sessions[0].sent}, {MCR_RTS})

    # The USB adapter: found through sysfs and named COM33; pulled out while
    # programming, the failure is reported once, as a failure of the port,
    # and the device keeps its old version; plugged back, a second run
    # updates the device whole. The driver takes the low-latency request
    # and the program puts the latency back at close.
    def test_usb_adapter_unplugged_then_second_run(self):
        before = self.untouched([])
        first = self.device([])
        script = ("marker /dev/ttyUSB0\n" + self.run_program("cut", "COM33", "--no") +
                  "host replugged\nappears /dev/ttyUSB0\nmarker /dev/ttyUSB0\n" +
                  self.run_program("second", "COM33", "--yes"))
        machine = self.machine(script, usb_serial=first.pty, traces=FTDI_TRACES)
        machine.wait_output("cut", r"\]  20 %", 90)
        # The port step lists the UARTs the kernel found (ttyS2 and ttyS3
        # have none behind them) and the adapter, by the naming rule.
        listed = re.findall(r"^ +\*? *\d\) (COM\d+)$", machine.program_output("cut"), re.M)
        self.assertEqual(listed[:3], ["COM1", "COM2", "COM33"])
        qmp = machine.qmp()
        qmp.execute("device_del", id="adapter")
        qmp.wait_event("DEVICE_DELETED", 30)
        self.assertEqual(machine.status("cut", 30), TRANSMISSION_FAILURE,
                         machine.program_output("cut"))
        # The failure, then what the device holds and what to run next.
        errors = machine.program_errors("cut").strip().splitlines()
        self.assertEqual(len(errors), 3, errors)
        self.assertRegex(errors[0], r"input/output error on the port \(1117\)|"
                                    r"the adapter is not connected \(1167\)")
        self.assertRegex(errors[1], r"now holds: image A up to word \d+ of 2420, without the "
                                    r"version stamp")
        self.assertEqual(errors[2], "Next: Kst90VIIMj3_5Daz --port COM33")
        self.assertEqual(machine.program_output("cut").count("Transmission failure"), 1)
        part = self.stopped(first)
        self.assertEqual(part[1][126:128], [3, 4], "version stamped after a failure")

        second = self.device(["--load", first.dump_file])
        qmp.execute("chardev-change", id="adapter-line",
                    backend={"type": "serial", "data": {"device": second.pty}})
        qmp.execute("device_add", driver="usb-serial", id="adapter", chardev="adapter-line",
                    bus="xhci.0")
        machine.tell("replugged")
        self.assertEqual(machine.finish(200), 0, machine.output())
        self.assertEqual(machine.status("second", 0), UPDATED, machine.program_output("second"))
        self.assertUpdated(self.stopped(second), before, "firmware_a.hex")

        sessions = line_witness.ftdi_sessions(machine.trace_file)
        self.assertLine(sessions, [[E81_9600], [E81_9600]])
        self.assertFalse(sessions[0].closed)
        self.assertEqual(sessions[1].latencies[0], 1, sessions)
        self.assertNotEqual(sessions[1].latencies[-1], 1, sessions)


if __name__ == "__main__":
    # A time-out's SIGTERM still runs the cleanups: nothing is left running.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    unittest.main()
