/*
 * Keeps accounts and their characters in memory and mirrors them to one text file. load() reads
 * the whole file through parse(), and save() writes the whole store back through serialize(), so
 * the two must agree on every line kind. Two maps share the state: accounts by id, which own the
 * data, and ids by name, which serve lookups; both have to change together. registerAccount(),
 * changePassword() and addCharacter() change memory first, then save, and take the change back
 * when the save fails. Changes made through mutableCharacter() reach the file only with the next
 * save().
 */
#include "devserver/AccountStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine/io/AtomicFile.h"

// The file, one item a line, fields separated by one space:
//
//     fc-devserver accounts 1
//     next-id 10003
//     account 10001 alice $argon2id$v=19$m=...
//     character 10001 1
//     avatar 616c...            (the record's bytes in hex; likewise the lines below)
//     account-info ...
//     cooldowns ...
//     buildings ...
//     tech ...                  (the 45 tech values, 180 bytes)
//     npc ...                   (one line per pet, item and mission)
//     item ...
//     mission ...
//     egg 11400158
//     trade ...                 (one line per trading-house slot: the good, its sale's end, the pet or item)
//     discount-mall 0
//     friend ...                (one line per friend and mail, records in hex)
//     mail ...
//     hit-name-until 1718000000 (seconds since the epoch; absent: none)
//     dragon-ball-task ...      (one line per task of the day)
//     dragon-ball-open 1
//     activity-time ...         (one line per open operation with its times)
//     activity ...              (one line per operation state)
//     refining ...              (the running refining; absent: none runs)
//     end
//
// Files written before friends, mails or refinings were kept lack their
// lines and read as characters without any.
//
// Names are written with %XX for a space, a percent sign, a control byte and
// every byte from 0x7f up, so a line always splits into its fields.

