import { describe, expect, it } from 'vitest';
import { createSqlStandIn } from './sqlStandIn';

async function openWithTable() {
  const sql = createSqlStandIn();
  const db = await sql.open('sqlite:shop.db');
  await sql.execute(db, 'CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT UNIQUE, price REAL, stock INTEGER, note TEXT)');
  return { sql, db };
}

describe('SQL service stand-in', () => {
  it('answers the connection string as the database id', async () => {
    expect(await createSqlStandIn().open('sqlite:shop.db')).toBe('sqlite:shop.db');
  });

  it('answers rows affected and the last inserted row id', async () => {
    const { sql, db } = await openWithTable();
    expect(await sql.execute(db, 'INSERT INTO item (name, price, stock) VALUES (?, ?, ?)', ['tee', 499.5, 3])).toEqual([1, 1]);
    expect(await sql.execute(db, 'INSERT INTO item (name) VALUES (?)', ['cap'])).toEqual([1, 2]);
    expect(await sql.execute(db, 'UPDATE item SET stock = 0', [])).toEqual([2, 2]);
  });

  it('gives numbers, text and null as the columns hold them, and binds booleans as 1 and 0', async () => {
    const { sql, db } = await openWithTable();
    await sql.execute(db, 'INSERT INTO item (name, price, stock, note) VALUES (?, ?, ?, ?)', ['tee', 499.5, true, null]);
    await sql.execute(db, 'INSERT INTO item (name, stock) VALUES (?, ?)', ['cap', false]);
    expect(await sql.select(db, 'SELECT name, price, stock, note FROM item ORDER BY id')).toEqual([
      { name: 'tee', price: 499.5, stock: 1, note: null },
      { name: 'cap', price: null, stock: 0, note: null },
    ]);
  });

  it('binds whole numbers as integers and fractions as reals, as the host does', async () => {
    const { sql, db } = await openWithTable();
    await sql.execute(db, 'INSERT INTO item (name, note, price) VALUES (?, ?, ?)', ['tee', 1767225600000, 12.5]);
    await sql.execute(db, 'INSERT INTO item (name, note, price) VALUES (?, ?, ?)', ['cap', 2.5, -7]);
    expect(await sql.select(db, 'SELECT note, typeof(note) AS noteType, price, typeof(price) AS priceType FROM item ORDER BY id')).toEqual([
      { note: '1767225600000', noteType: 'text', price: 12.5, priceType: 'real' },
      { note: '2.5', noteType: 'text', price: -7, priceType: 'real' },
    ]);
    expect(await sql.select(db, 'SELECT ? AS big, typeof(?) AS kind', [9007199254740991, 9007199254740991])).toEqual([
      { big: 9007199254740991, kind: 'integer' },
    ]);
  });

  it('rejects with the engine message', async () => {
    const { sql, db } = await openWithTable();
    await sql.execute(db, "INSERT INTO item (name) VALUES ('tee')");
    await expect(sql.execute(db, "INSERT INTO item (name) VALUES ('tee')")).rejects.toThrow('UNIQUE constraint failed: item.name');
    await expect(sql.select(db, 'SELECT * FROM nowhere')).rejects.toThrow('no such table: nowhere');
    await expect(sql.select('sqlite:other.db', 'SELECT 1')).rejects.toThrow();
  });

  it.each(['sqlite:../shop.db', 'sqlite:dir/shop.db', 'sqlite:dir\\shop.db', 'sqlite:/tmp/shop.db', 'sqlite:C:shop.db', 'sqlite:', 'shop.db', 'mysql:shop.db'])(
    'refuses the connection string %s',
    async (connection) => {
      await expect(createSqlStandIn().open(connection)).rejects.toThrow();
    },
  );

  it('keeps a closed file for the next open', async () => {
    const { sql, db } = await openWithTable();
    await sql.execute(db, "INSERT INTO item (name) VALUES ('tee')");
    await sql.close(db);
    await expect(sql.select(db, 'SELECT 1')).rejects.toThrow();
    await sql.open('sqlite:shop.db');
    expect(await sql.select(db, 'SELECT name FROM item')).toEqual([{ name: 'tee' }]);
    expect(await sql.select(await sql.open('sqlite:new.db'), "SELECT count(*) AS n FROM sqlite_master")).toEqual([{ n: 0 }]);
  });
});
