#pragma once

#include <cstddef>
#include <string>

namespace coreframework {

// Receives the payment SDK's results, always on the render thread.
class CBIAppPaySDKDelegate {
public:
    virtual void onSDKInitFinish() {}
    virtual void onLoginFinish(int /*code*/, const std::string& /*text*/) {}
    virtual void onPayFinish(int /*code*/, const std::string& /*text*/) {}

protected:
    ~CBIAppPaySDKDelegate() = default;
};

// The IAppPay payment SDK, embedded in the app's Java part. Its results come
// back on a Java thread; each is copied there and delivered on the render
// thread at the start of the next frame to the delegate set at that moment,
// so a screen that cleared itself as delegate is never called.
class CBIAppPaySDK {
public:
    // The channel ids travel in fixed fields of this size: six bytes and a 0.
    static constexpr std::size_t kChannelIdFieldSize = 7;

    static CBIAppPaySDK* sharedSDK();
    static void releaseSDK();

    // The payment application's id and key. They are deployment settings,
    // handed over by the application configuration; no log line shows them.
    void setApplicationInfo(const std::string& appId, const std::string& appKey);
    // Initialises the SDK with the id and key set above.
    void init(int mode);
    void init(int mode, const std::string& appId, const std::string& appKey);
    void login(bool enable);
    // The outcome arrives later through onPayFinish.
    void startPay(int payMode, int offer, const std::string& order, int price, const std::string& extra,
                  const std::string& extra2);
    // The sales-channel and sub-channel ids, "" when the Java part lacks them.
    std::string getChannelId();
    std::string getChildChannelId();
    // Puts a channel id into its message field: at most six bytes, the rest 0.
    static void copyChannelId(const std::string& id, char (&field)[kChannelIdFieldSize]);

    // Not owned; a delegate that goes first clears itself here.
    void setDelegate(CBIAppPaySDKDelegate* delegate) { m_delegate = delegate; }
    CBIAppPaySDKDelegate* getDelegate() const { return m_delegate; }

private:
    CBIAppPaySDK() = default;

    CBIAppPaySDKDelegate* m_delegate = nullptr;
    std::string m_appId;
    std::string m_appKey;
};

}  // namespace coreframework
