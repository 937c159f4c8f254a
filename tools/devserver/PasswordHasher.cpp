/*
 * Makes and checks password hash strings through libsodium, which the constructor must start
 * first. The cost shapes new hashes only.
 */
#include "devserver/PasswordHasher.h"

#include <sodium.h>

#include <stdexcept>

namespace devserver {

PasswordHasher::PasswordHasher(Cost cost) : m_cost(cost) {
    // libsodium returns 1 when it is already started, so a second hasher constructs normally.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

std::string PasswordHasher::hash(const std::string& password) const {
    const bool minimum = m_cost == Cost::Minimum;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::string();
    return out;
}

bool PasswordHasher::verify(const std::string& hash, const std::string& password) const {
    // An empty string, which hash() gives on failure, matches no password.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace devserver
