#pragma once
// Many terminals of one store at once against the real service over HTTP:
// each signs in as its own cashier on its own device, takes a range of
// invoice numbers, uploads bills made offline from that range (some of them
// twice, as an upload whose answer was lost is), and reserves numbers online
// in between. Shared by the load benchmark and the service tests.
#include <chrono>
#include <map>
#include <string>
#include <vector>

class Database;
class PasswordHasher;

struct LoadStore {
    std::string storeId;
    std::string moduleCode;
    std::string password;
    std::vector<std::string> cashierEmails; // one terminal each
    std::vector<std::string> variantIds;    // what the bills sell
};

// Writes an organisation with one store, a few products and `cashiers`
// accounts sharing `password`.
LoadStore seedLoadStore(Database& db, const PasswordHasher& hasher, const std::string& password, int cashiers,
    const std::string& now);

struct LoadPlan {
    std::string host = "127.0.0.1";
    int port = 0;
    // Further services on the same database: the terminals are dealt out
    // in turn to `port` and these.
    std::vector<int> morePorts;
    LoadStore store;
    int terminals = 50;
    // The run ends at whichever comes first; zero sales means no limit.
    std::chrono::milliseconds duration { 60'000 };
    int salesPerTerminal = 0;
    int numbersPerAllocation = 200;
    // Every n-th sale is uploaded a second time; every n-th step reserves a
    // number online instead of uploading.
    int repeatEvery = 7;
    int reserveEvery = 5;
};

struct LoadResult {
    double seconds = 0;
    long long uploads = 0;        // every POST "/sync/sale", repeats included
    long long salesRecorded = 0;  // distinct bills answered as recorded
    long long linesRecorded = 0;
    long long reservations = 0;
    std::vector<std::string> errors;           // the first few, with the step that failed
    long long errorCount = 0;
    std::vector<double> saleLatencyMs;         // of every upload, sorted
    std::vector<std::string> invoiceNumbers;   // every number a terminal used or reserved
    std::map<std::string, long long> salesPerDevice;
    std::map<std::string, long long> salesSyncedPerDevice; // as "/sync/status" counts them at the end

    double saleLatencyPercentile(double percent) const;
    // Numbers handed out or used more than once; empty when all are unique.
    std::vector<std::string> repeatedNumbers() const;
};

LoadResult runTerminalLoad(const LoadPlan& plan);

// What the service's books hold for the store after a run.
struct StoredSales {
    long long finalBills = 0;
    long long distinctNumbers = 0;
    long long lines = 0;
};
StoredSales storedSales(Database& db, const LoadStore& store);
