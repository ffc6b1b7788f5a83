/*
 * Hashes and checks passwords with libsodium, letting at most kConcurrentHashes computations run
 * at once. The constructor must initialise the library before it can make the decoy hash that
 * verifyAgainstNothing checks against.
 */
#include "auth/PasswordHasher.h"

#include <sodium.h>

#include <stdexcept>

class PasswordHasher::Slot {
public:
    // Blocks until a slot is free; the destructor gives it back even when hashing throws.
    explicit Slot(std::counting_semaphore<kConcurrentHashes>& slots) : m_slots(slots) { m_slots.acquire(); }
    ~Slot() { m_slots.release(); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    std::counting_semaphore<kConcurrentHashes>& m_slots;
};

PasswordHasher::PasswordHasher(unsigned long long opsLimit, std::size_t memLimit)
    : m_opsLimit(opsLimit)
    , m_memLimit(memLimit)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // Made with the configured limits, so checking it costs as much as checking a hash made by
    // this object.
    m_decoyHash = hash("decoy password that no account has");
}

std::string PasswordHasher::hash(const std::string& password) const
{
    char out[crypto_pwhash_STRBYTES];
    const Slot slot(m_slots);
    if (crypto_pwhash_str(out, password.data(), password.size(), m_opsLimit, m_memLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool PasswordHasher::verify(const std::string& storedHash, const std::string& password) const
{
    const Slot slot(m_slots);
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::verifyAgainstNothing(const std::string& password) const
{
    // No Slot here: verify takes one, and holding two could deadlock.
    verify(m_decoyHash, password);
}
