"""The offline search's statements run straight on the terminal's file, bound as the host binds
them (prepared once each, values bound, stepped to the end), with the page cache the host gives
its connection. Usage: direct_statements.py CACHE_FILE STATEMENTS_JSON_FILE
Prints the milliseconds of each statement, one a line, in order."""
import json
import sqlite3
import sys
import time

cache_file, statements_file = sys.argv[1:3]
db = sqlite3.connect(f"file:{cache_file}?mode=ro", uri=True, isolation_level=None)
db.execute("PRAGMA cache_size=-16384")
with open(statements_file, encoding="utf-8") as listed:
    statements = json.load(listed)
for entry in statements:
    started = time.perf_counter()
    db.execute(entry["statement"], entry["values"]).fetchall()
    print(f"{(time.perf_counter() - started) * 1000:.3f}")
