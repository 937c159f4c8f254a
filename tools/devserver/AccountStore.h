#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "devserver/CharacterState.h"
#include "devserver/PasswordHasher.h"

namespace devserver {

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;                            // never the password itself
    std::map<std::uint16_t, CharacterState> characters;  // by game server id
};

// The accounts and their characters, kept in one small text file that is
// replaced atomically on every change (see the format in AccountStore.cpp).
// Not thread-safe: the server's loop thread owns it.
class AccountStore {
public:
    static constexpr std::int64_t kFirstAccountId = 10001;
    static constexpr std::size_t kNameMaxBytes = 24;  // the wire's 25-byte field with its terminator

    explicit AccountStore(std::string path, PasswordHasher hasher = PasswordHasher());

    // Reads the file; a missing file is an empty store. False, with `error`,
    // for a file it cannot read or understand: it is then never overwritten.
    bool load(std::string& error);

    enum class Registration { Registered, Exists, Refused };
    // Refused: a name or password the wire cannot carry or a control byte in
    // the name, a failed hash, or a failed save (nothing then changes).
    Registration registerAccount(const std::string& name, const std::string& password, std::int64_t* id = nullptr);

    // The account when the name exists and the password matches.
    const Account* authenticate(const std::string& name, const std::string& password) const;
    enum class PasswordChange { Changed, WrongPassword, Unacceptable, SaveFailed };
    // Replaces the password of the account when `oldPassword` matches and the
    // new one is 1 to 24 bytes without a 0 byte; saved, and undone when the
    // save fails.
    PasswordChange changePassword(std::int64_t accountId, const std::string& oldPassword,
                                  const std::string& newPassword);
    const Account* find(std::int64_t id) const;
    bool exists(const std::string& name) const;
    std::size_t count() const { return m_accounts.size(); }

    const CharacterState* character(std::int64_t accountId, std::uint16_t serverId) const;
    // For handlers that change a character; call save() afterwards.
    CharacterState* mutableCharacter(std::int64_t accountId, std::uint16_t serverId);
    bool characterNameTaken(std::uint16_t serverId, const std::string& name) const;
    // The account whose character on that server has the name; 0 for none.
    std::int64_t characterOwner(std::uint16_t serverId, const std::string& name) const;
    // Adds and saves; false (nothing added) when the account is unknown,
    // already has a character there, or the save failed.
    bool addCharacter(std::int64_t accountId, std::uint16_t serverId, const CharacterState& character);

    bool save();
    const std::string& path() const { return m_path; }

private:
    std::string serialize() const;
    bool parse(const std::string& text, std::string& error);

    std::string m_path;
    PasswordHasher m_hasher;
    std::int64_t m_nextId = kFirstAccountId;
    std::map<std::int64_t, Account> m_accounts;
    std::map<std::string, std::int64_t> m_byName;
};

}  // namespace devserver
