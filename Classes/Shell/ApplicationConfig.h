#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/String.h"

// The deployment settings of the client, from the resource file
// "ApplicationConfig.plist": it holds several complete configurations
// ("ConfigList") and the index of the one in force ("ApplyConfigIndex").
//
// Values that must not be built into the client live here too: the payment
// SDK's application id and key (handed to the SDK bridge when the file is
// read), the login screen's test-account marker and password (empty: no test
// accounts), the customer-service telephone number, and the operator numbers
// a billing text message may be sent to.
class ApplicationConfig {
public:
    static constexpr const char* kFileName = "ApplicationConfig.plist";

    // Reads the file on first use. A missing file or an index outside the
    // list is a packaging fault: it raises the assert box, and isLoaded()
    // stays false (start-up does not go on).
    static ApplicationConfig* sharedConfig();
    // Destroys the singleton; the next sharedConfig reads the file again.
    static void releaseConfig();

    virtual ~ApplicationConfig();
    virtual int getServerLoginPort() const { return m_serverLoginPort; }
    // Seconds; 0 switches the network inactivity timeout off.
    virtual int getServerTimeout() const { return m_serverTimeout; }
    virtual std::int32_t getServerVersion() const { return m_serverVersion; }
    // 0: the small resource set, 1: the large one, else large for a frame taller than 320.
    virtual int getScreenAdapt() const { return m_screenAdapt; }
    virtual bool getIncentiveWallEnabled() const { return m_incentiveWallEnabled; }

    const std::string& getServerLoginIP() const { return m_serverLoginIP->getString(); }
    const std::string& getAthleticsBG() const { return m_athleticsBG->getString(); }
    // The announcement address with "&sid=<server id>"; "" without an address.
    std::string getAnnouncementURL(int serverID) const;

    const std::string& getPayAppID() const { return m_payAppID; }
    const std::string& getPayAppKey() const { return m_payAppKey; }
    const std::string& getTestAccountMarker() const { return m_testAccountMarker; }
    const std::string& getTestAccountPassword() const { return m_testAccountPassword; }
    const std::string& getServicePhone() const { return m_servicePhone; }
    // The distribution partner's build: its start menu comes before the login
    // screen; its game portal opens on the way out ("" opens nothing).
    bool isPartnerStartMenu() const { return m_partnerStartMenu; }
    const std::string& getPartnerPortalURL() const { return m_partnerPortalURL; }
    // The numbers the SMS recharge may send its paid text message to; none
    // switches that road off.
    const std::vector<std::string>& getSmsBillingNumbers() const { return m_smsBillingNumbers; }

    bool isLoaded() const { return m_config != nullptr; }

protected:
    ApplicationConfig();

private:
    void read();

    engine::RefPtr<engine::Dictionary> m_config;
    engine::RefPtr<engine::String> m_serverLoginIP;
    engine::RefPtr<engine::String> m_login91BG;
    engine::RefPtr<engine::String> m_athleticsBG;
    engine::RefPtr<engine::String> m_announcementURL;
    int m_serverLoginPort = 0;
    int m_serverTimeout = 0;
    std::int32_t m_serverVersion = 0;
    int m_screenAdapt = 0;
    bool m_incentiveWallEnabled = false;
    std::string m_payAppID;
    std::string m_payAppKey;
    std::string m_testAccountMarker;
    std::string m_testAccountPassword;
    std::string m_servicePhone;
    bool m_partnerStartMenu = false;
    std::string m_partnerPortalURL;
    std::vector<std::string> m_smsBillingNumbers;
};
