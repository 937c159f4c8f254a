#pragma once

#include "Scenes/Account/ReconnectBase.h"

// The silent re-login screen: an empty layer under the loading dialog, built
// by the application's resume timer. It has no layout file.
class ReconnectScene : public ReconnectBase {
public:
    static constexpr const char* kClassName = "ReconnectScene";

    static engine::Scene* scene();
    static ReconnectScene* create();

    ReconnectScene();
    ~ReconnectScene() override;
    std::string getClassName() const override { return kClassName; }

    // Logs in with the active account's saved password.
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onReconnectSuccess() override;

private:
    // The active account is not among the saved ones: there is no password.
    bool m_noSavedAccount = false;
};