namespace devserver {

namespace {

// Compared as a whole line, number included, so a file with any other number is refused instead of
// being half understood.
constexpr const char* kHeader = "fc-devserver accounts 1";

// "a b" becomes "a%20b": the space is 0x20, so the high digit is 2 and the low digit 0. The loop
// variable is unsigned so that bytes from 0x80 up count as large values and index the digit table
// correctly.
std::string escapeName(const std::string& name) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        if (c <= 0x20 || c == '%' || c >= 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escapeName(). A cut-off or non-hex escape fails, and so does an empty result, because
// an account needs a name. `out` may hold part of the name after a failure.
bool unescapeName(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%20" the sign is at 1 and 3 < 4 passes, while
        // in "a%2" 3 >= 3 fails.
        if (i + 2 >= text.size()) return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return !out.empty();
}

// sodium_bin2hex() also writes a terminating 0, so the buffer has one byte more than the digits
// and drops it afterwards: 4 bytes need 9 characters and return 8.
std::string hexOf(const void* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), static_cast<const unsigned char*>(bytes), size);
    out.pop_back();
    return out;
}

// Writes the record's memory as it stands, so the file depends on the struct's layout. Adding,
// removing or reordering fields in a stored record changes what existing lines mean; a change of
// size makes them fail the length check in fromHex().
template <class T>
std::string hexOf(const T& record) {
    static_assert(std::is_trivially_copyable<T>::value, "records are written byte for byte");
    return hexOf(&record, sizeof record);
}

// Exactly `size` bytes in hex, nothing else.
bool fromHex(const std::string& text, void* out, std::size_t size) {
    // sodium_hex2bin() can stop at a character that is not a hex digit, so the number of bytes
    // written is checked too. A failure may leave the target partly filled.
    if (text.size() != size * 2) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t length = 0;
    return sodium_hex2bin(bytes, size, text.data(), text.size(), nullptr, &length, nullptr) == 0 && length == size;
}

template <class T>
bool fromHex(const std::string& text, T& record) {
    return fromHex(text, &record, sizeof record);
}

// Empty fields are kept: two spaces in a row or a space at the end yield an empty string, which
// changes the field count that parse() checks. The result always has at least one field, so
// parse() may read f[0] without a test.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The comparison includes the end of the line, so that "a " gives "a" and then an empty second
    // field.
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string::npos ? line.size() : space;
        fields.push_back(line.substr(start, end - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return fields;
}

// Takes the whole text or nothing: "12x" fails because `end` stops at the x. `out` is left alone
// on failure.
bool parseInt64(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll() sets errno on overflow but does not clear it on success, so an old value would be
    // taken for a failure here.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}

// Goes through 64 bits so that -1 or 4294967296 is refused instead of wrapping round to a valid
// 32-bit value.
bool parseUInt32(const std::string& text, std::uint32_t& out) {
    std::int64_t v = 0;
    if (!parseInt64(text, v) || v < 0 || v > 0xffffffffLL) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Accepts 1 to 24 bytes of printable ASCII. The space is allowed, which is one reason why names
// are escaped in the file.
bool isAcceptableName(const std::string& name) {
    if (name.empty() || name.size() > AccountStore::kNameMaxBytes) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c >= 0x7f) return false;
    return true;
}

}  // namespace

AccountStore::AccountStore(std::string path, PasswordHasher hasher) : m_path(std::move(path)), m_hasher(hasher) {}

// Starts from an empty store each time, so calling it again replaces what was in memory and any
// Account or CharacterState pointer handed out before becomes invalid.
bool AccountStore::load(std::string& error) {
    m_accounts.clear();
    m_byName.clear();
    m_nextId = kFirstAccountId;
    struct stat info {};
    // Only a file that does not exist counts as an empty store. Any other stat() failure goes on
    // to the open below, so an unreadable file is not mistaken for a first start.
    if (::stat(m_path.c_str(), &info) != 0 && errno == ENOENT) return true;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        error = "cannot read the accounts file " + m_path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the accounts file " + m_path;
        return false;
    }
    // parse() fills the maps as it reads, so after a bad line the accounts before it are already
    // in them. They are cleared so that no part of a broken file stays in use.
    if (!parse(text, error)) {
        error = m_path + ": " + error;
        m_accounts.clear();
        m_byName.clear();
        return false;
    }
    return true;
}

// Reads line by line with `character` as its only state: null between characters, set from a
// "character" line to its "end". Lines with character data are accepted only while it is set. The
// first bad line stops the parse.
bool AccountStore::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) {
        error = "not an accounts file (its first line must be \"" + std::string(kHeader) + "\")";
        return false;
    }
    // Points into the account's map. std::map does not move its elements when others are inserted,
    // so the pointer holds while the parse goes on.
    CharacterState* character = nullptr;
    // Starts at 1 because the header has been read already; blank lines are counted too, so the
    // number in an error matches a text editor's.
    int number = 1;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = fieldsOf(line);
        const std::string& kind = f[0];
        if (kind == "next-id") {
            if (f.size() != 2 || !parseInt64(f[1], m_nextId) || m_nextId < 1) return fail("a broken next-id");
        } else if (kind == "account") {
            Account a;
            if (f.size() != 4 || !parseInt64(f[1], a.id) || !unescapeName(f[2], a.name) || f[3].empty())
                return fail("a broken account");
            // Both the id and the name must be new. A repeated name would otherwise redirect
            // m_byName to the later account and leave the earlier one unable to log in.
            if (m_accounts.count(a.id) || m_byName.count(a.name)) return fail("an account listed twice");
            a.passwordHash = f[3];
            // The name and id are used here, before the account is moved into the map below.
            m_byName[a.name] = a.id;
            // Keeps new ids above every id read so far: account 10007 after "next-id 10003" raises
            // the next id to 10008. This relies on the next-id line standing before the accounts,
            // as serialize() writes it, since a later one would overwrite the raised value.
            if (a.id >= m_nextId) m_nextId = a.id + 1;
            m_accounts.emplace(a.id, std::move(a));
        } else if (kind == "character") {
            std::int64_t id = 0;
            std::uint32_t server = 0;
            // A set `character` means the one before had no end line. The server id must fit in 16
            // bits, because the casts below would otherwise cut it to the id of another server.
            if (character || f.size() != 3 || !parseInt64(f[1], id) || !parseUInt32(f[2], server) || server > 0xffff)
                return fail("a broken character");
            auto account = m_accounts.find(id);
            if (account == m_accounts.end()) return fail("a character of an unknown account");
            if (account->second.characters.count(static_cast<std::uint16_t>(server)))
                return fail("a character listed twice");
            // Creates the character with its default values, and these remain for each line that
            // the file does not have.
            character = &account->second.characters[static_cast<std::uint16_t>(server)];
        } else if (kind == "end") {
            if (!character || f.size() != 1) return fail("an end outside a character");
            character = nullptr;
        } else {
            if (!character) return fail("\"" + kind + "\" outside a character");
            // Handled ahead of the others because it has four plain values after its kind, where
            // the rest have exactly one.
            if (kind == "training") {
                // "training KEY START UNITS EXP120"
                TrainingRun run;
                std::uint32_t key = 0, units = 0, exp120 = 0;
                if (f.size() != 5 || !parseUInt32(f[1], key) || key > 0xffff || !parseInt64(f[2], run.startMillis) ||
                    !parseUInt32(f[3], units) || (units != 1 && units != 2 && units != 6) ||
                    !parseUInt32(f[4], exp120) || exp120 > 1)
                    return fail("a broken training");
                run.key = static_cast<std::uint16_t>(key);
                run.units = static_cast<std::uint8_t>(units);
                run.exp120 = exp120 == 1;
                character->trainings.push_back(run);
                continue;
            }
            // With a wrong field count the empty branch below skips the whole chain, so f[1] is
            // never read when it is absent and the line ends in the "broken" error.
            bool ok = f.size() == 2;
            if (!ok) {
            } else if (kind == "avatar") {
                ok = fromHex(f[1], character->avatar);
            } else if (kind == "account-info") {
                ok = fromHex(f[1], character->account);
            } else if (kind == "cooldowns") {
                ok = fromHex(f[1], character->cooldowns);
            } else if (kind == "buildings") {
                ok = fromHex(f[1], character->buildings);
            } else if (kind == "tech") {
                ok = fromHex(f[1], character->tech.data(), sizeof(std::uint32_t) * character->tech.size());
            } else if (kind == "npc") {
                // List entries are added first and decoded in place, here and in the branches
                // below. A failed decode leaves a half-filled entry, which goes away when load()
                // clears the store.
                character->npcs.emplace_back();
                ok = fromHex(f[1], character->npcs.back());
            } else if (kind == "item") {
                character->items.emplace_back();
                ok = fromHex(f[1], character->items.back());
            } else if (kind == "mission") {
                character->missions.emplace_back();
                ok = fromHex(f[1], character->missions.back());
            } else if (kind == "egg") {
                character->petEggs.emplace_back();
                ok = parseUInt32(f[1], character->petEggs.back());
            } else if (kind == "trade") {
                character->trades.emplace_back();
                ok = fromHex(f[1], character->trades.back());
            } else if (kind == "discount-mall") {
                // Only "0" and "1" are accepted; any other text fails the line.
                ok = f[1] == "0" || f[1] == "1";
                character->discountMallOpened = f[1] == "1";
            } else if (kind == "friend") {
                character->friends.emplace_back();
                ok = fromHex(f[1], character->friends.back());
            } else if (kind == "mail") {
                character->mails.emplace_back();
                ok = fromHex(f[1], character->mails.back());
            } else if (kind == "spirit-cooldown-until") {
                ok = parseInt64(f[1], character->spiritCooldownUntil);
            } else if (kind == "world-boss-damage") {
                ok = parseUInt32(f[1], character->worldBossDamage);
            } else if (kind == "world-boss-cooldown-until") {
                ok = parseInt64(f[1], character->worldBossCooldownUntil);
            } else if (kind == "res-war-cooldown-until") {
                ok = parseInt64(f[1], character->resWarCooldownUntil);
            } else if (kind == "resource-point") {
                character->resourcePoints.emplace_back();
                ok = parseUInt32(f[1], character->resourcePoints.back());
            } else if (kind == "hit-name-until") {
                ok = parseInt64(f[1], character->hitNameMoneyUntil);
            } else if (kind == "dragon-ball-task") {
                character->dragonBallTasks.emplace_back();
                ok = fromHex(f[1], character->dragonBallTasks.back());
            } else if (kind == "activity-time") {
                character->activityTimes.emplace_back();
                ok = fromHex(f[1], character->activityTimes.back());
            } else if (kind == "activity") {
                character->activities.emplace_back();
                ok = fromHex(f[1], character->activities.back());
            } else if (kind == "refining") {
                ok = fromHex(f[1], character->refining);
            } else if (kind == "dragon-ball-open") {
                ok = f[1] == "0" || f[1] == "1";
                character->dragonBallOpen = f[1] == "1";
            } else {
                // An unknown line fails the load instead of being skipped: each save rewrites the
                // whole file from memory, so a skipped line would be lost with the next change.
                return fail("an unknown line \"" + kind + "\"");
            }
            if (!ok) return fail("a broken " + kind);
        }
    }
    // Catches a file that was cut off in the middle of a character.
    if (character) return fail("a character without its end");
    return true;
}

