// The item and equipment pop-ups: what they draw, their buttons by kind, and
// whom they call: the bag, the fate-stone screen for a fate stone, nobody
// when an item icon elsewhere opened them.
#include "Scenes/Items/ItemFrame.h"
#include "Widgets/IconBase.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"
#include "scenes/Items/ItemsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace items;

// Fixture that lays a pop-up over a RecordingItemHost and reads back the host's calls list, so a
// test sees both what the pop-up shows and whom it told. The static helpers build item records by
// hand, which lets a test pick type, position, level and tiers freely.
class DetailPopUpTest : public ItemsTest {
protected:
    // A pop-up of the item over a recording host.
    template <class PopUp>
    PopUp* openOver(engine::Node* host, const GLOBAL_ITEM_DETAIL_INFO& item) {
        // The holder scene carries the pop-up as child 0. The item is set before the holder joins
        // the host, and one frame runs before the pointer is handed back. Because the holder is
        // the host's child, a closed pop-up can be told from the host's child count.
        engine::Scene* holder = PopUp::scene();
        auto* popUp = dynamic_cast<PopUp*>(holder->getChildAt(0));
        popUp->setItemDetail(item);
        host->addChild(holder);
        stepFrames(1);
        return popUp;
    }
    // Each call creates a new host, so a loop case starts with an empty calls list. The flag
    // chooses between a host for the fate stones and one for the bag.
    RecordingItemHost* stageHost(bool fateStones) {
        RecordingItemHost* host = RecordingItemHost::create(fateStones);
        runNode(host);
        return host;
    }
    // The details are derived from an item record passed in directly; nothing is added to the
    // store here.
    static GLOBAL_ITEM_DETAIL_INFO owned(std::uint32_t type, std::uint16_t position) {
        return GlobalData::sharedData()->getItemDetailInfo(item(type, position));
    }
    static GLOBAL_ITEM_DETAIL_INFO sword(std::uint8_t level, std::initializer_list<std::uint8_t> tiers) {
        GLOBAL_ITEM_DETAIL_INFO d = GlobalData::sharedData()->getItemDetailInfo(item(kSword, 101));
        d.strengthenLevel = level;
        // Overrides the main value with a simple rule of the test's own: level 0 gives 35 and
        // level 8 gives 35 + 8 x 5 = 75, the numbers the effect label is checked against.
        d.mainValue = 35u + level * 5u;
        int i = 0;
        // The sword's own bonuses are wiped first, so tiers beyond the given list stay at their
        // defaults. The list must not be longer than the bonus array.
        for (GLOBAL_ITEM_DETAIL_BONUS& b : d.bonus) b = GLOBAL_ITEM_DETAIL_BONUS();
        for (std::uint8_t need : tiers) {
            d.bonus[i].level = need;
            // Kinds count up from 0 and values from 10 in tens: {4, 8, 12, 16} gives kinds 0 to 3
            // with 10, 20, 30 and 40, so each row can be told apart by its labels.
            d.bonus[i].kind = static_cast<std::uint32_t>(i);
            d.bonus[i].value = 10u * (static_cast<std::uint32_t>(i) + 1);
            ++i;
        }
        return d;
    }
    // A tier without a star node counts as unlit; a lit one has something drawn inside its star
    // node.
    static bool lit(const EquipInfoScene::Tier& tier) { return tier.star && tier.star->getChildrenCount() > 0; }
};

TEST_F(DetailPopUpTest, UseIsEnabledForPetCardsAndBoxesOnly) {
    const struct {
        std::uint32_t item;
        bool usable;
    } cases[] = {{kPetCard, true}, {kGiftBox, true}, {kLuckyStone, false}, {kBook, false}, {kGuard, false}};
    for (const auto& c : cases) {
        RecordingItemHost* host = stageHost(false);
        CommodityInfoScene* info = openOver<CommodityInfoScene>(host, owned(c.item, 100));
        engine::MenuItem* use = popUpButton(info, "m_btnUse");
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->isEnabled(), c.usable) << c.item;
    }
    // The rule is also checked by number: 100 and 199 are both usable and 200 is the first value
    // past the range.
    EXPECT_TRUE(itemframe::isUsable(100));
    EXPECT_TRUE(itemframe::isUsable(199));
    EXPECT_FALSE(itemframe::isUsable(200));
}

