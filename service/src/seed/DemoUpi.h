#pragma once
// The demo organisations' UPI ids and payee names, so the demo's bills carry a payment QR. A
// seed of its own, so that a demo database seeded by an earlier build gains them too.
#include <string>

class SeedWriter;

namespace DemoUpi {

constexpr const char* kName = "demo-upi";

// Needs the demo seed's organisations; writes nothing without them.
void write(SeedWriter& writer);

}
