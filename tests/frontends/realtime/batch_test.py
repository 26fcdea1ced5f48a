#!/usr/bin/env python3
"""Four devices at once, in real time: four kst90-sim on pseudo-terminals
named COM40 to COM43 in a COM folder of the test's own, and the program
given the four ports and --json. Each port's JSON lines are parsed and
checked against what the device went through; the devices updated hold
their images. Environment: KST_PROGRAM, KST_SIM, KST_SOURCE_DIR, KST_WORK.

  batch_test.py [unittest options]
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
# The simulated device's fixture and the HEX arithmetic are the Wine tests'.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine_serial"))
import wine_fixture  # noqa: E402
from program_test import expected_after_update, read_dump  # noqa: E402

RUN_LIMIT = 120  # s; the four updates take about 11 s with --fast


class BatchTest(unittest.TestCase):
    def setUp(self):
        self.work = os.environ["KST_WORK"]
        shutil.rmtree(self.work, ignore_errors=True)
        self.com_dir = os.path.join(self.work, "com")
        os.makedirs(self.com_dir, mode=0o700)
        self.devices = {}

    def device(self, com, options):
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work, "COM%d" % com, options)
        self.addCleanup(device.stop)
        os.symlink(device.pty, os.path.join(self.com_dir, "COM%d" % com))
        self.devices[com] = device
        return device

    def hex_file(self, name):
        return os.path.join(os.environ["KST_SOURCE_DIR"], "resources", name)

    def untouched(self, options):
        fresh = wine_fixture.Device(os.environ["KST_SIM"], self.work, "fresh", options)
        self.assertEqual(fresh.stop(), 0)
        return read_dump(fresh.dump_file)

    def test_four_devices_at_once_with_json_lines(self):
        # Options, outcome, status, image, version read (none once refused
        # on the serial number, which comes before the version).
        cases = {
            40: (["--variant", "1"], "updated", 0, "A", "3.4"),
            41: (["--variant", "4"], "updated", 0, "B", "3.4"),
            42: (["--serial", "399999999"], "serial-number", 11, "A", None),
            43: (["--unplug-after", "3000"], "transmission-failure", 3, "A", "3.4"),
        }
        before = {com: self.untouched(case[0]) for com, case in cases.items()}
        for com, (options, *_) in cases.items():
            self.device(com, ["--turnaround", "1"] + options)
        env = dict(os.environ, KST90_COM_DIR=self.com_dir, KST90_NO_HISTORY="1")
        command = [os.environ["KST_PROGRAM"], "--fast", "--json"]
        for com in cases:
            command += ["--port", "COM%d" % com]
        run = subprocess.run(command, env=env, capture_output=True, text=True, timeout=RUN_LIMIT,
                             check=False)
        # The first failed port in the order given: COM42's refusal.
        self.assertEqual(run.returncode, 11, run.stderr)

        events = {}
        for line in run.stdout.splitlines():
            event = json.loads(line)  # every line is one JSON object
            events.setdefault(event["port"], []).append(event)
        self.assertEqual(sorted(events), ["COM%d" % com for com in cases])
        for com, (_, outcome, status, image, version) in cases.items():
            with self.subTest(com=com):
                told = events["COM%d" % com]
                kinds = [event["event"] for event in told]
                self.assertEqual(kinds[0], "start")
                self.assertEqual(kinds[-1], "end")
                self.assertEqual(kinds.count("end"), 1)
                end = told[-1]
                self.assertEqual((end["outcome"], end["status"]), (outcome, status))
                self.assertEqual(end["image"], image)
                self.assertEqual(end["version_before"], version)
                self.assertGreater(end["seconds"], 0)
                if outcome == "updated":
                    percents = [event["percent"] for event in told if event["event"] == "progress"]
                    self.assertEqual(percents, list(range(10, 100, 10)))
                    self.assertEqual((end["version_after"], end["rate"]), ("3.5", 115200))
                    self.assertEqual(end["serial"], "0412345678")
                    device = self.devices[com]
                    self.assertEqual(device.stop(), 0)
                    expected = expected_after_update(
                        self.hex_file("firmware_%s.hex" % image.lower()), before[com])
                    self.assertEqual(read_dump(device.dump_file), expected)
                else:
                    self.assertNotIn("progress", kinds[:2])
                    self.assertEqual(end["version_after"], version)


if __name__ == "__main__":
    unittest.main()
