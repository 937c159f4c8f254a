#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CoreFramework/CFDatePlatform.h"
#include "Scenes/Shops/BuyCommodityScene.h"
#include "Scenes/Shops/BuyEquipScene.h"
#include "Scenes/Shops/CommodityShop.h"
#include "Scenes/Shops/DiscountMallScene.h"
#include "Scenes/Shops/GlamourShopScene.h"
#include "Scenes/Shops/MallScene.h"
#include "Scenes/Shops/ShopScene.h"
#include "scenes/Town/TownFixture.h"

// The shops over a scripted peer: the town's logged-in player (5000 silver,
// 100 gift and 50 bought stones, VIP 0, every building at level 1) on the
// game connection, and tables of the test's own where a test needs them.
class ShopsTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
    }
    void TearDown() override {
        coreframework::CFDatePlatform::setSource(nullptr);
        if (m_ownTables) {
            // The shipped tables again for the tests that follow.
            engine::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
            GlobalData::releaseData();
        }
        TownTest::TearDown();
    }

    // Table files of the test ("Config/<name>" rows, TAB between cells) in
    // place of the shipped ones for the rest of the test; the player's state
    // stays. Call before the screen is built.
    void useTables(const std::vector<std::pair<std::string, std::vector<std::string>>>& files) {
        const std::string root = tempDir() + "/tables/";
        std::filesystem::create_directories(root + "Config");
        for (const auto& [name, lines] : files) {
            std::ofstream out(root + "Config/" + name, std::ios::binary);
            for (const std::string& line : lines) out << line << "\r\n";
        }
        engine::FileUtils* files_ = engine::FileUtils::getInstance();
        if (!m_ownTables) {
            m_searchPaths = files_->getSearchPaths();
            std::vector<std::string> paths = m_searchPaths;
            paths.insert(paths.begin(), root);
            files_->setSearchPaths(paths);
        }
        m_ownTables = true;
        GlobalData* old = GlobalData::sharedData();
        const SAvatarInfoToClient avatar = old->getAvatarInfo();
        const SPlayerAccountInfoToClient account = old->getAccountInfo();
        const SBuildingInfoToClient buildings = old->getBuildingInfo();
        const std::vector<SItemInfoToClient> items = old->getItemList();
        GlobalData::releaseData();
        GlobalData* data = GlobalData::sharedData();
        data->setAvatarInfo(avatar);
        data->setAccountInfo(account);
        data->setBuildingInfo(buildings);
        for (const SItemInfoToClient& item : items) data->addItemInfo(item);
    }
    static std::string shopHeader() { return "No.\tShopID\tPethouseLv\tItemlist"; }
    static std::string mallHeader() { return "No.\tMallID\tVIPLvReq\tItemlist\tHotlist\tDiscount"; }
    static std::string glamourHeader() { return "No.\tCharMallID\tVIPLvReq\tItemlist\tCharmCostlist\tHotlist"; }
    // "a$b$c" of the ids.
    static std::string list(const std::vector<std::uint32_t>& ids) {
        std::string out;
        for (std::uint32_t id : ids) out += (out.empty() ? "" : "$") + std::to_string(id);
        return out;
    }
    // The first n equipment ids of the item table (10SQT004), every one shown and a pop-up's.
    static std::vector<std::uint32_t> equipment(std::size_t n) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t subtype = 0; subtype <= 4 && ids.size() < n; ++subtype)
            for (std::uint32_t quality = 1; quality <= 4 && ids.size() < n; ++quality)
                for (std::uint32_t tier : {0u, 1u, 2u, 4u})
                    if (ids.size() < n) ids.push_back(10000004 + subtype * 100000 + quality * 10000 + tier * 1000);
        return ids;
    }

    template <class Shop = CommodityShopLayer>
    Shop* openShop(const std::string& name) {
        runScreen(name);
        return screen<Shop>();
    }
    CommodityShopLayer* shop() const { return screen<CommodityShopLayer>(); }
    // The shown goods in page order, by the cells' tags.
    std::vector<std::uint32_t> shownGoods() const {
        std::vector<std::uint32_t> ids;
        for (engine::Ref* object : *shop()->getCommodityMenus()) {
            auto* menu = dynamic_cast<engine::Menu*>(object);
            if (menu && menu->getChildrenCount())
                ids.push_back(static_cast<std::uint32_t>(menu->getChildAt(0)->getTag()));
        }
        return ids;
    }
    SVCommodityCell* cell(std::uint32_t itemType) const {
        for (SVCommodityCell* c : findAll<SVCommodityCell>())
            if (static_cast<std::uint32_t>(c->getTag()) == itemType) return c;
        return nullptr;
    }
    std::vector<SVCommodityCell*> cells(std::uint32_t itemType) const {
        std::vector<SVCommodityCell*> out;
        for (SVCommodityCell* c : findAll<SVCommodityCell>())
            if (static_cast<std::uint32_t>(c->getTag()) == itemType) out.push_back(c);
        return out;
    }
    // The open purchase pop-up, if any.
    BuyPopUpLayer* popUp() const {
        for (BuyPopUpLayer* p : findAll<BuyPopUpLayer>())
            if (p->isRunning()) return p;
        return nullptr;
    }
    engine::MenuItem* popUpItem(const std::string& member) const {
        BuyPopUpLayer* open = popUp();
        return open ? findByName<engine::MenuItem>(member, open) : nullptr;
    }

    static void setVip(std::uint8_t level) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.vipLevel = level;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    static void setGold(std::uint32_t gift, std::uint32_t bought) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = gift;
        account.boughtGold = bought;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // Every place of the bag taken (the warehouse's 30 at level 1).
    static void fillBag() {
        GlobalData* data = GlobalData::sharedData();
        for (std::uint16_t p = 0; p < data->getBackpackNum(); ++p) {
            SItemInfoToClient item{};
            item.itemType = 11400101;
            item.position = static_cast<std::uint16_t>(100 + p);
            data->addItemInfo(item);
        }
    }
    static void emptyBag() {
        for (std::uint16_t p = 100; p <= 195; ++p) GlobalData::sharedData()->deleteItemInfo(p);
    }
    // The clock the discount mall reads.
    static void setNow(std::uint32_t y, std::uint32_t mo, std::uint32_t d, std::uint32_t h, std::uint32_t mi,
                       std::uint32_t s) {
        coreframework::CFDatePlatform::setSource([=] {
            return std::optional<coreframework::CFDeviceDate>(coreframework::CFDeviceDate{y, mo, d, h, mi, s});
        });
    }

    static Bytes buyRequest(std::uint8_t shop, std::uint16_t row, std::uint16_t index, std::uint16_t count = 1) {
        return game(21, 8).u8(shop).u16(row).u16(index).u16(count);
    }
    void answerPurchase(std::uint32_t result, std::uint32_t operation = 5) {
        serverSends(*m_game, game(21, 17).u32(result).u32(operation));
    }
    // Taps the good and buy on its pop-up: the request goes out.
    void buy(std::uint32_t itemType) {
        tap(cell(itemType));
        ASSERT_NE(popUp(), nullptr) << itemType;
        tap(popUpItem("m_btnBuy"));
    }

private:
    bool m_ownTables = false;
    std::vector<std::string> m_searchPaths;
};
