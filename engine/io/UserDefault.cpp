/*
 * Keeps typed settings in one in-memory dictionary, loaded from a plist file on first use. The
 * typed getters and setters go through valueForKey and setValue, which load first, so no caller
 * has to. A null m_values means "not loaded yet", and m_dirty means memory differs from the file.
 * Setters only raise that flag, so changes reach the disk when flush is called.
 */
#include "engine/io/UserDefault.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/base/ByteBuffer.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"

namespace engine {

UserDefault* UserDefault::getInstance() {
    static UserDefault store;
    return &store;
}

// Touches no file. Dropping m_values makes the next access load from the new place, and m_dirty
// must fall with it, because flush would otherwise write a null dictionary.
void UserDefault::setStoragePath(const std::string& folder, const std::string& fileName) {
    m_folder = folder;
    m_fileName = fileName;
    m_pathChosen = true;
    m_values.reset();
    m_dirty = false;
}

// The flag, not an empty m_folder, tells whether a folder was chosen, so an explicitly empty
// folder stays empty and gives the bare file name. Both "/data" and "/data/" give
// "/data/UserDefault.xml".
std::string UserDefault::getFilePath() {
    if (!m_pathChosen) {
        m_folder = FileUtils::getInstance()->getWritablePath();
        m_pathChosen = true;
    }
    if (m_folder.empty() || m_folder.back() == '/') return m_folder + m_fileName;
    return m_folder + "/" + m_fileName;
}

void UserDefault::reload() {
    m_values.reset();
    m_dirty = false;
    ensureLoaded();
}

void UserDefault::ensureLoaded() {
    if (m_values) return;
    const std::string path = getFilePath();
    // Cleared first so that a value left by an earlier call is not taken for the reason this open
    // failed.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // No file yet is the first run; anything else is worth a line.
        if (errno != ENOENT) log("UserDefault: cannot read %s: %s", path.c_str(), std::strerror(errno));
        m_values = Dictionary::create();
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    Dictionary* loaded = PlistReader::parse(buffer.str(), path);
    // The broken file stays on disk until a flush with changes replaces it; loading alone does not
    // set m_dirty.
    if (!loaded) {
        log("UserDefault: %s is broken, starting with an empty store", path.c_str());
        loaded = Dictionary::create();
    }
    m_values = loaded;
}

Ref* UserDefault::valueForKey(const std::string& key) {
    ensureLoaded();
    return m_values->objectForKey(key);
}

void UserDefault::setValue(const std::string& key, Ref* value) {
    if (key.find('\0') != std::string::npos) {
        log("UserDefault: a key with a NUL byte cannot be stored");
        return;
    }
    ensureLoaded();
    m_values->setObject(value, key);
    m_dirty = true;
}

// The numeric getters try a Number, then a String, so a value held as text still converts. A null
// or another kind fails both casts and gives the default.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    Ref* value = valueForKey(key);
    if (auto* n = dynamic_cast<Number*>(value)) return n->boolValue();
    if (auto* s = dynamic_cast<String*>(value)) return s->boolValue();
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    Ref* value = valueForKey(key);
    if (auto* n = dynamic_cast<Number*>(value)) return n->intValue();
    if (auto* s = dynamic_cast<String*>(value)) return s->intValue();
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    Ref* value = valueForKey(key);
    if (auto* n = dynamic_cast<Number*>(value)) return n->floatValue();
    if (auto* s = dynamic_cast<String*>(value)) return s->floatValue();
    return defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    Ref* value = valueForKey(key);
    if (auto* n = dynamic_cast<Number*>(value)) return n->doubleValue();
    if (auto* s = dynamic_cast<String*>(value)) return s->doubleValue();
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Ref* value = valueForKey(key);
    if (auto* s = dynamic_cast<String*>(value)) return s->getString();
    // The length is passed along so that NUL bytes inside the value survive.
    if (auto* b = dynamic_cast<ByteBuffer*>(value))
        return std::string(reinterpret_cast<const char*>(b->bytes()), b->length());
    if (auto* n = dynamic_cast<Number*>(value)) {
        switch (n->kind()) {
            case Number::Kind::Boolean:
                return n->boolValue() ? "true" : "false";
            case Number::Kind::Integer:
                return std::to_string(n->int64Value());
            case Number::Kind::Real:
                // Seventeen significant digits identify a double exactly, so 0.1 reads as
                // "0.10000000000000001".
                return formatString("%.17g", n->doubleValue());
        }
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { setValue(key, Number::createBool(value)); }

void UserDefault::setIntegerForKey(const std::string& key, int value) { setValue(key, Number::createInt(value)); }

// Widening a float to double is exact, so narrowing it again gives the same float.
void UserDefault::setFloatForKey(const std::string& key, float value) { setValue(key, Number::createDouble(value)); }

void UserDefault::setDoubleForKey(const std::string& key, double value) { setValue(key, Number::createDouble(value)); }

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    setValue(key, String::create(value));
}

bool UserDefault::flush() {
    if (!m_dirty) return true;
    const std::string path = getFilePath();
    if (!m_folder.empty() && !FileUtils::getInstance()->createDirectory(m_folder)) return false;
    if (!writeFileAtomically(path, PlistWriter::write(m_values.get()), m_beforeRename)) return false;
    // Lowered only after the write succeeded, so a failed flush can simply be called again.
    m_dirty = false;
    return true;
}

}  // namespace engine
