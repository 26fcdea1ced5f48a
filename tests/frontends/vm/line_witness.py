"""The line settings a guest's serial driver programmed, read from QEMU's trace.

QEMU reports each setting the guest writes into its 16550 (serial_update_
parameters, with serial_write for the registers) and its FTDI adapter
(usb_serial_set_baud, usb_serial_set_data, usb_serial_handle_control). The
drivers pass through halfway states while they reprogram a line (the 8250
sets the format before the divisor, ftdi_sio the format before the rate),
so only the state a driver leaves the line in counts:

- 16550: after an LCR write that closes the divisor latch (the end of
  set_termios); every byte written to the transmitter is also tagged with
  the settings and the modem control register then in force;
- FTDI: after the flow-control request that ends each set_termios.

The guest puts the port at MARKER (1200 baud 7N2, which no program here
uses) before each program runs, and a program puts back what it found at
close, so a session is the settled states between a MARKER and the next
(or the adapter's reset when it is unplugged). Every test reads its whole
trace so: a setting other than the expected ones fails the test, whatever
the simulated device made of the bytes (a pty carries no parity at all).

  line_witness.py TRACE_FILE    prints the sessions of a trace
"""

import re
import sys

MARKER = (1200, "N", 7, 2)

_EVENT = re.compile(r"^(?:\d+@[\d.]+:)?(\w+) (.*)$")
_UART_PARAMETERS = re.compile(r"baudrate=(\d+) parity='(\w)' data=(\d) stop=(\d)")
_UART_WRITE = re.compile(r"write addr 0x([0-9a-f]+) val 0x([0-9a-f]+)")
_USB_BAUD = re.compile(r"baud rate (\d+)")
_USB_DATA = re.compile(r"parity (\w), data bits (\d), stop bits (\d)")
_USB_CONTROL = re.compile(r"got control 0x([0-9a-f]+), value 0x([0-9a-f]+)")

_THR, _MCR, _LCR = 0, 4, 3
_LCR_DLAB = 0x80
_FTDI_SET_LATENCY = 0x4009


def name(setting):
    """'9600 8E1' for (9600, 'E', 8, 1)."""
    rate, parity, data, stop = setting
    return "%d %d%s%d" % (rate, data, parity, stop)


class Session:
    """What one program did to the line, between two MARKERs."""

    def __init__(self):
        self.settings = []  # settled states, consecutive repeats dropped
        self.sent = []  # (setting, modem control register) of each byte sent, repeats dropped
        self.latencies = []  # FTDI latency timer values asked for
        self.closed = False  # ended on MARKER (not cut by an unplug)

    def settle(self, setting):
        if not self.settings or self.settings[-1] != setting:
            self.settings.append(setting)

    def send(self, setting, modem):
        if not self.sent or self.sent[-1] != (setting, modem):
            self.sent.append((setting, modem))

    def __repr__(self):
        text = " -> ".join(name(s) for s in self.settings)
        if self.sent:
            text += "; bytes sent at " + ", ".join("%s (MCR 0x%02x)" % (name(s), m)
                                                    for s, m in self.sent)
        if self.latencies:
            text += "; latency timer " + ", ".join(str(v) for v in self.latencies)
        return text + ("" if self.closed else " (cut)")


class _Sessions:
    def __init__(self):
        self.sessions = []
        self.current = None
        self.armed = False  # a MARKER was seen since the last reset
        # A latency request goes to the session that is open or has just
        # closed (putting back the driver's flags at close), else to the
        # session about to open (asking for low latency at open).
        self.owner = None
        self.pending_latencies = []

    def settle(self, setting):
        if setting == MARKER:
            closing = self.current
            self.end(closed=True)
            self.owner = closing
            self.armed = True
        elif self.armed:
            if self.current is None:
                self.current = Session()
                self.current.latencies = self.pending_latencies
                self.pending_latencies = []
            self.current.settle(setting)
            self.owner = self.current

    def latency(self, value):
        if self.owner is not None:
            self.owner.latencies.append(value)
        elif self.armed:
            self.pending_latencies.append(value)

    def end(self, closed):
        if self.current is not None:
            self.current.closed = closed
            self.sessions.append(self.current)
        self.current = None

    def reset(self):
        self.end(closed=False)
        self.armed = False
        self.owner = None
        self.pending_latencies = []


def _events(path):
    with open(path, encoding="ascii", errors="replace") as trace:
        for line in trace:
            match = _EVENT.match(line.strip())
            if match:
                yield match.group(1), match.group(2)


def uart_sessions(path):
    """The sessions on the guest's 16550 (ttyS1) in a trace of
    serial_update_parameters and serial_write. The console's 16550 shares
    these events; it is never reprogrammed after boot, and what it prints
    outside a session is not looked at."""
    found = _Sessions()
    setting = None
    dlab = False
    closing_latch = False  # the LCR write that closes the divisor latch was just seen
    modem = 0
    for event, text in _events(path):
        if event == "serial_update_parameters":
            rate, parity, data, stop = _UART_PARAMETERS.search(text).groups()
            setting = (int(rate), parity, int(data), int(stop))
            if closing_latch:
                found.settle(setting)
                closing_latch = False
        elif event == "serial_write":
            address, value = (int(v, 16) for v in _UART_WRITE.search(text).groups())
            if address == _LCR:
                closing_latch = dlab and not value & _LCR_DLAB
                dlab = bool(value & _LCR_DLAB)
            elif address == _MCR:
                modem = value
            elif address == _THR and not dlab and found.current is not None:
                found.current.send(setting, modem)
    found.end(closed=False)
    return found.sessions


def ftdi_sessions(path):
    """The sessions on the FTDI adapter in a trace of usb_serial_*."""
    found = _Sessions()
    rate, data = None, None
    for event, text in _events(path):
        if event == "usb_serial_reset":
            found.reset()
            rate, data = None, None
        elif event == "usb_serial_set_baud":
            rate = int(_USB_BAUD.search(text).group(1))
        elif event == "usb_serial_set_data":
            parity, bits, stop = _USB_DATA.search(text).groups()
            data = (parity, int(bits), int(stop))
        elif event == "usb_serial_set_flow_control" and rate is not None and data is not None:
            found.settle((rate,) + data)
        elif event == "usb_serial_handle_control":
            request, value = (int(v, 16) for v in _USB_CONTROL.search(text).groups())
            if request == _FTDI_SET_LATENCY:
                found.latency(value)
    found.end(closed=False)
    return found.sessions


def sent_at(session):
    """The settings the session's bytes went at, in order, repeats dropped."""
    settings = []
    for setting, _ in session.sent:
        if not settings or settings[-1] != setting:
            settings.append(setting)
    return settings


def check(sessions, expected, expected_sent=None):
    """None when the sessions are exactly the expected ones, each a list of
    settled settings, and, where the bytes were traced, each session's bytes
    went at expected_sent's settings in order (by default its own);
    otherwise what differs, in words."""
    got = [s.settings for s in sessions]
    if got != expected:
        return "line settings %s, expected %s" % (
            [[name(s) for s in session] for session in got],
            [[name(s) for s in session] for session in expected])
    for session, settings in zip(sessions, expected_sent or expected):
        if session.sent and sent_at(session) != settings:
            return "bytes sent at %s, expected %s" % ([name(s) for s in sent_at(session)],
                                                       [name(s) for s in settings])
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip())
        return 2
    for kind, sessions in (("16550", uart_sessions(sys.argv[1])),
                           ("FTDI", ftdi_sessions(sys.argv[1]))):
        for session in sessions:
            print(kind, session)
    return 0


if __name__ == "__main__":
    sys.exit(main())
