// The town: the one-second tick and the reward indicators.
#include "Scenes/Town/MainScene.h"

#include <algorithm>

#include "Data/GlobalData.h"
#include "Scenes/Social/OnlineScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

// ----------------------------------------------------- timer and indicators

void MainScene::onTimer(float elapsed) {
    // The welfare button bounces while any gift waits; the online button only
    // for its own gift, which it claims (enabled for another, a press would
    // claim a gift that is not due).
    const bool onlineOpen = OnlineScene::isRewardOpen(ONLINE_REWARD_ONLINE, m_onlineRewardCD, m_symbolRewardCD);
    bool anyOpen = onlineOpen;
    for (int type = kOnlineTimeReward + 1; type < kRewardTypes && !anyOpen; ++type)
        anyOpen = OnlineScene::isRewardOpen(static_cast<ONLINE_REWARD_TYPE>(type), m_onlineRewardCD, m_symbolRewardCD);
    // Both buttons are first put back to rest and only then shaken again, so one whose gift has
    // gone stops at the next tick.
    stopShakeButton(m_btnOnlineSign.get(), kOnlineSignRestY);
    if (onlineOpen && m_btnOnlineSign) {
        m_btnOnlineSign->setEnabled(true);
        shakeButton(m_btnOnlineSign.get());
    }
    stopShakeButton(m_btnDaily.get(), kDailyRestY);
    if (anyOpen) shakeButton(m_btnDaily.get());
    // Elapsed time is divided by the director's time scale, so the countdowns follow real time: at
    // scale 2, an elapsed 2 seconds takes off 1. A scale of zero is kept out of the division.
    const float scale = engine::Director::getInstance()->getTimeScale();
    const float realSeconds = scale > 0.f ? elapsed / scale : elapsed;
    GlobalData* data = GlobalData::sharedData();
    if (m_onlineRewardCD > 0) {
        // The countdown is in milliseconds and may pass below zero: 400 less one second leaves
        // -600, hence the tests for <= 0. The outer test keeps a finished countdown out, so the
        // flag is set once per run.
        m_onlineRewardCD = static_cast<std::int64_t>(static_cast<float>(m_onlineRewardCD) - realSeconds * 1000.f);
        if (m_onlineRewardCD <= 0) data->setOnlineReward(true);
    }
    if (m_symbolRewardCD > 0) {
        m_symbolRewardCD = static_cast<std::int64_t>(static_cast<float>(m_symbolRewardCD) - realSeconds * 1000.f);
        if (m_symbolRewardCD <= 0) data->setSymbolReward(true);
    }
}

void MainScene::onlineReward() {
    GlobalData* data = GlobalData::sharedData();
    m_onlineAwardInfo = data->getOnlineAwardInfo(data->getAvatarInfo().onlineGift);
    // An AwardID of 0 counts as no gift: the button is disabled and laid to rest, and the
    // countdown is left as it is.
    if (m_onlineAwardInfo.AwardID == 0) {
        if (m_btnOnlineSign) m_btnOnlineSign->setEnabled(false);
        stopShakeButton(m_btnOnlineSign.get(), kOnlineSignRestY);
        m_bOnlineRewardReady = false;
        return;
    }
    const std::int32_t needed = static_cast<std::int32_t>(m_onlineAwardInfo.Lastingonline * 60000u);
    const std::int32_t counted = static_cast<std::int32_t>(data->getAvatarCDInfo().onlineGiftTime);
    engine::log("OnlineAwardInfo.uTime :%d, OnlineCD: %d", needed, counted);
    // Seeds the countdown only if none is running and the reward flag is unset, so a repeated call
    // does not restart a running one. With Lastingonline 5 and 120000 counted, 300000 - 120000
    // leaves 180000 ms; a count beyond the need is clamped to 0, which is ready at once.
    if (!data->getOnlineReward() && m_onlineRewardCD <= 0)
        m_onlineRewardCD = std::max<std::int64_t>(0, needed - static_cast<std::int64_t>(counted));
    const bool ready = m_onlineRewardCD <= 0;
    if (m_btnOnlineSign) m_btnOnlineSign->setEnabled(ready);
    stopShakeButton(m_btnOnlineSign.get(), kOnlineSignRestY);
    if (ready) shakeButton(m_btnOnlineSign.get());
    m_bOnlineRewardReady = ready;
}

// Works as onlineReward does, but keeps its row in a local. onTimer counts m_symbolRewardCD down
// without enabling or shaking this button.
void MainScene::symbolReward() {
    GlobalData* data = GlobalData::sharedData();
    const std::uint8_t gift = data->getAvatarInfo().talismanGift;
    // The no-gift value is tested before the look-up, so it is not used as a row number.
    if (gift == kNoTalismanGift) {
        if (m_btnSymbolSign) m_btnSymbolSign->setEnabled(false);
        stopShakeButton(m_btnSymbolSign.get(), kSymbolSignRestY);
        m_bSymbolRewardReady = false;
        return;
    }
    const GLOBAL_ONLINEAWARD_INFO row = data->getOnlineAwardInfo(gift);
    const std::int32_t needed = static_cast<std::int32_t>(row.Lastingonline * 60000u);
    const std::int32_t counted = static_cast<std::int32_t>(data->getAvatarCDInfo().talismanGiftTime);
    engine::log("SymbolAwardInfo.uTime :%d, SymbolCD: %d", needed, counted);
    if (!data->getSymbolReward() && m_symbolRewardCD <= 0)
        m_symbolRewardCD = std::max<std::int64_t>(0, needed - static_cast<std::int64_t>(counted));
    const bool ready = m_symbolRewardCD <= 0;
    if (m_btnSymbolSign) m_btnSymbolSign->setEnabled(ready);
    stopShakeButton(m_btnSymbolSign.get(), kSymbolSignRestY);
    if (ready) shakeButton(m_btnSymbolSign.get());
    m_bSymbolRewardReady = ready;
}

void MainScene::vigourReward() { m_bVigourRewardReady = GlobalData::sharedData()->getAvatarInfo().fruitState == 0; }
