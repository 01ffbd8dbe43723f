"""Running one program of a job and recording its result."""

import json
import os
import subprocess

# A message is the last lines the program printed; enough to tell what went wrong.
MESSAGE_LINES = 6


def _message(text):
    """From the first line that reports an error (programs print banners before), else the last
    lines; on one line, so the CSV keeps a row per line."""
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    first_error = next((i for i, line in enumerate(lines) if "error" in line.lower()), None)
    chosen = lines[first_error:] if first_error is not None else lines
    return " | ".join(chosen[-MESSAGE_LINES:] if first_error is None else chosen[:MESSAGE_LINES])


def run_step(command, log_path, cwd=None):
    """Runs the command with its output in log_path; None on success, else what went wrong."""
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)
    except OSError as error:
        return f"cannot run {command[0]}: {error.strerror}"
    output = result.stdout.decode("utf-8", errors="replace")
    with open(log_path, "w", encoding="utf-8") as log:
        log.write(output)
    if result.returncode == 0:
        return None
    how = (f"exit status {result.returncode}" if result.returncode >= 0
           else f"signal {-result.returncode}")
    tail = _message(output)
    return f"{os.path.basename(command[0])} failed ({how})" + (f": {tail}" if tail else "")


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
