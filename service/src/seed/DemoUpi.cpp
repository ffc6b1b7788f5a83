/*
 * Sets a UPI id and payee name on two demo organisations, each looked up by name and skipped on
 * its own if absent.
 */
#include "seed/DemoUpi.h"

#include "seed/SeedWriter.h"

namespace DemoUpi {

void write(SeedWriter& writer)
{
    if (const auto mehta = writer.organisationNamed("Mehta Retail Group"))
        writer.setUpiPayee(*mehta, "mehtaretail@okhdfcbank", "Mehta Retail Group");
    if (const auto sharma = writer.organisationNamed("Sharma Electronics"))
        writer.setUpiPayee(*sharma, "sharmaelectronics@okicici", "Sharma Electronics");
}

}
