#pragma once
// One large workspace for benchmarks: 100,000 sellable products and 20,000
// customers in one store with the all-in-one module.
#include <string>

class PasswordHasher;
class SeedWriter;

namespace ScaleSeed {

constexpr const char* kName = "scale";
constexpr const char* kEmail = "scale@bench.tavorin.test";
constexpr const char* kModuleCode = "POS_ALL_IN_ONE";
constexpr long long kProducts = 100000;
constexpr long long kCustomers = 20000;

void write(SeedWriter& writer, const PasswordHasher& hasher, const std::string& password);

}
