/*
 * Supplies a table of native calls that end in a static Java method, for a test to run one after
 * another where those methods are missing. The test invokes callIsNeutral, which makes the real
 * call and judges its result, then compares the log with the description. Building the table makes
 * none of the listed calls; an entry makes its call anew each time it is invoked.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CoreFramework/CBIAppPaySDK.h"
#include "CoreFramework/CBMobileSDK.h"
#include "CoreFramework/CFDatePlatform.h"
#include "CoreFramework/CFDevice.h"
#include "CoreFramework/CFMessageComposeView.h"
#include "CoreFramework/CFWebView.h"

namespace testkit {

// A bridge call to a static Java method: the description its log lines name,
// and the call itself, which tells whether it yielded its neutral value.
struct BridgeCall {
    // Must match the bridge's own spelling, since the test appends " not exist!" and compares the
    // whole line. The parentheses stay empty whatever arguments the method takes.
    std::string description;
    std::function<bool()> callIsNeutral;
};

// A call that yields nothing: its neutral value is that nothing happened.
template <class Call>
std::function<bool()> done(Call call) {
    // Captures the call by value, because the parameter is gone when the returned function runs.
    // The true means only that the call came back.
    return [call] {
        call();
        return true;
    };
}

inline std::vector<BridgeCall> staticBridgeCalls() {
    using namespace coreframework;
    const std::string combine = "Java Class com.core.coreframework.CoreFrameworkCombine.";
    const std::string webView = "Java Class com.core.coreframework.CoreFrameworkWebView.";
    const std::string mobile = "Java Class com.sdkcombine.sdkmobile.CBMobileSDKResponder.";
    const std::string pay = "Java Class com.sdkcombine.sdkmobile.CBIAppPaySDKResponder.";
    // The entries copy this pointer, not the device, so it must stay valid as long as the table is
    // used.
    CFDevice* device = CFDevice::currentDevice();
    // Neutral is an empty string or a date that tests as false, but true for isMusicEnabled, whose
    // entry therefore returns the result as it is.
    return {
        {combine + "getModel()", [=] { return device->getModel().empty(); }},
        {combine + "getSystemName()", [=] { return device->getSystemName().empty(); }},
        {combine + "getSystemVersion()", [=] { return device->getSystemVersion().empty(); }},
        {combine + "getProviderName()", [=] { return device->getProviderName().empty(); }},
        {combine + "getIMSI()", [=] { return device->getIMSI().empty(); }},
        {combine + "getCurrentDate()", [] { return !CFDatePlatform::getCurrentDate(); }},
        {combine + "sendSMS()", done([] { CFMessageComposeView::sendSMS("10658008", "1"); })},
        {webView + "openURL()", done([] { CFWebView::openURL("https://example.org/"); })},
        {mobile + "initialize()", done([] { CBMobileSDK::sharedSDK()->initialize(); })},
        {mobile + "isMusicEnabled()", [] { return CBMobileSDK::sharedSDK()->isMusicEnabled(); }},
        {mobile + "exit()", done([] { CBMobileSDK::sharedSDK()->exit(); })},
        {mobile + "viewMoreGames()", done([] { CBMobileSDK::sharedSDK()->viewMoreGames(); })},
        {pay + "init()", done([] { CBIAppPaySDK::sharedSDK()->init(0); })},
        {pay + "login()", done([] { CBIAppPaySDK::sharedSDK()->login(true); })},
        {pay + "startPay()", done([] { CBIAppPaySDK::sharedSDK()->startPay(1, 2, "o", 3, "", ""); })},
        {pay + "getChannelId()", [] { return CBIAppPaySDK::sharedSDK()->getChannelId().empty(); }},
        {pay + "getChildChannelId()", [] { return CBIAppPaySDK::sharedSDK()->getChildChannelId().empty(); }},
    };
}

}  // namespace testkit
