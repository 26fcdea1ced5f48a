#!/usr/bin/python3
"""The wizard by ear: Orca reads the GTK window while keys alone drive it.

usage: orca_check.py PROGRAM KST90_SIM SCENARIO [TRANSCRIPT]

SCENARIO: en, a whole update at 9600 in English, the port list entered and
left by Tab both ways, then Yes for another device, which is the same one,
refused in a box; fr, a whole update in French (--fast); refused, a device
of another model (--fast); unplugged, the cable pulled while programming
(--fast). Run it on an X display of its own (xvfb-run) and a D-Bus session
of its own (dbus-run-session), where the accessibility bus starts on
demand. What Orca says is taken from its debug log's SPEECH OUTPUT lines;
its speech goes to a speech-dispatcher of the run's own on ALSA's null
device, since the default output hangs on a machine without a sound
server. TRANSCRIPT, when given, receives what was spoken.
"""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM, SIM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SCENARIO = sys.argv[3]
TRANSCRIPT = sys.argv[4] if len(sys.argv) > 4 else None
DEVICE = "Satellite de la KST90 SII"

# The program's own words, by language: each step's announcement begins
# with its title.
WORDS = {
    "en": {
        "steps": ["Update of your " + DEVICE, "Update foreword the " + DEVICE,
                  "Preparation of " + DEVICE, "Connection of " + DEVICE,
                  "Choice the serial communication", "Checking and launching of the update",
                  "Attent of the Connection", "Checking of the device",
                  "Programming of " + DEVICE, "Successful update"],
        "turn_on": "Turn on your " + DEVICE,
        "result": "Successful update. Do you want update another " + DEVICE,
        "next": "alt+n", "connect": "alt+c", "yes": "alt+y", "no": "alt+n",
    },
    "fr": {
        "steps": ["Mise à jour du " + DEVICE, "Mise à jour de votre " + DEVICE,
                  "Préparation de votre " + DEVICE, "Connexion de votre " + DEVICE,
                  "Choix du port de communication", "Vérification et lancement de la mise à jour",
                  "Attente de la Connexion", "Vérification de l'appareil",
                  "Programmation de votre " + DEVICE, "Mise à jour réussie"],
        "turn_on": "Mettre en marche votre " + DEVICE,
        "result": "Mise à jour réussie. Voulez vous faire la mise à jour sur d'autre " + DEVICE,
        "next": "alt+s", "connect": "alt+c", "yes": "alt+o", "no": "alt+n",
    },
}
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{", re.S)
KEY_ECHO = re.compile(r"^(left |right )?(alt|shift|control|tab|return|[a-z])? ?$", re.I)


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


class Run:
    """The processes of one run, each in a directory of the run's own and
    each ended by its own id."""

    def __init__(self, top):
        self.top = top
        self.children = []
        self.log = os.path.join(top, "orca.log")
        for d in ("run", "config", "com", "windows", "orca", "speechd"):
            os.makedirs(os.path.join(top, d), mode=0o700, exist_ok=True)
        self.socket = os.path.join(top, "run", "speechd.sock")
        self.env = dict(os.environ, HOME=top, XDG_RUNTIME_DIR=os.path.join(top, "run"),
                        XDG_CONFIG_HOME=os.path.join(top, "config"), GSETTINGS_BACKEND="memory",
                        KST90_COM_DIR=os.path.join(top, "com"),
                        KST90_WINDOWS_DIR=os.path.join(top, "windows"), LANG="C.UTF-8",
                        SPEECHD_ADDRESS="unix_socket:" + self.socket)

    def start(self, name, argv):
        out = open(os.path.join(self.top, name + ".out"), "w")
        process = subprocess.Popen(argv, env=self.env, cwd=self.top, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT)
        self.children.append(process)
        return process

    def speech_dispatcher(self):
        conf = os.path.join(self.top, "speechd")
        os.makedirs(os.path.join(conf, "modules"), exist_ok=True)
        # espeak-ng through the generic module, its sound written to
        # /dev/null; the server's own output on ALSA's null device.
        with open(os.path.join(conf, "modules", "espeak-ng-null.conf"), "w") as f:
            f.write('GenericExecuteSynth "printf %s \\\'$DATA\\\' | espeak-ng -v $VOICE --stdin'
                    ' -w /dev/null"\nGenericCmdDependency "espeak-ng"\n'
                    'AddVoice "en" "MALE1" "en"\nAddVoice "fr" "MALE1" "fr"\n'
                    'DefaultVoice "en"\n')
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                    'AddModule "espeak-ng-null" "sd_generic" "espeak-ng-null.conf"\n'
                    'DefaultModule espeak-ng-null\n')
        # In the foreground (-s), so that the id we hold is the server's.
        self.start("speechd", ["speech-dispatcher", "-s", "-t", "0", "-C", conf,
                               "-c", "unix_socket", "-S", self.socket,
                               "-P", os.path.join(self.top, "run", "speechd.pid")])
        if not wait_for(lambda: os.path.exists(self.socket), 30):
            raise RuntimeError("speech-dispatcher did not start")

    def orca(self):
        prefs = os.path.join(self.top, "orca")
        # Progress bars spoken every second, whichever window they are in.
        settings = {"progressBarUpdateInterval": 1, "progressBarVerbosity": 0}
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": dict(settings, startingProfile=["Default", "default"]),
                       "profiles": {"default": dict(settings, profile=["Default", "default"])},
                       "keybindings": {}, "pronunciations": {}}, f)
        # Orca writes its log through a buffer: opened line by line here,
        # what it said is there when said.
        wrapper = ("import builtins, runpy, sys\n"
                   "plain = builtins.open\n"
                   "def line_buffered(path, mode='r', *args, **kw):\n"
                   "    if path == %r and 'w' in mode:\n"
                   "        return plain(path, mode, 1)\n"
                   "    return plain(path, mode, *args, **kw)\n"
                   "builtins.open = line_buffered\n"
                   "sys.argv = ['orca', '-u', %r, '--debug-file', %r]\n"
                   "runpy.run_path('/usr/bin/orca', run_name='__main__')\n") % (
                       self.log, prefs, self.log)
        self.start("orca", ["/usr/bin/python3", "-c", wrapper])

    def spoken(self):
        """What Orca said, without the echo of the keys pressed."""
        lines = [" ".join(m.split()) for m in SPOKEN.findall(read(self.log))]
        return [line for line in lines if not KEY_ECHO.match(line)]

    def end(self):
        for process in reversed(self.children):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class Ear:
    """Listens to Orca and keeps what the run must have heard."""

    def __init__(self, run):
        self.run = run
        self.failures = []

    def now(self):
        return len(self.run.spoken())

    def heard(self, text, since=0):
        return [line for line in self.run.spoken()[since:] if text in line]

    def wait(self, text, since=0, seconds=30):
        if not wait_for(lambda: self.heard(text, since), seconds):
            self.failures.append("not heard within %d s: %r" % (seconds, text))
            return False
        return True

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def key(self, keys, then=None, seconds=30):
        """Presses keys; with then, waits until it is heard after them."""
        since = self.now()
        time.sleep(0.3)  # what the last key set off is spoken first
        subprocess.run(["xdotool", "key", keys], check=True, env=self.run.env)
        return self.wait(then, since, seconds) if then else True


