#pragma once
// The demo organisation: enough stores, modules, roles, products and
// customers to walk every path of the terminal.
#include <string>

class PasswordHasher;
class SeedWriter;

namespace DemoSeed {

constexpr const char* kName = "demo";
constexpr const char* kOwnerEmail = "owner@demo.tavorin.test";
constexpr const char* kCashierEmail = "cashier@demo.tavorin.test";
constexpr const char* kAuditorEmail = "auditor@demo.tavorin.test";
constexpr const char* kSoloEmail = "solo@demo.tavorin.test";

void write(SeedWriter& writer, const PasswordHasher& hasher, const std::string& password);

}