// The order matters to parse(): next-id first, each account before its characters, and each
// character's lines between "character" and "end". A new field needs a line here and a branch
// there, or the next load refuses the file.
std::string AccountStore::serialize() const {
    std::ostringstream out;
    out << kHeader << '\n' << "next-id " << m_nextId << '\n';
    for (const auto& [id, account] : m_accounts) {
        // The hash is written without escaping, so it must not contain a space, or the line would
        // split into more than the four fields that parse() accepts.
        out << "account " << id << ' ' << escapeName(account.name) << ' ' << account.passwordHash << '\n';
        for (const auto& [server, c] : account.characters) {
            out << "character " << id << ' ' << server << '\n';
            out << "avatar " << hexOf(c.avatar) << '\n';
            out << "account-info " << hexOf(c.account) << '\n';
            out << "cooldowns " << hexOf(c.cooldowns) << '\n';
            out << "buildings " << hexOf(c.buildings) << '\n';
            out << "tech " << hexOf(c.tech.data(), sizeof(std::uint32_t) * c.tech.size()) << '\n';
            for (const auto& npc : c.npcs) out << "npc " << hexOf(npc) << '\n';
            for (const auto& item : c.items) out << "item " << hexOf(item) << '\n';
            for (const auto& mission : c.missions) out << "mission " << hexOf(mission) << '\n';
            for (std::uint32_t egg : c.petEggs) out << "egg " << egg << '\n';
            for (const TradeSlot& trade : c.trades) out << "trade " << hexOf(trade) << '\n';
            out << "discount-mall " << (c.discountMallOpened ? 1 : 0) << '\n';
            for (const auto& f : c.friends) out << "friend " << hexOf(f) << '\n';
            for (const auto& m : c.mails) out << "mail " << hexOf(m) << '\n';
            // Zero values are left out here and in the lines below, and a missing line leaves the
            // field at its default when read back.
            if (c.hitNameMoneyUntil) out << "hit-name-until " << c.hitNameMoneyUntil << '\n';
            if (c.spiritCooldownUntil) out << "spirit-cooldown-until " << c.spiritCooldownUntil << '\n';
            if (c.worldBossDamage) out << "world-boss-damage " << c.worldBossDamage << '\n';
            if (c.worldBossCooldownUntil) out << "world-boss-cooldown-until " << c.worldBossCooldownUntil << '\n';
            if (c.resWarCooldownUntil) out << "res-war-cooldown-until " << c.resWarCooldownUntil << '\n';
            for (std::uint32_t point : c.resourcePoints) out << "resource-point " << point << '\n';
            // The units are widened to unsigned because a stream prints an 8-bit integer as a
            // character: 6 would come out as a control byte and not as the digit.
            for (const TrainingRun& run : c.trainings)
                out << "training " << run.key << ' ' << run.startMillis << ' ' << unsigned{run.units} << ' '
                    << (run.exp120 ? 1 : 0) << '\n';
            for (const auto& task : c.dragonBallTasks) out << "dragon-ball-task " << hexOf(task) << '\n';
            out << "dragon-ball-open " << (c.dragonBallOpen ? 1 : 0) << '\n';
            for (const auto& time : c.activityTimes) out << "activity-time " << hexOf(time) << '\n';
            for (const auto& activity : c.activities) out << "activity " << hexOf(activity) << '\n';
            if (c.refining.running()) out << "refining " << hexOf(c.refining) << '\n';
            out << "end\n";
        }
    }
    return out.str();
}

