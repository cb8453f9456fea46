"""The screen model (screen_model.cpp, the programs' portable code over a test device):
every screen a walk over a segment shows, as the model computes it, for the suites to
compare with what a real terminal, DOSBox or QEMU shows."""
import json
import os
import subprocess
import tempfile

MODEL = os.environ.get("QUENLIX_SCREEN_MODEL", "")


def model(program, segment):
    """What the model holds for quenlow or quenchip over segment, 64 KB of bytes or the
    path of a file of them: {"title", "header", "waits" (one screen per report), "final",
    "cursor"}, each screen {"text": 25 rows, "colours": 25 rows of hexadecimal digits}."""
    if not os.access(MODEL, os.X_OK):
        raise AssertionError(f"screen_model is not built (QUENLIX_SCREEN_MODEL={MODEL!r})")
    if isinstance(segment, (bytes, bytearray)):
        with tempfile.NamedTemporaryFile(prefix="quenlix-segment-") as f:
            f.write(segment)
            f.flush()
            return model(program, f.name)
    out = subprocess.run([MODEL, program, segment], check=True, capture_output=True, text=True, timeout=60)
    return json.loads(out.stdout)


def model_rows(screen):
    """A screen of the model as (text, colours) per row, from row 1, as tmux.Screen gives
    them: trailing spaces dropped, a space's colour not shown."""
    rows = []
    for text, colours in zip(screen["text"], screen["colours"]):
        rows.append((text.rstrip(), "".join(" " if ch == " " else c for ch, c in zip(text, colours)).rstrip()))
    return rows
