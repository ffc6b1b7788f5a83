#pragma once
// Reads a sale payload as the terminal sends it (final bills online and
// uploads of bills made offline) into a sale to record. Throws a 400
// ApiError naming the first field of the wrong kind.
#include "store/SaleStore.h"

#include <nlohmann/json.hpp>

namespace SalePayload {

NewSale read(const nlohmann::json& body, const Workspace& workspace);

}
