#!/usr/bin/env python3
"""A station's shift with --receipts-to against the throwaway cluster: the
server stopped in the middle of the shift and started again, every unit of
the history on the server once under the station's name and operator, the
screen counting what waits, and nothing left in the outbox; the server
stopped at the shift's end, the status saying receipts wait, and the next
run sending them.
Environment: KST_PROGRAM, KST_SIM, KST_SOURCE_DIR, KST_WORK, KST_PG_DIR.
"""

import csv
import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no cache beside the sources
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "frontends", "realtime"))
sys.path.insert(0, os.path.join(HERE, "..", "frontends", "wine_serial"))
import station_test  # noqa: E402
import wine_fixture  # noqa: E402

CLUSTER = os.environ.get("KST_PG_DIR", "")


def cluster(command):
    subprocess.run([os.path.join(os.environ["KST_SOURCE_DIR"], "scripts", "pg_cluster.sh"),
                    command, CLUSTER], check=True)


def psql(database, sql):
    port = open(os.path.join(CLUSTER, "port")).read().strip()
    return subprocess.run(["psql", "-X", "-A", "-t", "-h", os.path.join(CLUSTER, "socket"),
                           "-p", port, "-U", "kst90", "-d", database, "-c", sql],
                          check=True, capture_output=True, text=True,
                          env=dict(os.environ, PGOPTIONS="--client-min-messages=warning")
                          ).stdout.strip()


class ReceiptsShiftTest(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(os.environ["KST_WORK"], self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        self.com_dir = os.path.join(self.work, "com")
        os.makedirs(self.com_dir, mode=0o700)
        self.env = dict(os.environ, KST90_COM_DIR=self.com_dir,
                        XDG_DATA_HOME=os.path.join(self.work, "data"))
        self.env.pop("KST90_NO_HISTORY", None)
        psql("postgres", "DROP DATABASE IF EXISTS shift WITH (FORCE)")
        psql("postgres", "CREATE DATABASE shift")
        self.uri = "host=%s port=%s user=kst90 dbname=shift" % (
            os.path.join(CLUSTER, "socket"), open(os.path.join(CLUSTER, "port")).read().strip())
        subprocess.run([os.environ["KST_PROGRAM"], "--receipts-init", self.uri], check=True,
                       env=self.env, capture_output=True)

    def device(self, com, options):
        device = wine_fixture.Device(os.environ["KST_SIM"], self.work, "COM%d" % com,
                                     ["--turnaround", "0", "--com", str(com)] + options,
                                     env=self.env)
        self.addCleanup(device.stop)
        return device

    def test_the_server_stopped_mid_shift_gets_every_unit_when_back(self):
        ports = (50, 51)
        for com in ports:
            self.device(com, ["--swap-time", "4000", "--units", "3"])
        args = [os.environ["KST_PROGRAM"], "--station", "--fast", "--json",
                "--receipts-to", self.uri, "--station-id", "bench-7", "--operator", "Ana"]
        for com in ports:
            args += ["--port", "COM%d" % com]
        station = station_test.Station(args, self.env)
        self.addCleanup(lambda: station.process.poll() is None and station.process.kill())

        def ended(count):
            return lambda events: sum(e["event"] == "end" for e in events) >= count

        station.wait_for(ended(1))
        cluster("stop")
        try:
            station.wait_for(ended(4))
        finally:
            cluster("restart")
        station.wait_for(ended(6))
        # The screen's count of receipts waiting for the server goes back to 0.
        station.wait_for(lambda events: [e["waiting"] for e in events
                                         if e["event"] == "receipts"][-1:] == [0])
        station.signal(signal.SIGTERM)
        status, errors = station.finish()
        self.assertEqual(status, 0, errors)
        self.assertIn("Receipts' server: ", errors)

        history = os.path.join(self.work, "data", "kst90", "history.csv")
        with open(history, encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 6)
        uuids = sorted(row["UUID"] for row in rows)
        self.assertEqual(psql("shift", "SELECT uuid FROM receipts ORDER BY uuid").split(),
                         uuids)
        self.assertEqual(psql("shift", "SELECT count(DISTINCT serial_number) FROM receipts"), "3")
        self.assertEqual(psql("shift", "SELECT DISTINCT station_id || '/' || operator "
                                       "FROM receipts"), "bench-7/Ana")
        # The screen counted the receipts held back while the server was away.
        waiting = [e["waiting"] for e in station.events if e["event"] == "receipts"]
        self.assertGreater(max(waiting), 0, waiting)
        total = [e for e in station.events if e["event"] == "total"][0]
        self.assertEqual(total["not_on_server"], 0, total)
        self.assert_outbox_empty()

    def assert_outbox_empty(self):
        queue = os.path.join(self.work, "data", "kst90")
        pending = [name for name in os.listdir(queue) if name.endswith(".queue")]
        for name in pending:
            self.assertEqual(os.path.getsize(os.path.join(queue, name)), 0, name)

    def test_a_shift_ending_with_the_server_away_says_so_and_the_next_run_sends(self):
        self.device(52, ["--swap-time", "60000", "--units", "1"])
        args = [os.environ["KST_PROGRAM"], "--station", "--fast", "--json",
                "--receipts-to", self.uri, "--port", "COM52"]
        cluster("stop")
        try:
            station = station_test.Station(args, self.env)
            self.addCleanup(lambda: station.process.poll() is None and station.process.kill())
            station.wait_for(lambda events: any(e["event"] == "end" for e in events))
            station.signal(signal.SIGTERM)
            status, errors = station.finish()
        finally:
            cluster("restart")
        # The unit passed; the status says its receipt waits.
        self.assertEqual(station.ends("COM52")[0]["outcome"], "updated")
        self.assertEqual(status, 6, errors)
        total = [e for e in station.events if e["event"] == "total"][0]
        self.assertEqual((total["not_on_server"], total["status"]), (1, 6), total)
        self.assertIn("1 receipt is not on the receipts' server yet", errors)
        self.assertEqual(psql("shift", "SELECT count(*) FROM receipts"), "0")

        # The next run, with no device at all, sends it before it ends.
        station = station_test.Station(args, self.env)
        self.addCleanup(lambda: station.process.poll() is None and station.process.kill())
        station.wait_for(lambda events: any(e["event"] == "receipts" and e["waiting"] == 0
                                            for e in events))
        station.signal(signal.SIGTERM)
        status, errors = station.finish()
        self.assertEqual(status, 0, errors)
        self.assertEqual(psql("shift", "SELECT count(*) FROM receipts"), "1")
        self.assert_outbox_empty()


if __name__ == "__main__":
    unittest.main()