// Writes the complete store for every change, however small, so the cost of a save grows with the
// number of characters.
bool AccountStore::save() { return engine::writeFileAtomically(m_path, serialize()); }

// Everything that can be refused is checked before the store is touched. A password follows the
// same 24-byte limit as a name but may hold any byte except 0.
AccountStore::Registration AccountStore::registerAccount(const std::string& name, const std::string& password,
                                                         std::int64_t* id) {
    if (!isAcceptableName(name) || password.empty() || password.size() > kNameMaxBytes ||
        password.find('\0') != std::string::npos)
        return Registration::Refused;
    if (exists(name)) return Registration::Exists;
    Account account;
    account.id = m_nextId;
    account.name = name;
    account.passwordHash = m_hasher.hash(password);
    // An empty hash is how a failed hashing shows. Stopping here keeps an account without a usable
    // password out of the file, where parse() would refuse its empty field.
    if (account.passwordHash.empty()) return Registration::Refused;

    // Kept apart because the account is moved into the map below, while the id is still needed for
    // the undo and for the caller.
    const std::int64_t newId = account.id;
    m_byName[name] = newId;
    m_accounts.emplace(newId, std::move(account));
    ++m_nextId;
    // Undoes all three changes, so memory matches the file again and the next registration gets
    // the same id: a failed save for 10003 leaves the next id at 10003.
    if (!save()) {
        m_accounts.erase(newId);
        m_byName.erase(name);
        --m_nextId;
        return Registration::Refused;
    }
    if (id) *id = newId;
    return Registration::Registered;
}

