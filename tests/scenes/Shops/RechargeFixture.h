#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreFramework/CBIAppPaySDK.h"
#include "Scenes/Shops/FirstChargeScene.h"
#include "Scenes/Shops/VipScene.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Town/TownFixture.h"

// The VIP screen and the first-charge offer for the town's logged-in player,
// on the game connection to the test's peer.
class RechargeTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }
    void TearDown() override {
        coreframework::CBIAppPaySDK::releaseSDK();
        TownTest::TearDown();
        // With the search paths back, the next test loads the shipped tables.
        if (m_ownTables) GlobalData::releaseData();
    }

    static void setAccount(std::uint8_t vip, std::uint32_t recharged) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.vipLevel = vip;
        account.recharged = recharged;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    VipScene* runVip() {
        runScreen("VipScene");
        return screen<VipScene>();
    }
    // A table of our own in front of the shipped ones; the store is built anew.
    void useTable(const std::string& file, const std::string& text) {
        const std::filesystem::path config = std::filesystem::path(tempDir()) / "Config";
        std::filesystem::create_directories(config);
        std::ofstream(config / file, std::ios::binary) << text;
        std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        paths.insert(paths.begin(), tempDir() + "/");
        engine::FileUtils::getInstance()->setSearchPaths(paths);
        const SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        GlobalData::releaseData();
        GlobalData::sharedData()->setAccountInfo(account);
        m_ownTables = true;
    }
    // A button of the offers list, by its offer id.
    engine::MenuItem* offerButton(std::uint32_t offer) const {
        for (engine::MenuItem* item : findAll<engine::MenuItem>())
            if (item->getTag() == static_cast<int>(offer)) return item;
        return nullptr;
    }
    // Scrolls the offers list to the offer's row and taps its button.
    bool buy(std::uint32_t offer) {
        engine::MenuItem* button = offerButton(offer);
        VipScene* vip = screen<VipScene>();
        if (!button || !vip || !vip->getOffersView()) return false;
        engine::ScrollView* view = vip->getOffersView();
        const float lowest = view->getViewSize().height - view->getContentSize().height;
        const float middle = view->getViewSize().height / 2.f - button->getParent()->getPosition().y;
        view->setContentOffset(engine::Point(0, std::min(0.f, std::max(lowest, middle))));
        return tap(button);
    }
    void openOffers() {
        ASSERT_TRUE(tap(item("m_btnReplenish")));
        stepFrames();
    }
    engine::Node* node(const char* name) const { return findByName(name); }
    bool shownNode(const char* name) const {
        engine::Node* n = findByName(name);
        return n && n->isVisibleInTree();
    }
    // The offer buttons and the screen's buttons that take taps now.
    bool screenButtonsEnabled() const {
        for (const char* name : {"m_btnClose", "m_btnReplenish", "m_btnBack", "m_btnSendMessage"})
            if (!item(name)->isEnabled()) return false;
        return true;
    }
    static Bytes smsReply(const std::string& text, const std::string& number) {
        return game(21, 23).text(text, 71).text(number, 16);
    }
    static Bytes rechargeResult(std::uint8_t result, std::int32_t stones) {
        return game(21, 25).u8(result).u32(static_cast<std::uint32_t>(stones));
    }
    // The bodies of that (category, id) sent since the last call, once at
    // least `expected` of them came (with none expected, what the client sent
    // over a few frames), with every message it had written by then.
    std::vector<Bytes> sentOf(std::uint8_t category, std::uint8_t id, std::size_t expected = 0) {
        auto matching = [&] {
            std::vector<Bytes> out;
            const std::vector<Bytes> all = bodies(*m_game);
            for (std::size_t i = m_seenBodies; i < all.size(); ++i)
                if (all[i].size() >= 2 && all[i][0] == category && all[i][1] == id) out.push_back(all[i]);
            return out;
        };
        stepUntil([&] { return expected && matching().size() >= expected; }, expected ? 600 : 30);
        awaitWrittenArrived(*m_game);
        std::vector<Bytes> out = matching();
        m_seenBodies = bodies(*m_game).size();
        return out;
    }

    bool m_ownTables = false;
};
