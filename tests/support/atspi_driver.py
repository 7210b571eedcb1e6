"""Drives the real program as a screen reader does: through the AT-SPI bus.

Used by the end-to-end scripts under tests/. The test environment (scripts/test-env.sh)
provides the session bus, the accessibility bus, Xvfb and a PulseAudio null sink.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np
import pyatspi

DEFAULT_TIMEOUT = 20.0


class TestFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_for(probe, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.02):
    """Returns probe()'s first truthy value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the tree changes under us while the program rebuilds
            last_error = error
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out waiting for {what}"
                              + (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)


def temporary_folder(prefix):
    """A new folder in the temporary area that goes when the test script ends, failed or not."""
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, ignore_errors=True)
    return path


class Program:
    """The real reedwise process, with accessibility forced on and its own settings."""

    def __init__(self, executable=None, args=(), config_home=None, extra_env=None, language="ru",
                 cwd=None):
        self.executable = executable or os.environ["REEDWISE_EXECUTABLE"]
        self.config_home = config_home or temporary_folder("reedwise-e2e-config-")
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "XDG_CONFIG_HOME": self.config_home,
            # The system's preferred language, which a stored "system" choice follows.
            "LANG": "ru_RU.UTF-8" if language == "ru" else "en_US.UTF-8",
            "LANGUAGE": language,
            "LC_ALL": "",
        })
        env.update(extra_env or {})
        self.process = subprocess.Popen([self.executable, *args], env=env, cwd=cwd)
        self.pid = self.process.pid

    def app(self, timeout=40.0):
        """The program's accessible application object."""
        def probe():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.get_process_id() == self.pid:
                    return child
            return None
        return wait_for(probe, timeout, "the program on the accessibility bus")

    def quit(self, timeout=10.0):
        """Ends the program as a logout would (SIGTERM) and returns its exit code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            try:
                self.quit()
            except subprocess.TimeoutExpired:
                self.kill()


def walk(node, depth=0, max_depth=60):
    if node is None or depth > max_depth:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, max_depth)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find_all(root, name=None, role=None, predicate=None, visible_only=True):
    found = []
    for node in walk(root):
        try:
            if name is not None and node.name != name:
                continue
            if role is not None and node.getRoleName() != role:
                continue
            if predicate is not None and not predicate(node):
                continue
            if visible_only and not showing(node):
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find(root, name=None, role=None, predicate=None, timeout=DEFAULT_TIMEOUT, visible_only=True):
    """The first node matching name/role/predicate, waiting for it to appear."""
    def probe():
        nodes = find_all(root, name, role, predicate, visible_only)
        return nodes[0] if nodes else None
    return wait_for(probe, timeout, f"an accessible node name={name!r} role={role!r}")


def names(root, role=None, visible_only=True):
    return [n.name for n in find_all(root, role=role, visible_only=visible_only)]


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(node, action_name=None):
    """Runs the named action (or the first one), as a screen reader's activate does."""
    action = node.queryAction()
    index = 0
    if action_name is not None:
        available = action_names(node)
        check(action_name in available, f"{node.name!r} has no action {action_name!r}: {available}")
        index = available.index(action_name)
    check(action.doAction(index), f"action {index} on {node.name!r} was refused")


def press(node):
    do_action(node, "Press" if "Press" in action_names(node) else None)


