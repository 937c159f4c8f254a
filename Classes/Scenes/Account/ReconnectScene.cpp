/*
 * Starts the reconnect chain with the active user's saved password and covers it with the loading
 * dialog. init sends the request and ReconnectBase handles the answers; without a saved password
 * the way back to the login screen waits until the scene has finished entering.
 */
#include "Scenes/Account/ReconnectScene.h"

#include "CoreFramework/CFNetwork.h"
#include "Scenes/Account/AccountMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "engine/base/Log.h"

using namespace accountmsg;

engine::Scene* ReconnectScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (ReconnectScene* layer = ReconnectScene::create()) scene->addChild(layer);
    return scene;
}

ReconnectScene* ReconnectScene::create() { return engine::createAutoreleased<ReconnectScene>(); }

// Registered from construction to destruction, so the pairing also holds when init fails.
ReconnectScene::ReconnectScene() { coreframework::CFNetwork::sharedNetwork()->addDelegate(this); }

ReconnectScene::~ReconnectScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

bool ReconnectScene::init() {
    if (!ReconnectBase::init()) return false;
    const engine::String* active = SaveData::sharedData()->getActiveUser();
    const std::string account = active ? active->getString() : std::string();
    std::string password;
    if (!SaveData::sharedData()->findPassword(account, password)) {
        // Nothing to log in with: the login screen asks for it (once on the stage).
        engine::log("ReconnectScene: the active account is not saved");
        m_noSavedAccount = true;
    } else {
        MSG_CLIENT2ACCOUNT_LOGIN_CLIENT_REQUEST_ACCOUNT_LOGIN request;
        setText(request.account, account);
        setText(request.password, password);
        // connectAndSendMessage keeps its own copy of the request, so the two local copies of the
        // password, this string and the struct, can be wiped without harming the send.
        wipe(password);
        connectAndSendMessage(&request, sizeof request);
        wipe(&request, sizeof request);
    }
    if (!m_noSavedAccount) LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    return true;
}

void ReconnectScene::onEnterTransitionDidFinish() {
    ReconnectBase::onEnterTransitionDidFinish();
    // init runs before the scene is on the stage, so the replacement is put off to here. The flag
    // is cleared first, so a second entry doesn't leave again.
    if (m_noSavedAccount) {
        m_noSavedAccount = false;
        returnToLogin();
    }
}

// Also runs when the chain falls back to the login screen, so the loading dialog goes away on
// either end.
void ReconnectScene::onReconnectSuccess() { LoadingDialog::sharedDialog()->dismiss(0, true); }
