#pragma once

#include <string>
#include <vector>

#include "Scenes/Shops/GlodenScene.h"
#include "Scenes/Shops/GoldenCatScene.h"
#include "Scenes/Shops/LuckyEggScene.h"
#include "Widgets/AnimateEffect.h"
#include "Widgets/RewardItemTips.h"
#include "scenes/Shops/ShopsFixture.h"

// Silver collecting, the golden cat and the lucky egg over the scripted peer:
// the shops' player (5000 silver, 100 gift and 50 bought stones, VIP 0, the
// main city at level 1: 1100 silver a collect).
class SilverEggTest : public ShopsTest {
protected:
    static Bytes collectRequest(std::uint8_t type) { return game(21, 62).u8(type); }
    static Bytes clearRequest() { return game(21, 64); }
    static Bytes drawRequest(std::uint32_t egg, std::uint8_t count) { return game(21, 101).u32(egg).u8(count); }
    void answerCollect(std::uint8_t result) { serverSends(*m_game, game(21, 63).u8(result)); }
    void answerClear() { serverSends(*m_game, game(21, 65)); }
    void answerDraw(std::uint8_t result) { serverSends(*m_game, game(21, 102).u8(result)); }

    static void setCollects(std::uint8_t freeUsed, std::uint16_t paidUsed) {
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.freeCollectsUsed = freeUsed;
            a.paidCollectsUsed = paidUsed;
        });
    }
    static void setCooldown(std::uint32_t seconds) {
        GlobalData::sharedData()->updateAvatarCDInfo(UPDATE_AVATAR_CD_COLLECT, seconds);
    }

    // The silver tips floated so far: item id and amount.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rewards() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (RewardItemTips* tip : findAll<RewardItemTips>())
            if (tip->getParent()) out.emplace_back(tip->getItemID(), tip->getAmount());
        return out;
    }
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shownDialogs = dialogs();
        return shownDialogs.size() == 1 ? shownDialogs[0] : nullptr;
    }
    // Presses a button of the screen by its handler, shown or not.
    template <class Screen>
    void press(Screen* screen, const std::string& member) {
        ASSERT_NE(item(member), nullptr) << member;
        screen->pressedButton(item(member));
    }
};