// The pointer leads into the store's own map and holds until the account is removed or load() runs
// again.
const Account* AccountStore::authenticate(const std::string& name, const std::string& password) const {
    auto it = m_byName.find(name);
    if (it == m_byName.end()) return nullptr;
    const Account* account = find(it->second);
    return account && m_hasher.verify(account->passwordHash, password) ? account : nullptr;
}

// An unknown account id gives the same answer as a wrong old password. The old password is checked
// first, so the new one is judged only for a caller who knows the old one.
AccountStore::PasswordChange AccountStore::changePassword(std::int64_t accountId, const std::string& oldPassword,
                                                          const std::string& newPassword) {
    auto it = m_accounts.find(accountId);
    if (it == m_accounts.end() || !m_hasher.verify(it->second.passwordHash, oldPassword))
        return PasswordChange::WrongPassword;
    if (newPassword.empty() || newPassword.size() > kNameMaxBytes || newPassword.find('\0') != std::string::npos)
        return PasswordChange::Unacceptable;
    std::string hash = m_hasher.hash(newPassword);
    if (hash.empty()) return PasswordChange::Unacceptable;
    // After the swap `hash` holds the old value, so the second swap below restores it when the
    // save fails.
    hash.swap(it->second.passwordHash);
    if (save()) return PasswordChange::Changed;
    it->second.passwordHash.swap(hash);
    return PasswordChange::SaveFailed;
}

const Account* AccountStore::find(std::int64_t id) const {
    auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it->second;
}

bool AccountStore::exists(const std::string& name) const { return m_byName.count(name) != 0; }

// Null stands both for an unknown account and for an account without a character on that server.
const CharacterState* AccountStore::character(std::int64_t accountId, std::uint16_t serverId) const {
    const Account* account = find(accountId);
    if (!account) return nullptr;
    auto it = account->characters.find(serverId);
    return it == account->characters.end() ? nullptr : &it->second;
}

// The cast is sound because this method is not const, so the character it finds lives in a map
// that may be modified.
CharacterState* AccountStore::mutableCharacter(std::int64_t accountId, std::uint16_t serverId) {
    return const_cast<CharacterState*>(character(accountId, serverId));
}

// Walks through all accounts, since characters have no index by name, and compares names byte for
// byte, so case matters. 0 can mean "none" because new ids are taken from m_nextId, which starts
// at 10001 and which parse() refuses below 1.
std::int64_t AccountStore::characterOwner(std::uint16_t serverId, const std::string& name) const {
    for (const auto& [id, account] : m_accounts) {
        auto it = account.characters.find(serverId);
        if (it != account.characters.end() && recordText(it->second.avatar.name) == name) return id;
    }
    return 0;
}

bool AccountStore::characterNameTaken(std::uint16_t serverId, const std::string& name) const {
    return characterOwner(serverId, name) != 0;
}

// Stores a copy, one per account and server. The character's name is not compared with others, so
// a caller that needs it to be unique must ask characterNameTaken() first.
bool AccountStore::addCharacter(std::int64_t accountId, std::uint16_t serverId, const CharacterState& character) {
    auto account = m_accounts.find(accountId);
    if (account == m_accounts.end() || account->second.characters.count(serverId)) return false;
    account->second.characters.emplace(serverId, character);
    // Takes the character out again, so that it does not exist in memory while the file lacks it,
    // and the caller can try again.
    if (!save()) {
        account->second.characters.erase(serverId);
        return false;
    }
    return true;
}

}  // namespace devserver
