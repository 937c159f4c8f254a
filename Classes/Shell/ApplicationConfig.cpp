/*
 * Reads the property list on the first sharedConfig call, picks one dictionary from its list and
 * copies the values into the members behind the getters. m_config is set only once a configuration
 * is found, so it doubles as the loaded flag. After a failed read the members keep their
 * constructor defaults, and the same object is returned without another attempt until
 * releaseConfig.
 */
#include "Shell/ApplicationConfig.h"

#include "CoreFramework/CBIAppPaySDK.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {
ApplicationConfig* g_sharedConfig = nullptr;
}

ApplicationConfig* ApplicationConfig::sharedConfig() {
    if (!g_sharedConfig) {
        g_sharedConfig = new ApplicationConfig();
        g_sharedConfig->read();
    }
    return g_sharedConfig;
}

void ApplicationConfig::releaseConfig() {
    delete g_sharedConfig;
    g_sharedConfig = nullptr;
}

// The string members start as empty objects, not null, because the getters dereference them
// without a check even when the read failed.
ApplicationConfig::ApplicationConfig()
    : m_serverLoginIP(engine::String::create()),
      m_login91BG(engine::String::create()),
      m_athleticsBG(engine::String::create()),
      m_announcementURL(engine::String::create()) {}

ApplicationConfig::~ApplicationConfig() = default;

void ApplicationConfig::read() {
    engine::Dictionary* file = engine::FileUtils::getInstance()->dictionaryWithContentsOfFile(kFileName);
    if (!file) {
        engine::log("ApplicationConfig: %s is missing or broken; the client cannot start", kFileName);
        ENGINE_ASSERT_BOX();
        return;
    }
    const int index = engine::parseInt32(file->valueForKey("ApplyConfigIndex"));
    auto* list = file->objectForKey<engine::Array>("ConfigList");
    // A negative index is refused before the cast, which would turn -1 into a huge unsigned
    // position.
    auto* config = list && index >= 0 ? list->at<engine::Dictionary>(static_cast<std::size_t>(index)) : nullptr;
    if (!config) {
        engine::log("ApplicationConfig: %s has no configuration %d in its ConfigList; the client cannot start",
                    kFileName, index);
        ENGINE_ASSERT_BOX();
        return;
    }
    m_config = config;

    m_serverLoginIP = engine::String::create(config->valueForKey("SERVER_LOGIN_IP"));
    m_login91BG = engine::String::create(config->valueForKey("LOGIN91_BG"));
    m_athleticsBG = engine::String::create(config->valueForKey("ATHLETICS_BG"));
    m_announcementURL = engine::String::create(config->valueForKey("ANNOUNCEMENT_URL"));
    m_serverLoginPort = engine::parseInt32(config->valueForKey("SERVER_LOGIN_PORT"));
    m_serverTimeout = engine::parseInt32(config->valueForKey("SERVER_TIMEOUT"));
    m_screenAdapt = engine::parseInt32(config->valueForKey("SCREEN_ADAPT"));
    m_serverVersion = engine::parseInt32(config->valueForKey("SERVER_VERSION"));
    // The key is optional: when it is absent the setting is false and no conversion is tried.
    m_incentiveWallEnabled = config->objectForKey("INCENTIVEWALL_ENABLED") &&
                             engine::String::create(config->valueForKey("INCENTIVEWALL_ENABLED"))->boolValue();

    m_payAppID = config->valueForKey("PAY_APP_ID");
    m_payAppKey = config->valueForKey("PAY_APP_KEY");
    m_testAccountMarker = config->valueForKey("TEST_ACCOUNT_MARKER");
    m_testAccountPassword = config->valueForKey("TEST_ACCOUNT_PASSWORD");
    m_servicePhone = config->valueForKey("SERVICE_PHONE");
    m_partnerStartMenu = config->objectForKey("PARTNER_START_MENU") &&
                         engine::String::create(config->valueForKey("PARTNER_START_MENU"))->boolValue();
    m_partnerPortalURL = config->valueForKey("PARTNER_PORTAL_URL");
    // The list is optional too, and entries that are not strings are skipped.
    if (auto* numbers = config->objectForKey<engine::Array>("SMS_BILLING_NUMBERS")) {
        for (std::size_t i = 0; i < numbers->count(); ++i)
            if (auto* number = numbers->at<engine::String>(i)) m_smsBillingNumbers.push_back(number->getString());
    }
    coreframework::CBIAppPaySDK::sharedSDK()->setApplicationInfo(m_payAppID, m_payAppKey);
}

std::string ApplicationConfig::getAnnouncementURL(int serverID) const {
    if (m_announcementURL->getString().empty()) return std::string();
    // The id is joined with "&", so the configured address must already contain a query; server 3
    // adds "&sid=3".
    return engine::formatString("%s&sid=%d", m_announcementURL->getCString(), serverID);
}