def walk_to_programming(ear, words, tab_through_list):
    steps = words["steps"]
    ear.wait(steps[0], seconds=60)
    for step in range(1, 5):
        ear.key(words["next"], steps[step])
    if tab_through_list:
        # Into the port list and out of it both ways; each time in, it is
        # still on the adapter's port, not on the first entry.
        for out in ("shift+Tab", "Tab"):
            for _ in range(8):
                since = ear.now()
                ear.key("Tab")
                if wait_for(lambda: ear.heard("COM", since), 3):
                    break
            ear.expect(ear.heard("COM4", since) and not ear.heard("COM1", since),
                       "the port list is entered elsewhere than on COM4 (before " + out + ")")
            ear.key(out, "push button")
    ear.key(words["next"], steps[5])
    ear.key(words["connect"], steps[6])
    ear.expect(ear.heard(words["turn_on"]), "step 7's instruction not heard")


def main():
    words = WORDS["fr" if SCENARIO == "fr" else "en"]
    top = tempfile.mkdtemp(prefix="kst90-orca-")
    run = Run(top)
    ear = Ear(run)
    try:
        run.start("openbox", ["openbox", "--sm-disable"])
        run.speech_dispatcher()
        sim = [SIM, "--com", "4", "--as-adapter"]
        if SCENARIO == "refused":
            sim += ["--identity", "ABC"]
        if SCENARIO == "unplugged":
            sim += ["--unplug-after", "3000"]
        run.start("sim4", sim)
        run.start("sim1", [SIM, "--com", "1"])  # a second port, listed before the adapter's
        if not wait_for(lambda: len(os.listdir(os.path.join(top, "com"))) >= 2, 10):
            raise RuntimeError("the simulated devices did not attach")
        argv = [PROGRAM] + ([] if SCENARIO == "en" else ["--fast"])
        argv += ["--lang", "fr" if SCENARIO == "fr" else "en"]
        program = run.start("program", argv)
        time.sleep(1)
        run.orca()
        walk_to_programming(ear, words, SCENARIO == "en")
        steps = words["steps"]
        if SCENARIO in ("en", "fr"):
            for step in range(7, 10):
                ear.wait(steps[step], seconds=90)
            spoken = run.spoken()
            start = max(i for i, s in enumerate(spoken) if steps[8] in s)
            end = max(i for i, s in enumerate(spoken) if steps[9] in s)
            percents = {int(m.group(1)) for s in spoken[start:end]
                        for m in [re.match(r"(\d+) percent", s)] if m}
            if SCENARIO == "en":
                ear.expect(len(percents) >= 9, "percentages heard: %s" % sorted(percents))
            ear.expect(ear.heard(words["result"]), "the result not heard on arrival")
        if SCENARIO == "en":
            # Yes: another device, which is the same one, now updated.
            ear.key(words["yes"], steps[5])
            since = ear.now()
            ear.key(words["connect"], "Information", seconds=60)
            box(ear, since, "Update already installed")
            ear.key(words["no"])
        elif SCENARIO in ("refused", "unplugged"):
            since = ear.now()
            ear.wait("alert", since, 60)
            box(ear, since, "")
            ear.key(words["no"])
        elif SCENARIO == "fr":
            ear.key(words["no"])
        # No ends the program from the result and the boxes that ask; where
        # a box only tells, the wizard waits on its step: Exit.
        if not wait_for(lambda: program.poll() is not None, 3):
            ear.key("Return")
            ear.key("alt+x")
        if not wait_for(lambda: program.poll() is not None, 10):
            ear.expect(False, "the program did not end")
        time.sleep(1)
    finally:
        run.end()
        if TRANSCRIPT:
            with open(TRANSCRIPT, "w") as f:
                f.write("\n".join(run.spoken()) + "\n")
    for failure in ear.failures:
        print("FAIL:", failure)
    print("\n".join(run.spoken()))
    return 1 if ear.failures else 0


def box(ear, since, text):
    """The box's text (the longest line since the alert) is spoken once."""
    time.sleep(2)
    lines = ear.run.spoken()[since:]
    longest = max(lines, key=len, default="")
    ear.expect(text in longest, "the box's text: %r" % longest)
    times = sum(line.count(longest[:40]) for line in lines) if longest else 0
    ear.expect(times == 1, "the box read %d times" % times)


if __name__ == "__main__":
    sys.exit(main())
