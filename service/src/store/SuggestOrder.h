#pragma once
// Upkeep of the index product suggestions read in name order: every variant
// has a place in the order suggestions are given (workspace, product name,
// variant), and the trigram index names its hits by those places. A variant
// written since the places were numbered has none and waits on a short list
// that every search tests directly; once that list is long, the places are
// numbered again.
class Database;

namespace SuggestOrder {

// Past this many variants without a place, the places are numbered again:
// every search tests each of them, and numbering a large catalogue holds the
// database for a second or so.
constexpr long long kUnplacedLimit = 500;

// Numbers the places again when more than `limit` variants wait without one.
void keep(Database& db, long long limit = kUnplacedLimit);
// Numbers every variant's place and builds the index from them.
void renumber(Database& db);

}
