#!/usr/bin/env python3
"""The Windows program, unattended from its command line under Wine, updating
kst90-sim over Wine's serial ports (see wine_fixture.py). Runs on an X
display (xvfb-run). Besides the fixture's variables: KST_PROGRAM (the .exe)
and KST_SOURCE_DIR (for the HEX files).

  program_test.py [unittest options] [ProgramOverWineTest.test_name ...]
"""

import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_fixture  # noqa: E402

# Exit statuses of the program.
UPDATED = 0
TRANSMISSION_FAILURE = 3
NO_ANSWER = 4
SERIAL_OUT_OF_RANGE = 11

# What the program says when --fast could not have its rate.
FALLBACK_NOTICE = "The line could not be switched to 115200 baud: programming at 9600 baud."

# Longer than a whole update takes at 9600 baud (about 40 s).
RUN_LIMIT = 150

# Commands that change the device's memories.
WRITE_COMMANDS = {139, 141, 144, 145}


def read_dump(path):
    """(program words, data bytes) from a kst90-sim dump."""
    program, data = [], []
    target = program
    with open(path, encoding="ascii") as dump:
        for line in dump:
            if line.startswith("data memory"):
                target = data
            elif re.match(r"^[0-9A-F]+:", line):
                target.extend(int(cell, 16) for cell in line.split()[1:])
    return program, data


