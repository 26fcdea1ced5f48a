#!/usr/bin/env python3
"""Plain lines on a real terminal: the program's output is a pseudo-terminal,
where it would otherwise redraw lines in place, and --plain or TERM=dumb asks
for plain lines instead, for screen readers and logs. The terminal wizard,
two devices at once, and --info, against kst90-sim on pseudo-terminals named
COM50 and COM51 in a COM folder of the test's own: each message once and in
order, no carriage return, no escape sequence. The terminal is read as the
program writes it (no output processing turns its newlines into CR LF).
Environment: KST_PROGRAM, KST_SIM, KST_WORK.

  plain_output_test.py [unittest options]
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import termios
import threading
import time
import tty
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
# The simulated device's fixture is the Wine tests'.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine_serial"))
import wine_fixture  # noqa: E402

# Linux's termios2 requests (x86-64 and most others), and its size.
TCGETS2, TCSETS2, TERMIOS2_SIZE = 0x802C542A, 0x402C542B, 44
RUN_LIMIT = 120  # s; an update with --fast takes about 11 s
PORTS = ("COM50", "COM51")
# The two ways of asking for plain lines: the option, and a terminal that
# cannot redraw.
PLAIN_WAYS = {"--plain": (["--plain"], "xterm"), "TERM=dumb": ([], "dumb")}


class PlainOutputTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(os.environ["KST_WORK"], self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        self.com_dir = os.path.join(self.work, "com")
        os.makedirs(self.com_dir, mode=0o700)

    def attach_devices(self, name):
        """Fresh devices on COM50 and COM51, stopped at the test's end; the
        first of them."""
        devices = []
        for port in PORTS:
            link = os.path.join(self.com_dir, port)
            if os.path.lexists(link):
                os.remove(link)
            device = wine_fixture.Device(os.environ["KST_SIM"], self.work, name + "-" + port,
                                         ["--turnaround", "1"])
            self.addCleanup(device.stop)
            os.symlink(device.pty, link)
            devices.append(device)
        return devices[0]

    def unplugged_line(self, device):
        """COM50 as a line of the test's own, on which nothing answers until
        the function returned is called: then the device is switched on (its
        line opened, as its loader listens from power-on) and the line
        carries the bytes both ways between the program and the device."""
        line, far_end = pty.openpty()
        self.addCleanup(os.close, far_end)
        self.addCleanup(os.close, line)
        link = os.path.join(self.com_dir, PORTS[0])
        os.remove(link)
        os.symlink(os.ttyname(far_end), link)
        device_end = []
        self.addCleanup(lambda: [os.close(end) for end in device_end])
        stop = threading.Event()

        def carry():
            while not stop.is_set():
                ready, _, _ = select.select([line] + device_end, [], [], 0.1)
                for source in ready:
                    data = os.read(source, 4096)
                    if device_end:
                        # The device sees the line as the program set it:
                        # its rate, which may be one termios2 alone tells.
                        settings = fcntl.ioctl(far_end, TCGETS2, bytes(TERMIOS2_SIZE))
                        fcntl.ioctl(device_end[0], TCSETS2, settings)
                        os.write(device_end[0] if source == line else line, data)

        def switch_on():
            end = os.open(device.pty, os.O_RDWR | os.O_NOCTTY)
            tty.setraw(end)
            device_end.append(end)

        carrier = threading.Thread(target=carry, daemon=True)
        carrier.start()
        self.addCleanup(carrier.join)
        self.addCleanup(stop.set)
        return switch_on

    def run_on_terminal(self, arguments, term, replies=()):
        """The program's exit status and everything it wrote to its terminal;
        replies: (text, action) pairs, each action called once its text has
        come, with the terminal to type on."""
        master, slave = pty.openpty()
        settings = termios.tcgetattr(slave)
        settings[1] &= ~termios.OPOST  # its bytes as written
        termios.tcsetattr(slave, termios.TCSANOW, settings)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(TERM=term, KST90_COM_DIR=self.com_dir, KST90_NO_HISTORY="1",
                   KST90_WINDOWS_DIR=os.path.join(self.work, "no-windows"))
        program = subprocess.Popen([os.environ["KST_PROGRAM"]] + arguments, stdin=slave,
                                   stdout=slave, stderr=slave, env=env, start_new_session=True)
        self.program = program  # for an action that signals it
        os.close(slave)
        output = b""
        pending = list(replies)
        end = time.monotonic() + RUN_LIMIT
        try:
            while time.monotonic() < end:
                ready, _, _ = select.select([master], [], [], 0.2)
                if ready:
                    try:
                        data = os.read(master, 65536)
                    except OSError:  # the program has closed its side
                        break
                    if not data:
                        break
                    output += data
                    if pending and pending[0][0] in output.decode("utf-8", "replace"):
                        pending.pop(0)[1](master)
                elif program.poll() is not None:
                    # The terminal hands the last bytes on a moment after the
                    # program has gone: a busy machine may take longer than a wait.
                    while select.select([master], [], [], 1.0)[0]:
                        try:
                            data = os.read(master, 65536)
                        except OSError:
                            break
                        if not data:
                            break
                        output += data
                    break
            else:
                self.fail("%s still running after %d s:\n%s"
                          % (arguments, RUN_LIMIT, output.decode("utf-8", "replace")[-2000:]))
        finally:
            if program.poll() is None:
                program.kill()
            program.wait()
            os.close(master)
        return program.returncode, output.decode("utf-8")

    def assertPlain(self, output):
        self.assertNotIn("\r", output)
        self.assertNotIn("\x1b", output)

    # The wizard from its first step to its result, Next taken by the
    # driver, No typed at the result: each screen printed when it changes
    # and never twice over, the steps in order, and the progress a line per
    # tenth, rising.
    def test_terminal_wizard(self):
        for way, (option, term) in PLAIN_WAYS.items():
            with self.subTest(way=way):
                self.attach_devices("wizard" + term)
                status, output = self.run_on_terminal(
                    option + ["--port", PORTS[0], "--lang", "en", "--fast"], term,
                    replies=[("<[Y]es>", lambda terminal: os.write(terminal, b"n"))])
                self.assertEqual(status, 0, output)
                self.assertPlain(output)
                screens = output.split("\n==== ")[1:]
                steps = [int(re.search(r"Step n\u00b0 (\d+) of 10", screen).group(1))
                         for screen in screens]
                self.assertEqual(sorted(set(steps)), list(range(1, 11)), output)
                self.assertEqual(steps, sorted(steps), "steps out of order:\n" + output)
                for before, after in zip(screens, screens[1:]):
                    self.assertNotEqual(before, after, "a screen printed twice over")
                for screen in screens:
                    percents = [int(p) for p in re.findall(r"^\[[#.]+\]\s+(\d+) %", screen, re.M)]
                    self.assertEqual(percents, sorted(set(percents)), screen)
                self.assertEqual(re.findall(r"^\[[#.]+\]\s+(\d+) %", screens[-2], re.M)[-1],
                                 "100", "the programming's last line")

    # Two devices at once: each port's lines in order, each once, its end
    # with what the device holds and what to run next, then the summary's
    # line for each port. On the same terminal without either,
    # the table is redrawn in place (which shows the terminal is one).
    def test_two_devices_at_once(self):
        arguments = ["--fast", "--port", PORTS[0], "--port", PORTS[1]]
        self.attach_devices("live")
        status, output = self.run_on_terminal(arguments, "xterm")
        self.assertEqual(status, 0, output)
        self.assertIn("\x1b[2A", output)
        told = ["waiting for the device to be switched on",
                "serial number 0412345678, variant 1, version 3.4, image A",
                "programming at 115200 baud"] + ["%d %%" % p for p in range(10, 100, 10)]
        for way, (option, term) in PLAIN_WAYS.items():
            with self.subTest(way=way):
                self.attach_devices("batch" + term)
                status, output = self.run_on_terminal(option + arguments, term)
                self.assertEqual(status, 0, output)
                self.assertPlain(output)
                lines = output.splitlines()
                for port in PORTS:
                    own = [line[len(port) + 2:] for line in lines if line.startswith(port + ": ")]
                    self.assertEqual(own[:-3], told, output)
                    self.assertRegex(own[-3], r"^updated in [\d.]+ s$")
                    # What the device now holds, and what to run for the next.
                    self.assertEqual(own[-2:], [
                        "The Satellite de la KST90 SII now holds: the whole image A, version 3.5.",
                        "Next: nothing for this device; for the next one: Kst90VIIMj3_5Daz "
                        "--port " + port])
                summary = [line for line in lines if not re.match(r"^COM\d+: ", line)]
                self.assertEqual(len(summary), 2, output)
                for port, line in zip(PORTS, summary):
                    self.assertRegex(line, r"^%s  0412345678  updated \([\d.]+ s\)$" % port)
                self.assertEqual(lines[-2:], summary, "the summary comes last")

    # --info with the device plugged in while the program waits for it:
    # the countdown a line a tick, each once and falling, then each of the
    # device's facts once, in order.
    def test_info(self):
        for way, (option, term) in PLAIN_WAYS.items():
            with self.subTest(way=way):
                plug_in = self.unplugged_line(self.attach_devices("info" + term))

                def later(_, plug_in=plug_in):
                    time.sleep(2)  # a few more ticks
                    plug_in()

                status, output = self.run_on_terminal(option + ["--info", "--port", PORTS[0]],
                                                      term, replies=[(" s left\n", later)])
                self.assertEqual(status, 0, output)
                self.assertPlain(output)
                lines = output.splitlines()
                left = [float(s) for s in re.findall(r"^Switch the .* on: ([\d.]+) s left$",
                                                     output, re.M)]
                self.assertGreater(len(left), 1, output)
                self.assertEqual(left, sorted(set(left), reverse=True), output)
                heads = [line.split(":")[0] for line in lines[len(left):]]
                self.assertEqual(heads, ["Model", "Variant", "Image", "Image SHA-256",
                                         "Serial number", "Firmware version", "Verdict"], output)

    # In French, the program's own words are French too: the terminal
    # wizard's progress line and, interrupted during programming, the
    # partial-image line on standard error; --info's countdown, fields and
    # verdict. No English of theirs is left.
    def test_french(self):
        english = [" left", "The update was cut short", "could not be switched", "Switch the",
                   "Model:", "Serial number", "Verdict:", "the wizard would"]
        self.attach_devices("french")

        def interrupt(_):
            self.program.send_signal(signal.SIGINT)

        status, output = self.run_on_terminal(
            ["--plain", "--lang", "fr", "--port", PORTS[0]], "xterm",
            replies=[("Etape n\u00b0 9 sur 10", lambda _: None), ("  reste ", interrupt)])
        self.assertEqual(status, 1, output)
        self.assertPlain(output)
        self.assertRegex(output, r"(?m)^\[[#.]+\]\s+\d+ %  reste \d+:\d\d$")
        self.assertRegex(output, "Le Satellite de la KST90 SII contient maintenant : l'image A "
                         "jusqu'au mot \\d+ sur \\d+, sans le tampon de version : il ne "
                         "d\u00e9marrera pas\\.\n\u00c0 faire : Kst90VIIMj3_5Daz --port COM\\d+\n")
        for words in english:
            self.assertNotIn(words, output)

        plug_in = self.unplugged_line(self.attach_devices("french-info"))

        def later(_):
            time.sleep(2)  # a few more ticks
            plug_in()

        status, output = self.run_on_terminal(["--plain", "--lang", "fr", "--info", "--port",
                                               PORTS[0]], "xterm", replies=[(" s\n", later)])
        self.assertEqual(status, 0, output)
        left = re.findall(r"(?m)^Allumez le Satellite de la KST90 SII : il reste (\d+,\d) s$",
                          output)
        self.assertGreater(len(left), 1, output)
        lines = output.splitlines()
        heads = [line.split(" :")[0] for line in lines[len(left):]]
        self.assertEqual(heads, ["Mod\u00e8le", "Variante", "Image", "SHA-256 de l'image",
                                 "Num\u00e9ro de s\u00e9rie", "Version du logiciel", "Verdict"],
                         output)
        self.assertRegex(lines[-1],
                         r"^Verdict :\s+l'assistant le mettrait \u00e0 jour en version 3.5$")
        for words in english:
            self.assertNotIn(words, output)


if __name__ == "__main__":
    unittest.main()
