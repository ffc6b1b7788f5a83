// Texts a cashier types into a search, drawn at random (seeded) from a catalogue's own rows: a
// word is picked by picking a product and then one of its words, so each word comes up as often
// as it occurs in the names, brands and categories. Every kind of text has its own list, so a
// dear kind shows on its own row instead of hiding among cheap ones.
import { seededRandom } from '../../e2e/lib/seededRandom.mjs';

const wordsOf = (text) => String(text ?? '').split(/[^\p{L}\p{N}]+/u).filter((word) => word.length >= 3 && /\p{L}/u.test(word));

/**
 * `perKind` texts of each kind from `products` (records with name, brand, category, barcode):
 * { kind: [text, ...] }. A kind the catalogue cannot give (no barcodes) is left out.
 */
export function catalogueTexts(products, seed, perKind) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const between = (low, high) => low + Math.floor(random() * (high - low + 1));
  const withWords = products.filter((product) => wordsOf(`${product.name} ${product.brand} ${product.category}`).length > 0);
  // A name's words as a cashier types them: a product number ("#4521") is no word of the name.
  const nameWords = (product) => String(product.name ?? '').trim().split(/\s+/).filter((word) => word && !word.startsWith('#'));
  const namesOfTwoWords = products.filter((product) => nameWords(product).length >= 2);
  const barcodes = products.map((product) => String(product.barcode ?? '')).filter((barcode) => /^\d{8,}$/.test(barcode));
  const commonWord = () => {
    const product = pick(withWords);
    return pick(wordsOf(`${product.name} ${product.brand} ${product.category}`));
  };
  const longWord = () => {
    for (;;) {
      const word = commonWord();
      if (word.length >= 5) return word;
    }
  };
  // Everything the catalogue holds, lower-cased, to check that a text finds nothing.
  const haystack = products.map((product) => `${product.name}\u0000${product.brand}\u0000${product.category}\u0000${product.barcode}`)
    .join('\u0001').toLowerCase();
  const letters = 'bcdfghjklmnpqrstvwxz';
  const noMatch = () => {
    for (;;) {
      const text = Array.from({ length: between(4, 6) }, () => pick([...letters])).join('');
      if (!haystack.includes(text)) return text;
    }
  };
  const kinds = {
    'common word': commonWord,
    'two letters': () => commonWord().slice(0, 2),
    'inside a word': () => {
      const word = longWord();
      const length = between(3, Math.min(5, word.length - 1));
      const start = between(1, word.length - length);
      return word.slice(start, start + length);
    },
    'several words': () => {
      const words = nameWords(pick(namesOfTwoWords));
      const from = between(0, words.length - 2);
      return words.slice(from, from + between(2, Math.min(3, words.length - from))).join(' ');
    },
    barcode: () => pick(barcodes),
    'part of a barcode': () => {
      const barcode = pick(barcodes);
      const length = between(4, Math.min(9, barcode.length - 1));
      const start = between(0, barcode.length - length);
      return barcode.slice(start, start + length);
    },
    'no match': noMatch,
  };
  const texts = {};
  for (const [kind, make] of Object.entries(kinds)) {
    if (kind.includes('barcode') && barcodes.length === 0) continue;
    texts[kind] = Array.from({ length: perKind }, make);
  }
  return texts;
}

/** The seed of a run: TAVORIN_BENCH_SEED when set (to repeat a run), else a new one. */
export function benchSeed() {
  const given = Number(process.env.TAVORIN_BENCH_SEED);
  return Number.isInteger(given) && given > 0 ? given : Math.floor(Math.random() * 2 ** 31) + 1;
}