def expected_after_update(hex_file, before):
    """What a device holding before holds once the image is in it, version 3.5."""
    program, data = list(before[0]), list(before[1])
    with open(hex_file, encoding="ascii") as records:
        for line in records:
            line = line.strip()
            if len(line) < 11 or int(line[7:9], 16) != 0:
                continue
            count = int(line[1:3], 16)
            word = int(line[3:7], 16) // 2
            for k in range(count // 2):
                low = int(line[9 + 4 * k:11 + 4 * k], 16)
                high = int(line[11 + 4 * k:13 + 4 * k], 16)
                if 48 <= word < 8192:
                    program[word + k] = low | high << 8
                if word >= 8448:
                    data[word - 8448 + k] = low
    data[126], data[127] = 3, 5
    return program, data


class ProgramOverWineTest(unittest.TestCase):
    def setUp(self):
        for variable in ("KST_SIM", "KST_SHIM", "KST_WINE_PREFIX", "KST_PROGRAM"):
            self.assertTrue(os.path.exists(os.environ.get(variable, "")),
                            "%s: %s (build the linux preset first)"
                            % (variable, os.environ.get(variable)))
        prefix = os.environ["KST_WINE_PREFIX"]
        self.work = os.path.join(os.path.dirname(prefix), "runs", self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.wine = wine_fixture.WineSession(prefix, os.environ["KST_SHIM"], self.work)
        self.addCleanup(self.wine.close)
        self.devices = 0
        self.adapters = 0

    def device(self, com, options):
        """kst90-sim attached as COM<com>, the maker's adapter."""
        self.devices += 1
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work,
                                     "device%d" % self.devices, options)
        self.addCleanup(device.stop)
        self.wine.attach(com, device.pty, adapter_index=self.adapters)
        self.adapters += 1
        return device

    def untouched(self, options):
        """The memories of a device started with options, before any session."""
        self.devices += 1
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work,
                                     "fresh%d" % self.devices, options)
        self.assertEqual(device.stop(), 0, device.output())
        return read_dump(device.dump_file)

    def start_program(self, com, answer, options=(), env=None):
        output = os.path.join(self.work, "program-COM%d.out" % com)
        command = [os.environ["KST_PROGRAM"], "--port", "COM%d" % com, answer, "--lang", "en"]
        return self.wine.start(command + list(options), output, env)

    def program_output(self, com):
        with open(os.path.join(self.work, "program-COM%d.out" % com), encoding="utf-8",
                  errors="replace") as out:
            return out.read()

    def finish_program(self, process):
        started = time.monotonic()
        status = self.wine.finish(process, RUN_LIMIT)
        return status, time.monotonic() - started

    def stopped(self, device):
        """The device's memories once it has stopped."""
        self.assertEqual(device.stop(), 0, device.output())
        return read_dump(device.dump_file)

    def hex_file(self, name):
        return os.path.join(os.environ["KST_SOURCE_DIR"], "resources", name)

    def assertMemories(self, actual, expected):
        # Whole lists compared; the first differing address is what matters.
        for name, got, want in zip(("program", "data"), actual, expected):
            diff = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), None)
            self.assertEqual(len(got), len(want), name)
            self.assertIsNone(diff, "%s memory differs first at %s" % (name, diff))

    # Images A and B at once, one device and one program each, and image A
    # again with the line switched to 115200 baud for programming.
    def test_full_update_of_each_image(self):
        cases = [(63, ["--variant", "1"], "firmware_a.hex", []),
                 (64, ["--variant", "4"], "firmware_b.hex", []),
                 (68, ["--variant", "1"], "firmware_a.hex", ["--fast"])]
        runs = []
        for com, options, image, _ in cases:
            before = self.untouched(options)
            runs.append((self.device(com, options), before, image))
        programs = [self.start_program(com, "--yes", fast) for com, _, _, fast in cases]
        for program, (device, before, image) in zip(programs, runs):
            status, _ = self.finish_program(program)
            self.assertEqual(status, UPDATED, device.output()[-2000:])
            self.assertMemories(self.stopped(device),
                                expected_after_update(self.hex_file(image), before))
        # The rate read back after SetCommState was the one asked for.
        self.assertNotIn(FALLBACK_NOTICE, self.program_output(68))

    # --fast through an adapter whose driver keeps 9600 and reports success
    # (a preloaded shim does that to the pseudo-terminal): GetCommState gives
    # it away before the loader moves, and the update goes on at 9600.
    def test_fast_through_an_adapter_that_keeps_9600(self):
        before = self.untouched([])
        device = self.device(69, [])
        shims = os.environ["KST_RATE_SHIM"] + ":" + os.environ["KST_SHIM"]
        status, _ = self.finish_program(
            self.start_program(69, "--yes", ["--fast"], env={"LD_PRELOAD": shims}))
        self.assertEqual(status, UPDATED, self.program_output(69))
        self.assertIn(FALLBACK_NOTICE, self.program_output(69))
        self.assertMemories(self.stopped(device),
                            expected_after_update(self.hex_file("firmware_a.hex"), before))

    # Serial number out of range: refused, and nothing written.
    def test_refusal_writes_nothing(self):
        options = ["--serial", "399999999"]
        before = self.untouched(options)
        device = self.device(65, options)
        status, _ = self.finish_program(self.start_program(65, "--yes"))
        self.assertEqual(status, SERIAL_OUT_OF_RANGE)
        after = self.stopped(device)
        sent = [byte for direction, byte in device.log() if direction == "->"]
        self.assertTrue(sent, "the program never spoke to the device")
        self.assertFalse(WRITE_COMMANDS & set(sent), "a write command went to the device")
        self.assertMemories(after, before)

    # The device falls silent mid-programming: transmission failure, no
    # version stamp. A second run on the same device updates it.
    def test_device_silent_mid_programming_then_second_run(self):
        before = self.untouched([])
        first = self.device(66, ["--silent-after", "2000"])
        status, _ = self.finish_program(self.start_program(66, "--no"))
        self.assertEqual(status, TRANSMISSION_FAILURE)
        part = self.stopped(first)
        self.assertEqual(part[1][126:128], [3, 4], "version stamped after a failure")
        self.assertNotEqual(part[0], before[0], "nothing was programmed before the silence")

        second = self.device(66, ["--load", first.dump_file])
        status, _ = self.finish_program(self.start_program(66, "--yes"))
        self.assertEqual(status, UPDATED, second.output()[-2000:])
        self.assertMemories(self.stopped(second),
                            expected_after_update(self.hex_file("firmware_a.hex"), before))

    # Another program holds the port: every attempt to open it fails, the
    # power-on wait ends as for a device that does not answer, and the
    # program ends rather than waiting.
    def test_port_held_by_another_program(self):
        device = self.device(67, [])
        holder = wine_fixture.PortHolder(device.pty)
        self.addCleanup(holder.release)
        status, seconds = self.finish_program(self.start_program(67, "--yes"))
        self.assertEqual(status, NO_ANSWER)
        self.assertLess(seconds, 90)
        self.assertEqual([b for d, b in device.log() if d == "->"], [])

    # Four devices at once from the .exe's command line, its JSON lines
    # written to the output it was given: two updated, one refused, one
    # silent mid-programming; the status is the first failed port's.
    def test_four_devices_at_once(self):
        cases = {70: (["--variant", "1"], "updated", "firmware_a.hex"),
                 71: (["--variant", "4"], "updated", "firmware_b.hex"),
                 72: (["--serial", "399999999"], "serial-number", None),
                 73: (["--silent-after", "2000"], "transmission-failure", None)}
        runs = {}
        for com, (options, _, image) in cases.items():
            before = self.untouched(options) if image else None
            runs[com] = (self.device(com, options), before)
        output = os.path.join(self.work, "batch.out")
        command = [os.environ["KST_PROGRAM"], "--json", "--fast"]
        for com in cases:
            command += ["--port", "COM%d" % com]
        status, _ = self.finish_program(self.wine.start(command, output))
        self.assertEqual(status, SERIAL_OUT_OF_RANGE)
        with open(output, encoding="utf-8") as lines:
            ends = {event["port"]: event for event in map(json.loads, lines)
                    if event["event"] == "end"}
        for com, (_, outcome, image) in cases.items():
            self.assertEqual(ends["COM%d" % com]["outcome"], outcome, ends)
            device, before = runs[com]
            if image:
                self.assertMemories(self.stopped(device),
                                    expected_after_update(self.hex_file(image), before))

    def press(self, window, keys, shot):
        """keys pressed on the window through the X server, as a keyboard
        presses them, once the window has the input focus; then a moment
        for the program to follow, and a picture of the screen in the
        test's folder to look at when the test fails."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "--delay", "200"]
                       + keys, check=True, timeout=30)
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", os.path.join(self.work, shot + ".png")],
                       check=False, timeout=30)

    # A whole update by the keyboard alone, in English, from the language
    # step to the result: Shift+Tab from Quit to the language list and Down
    # to English, Alt+N through the steps (with time on the port step for
    # the adapter's port to be found and chosen), Alt+C to connect, and once
    # the update has ended, Alt+N: no other device. The program has no
    # option that would answer or pick for it.
    def test_whole_update_by_keyboard(self):
        before = self.untouched([])
        device = self.device(74, [])
        histories = os.path.join(os.environ["KST_WINE_PREFIX"], "drive_c", "users", "*",
                                 "AppData", "Local", "kst90", "history.csv")

        def attempts_on_the_port():
            lines = []
            for path in glob.glob(histories):
                with open(path, encoding="utf-8", errors="replace") as history:
                    lines += [line for line in history if ",COM74," in line]
            return lines

        earlier = len(attempts_on_the_port())
        program = self.wine.start([os.environ["KST_PROGRAM"]],
                                  os.path.join(self.work, "program-COM74.out"))
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", r"V3\.5"],
                               capture_output=True, text=True, timeout=60, check=True)
        window = found.stdout.split()[0]
        time.sleep(2)  # the first paint, and the port scan's first round
        self.press(window, ["shift+Tab", "Down"], "1-english")
        self.press(window, ["alt+n"] * 4, "2-port-step")
        time.sleep(3)  # the port's entry shows up and is chosen
        self.press(window, ["alt+n"], "3-launch-step")
        self.press(window, ["alt+c"], "4-connection")
        end = time.monotonic() + RUN_LIMIT
        while len(attempts_on_the_port()) == earlier:
            self.assertIsNone(program.poll(), "the program ended during the update")
            self.assertLess(time.monotonic(), end, "no attempt on COM74 in the history")
            time.sleep(1)
        self.press(window, ["alt+n"], "5-no-other-device")
        status, _ = self.finish_program(program)
        self.assertEqual(status, UPDATED, self.program_output(74))
        self.assertIn(",updated,", attempts_on_the_port()[-1])
        self.assertMemories(self.stopped(device),
                            expected_after_update(self.hex_file("firmware_a.hex"), before))


if __name__ == "__main__":
    # A time-out's SIGTERM still runs the cleanups: nothing is left running.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    unittest.main()
