"""The first download's yardstick: the same rows the terminal stored, inserted straight into
SQLite with the terminal's statement, one transaction per page, into a fresh file with the
terminal's own schema and pragmas.
Usage: direct_inserts.py TERMINAL_CACHE_FILE PAGES_JSON_FILE SCRATCH_FILE; prints seconds."""
import json
import sqlite3
import sys
import time

cache_file, pages_file, scratch_file = sys.argv[1:4]
source = sqlite3.connect(f"file:{cache_file}?mode=ro", uri=True)
# The search index's own tables come with its virtual table; everything else is made as it is.
schema = [sql for kind, name, sql in source.execute(
    "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid")
    if not (kind == "table" and "_search_" in name)]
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
print(f"{time.perf_counter() - started:.3f}")
