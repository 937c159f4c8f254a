/*
 * Forwards payment requests to static Java methods through JNI and brings their results back to a
 * delegate. An outgoing call looks up its Java method by name and signature and does nothing, or
 * returns "", when the lookup fails. Results enter through the exported functions at the end, are
 * packed into a lambda and queued for the render thread. Both directions meet in one lazily
 * created instance, which holds the delegate, the id and the key.
 */
#include "CoreFramework/CBIAppPaySDK.h"

#include <algorithm>
#include <cstring>

#include "CoreFramework/CFJavaClasses.h"
#include "CoreFramework/CFJniHelper.h"
#include "engine/core/Director.h"

namespace coreframework {

namespace {

CBIAppPaySDK* g_sharedSDK = nullptr;

std::string channelText(const char* methodName) {
    CFJniMethod method = CFJniMethod::findStaticAndLog(kJavaIAppPaySDKClass, methodName, "()Ljava/lang/String;");
    return method ? method.callStaticString() : std::string();
}

// Hands a result over to the render thread; the delegate is read there, when
// the result is delivered.
template <class Result>
void postResult(Result result) {
    // The lambda owns the result, because the Java call has returned by the time it runs. The
    // instance is fetched inside it too, so the Java thread never touches the delegate pointer.
    engine::Director::getInstance()->getRenderQueue()->post([result = std::move(result)] {
        if (CBIAppPaySDKDelegate* delegate = CBIAppPaySDK::sharedSDK()->getDelegate()) result(delegate);
    });
}

}  // namespace

CBIAppPaySDK* CBIAppPaySDK::sharedSDK() {
    if (!g_sharedSDK) g_sharedSDK = new CBIAppPaySDK();
    return g_sharedSDK;
}

// Deletes the delegate setting, id and key with the instance. Without the null, sharedSDK would
// hand out the deleted object; with it, the next call builds an empty one.
void CBIAppPaySDK::releaseSDK() {
    delete g_sharedSDK;
    g_sharedSDK = nullptr;
}

void CBIAppPaySDK::setApplicationInfo(const std::string& appId, const std::string& appKey) {
    m_appId = appId;
    m_appKey = appKey;
}

// Needs setApplicationInfo first; before that, two empty strings go to Java.
void CBIAppPaySDK::init(int mode) { init(mode, m_appId, m_appKey); }

void CBIAppPaySDK::init(int mode, const std::string& appId, const std::string& appKey) {
    if (CFJniMethod method =
            CFJniMethod::findStaticAndLog(kJavaIAppPaySDKClass, "init", "(ILjava/lang/String;Ljava/lang/String;)V")) {
        method.callStaticVoid(mode, appId, appKey);
    }
}

void CBIAppPaySDK::login(bool enable) {
    if (CFJniMethod method = CFJniMethod::findStaticAndLog(kJavaIAppPaySDKClass, "login", "(I)V")) {
        method.callStaticVoid(enable ? 1 : 0);
    }
}

void CBIAppPaySDK::startPay(int payMode, int offer, const std::string& order, int price, const std::string& extra,
                            const std::string& extra2) {
    // JNI matches the whole signature, so its types must follow the argument order below: int,
    // int, String, int, String, String.
    if (CFJniMethod method = CFJniMethod::findStaticAndLog(
            kJavaIAppPaySDKClass, "startPay", "(IILjava/lang/String;ILjava/lang/String;Ljava/lang/String;)V")) {
        method.callStaticVoid(payMode, offer, order, price, extra, extra2);
    }
}

std::string CBIAppPaySDK::getChannelId() { return channelText("getChannelId"); }

std::string CBIAppPaySDK::getChildChannelId() { return channelText("getChildChannelId"); }

void CBIAppPaySDK::copyChannelId(const std::string& id, char (&field)[kChannelIdFieldSize]) {
    // Leaves room for the closing 0: "12345678" is cut to "123456", while "abc" is followed by
    // four zeros from the memset.
    const std::size_t length = std::min(id.size(), kChannelIdFieldSize - 1);
    std::memset(field, 0, kChannelIdFieldSize);
    std::memcpy(field, id.data(), length);
}

}  // namespace coreframework

// The payment responder's results, called on a Java thread of the SDK. The
// text is copied before the call returns, since Java may drop it right after.

using coreframework::CBIAppPaySDKDelegate;
using coreframework::CFJniHelper;

// JNI finds this function by its name, which spells out the Java package, class and method;
// renaming either side alone breaks the link.
extern "C" JNIEXPORT void JNICALL Java_com_sdkcombine_sdkmobile_CBIAppPaySDKResponder_onSDKInitFinish(JNIEnv*, jclass) {
    coreframework::postResult([](CBIAppPaySDKDelegate* delegate) { delegate->onSDKInitFinish(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_sdkcombine_sdkmobile_CBIAppPaySDKResponder_onLoginFinish(JNIEnv* env, jclass,
                                                                                                    jint code,
                                                                                                    jstring text) {
    // The text is converted in the capture, still on the Java thread, since a JNIEnv is valid only
    // on its own thread.
    coreframework::postResult([code, copied = CFJniHelper::jstringToString(env, text)](CBIAppPaySDKDelegate* delegate) {
        delegate->onLoginFinish(code, copied);
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_sdkcombine_sdkmobile_CBIAppPaySDKResponder_onPayFinish(JNIEnv* env, jclass,
                                                                                                  jint code,
                                                                                                  jstring text) {
    coreframework::postResult([code, copied = CFJniHelper::jstringToString(env, text)](CBIAppPaySDKDelegate* delegate) {
        delegate->onPayFinish(code, copied);
    });
}
