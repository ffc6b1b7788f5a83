"""The first download's yardstick: the same rows the terminal stored, inserted straight into
SQLite with the terminal's statement, one transaction per page, into a fresh file with the
terminal's own schema and pragmas, the way the terminal writes a full download: the search
indexes do not follow the tables meanwhile (no per-row triggers) and are rebuilt once at the end
with the terminal's own statements (the rows numbered in name order, the index filled from them).
Usage: direct_inserts.py TERMINAL_CACHE_FILE PAGES_JSON_FILE SCRATCH_FILE REBUILD_JSON_FILE
Prints the seconds of the inserts and of the rebuild."""
import re
import json
import sqlite3
import sys
import time

cache_file, pages_file, scratch_file, rebuild_file = sys.argv[1:5]
source = sqlite3.connect(f"file:{cache_file}?mode=ro", uri=True)
# The search indexes' own tables come with their virtual tables; their triggers are left out.
rows = source.execute(
    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid").fetchall()
shadow = re.compile(r"_search_(data|idx|config|docsize|content)$")
schema = [sql for kind, name, sql in rows if not (kind == "trigger" and "_search_" in name) and not (kind == "table" and shadow.search(name))]
source.close()
with open(rebuild_file, encoding="utf-8") as statements:
    rebuild = json.load(statements)

target = sqlite3.connect(scratch_file, isolation_level=None)
target.execute("PRAGMA journal_mode=WAL")
target.execute("PRAGMA synchronous=FULL")
for statement in schema:
    target.execute(statement)

with open(pages_file, encoding="utf-8") as pages:
    batches = [json.loads(line) for line in pages]
started = time.perf_counter()
for batch in batches:
    target.execute("BEGIN")
    target.executemany(batch["statement"], batch["rows"])
    target.execute("COMMIT")
inserted = time.perf_counter()
if not rebuild:
    sys.exit("no statements to rebuild the search indexes")
for statement in rebuild:
    target.execute(statement)
print(f"{inserted - started:.3f} {time.perf_counter() - inserted:.3f}")
