"""Running one program of a job and recording its result."""

import json
import os
import signal
import subprocess

# A message is the lines the program printed from its first error on; enough to tell what went
# wrong. The error column holds the first of them alone.
MESSAGE_LINES = 6


def first_error_line(lines, program):
    """The first line that reports an error: one naming an error, or one the program starts with
    its own name (`ploxen-prep: -lut_size takes ...`), as the usage text after it does not."""
    for index, line in enumerate(lines):
        if "error" in line.lower() or line.startswith(f"{program}:"):
            return index
    return None


def failure_message(text, program):
    """From the first line that reports an error (programs print banners before), else the last
    lines; on one line, so the CSV keeps a row per line. Returns (message, error line)."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    first = first_error_line(lines, program)
    if first is None:
        tail = lines[-MESSAGE_LINES:]
        return " | ".join(tail), (tail[-1] if tail else "")
    return " | ".join(lines[first:first + MESSAGE_LINES]), lines[first]


def program_environment(threads):
    """The programs share the job's CPUs: PLOXEN_THREADS is the job's thread budget."""
    env = dict(os.environ)
    env["PLOXEN_THREADS"] = str(max(1, int(threads)))
    return env


def _run_with_limit(command, log, cwd, env, seconds):
    """Runs the command in a process group of its own, so that at the time limit the program and
    everything it started (yosys starts ABC) are stopped together. None if it timed out."""
    process = subprocess.Popen(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, env=env, start_new_session=True)
    try:
        return process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return None
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise


def run_step(command, log_path, cwd=None, seconds=None, threads=1):
    """Runs the command with its output in log_path. Returns None on success, else
    (message, error line): what went wrong."""
    program = os.path.basename(command[0])
    try:
        with open(log_path, "wb") as log:
            returncode = _run_with_limit(command, log, cwd, program_environment(threads), seconds)
    except OSError as error:
        text = f"cannot run {command[0]}: {error.strerror}"
        return text, text
    if returncode == 0:
        return None
    if returncode is None:
        text = f"timed out after {seconds:g} s"
        return f"{program} {text}", text
    how = f"exit status {returncode}" if returncode >= 0 else f"signal {-returncode}"
    with open(log_path, encoding="utf-8", errors="replace") as log:
        message, error = failure_message(log.read(), program)
    return f"{program} failed ({how})" + (f": {message}" if message else ""), error or how


def write_json_atomically(path, value):
    """Writes under a temporary name and renames, so a job killed midway leaves no result."""
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=1, sort_keys=True)
        out.write("\n")
    os.replace(temporary, path)


def read_json(path):
    with open(path, encoding="utf-8") as source:
        return json.load(source)
