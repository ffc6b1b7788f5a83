#pragma once
// Loose goods of the demo supermarket, sold from a weighing scale's labels:
// the organisation's two label layouts (weight and price) and a few items
// with their scale codes. A seed of its own, so that a demo database seeded
// by an earlier build gains them at its next "--seed demo".
#include <string>

class SeedWriter;

namespace DemoLooseGoods {

constexpr const char* kName = "demo-loose-goods";

// Needs the demo seed's organisation and supermarket; writes nothing without them.
void write(SeedWriter& writer);

}
