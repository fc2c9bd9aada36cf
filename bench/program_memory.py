#!/usr/bin/env python3
"""Resident memory of the real program: started on an empty data folder and on a copy of the
benchmark database, each left until its memory stops growing; prints one JSON object with
both figures and the bytes per invoice the difference comes to.
    bench/program_memory.py <quillmart binary> <folder holding quillmart.db>"""
import json, os, shutil, sqlite3, subprocess, sys, tempfile, time

binary, data = sys.argv[1], sys.argv[2]


def resident(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def settled(database):
    home = tempfile.mkdtemp(prefix="quillmart-memory-")
    try:
        folder = os.path.join(home, ".local/share/Quillmart/Quillmart")
        os.makedirs(folder)
        if database:
            shutil.copy(database, os.path.join(folder, "quillmart.db"))
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen")
        program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            last, steady, start = 0, time.monotonic(), time.monotonic()
            while time.monotonic() - start < 180:
                time.sleep(0.25)
                now = resident(program.pid)
                if abs(now - last) > 1 << 20:
                    last, steady = now, time.monotonic()
                elif now and time.monotonic() - steady > 4:
                    return now
            return last
        finally:
            program.terminate()
            program.wait(timeout=30)
    finally:
        shutil.rmtree(home, ignore_errors=True)


database = os.path.join(data, "quillmart.db")
invoices = sqlite3.connect(f"file:{database}?mode=ro", uri=True).execute("SELECT COUNT(*) FROM invoices").fetchone()[0]
empty = settled(None)
full = settled(database)
print(json.dumps({"empty_bytes": empty, "full_bytes": full, "invoices": invoices,
                  "extra_bytes": full - empty, "bytes_per_invoice": (full - empty) / max(invoices, 1)}))
