#!/usr/bin/env python3
"""A production station in real time: kst90-sim benches of devices (--units,
--swap-time) on pseudo-terminals named COMn in a COM folder of the test's
own, and the program run with --station --json until it is signalled. One
shift of several ports and devices per port, one port's adapter pulled out
in the middle of it; then the two-step end of a shift. Environment:
KST_PROGRAM, KST_SIM, KST_SOURCE_DIR, KST_WORK.

  station_test.py [unittest options]
"""

import csv
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine_serial"))
import wine_fixture  # noqa: E402
from program_test import expected_after_update, read_dump  # noqa: E402

LIMIT = 60  # s, for any one wait; a shift below takes about 30 s with --fast
KINDS = {"updated": "updated", "already-updated": "already_updated",
         "transmission-failure": "failed", "cut-short": "failed"}


class Station:
    """The program with --station --json, its events read as they come."""

    def __init__(self, args, env):
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            event = json.loads(line)  # every line is one JSON object
            with self.lock:
                self.events.append(event)
                self.lock.notify_all()

    def wait_for(self, test):
        """Waits until test(events) holds."""
        with self.lock:
            if not self.lock.wait_for(lambda: test(self.events), timeout=LIMIT):
                raise AssertionError("not within %d s: %s" % (LIMIT, self.events))

    def ends(self, port):
        return [e for e in self.events if e["event"] == "end" and e["port"] == port]

    def signal(self, number):
        self.process.send_signal(number)

    def finish(self):
        status = self.process.wait(timeout=LIMIT)
        self.reader.join(timeout=10)
        return status, self.process.stderr.read()


class StationTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(os.environ["KST_WORK"], self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        self.com_dir = os.path.join(self.work, "com")
        os.makedirs(self.com_dir, mode=0o700)
        self.env = dict(os.environ, KST90_COM_DIR=self.com_dir,
                        XDG_DATA_HOME=os.path.join(self.work, "data"))
        self.env.pop("KST90_NO_HISTORY", None)

    def device(self, com, options):
        # The device attaches itself, so that its link goes when its line
        # hangs up, as a pulled adapter's device node does: a link left behind
        # would name whichever terminal takes the number next (another test's).
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work, "COM%d" % com,
                                     ["--turnaround", "0", "--com", str(com)] + options,
                                     env=self.env)
        self.addCleanup(device.stop)
        return device

    def station(self, ports, extra=()):
        args = [os.environ["KST_PROGRAM"], "--station", "--fast", "--json"] + list(extra)
        for com in ports:
            args += ["--port", "COM%d" % com]
        station = Station(args, self.env)
        self.addCleanup(lambda: station.process.poll() is None and station.process.kill())
        return station

    def untouched(self, variant):
        """What a device of the variant holds before any update."""
        fresh = wine_fixture.Device(os.environ["KST_SIM"], self.work, "fresh%d" % variant,
                                    ["--variant", str(variant)])
        self.assertEqual(fresh.stop(), 0)
        return read_dump(fresh.dump_file)

    def history(self):
        with open(os.path.join(self.work, "data", "kst90", "history.csv"), encoding="utf-8") as f:
            return f.read().splitlines()[1:]

    def check_summary(self, station, status):
        """The summary adds up: each port's units are its end events, the kinds
        their outcomes, and the total the ports' sum."""
        summaries = {e["port"]: e for e in station.events if e["event"] == "summary"}
        total = [e for e in station.events if e["event"] == "total"]
        self.assertEqual(len(total), 1)
        total = total[0]
        self.assertEqual(total["status"], status)
        for field in ("units", "updated", "already_updated", "refused", "failed"):
            self.assertEqual(total[field], sum(s[field] for s in summaries.values()), field)
        for port, summary in summaries.items():
            ends = station.ends(port)
            self.assertEqual(summary["units"], len(ends), port)
            outcomes = {}
            for end in ends:
                outcomes[end["outcome"]] = outcomes.get(end["outcome"], 0) + 1
            self.assertEqual(summary["outcomes"], outcomes, port)
            for kind in ("updated", "already_updated", "failed"):
                self.assertEqual(summary[kind], sum(n for outcome, n in outcomes.items()
                                                    if KINDS[outcome] == kind), (port, kind))
            if ends:
                seconds = [end["seconds"] for end in ends]
                self.assertAlmostEqual(summary["slowest_seconds"], max(seconds), delta=0.11)
                self.assertAlmostEqual(summary["mean_seconds"], sum(seconds) / len(seconds),
                                       delta=0.11)
        return summaries

    def check_records_agree(self, station, history, report):
        """The JSON, the history and the shift report tell the same units, by
        UUID, with real times; a serial number seen before is a repeat."""
        ends = [e for e in station.events if e["event"] == "end"]
        by_uuid = {e["uuid"]: e for e in ends}
        self.assertEqual(len(by_uuid), len(ends))
        for end in ends:
            self.assertFalse(end["started"].startswith("1970"), end)
        self.assertEqual({row[19] for row in csv.reader(history)}, set(by_uuid))
        with open(report, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Station,Line 2\nOperator,M. Dupont\n", text)
        _, _, rest = text.partition("\n\nDate and time,")
        units, _, totals = rest.partition("\n\nEnded (UTC),")
        rows = units.splitlines()[1:]
        self.assertEqual({row[19] for row in csv.reader(rows)}, set(by_uuid))
        self.assertIn("Units,%d\n" % len(ends), totals)
        serials = [e["serial"] for e in sorted(ends, key=lambda e: e["started"])]
        repeats = len(serials) - len(set(serials))
        total = [e for e in station.events if e["event"] == "total"][0]
        self.assertEqual(total["repeats"], repeats)
        self.assertIn("Repeats,%d\n" % repeats, totals)
        with open(report + ".txt", encoding="utf-8") as f:
            self.assertIn("Operator: M. Dupont", f.read())

    def test_a_shift_with_one_adapter_pulled_out_in_the_middle(self):
        hex_file = os.path.join(os.environ["KST_SOURCE_DIR"], "resources", "firmware_%s.hex")
        fresh = {variant: self.untouched(variant) for variant in (1, 4)}
        bench = ["--swap-time", "1000"]
        devices = {
            40: self.device(40, bench + ["--units", "3"]),
            # Pulled out some way into its second device, and never back.
            41: self.device(41, bench + ["--units", "3", "--variant", "4",
                                         "--unplug-after", "40000"]),
            # Devices that have the new version already: counted, never programmed.
            42: self.device(42, bench + ["--units", "2", "--version", "3.5"]),
        }
        report = os.path.join(self.work, "shift.csv")
        station = self.station(devices, ["--station-id", "Line 2", "--operator", "M. Dupont",
                                         "--report", report])
        station.wait_for(lambda events: len(station.ends("COM40")) == 3 and
                         len(station.ends("COM41")) == 2 and len(station.ends("COM42")) == 2)
        station.signal(signal.SIGTERM)
        status, errors = station.finish()
        # The first unit that failed: COM41's second.
        self.assertEqual(status, 3, errors)

        ends = {com: station.ends("COM%d" % com) for com in devices}
        self.assertEqual([e["outcome"] for e in ends[40]], ["updated"] * 3)
        self.assertEqual([e["outcome"] for e in ends[41]], ["updated", "transmission-failure"])
        self.assertEqual([e["outcome"] for e in ends[42]], ["already-updated"] * 2)
        # Each its own device, by serial number, with the receipt fields of a batch's end.
        for com in devices:
            self.assertEqual([e["serial"] for e in ends[com]],
                             ["%010d" % (412345678 + k) for k in range(len(ends[com]))])
        for end in ends[40] + ends[41][:1]:
            self.assertEqual((end["version_before"], end["version_after"], end["rate"]),
                             ("3.4", "3.5", 115200))
        self.assertTrue(any(e["event"] == "port" and e["port"] == "COM41" and
                            e["state"] == "unavailable" for e in station.events))

        summaries = self.check_summary(station, 3)
        self.assertGreater(summaries["COM40"]["units_per_hour"], 0)
        # One history line per unit, written as each ended.
        lines = self.history()
        self.assertEqual(len(lines), 7, lines)
        self.assertEqual(sum(",updated," in line for line in lines), 4)
        self.check_records_agree(station, lines, report)

        for device in devices.values():
            device.stop()
        # Every unit updated holds its image, over its own serial number.
        for com, variant, units in ((40, 1, 3), (41, 4, 1)):
            for unit in range(1, units + 1):
                program, data = fresh[variant]
                data = list(data)
                serial = 412345678 + unit - 1
                data[120:124] = [(serial >> (8 * i)) & 0xFF for i in range(4)]
                expected = expected_after_update(hex_file % ("a" if variant == 1 else "b"),
                                                 (program, data))
                self.assertEqual(read_dump(devices[com].dump_file + ".%d" % unit), expected,
                                 "COM%d unit %d" % (com, unit))

    def test_the_first_request_lets_units_finish_the_second_cuts_them_short(self):
        self.device(45, ["--units", "1", "--turnaround", "20"])  # slow: still programming
        self.device(46, ["--units", "1"])
        self.device(47, ["--silent"])  # a port nobody switches a device on at
        station = self.station([45, 46, 47])
        def programming(port):
            return any(e["event"] == "programming" and e["port"] == port for e in station.events)

        station.wait_for(lambda events: programming("COM45") and programming("COM46"))
        station.signal(signal.SIGINT)
        station.wait_for(lambda events: station.ends("COM46"))
        self.assertEqual(station.ends("COM46")[0]["outcome"], "updated")
        self.assertEqual(station.ends("COM45"), [])  # still under way
        station.signal(signal.SIGINT)
        status, errors = station.finish()
        self.assertEqual(status, 1, errors)
        self.assertEqual([e["outcome"] for e in station.ends("COM45")], ["cut-short"])
        self.assertIn("COM45: The update was cut short during programming", errors)
        self.assertEqual([e["cut_short"] for e in station.events
                          if e["event"] == "shift-ending"], [False, True])
        summaries = self.check_summary(station, 1)
        self.assertEqual(summaries["COM47"]["units"], 0)
        self.assertEqual(len(self.history()), 2)


if __name__ == "__main__":
    unittest.main()
