#pragma once
// argon2id password hashes in libsodium's self-describing text form, so a
// hash made with other cost parameters still verifies.
#include <cstddef>
#include <semaphore>
#include <string>

class PasswordHasher {
public:
    PasswordHasher(unsigned long long opsLimit, std::size_t memLimit);

    std::string hash(const std::string& password) const;
    bool verify(const std::string& storedHash, const std::string& password) const;
    // Spends the same effort as a real check, so an unknown e-mail answers
    // no faster than a wrong password.
    void verifyAgainstNothing(const std::string& password) const;

private:
    // Each hash takes the full memory cost (64 MB at the interactive limits);
    // a burst of sign-ins from many terminals waits here instead of taking
    // gigabytes at once.
    static constexpr std::ptrdiff_t kConcurrentHashes = 4;
    class Slot;

    mutable std::counting_semaphore<kConcurrentHashes> m_slots { kConcurrentHashes };
    unsigned long long m_opsLimit;
    std::size_t m_memLimit;
    std::string m_decoyHash;
};
