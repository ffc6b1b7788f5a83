#pragma once
// What billing needs of the demo organisations beyond their catalogue: the
// seller details, barcode numbering and print preferences, each module's
// setup, and a few parked drafts. A seed of its own, so that a database
// seeded by an earlier build gains it at its next "--seed demo".
#include <string>

class SeedWriter;

namespace DemoBilling {

constexpr const char* kName = "demo-billing";

// Needs the demo seed's organisations and stores; writes nothing without them.
void write(SeedWriter& writer);

}