class EventWatch:
    """Collects AT-SPI events of the given types while open, as a screen reader hears them.

    Popup menus are not children of the application in the accessible tree; a screen reader
    meets them through their events, and so does a test.
    """

    def __init__(self, *event_types):
        self.event_types = event_types
        self.events = []

    def _heard(self, event):
        self.events.append(event)

    def __enter__(self):
        pyatspi.Registry.registerEventListener(self._heard, *self.event_types)
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._heard, *self.event_types)

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, what="an event"):
        """The source of the first event heard for which predicate(event) holds."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def probe():
            while context.iteration(False):
                pass
            for event in self.events:
                try:
                    if predicate(event):
                        return event.source
                except Exception:
                    continue
            return None
        return wait_for(probe, timeout, what)


def shown_popup_menu(watch, timeout=DEFAULT_TIMEOUT):
    """The popup menu whose appearance watch (opened on "object:state-changed:showing") heard."""
    return watch.wait_for(lambda e: e.detail1 == 1 and e.source.getRoleName() == "popup menu",
                          timeout, "a popup menu to open")


class SinkRecorder:
    """Records what the test sink plays, from its monitor, as mono float samples."""

    RATE = 48000

    def __init__(self, sink=None):
        self.sink = sink or os.environ.get("REEDWISE_TEST_SINK", "out")
        self.path = tempfile.mktemp(prefix="reedwise-e2e-", suffix=".raw")
        self.file = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "-d", f"{self.sink}.monitor", "--format=s16le", f"--rate={self.RATE}",
             "--channels=1", "--latency-msec=5"], stdout=self.file)

    def so_far(self):
        """What has been recorded up to now, without stopping."""
        self.file.flush()
        return np.fromfile(self.path, dtype="<i2").astype(np.float64) / 32768.0

    def wait_until_flowing(self, timeout=DEFAULT_TIMEOUT):
        """Waits until samples arrive (the sink must be playing something, see SinkKeepAwake)."""
        start = len(self.so_far())
        wait_for(lambda: len(self.so_far()) > start + self.RATE // 10, timeout,
                 "samples from the sink's monitor")
    def wait_until_recording(self, timeout=DEFAULT_TIMEOUT):
        """Returns once the first samples of the monitor have been written."""
        wait_for(lambda: os.path.getsize(self.path) > 0, timeout, "the sink recorder to start")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.file.close()
        data = np.fromfile(self.path, dtype="<i2").astype(np.float64) / 32768.0
        os.unlink(self.path)
        return data


class SinkKeepAwake:
    """Plays a faint noise (about -80 dBFS) into the test sink, so that it never idles and
    its monitor delivers the quiet stretches between sounds as samples instead of skipping
    them."""

    def __init__(self, sink=None, seconds=30):
        sink = sink or os.environ.get("REEDWISE_TEST_SINK", "out")
        self.path = tempfile.mktemp(prefix="reedwise-e2e-noise-", suffix=".raw")
        rng = np.random.default_rng(1)
        rng.integers(-3, 4, size=48000 * seconds, dtype=np.int16).astype("<i2").tofile(self.path)
        self.process = subprocess.Popen(
            ["pacat", "--playback", "-d", sink, "--raw", "--format=s16le", "--rate=48000",
             "--channels=1", "--latency-msec=20", self.path])

    def __enter__(self):
        time.sleep(0.3)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        os.unlink(self.path)


def frequency_of(samples, rate=SinkRecorder.RATE):
    """The fundamental of a steady tone: autocorrelation peak with parabolic refinement."""
    x = samples - np.mean(samples)
    n = len(x)
    spectrum = np.fft.rfft(x, 2 * n)
    corr = np.fft.irfft(spectrum * np.conj(spectrum))[:n]
    min_lag = int(rate / 2500)
    max_lag = min(n - 2, int(rate / 40))
    segment = corr[min_lag:max_lag]
    # The first peak that reaches most of the highest one avoids octave errors.
    best = np.max(segment)
    lag = None
    for i in range(1, len(segment) - 1):
        if segment[i] >= 0.85 * best and segment[i] >= segment[i - 1] and segment[i] >= segment[i + 1]:
            lag = i + min_lag
            break
    check(lag is not None, "no periodic tone found")
    a, b, c = corr[lag - 1], corr[lag], corr[lag + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
    return rate / (lag + shift)


def cents(frequency, reference):
    return 1200.0 * np.log2(frequency / reference)


def rms_envelope(samples, window=480):
    """RMS per window of samples (10 ms at 48 kHz)."""
    count = len(samples) // window
    blocks = samples[:count * window].reshape(count, window)
    return np.sqrt(np.mean(blocks * blocks, axis=1))


def note_onsets(samples, rate, count):
    """Onsets of count notes: the steepest rises of the 10 ms RMS envelope, at least 300 ms apart,
    each placed where the envelope first reaches half of the rise's top."""
    window = rate // 100
    envelope = rms_envelope(samples, window)
    rise = np.diff(envelope, prepend=envelope[0])
    smoothed = np.convolve(rise, np.ones(3), mode="same")
    order = np.argsort(smoothed)[::-1]
    picked = []
    for index in order:
        if all(abs(index - other) >= 30 for other in picked):
            picked.append(index)
        if len(picked) == count:
            break
    onsets = []
    for index in sorted(picked):
        start = max(0, index - 5)
        top = np.max(envelope[index:index + 5])
        base = np.min(envelope[start:index + 1])
        half = base + 0.5 * (top - base)
        first = start + int(np.argmax(envelope[start:index + 5] >= half))
        onsets.append(first * window / rate)
    return onsets


def xdotool(*args):
    """Runs xdotool (XTest input, window search) and returns its output."""
    return subprocess.run(["xdotool", *[str(a) for a in args]], check=True,
                          capture_output=True, text=True).stdout.strip()


def program_window(program, timeout=DEFAULT_TIMEOUT):
    """The X window id of the program's visible top-level window, focused for key input."""
    window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", program.pid)
                      .split("\n")[0], timeout, "the program's window")
    xdotool("windowfocus", "--sync", window)
    return window


def keys(*names):
    """Presses and releases keys through XTest, as a keyboard does."""
    xdotool("key", "--delay", "40", *names)


def extents(node):
    """(x, y, width, height) of a node on the screen."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def grab(x, y, width, height):
    """The screen's pixels in a rectangle, read from the X server, as an (h, w, 3) array."""
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                          f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8)[:width * height * 3].reshape(height, width, 3)


def focused(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def longest_quiet_run(samples, below_db=30.0, window=240, rate=None):
    """Seconds of the longest stretch, between the first and the last loud window, whose RMS
    is below_db or more under the steady level (the median of the loud windows)."""
    rate = rate or SinkRecorder.RATE
    envelope = rms_envelope(samples, window)
    peak = np.max(envelope) if len(envelope) else 0.0
    check(peak > 1e-3, "nothing was heard")
    loud = envelope > peak * 10 ** (-below_db / 20)
    steady = np.median(envelope[loud])
    threshold = steady * 10 ** (-below_db / 20)
    indices = np.nonzero(envelope > threshold)[0]
    first, last = indices[0], indices[-1]
    longest = run_length = 0
    for value in envelope[first:last + 1]:
        run_length = run_length + 1 if value <= threshold else 0
        longest = max(longest, run_length)
    return longest * window / rate


def run(test_functions):
    """Runs each function, or only those named on the command line (so that one script can be
    registered twice: its timing checks alone, the rest beside other tests); prints a closing
    line in the form CTest's readers accept."""
    chosen = sys.argv[1:]
    known = [function.__name__ for function in test_functions]
    unknown = [name for name in chosen if name not in known]
    if unknown:
        raise SystemExit(f"no such test: {', '.join(unknown)} (known: {', '.join(known)})")
    passed = failed = 0
    for function in test_functions:
        if chosen and function.__name__ not in chosen:
            continue
        started = time.monotonic()
        try:
            function()
            passed += 1
            print(f"PASS   : {function.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
        except Exception as error:
            failed += 1
            print(f"FAIL!  : {function.__name__}: {error}", flush=True)
    print(f"{passed} passed, {failed} failed")
    raise SystemExit(1 if failed else 0)
