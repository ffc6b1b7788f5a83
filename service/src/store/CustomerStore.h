#pragma once
// The customers of an organisation as billing finds, creates and corrects
// them. A phone number belongs to one customer of the organisation.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class Database;
class UpdateStamps;

// Each field: absent keeps the stored value (a new customer gets the default).
struct CustomerFields {
    std::optional<std::string> name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> customerType;
    std::optional<std::string> address;
    std::optional<std::string> city;
    std::optional<std::string> state;
};

struct CustomerWrite {
    enum class Outcome { Saved, PhoneTaken, NotFound, InvalidGstin };
    Outcome outcome = Outcome::Saved;
    nlohmann::json customer; // the saved record
};

class CustomerStore {
public:
    CustomerStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    // Customers whose name or phone contains the text, an exact phone first, then by name.
    nlohmann::json search(long long orgId, const std::string& text, int limit);
    // A GSTIN is taken only when it is valid; a stored one that is not stays
    // as it is when sent back unchanged, so the customer can still be edited.
    CustomerWrite create(long long orgId, const CustomerFields& fields);
    CustomerWrite update(long long orgId, long long customerId, const CustomerFields& fields);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