TEST_F(DetailPopUpTest, ItemPopUpDrawsTheItem) {
    RecordingItemHost* host = stageHost(false);
    CommodityInfoScene* info = openOver<CommodityInfoScene>(host, owned(kLuckyStone, 102));
    EXPECT_EQ(labelText("m_lblName"), "初级幸运石");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblName", info)->getColor(), GlobalData::getQualityColor(2));
    EXPECT_EQ(labelText("m_lblLevel"), "1");
    EXPECT_EQ(labelText("m_lblExplain"), "强化时提升成功率");
    // Both messages are set after the pop-up is already on the stage, so the setters have to reach
    // the labels at once.
    info->setExtraMessage("来自任务");
    info->setItemExpMessage("Exp:3/10");
    EXPECT_EQ(labelText("m_lblExtraMsg"), "来自任务");
    EXPECT_EQ(labelText("m_lblItemExp"), "Exp:3/10");
    info->setItemExpVisible(false);
    EXPECT_FALSE(findByName("m_lblItemExp", info)->isVisible());
}

TEST_F(DetailPopUpTest, BagItemsGoToTheBagAndFateStonesToTheFateScreen) {
    // A sale gets through only where host and position agree: 196 with the fate host, 150 with the
    // bag host. Use reaches the bag host alone, and at 196 not even the touch is given back. Where
    // a call does arrive, "touch on" comes before it.
    const struct {
        bool fateHost;
        std::uint16_t position;
        const char* button;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 150, "m_btnSale", {"touch on", "sale"}},
        {true, 196, "m_btnSale", {"touch on", "sale"}},
        {true, 150, "m_btnSale", {}},
        {false, 196, "m_btnSale", {}},
        {false, 150, "m_btnUse", {"touch on", "use"}},
        {true, 196, "m_btnUse", {}},
        {false, 150, "m_btnClose", {"touch on"}},
        {true, 196, "m_btnClose", {"touch on"}},
        {true, 150, "m_btnClose", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.fateHost ? " fate host " : " bag host ") + std::to_string(c.position));
        RecordingItemHost* host = stageHost(c.fateHost);
        // The same pet card is used at both positions, so it is the position and not the item's
        // type that decides which host is called.
        GLOBAL_ITEM_DETAIL_INFO stone = owned(kPetCard, c.position);
        CommodityInfoScene* info = openOver<CommodityInfoScene>(host, stone);
        tap(popUpButton(info, c.button));
        stepFrames(1);
        EXPECT_EQ(host->calls, c.calls);
        // The holder must be gone in every row, also in those where the host hears nothing.
        EXPECT_EQ(host->getChildrenCount(), 0u);
    }
}

TEST_F(DetailPopUpTest, SaleCanBeDisabledAndStaysShown) {
    RecordingItemHost* host = stageHost(false);
    CommodityInfoScene* info = openOver<CommodityInfoScene>(host, owned(kLuckyStone, 100));
    info->setSaleEnable(false);
    engine::MenuItem* sale = popUpButton(info, "m_btnSale");
    EXPECT_TRUE(sale->isVisible());
    EXPECT_FALSE(sale->isEnabled());
    // A disabled button swallows the tap completely: the pop-up does not close through it, so even
    // "touch on" is missing.
    tap(sale);
    EXPECT_THAT(host->calls, IsEmpty());
}

TEST_F(DetailPopUpTest, AnItemIconElsewhereOpensThemWithoutButtonsAndTouchesNothing) {
    const struct {
        std::uint32_t item;
        const char* popUp;
        const char* hidden[2];
    } cases[] = {{kSword, "EquipInfoScene", {"m_btnSale", "m_btnStrong"}},
                 {kPill, "CommodityInfoScene", {"m_btnSale", "m_btnUse"}},
                 {kFateStone, "CommodityInfoScene", {"m_btnSale", "m_btnUse"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popUp);
        RecordingItemHost* opener = stageHost(false);
        ItemIcon* icon = ItemIcon::create("ItemIcon/weapon_1_0.png", c.item);
        icon->setPosition(60, 60);
        opener->addChild(icon);
        // The icon's picture may still be loading in the background, so the test waits for it and
        // runs two frames before tapping.
        engine::TextureCache::getInstance()->waitForAsyncLoads();
        stepFrames(2);
        // The message is given to the icon before the tap, and the icon has to pass it on to the
        // pop-up it opens.
        icon->setExtraMessage("第一章掉落");
        ASSERT_TRUE(tap(icon->getIcon()));
        stepFrames(1);
        engine::Node* holder = icon->getDetailHolder();
        ASSERT_NE(holder, nullptr);
        auto* popUp = dynamic_cast<DetailPopUpLayer*>(holder->getChildAt(0));
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->getClassName(), c.popUp);
        for (const char* member : c.hidden) EXPECT_FALSE(popUpButton(popUp, member)->isVisible()) << member;
        EXPECT_EQ(labelText("m_lblExtraMsg"), "第一章掉落");
        // With the other buttons hidden, the Back key closes the pop-up. The icon must then forget
        // its holder, and the host, which could record a call, must have heard none.
        pressBack();
        stepFrames(1);
        EXPECT_EQ(icon->getDetailHolder(), nullptr);
        EXPECT_THAT(opener->calls, IsEmpty());
    }
}

