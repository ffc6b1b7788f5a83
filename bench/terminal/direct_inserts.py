"""The first download's yardstick: the same rows the terminal stored, inserted straight into
SQLite with the terminal's statement, one transaction per page, into a fresh file with the
terminal's own schema and pragmas, the way the terminal writes a full download: the search
indexes do not follow the tables meanwhile (no per-row triggers) and are rebuilt once at the end.
Usage: direct_inserts.py TERMINAL_CACHE_FILE PAGES_JSON_FILE SCRATCH_FILE
Prints the seconds of the inserts and of the rebuild."""
import json
import sqlite3
import sys
import time

cache_file, pages_file, scratch_file = sys.argv[1:4]
source = sqlite3.connect(f"file:{cache_file}?mode=ro", uri=True)
# The search indexes' own tables come with their virtual tables; their triggers are left out.
rows = source.execute(
    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid").fetchall()
schema = [sql for kind, name, sql in rows if not (kind in ("table", "trigger") and "_search_" in name)]
indexes = [name for kind, name, sql in rows if kind == "table" and name.endswith("_search") and "VIRTUAL TABLE" in sql.upper()]
source.close()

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
for index in indexes:
    target.execute(f"INSERT INTO {index} ({index}) VALUES ('rebuild')")
if not indexes:
    sys.exit("no search index in the terminal's file")
print(f"{inserted - started:.3f} {time.perf_counter() - inserted:.3f}")
