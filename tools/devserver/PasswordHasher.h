#pragma once

#include <string>

namespace devserver {

// Salted password hashes (Argon2id through libsodium). Only the hash is ever
// kept; it carries its own salt and cost, so hashes of either cost verify.
class PasswordHasher {
public:
    enum class Cost {
        Interactive,  // the library's interactive limits: the default
        Minimum,      // the library's smallest limits, for tests and scripted runs
    };

    explicit PasswordHasher(Cost cost = Cost::Interactive);

    // The hash, or "" when hashing failed (out of memory).
    std::string hash(const std::string& password) const;
    bool verify(const std::string& hash, const std::string& password) const;

private:
    Cost m_cost;
};

}  // namespace devserver