TEST_F(DetailPopUpTest, TouchesBelowAnOpenPopUpDoNothing) {
    RecordingItemHost* host = stageHost(false);
    int taps = 0;
    auto* below = engine::MenuItemImage::create("Scene/CommodityScene/Com_btnClose_Normal.png",
                                                "Scene/CommodityScene/Com_btnClose_Press.png");
    below->setCallback([&taps](engine::Ref*) { ++taps; });
    engine::Menu* menu = engine::Menu::createWithItem(below);
    menu->setPosition(240, 160);
    host->addChild(menu);
    // A first tap proves that the button can be hit at all. Otherwise the unchanged count under
    // the pop-up would prove nothing; the last tap shows that closing gives the touches back.
    ASSERT_TRUE(tap(below));
    EXPECT_EQ(taps, 1);
    CommodityInfoScene* info = openOver<CommodityInfoScene>(host, owned(kLuckyStone, 100));
    tap(below);
    EXPECT_EQ(taps, 1);
    tap(popUpButton(info, "m_btnClose"));
    stepFrames(1);
    tap(below);
    EXPECT_EQ(taps, 2);
}

TEST_F(DetailPopUpTest, UnstrengthenedEquipmentShowsNoLevelAndNoStars) {
    RecordingItemHost* host = stageHost(false);
    EquipInfoScene* equip = openOver<EquipInfoScene>(host, sword(0, {4, 8, 12, 16}));
    EXPECT_EQ(labelText("m_lblName"), "青铜剑");
    EXPECT_EQ(labelText("m_lblLevel"), "");
    EXPECT_EQ(labelText("m_lblRequestLv"), "1");
    EXPECT_EQ(labelText("m_lblEffect"), "攻击+35");
    for (int i = 0; i < EquipInfoScene::kTierCount; ++i) {
        // A row is visible as soon as its tier exists; only the star depends on the sword's level.
        EXPECT_TRUE(equip->getTier(i).layer->isVisible()) << i;
        EXPECT_FALSE(lit(equip->getTier(i))) << i;
    }
    EXPECT_EQ(labelText("m_lblStrong1Up"), "4");
    EXPECT_EQ(labelText("m_lblStrong2Prp"), "SP");
    EXPECT_EQ(labelText("m_lblStrong3PrpUp"), "+30");
}

TEST_F(DetailPopUpTest, LevelEightLightsTheTiersOfFourAndEight) {
    RecordingItemHost* host = stageHost(false);
    EquipInfoScene* equip = openOver<EquipInfoScene>(host, sword(8, {4, 8, 12, 16}));
    EXPECT_EQ(labelText("m_lblLevel"), "+8");
    EXPECT_EQ(labelText("m_lblEffect"), "攻击+75");
    // Reaching a tier's level exactly is enough: at +8 the tiers of 4 and 8 are lit, those of 12
    // and 16 are not.
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < EquipInfoScene::kTierCount; ++i) EXPECT_EQ(lit(equip->getTier(i)), expected[i]) << i;
}

TEST_F(DetailPopUpTest, TwoTiersShowTwoRows) {
    RecordingItemHost* host = stageHost(false);
    EquipInfoScene* equip = openOver<EquipInfoScene>(host, sword(2, {4, 8}));
    // The last two bonuses are still at their defaults, and such rows are hidden altogether.
    const bool shown[] = {true, true, false, false};
    for (int i = 0; i < EquipInfoScene::kTierCount; ++i) EXPECT_EQ(equip->getTier(i).layer->isVisible(), shown[i]) << i;
}

TEST_F(DetailPopUpTest, EquipmentSalesGoToTheBagAndStrengthenOpensItsScreen) {
    RecordingItemHost* bag = stageHost(false);
    EquipInfoScene* equip = openOver<EquipInfoScene>(bag, sword(0, {}));
    tap(popUpButton(equip, "m_btnSale"));
    stepFrames(1);
    EXPECT_THAT(bag->calls, ElementsAre("touch on", "sale"));
    // The same sword at bag position 101 over a fate-stone host: the sale finds nobody to call.
    RecordingItemHost* fate = stageHost(true);
    equip = openOver<EquipInfoScene>(fate, sword(0, {}));
    tap(popUpButton(equip, "m_btnSale"));
    stepFrames(1);
    EXPECT_THAT(fate->calls, IsEmpty());
    RecordingItemHost* other = stageHost(false);
    equip = openOver<EquipInfoScene>(other, sword(0, {}));
    tap(popUpButton(equip, "m_btnStrong"));
    EXPECT_TRUE(awaitScreen("StrengthenScene"));
}

}  // namespace
