#!/usr/bin/env python3
"""A production station in real time: kst90-sim benches of devices (--units,
--swap-time) on pseudo-terminals named COMn in a COM folder of the test's
own, and the program run with --station --json until it is signalled. One
shift of four ports: a device updated and left powered, a bench whose
adapter is pulled out during its second device, a device already updated
and one that never gives the loader's answer, every serial number seen
again a repeat; its report, history and JSON agree unit for unit. Then the
two-step end of a shift. Environment:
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

LIMIT = 60  # s, for any one wait; a shift below takes about 20 s with --fast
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
        UUID, with the same serial number, outcome and time and real start
        times; a serial number seen before is a repeat in both files, and the
        report's totals are the JSON's."""
        ends = [e for e in station.events if e["event"] == "end"]
        by_uuid = {e["uuid"]: e for e in ends}
        self.assertEqual(len(by_uuid), len(ends))
        for end in ends:
            self.assertFalse(end["started"].startswith("1970"), end)
        with open(report, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Station,Line 2\nOperator,M. Dupont\n", text)
        _, _, rest = text.partition("\n\nDate and time,")
        units, _, totals = rest.partition("\n\nEnded (UTC),")
        heading = next(csv.reader(["Date and time," + units.splitlines()[0]]))
        column = {name: heading.index(name) for name in
                  ("Serial number", "Outcome", "Seconds", "UUID", "Repeat of")}
        repeat_of = {}  # by UUID, as the history has it
        for rows in (history, units.splitlines()[1:]):
            rows = list(csv.reader(rows))
            self.assertEqual(sorted(row[column["UUID"]] for row in rows), sorted(by_uuid))
            for row in rows:
                end = by_uuid[row[column["UUID"]]]
                self.assertEqual((row[column["Serial number"]], row[column["Outcome"]],
                                  float(row[column["Seconds"]])),
                                 (end["serial"], end["words"], end["seconds"]))
                self.assertEqual(repeat_of.setdefault(end["uuid"], row[column["Repeat of"]]),
                                 row[column["Repeat of"]], end)
        # Of the units of one serial number, the first seen is no repeat and
        # the others are repeats of its start.
        first = {}
        for uuid, repeat in repeat_of.items():
            if not repeat:
                self.assertNotIn(by_uuid[uuid]["serial"], first)
                first[by_uuid[uuid]["serial"]] = by_uuid[uuid]["started"]
        for uuid, repeat in repeat_of.items():
            self.assertIn(repeat, ("", first[by_uuid[uuid]["serial"]]))
        total = [e for e in station.events if e["event"] == "total"][0]
        for name, field in (("Units", "units"), ("Updated", "updated"),
                            ("Already updated", "already_updated"), ("Refused", "refused"),
                            ("Failed", "failed"), ("Repeats", "repeats")):
            self.assertIn("\n%s,%d\n" % (name, total[field]), totals)
        self.assertEqual(total["units"], len(ends))
        self.assertEqual(total["repeats"], len(ends) - len(first))
        with open(report + ".txt", encoding="utf-8") as f:
            self.assertIn("Operator: M. Dupont", f.read())

    def test_a_shift_of_four_ports_told_alike_by_the_report_the_history_and_the_json(self):
        hex_file = os.path.join(os.environ["KST_SOURCE_DIR"], "resources", "firmware_%s.hex")
        fresh = {variant: self.untouched(variant) for variant in (1, 4)}
        # Every device starts at the same serial number: each after the
        # first to be seen is a repeat, on whichever port.
        devices = {
            # Left powered after its update: one unit, however long it answers.
            40: self.device(40, []),
            # A bench: the next device is switched on after the port has seen
            # the last one gone (two silent wake-up ticks, the second one's
            # answer awaited until about 3.3 s after the leave). Its adapter
            # is pulled out some way into the second device, and never back.
            41: self.device(41, ["--swap-time", "4000", "--units", "2", "--variant", "4",
                                 "--unplug-after", "40000"]),
            # A device that has the new version already: counted, never programmed.
            42: self.device(42, ["--version", "3.5"]),
            # A device that answers every wake-up with bytes, never the loader's.
            43: self.device(43, ["--garbage"]),
        }
        report = os.path.join(self.work, "shift.csv")
        station = self.station(devices, ["--station-id", "Line 2", "--operator", "M. Dupont",
                                         "--report", report])
        def port_state(port, state):
            return any(e["event"] == "port" and e["port"] == port and e["state"] == state
                       for e in station.events)

        station.wait_for(lambda events: len(station.ends("COM40")) == 1 and
                         len(station.ends("COM41")) == 2 and len(station.ends("COM42")) == 1 and
                         port_state("COM41", "unavailable") and
                         port_state("COM43", "not-answering"))
        station.signal(signal.SIGTERM)
        status, errors = station.finish()
        # The first unit that failed: COM41's second.
        self.assertEqual(status, 3, errors)

        ends = {com: station.ends("COM%d" % com) for com in devices}
        self.assertEqual([e["outcome"] for e in ends[40]], ["updated"])
        self.assertEqual([e["outcome"] for e in ends[41]], ["updated", "transmission-failure"])
        self.assertEqual([e["outcome"] for e in ends[42]], ["already-updated"])
        self.assertEqual(ends[43], [])
        # Still answering at the end of the shift: never seen removed.
        self.assertFalse(port_state("COM40", "removed"))
        # Each its own device, by serial number, with the receipt fields of a batch's end.
        for com in devices:
            self.assertEqual([e["serial"] for e in ends[com]],
                             ["%010d" % (412345678 + k) for k in range(len(ends[com]))])
        for end in ends[40] + ends[41][:1]:
            self.assertEqual((end["version_before"], end["version_after"], end["rate"]),
                             ("3.4", "3.5", 115200))

        summaries = self.check_summary(station, 3)
        self.assertGreater(summaries["COM40"]["units_per_hour"], 0)
        self.assertEqual(summaries["COM43"]["units"], 0)
        # One history line per unit, written as each ended.
        lines = self.history()
        self.assertEqual(len(lines), 4, lines)
        self.check_records_agree(station, lines, report)

        for device in devices.values():
            device.stop()
        # Every unit updated holds its image, over its own serial number.
        for dump, variant in ((devices[40].dump_file, 1), (devices[41].dump_file + ".1", 4)):
            program, data = fresh[variant]
            data = list(data)
            data[120:124] = [(412345678 >> (8 * i)) & 0xFF for i in range(4)]
            expected = expected_after_update(hex_file % ("a" if variant == 1 else "b"),
                                             (program, data))
            self.assertEqual(read_dump(dump), expected, dump)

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
