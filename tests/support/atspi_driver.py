"""Drives the real program as a screen reader does: through the AT-SPI bus.

Used by the end-to-end scripts under tests/. The test environment (scripts/test-env.sh)
provides the session bus, the accessibility bus, Xvfb and a PulseAudio null sink.
"""

import os
import signal
import subprocess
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


class Program:
    """The real reedwise process, with accessibility forced on and its own settings."""

    def __init__(self, executable=None, args=(), config_home=None, extra_env=None, language="ru"):
        self.executable = executable or os.environ["REEDWISE_EXECUTABLE"]
        self.config_home = config_home or tempfile.mkdtemp(prefix="reedwise-e2e-config-")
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
        self.process = subprocess.Popen([self.executable, *args], env=env)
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

    def wait_started(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the monitor's first samples have arrived, so nothing played after this
        is missed."""
        wait_for(lambda: os.path.getsize(self.path) > 0 or self.process.poll() is not None,
                 timeout, "the sink monitor to start recording")
        check(self.process.poll() is None, "parec ended before it recorded anything")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.file.close()
        data = np.fromfile(self.path, dtype="<i2").astype(np.float64) / 32768.0
        os.unlink(self.path)
        return data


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


def run(test_functions):
    """Runs each function; prints a closing line in the form CTest's readers accept."""
    passed = failed = 0
    for function in test_functions:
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
