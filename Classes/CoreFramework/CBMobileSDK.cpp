/*
 * Passes each request on to a static Java method of the carrier SDK, through one lazily created
 * instance that holds no state.
 */
#include "CoreFramework/CBMobileSDK.h"

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"

namespace coreframework {

namespace {

CBMobileSDK* g_sharedSDK = nullptr;

void callResponder(const char* methodName) {
    if (CFJniMethod method = CFJniMethod::findStaticAndLog(kJavaMobileSDKClass, methodName, "()V")) {
        method.callStaticVoid();
    }
}

}  // namespace

CBMobileSDK* CBMobileSDK::sharedSDK() {
    if (!g_sharedSDK) g_sharedSDK = new CBMobileSDK();
    return g_sharedSDK;
}

void CBMobileSDK::releaseSDK() {
    delete g_sharedSDK;
    g_sharedSDK = nullptr;
}

void CBMobileSDK::initialize() { callResponder("initialize"); }

bool CBMobileSDK::isMusicEnabled() {
    CFJniMethod method = CFJniMethod::findStaticAndLog(kJavaMobileSDKClass, "isMusicEnabled", "()I");
    // Without the Java method the music stays on.
    if (!method) return true;
    const jint answer = method.callStaticInt();
    // After a Java exception the returned number means nothing, so the music stays on; otherwise
    // only 1 means on, and 0 or 2 means off.
    return method.raisedException() || answer == 1;
}

void CBMobileSDK::exit() { callResponder("exit"); }

void CBMobileSDK::viewMoreGames() { callResponder("viewMoreGames"); }

}  // namespace coreframework
