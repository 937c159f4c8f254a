/*
 * These tests make single list cells and compare their images, labels, positions and colours with
 * fixed values. Most cells are created directly from a record or plain values and are never put
 * into a list, so no scrolling or selection is involved. Shared helpers read a node's frame name,
 * check a label's whole look and find the struck-out price. Some pictures arrive only after the
 * cell is made, so a test that compares textures must hold on to its cells and load the pictures
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Lists/SVCommodityCell.h"
#include "Lists/SVFormulaCell.h"
#include "Lists/SVFriendCell.h"
#include "Lists/SVItemCell.h"
#include "Lists/SVMailCell.h"
#include "Lists/SVMissionCell.h"
#include "Lists/SVPetCell.h"
#include "Widgets/IconBase.h"
#include "engine/ui/SpriteFrame.h"
#include "lists/ScrollListFixture.h"

using namespace engine;
using coreframework::CFLabelStroke;

namespace {

class ListCellsTest : public ScrollListTest {
protected:
    // Stores the item in m_data and makes the cell from an equal record, so that both agree. The
    // result may be null, which is why callers assert on it.
    SVItemCell* itemCell(std::uint32_t type, std::uint16_t position, std::uint8_t level) {
        m_data->addItemInfo(item(type, position, level));
        return SVItemCell::create(item(type, position, level), nullptr, nullptr);
    }
    // A null node or one that is not a sprite gives "(none)", so a missing image fails as a
    // readable mismatch and not as a crash.
    static std::string frameOf(Node* node) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        return sprite ? sprite->getDisplayFrameName() : std::string("(none)");
    }
    // Also checks what the labels of all these cells share: the font, and a black outline one unit
    // wide.
    static void expectLabel(CFLabelStroke* label, const std::string& text, const Point& position, float size,
                            const Color3B& colour) {
        // Leaves only this helper. The calling test goes on, so it still has to assert before it
        // uses the label itself.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), text);
        EXPECT_EQ(label->getPosition(), position) << text;
        EXPECT_FLOAT_EQ(label->getFontSize(), size) << text;
        EXPECT_EQ(label->getColor(), colour) << text;
        EXPECT_EQ(label->getFontName(), "Scene/Font/FZCuYuan-M03S.ttf");
        EXPECT_FLOAT_EQ(label->getLineWidth(), 1);
        EXPECT_EQ(label->getLineColor(), Color3B(0, 0, 0));
    }
    // Fills both price columns; which of them counts depends on the kind of cost passed to the
    // cell.
    static GLOBAL_ITEM_INFO goods(std::uint32_t coin, std::uint32_t gold) {
        GLOBAL_ITEM_INFO row;
        row.Itemtype = 10010004;
        std::strcpy(row.Name, "青铜剑");
        row.Qual = 1;
        row.Coin_cost = coin;
        row.Gold_cost = gold;
        std::strcpy(row.Icon_for, "NPCIcon/male_jianxia_icon.png");
        return row;
    }
    // Looks for the full price among the nodes under the shown price. The walk includes the
    // starting label itself, which has to be skipped or it would be taken for the full price. Null
    // means that none is shown.
    static CFLabelStroke* fullPriceOf(SVCommodityCell* cell) {
        for (Node* child : testkit::nodesInDrawOrder(cell->getPriceLabel()))
            if (child != cell->getPriceLabel())
                if (auto* label = dynamic_cast<CFLabelStroke*>(child)) return label;
        return nullptr;
    }
};

const Color3B kGreen(0, 255, 0);

}  // namespace

TEST_F(ListCellsTest, AnEquipmentCellShowsActivationAndAStarPerQualityLitForEachBonus) {
    SVItemCell* cell = itemCell(kMythSword, 100, 6);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(frameOf(cell->getNormalImage()), "Pet_SelectBtn_Normal.png");
    EXPECT_EQ(frameOf(cell->getSelectedImage()), "Pet_SelectBtn_Normal.png");
    EXPECT_EQ(frameOf(cell->getDisabledImage()), "Pet_SelectBtn_Press.png");
    EXPECT_EQ(cell->getContentSize(), cell->getNormalImage()->getContentSize());

    // The sword's quality is 4, which decides both the colour of its name and the number of its
    // stars.
    const Color3B gold = GlobalData::getQualityColor(4);
    expectLabel(cell->getNameLabel(), "神话精制剑+6", Point(105, 41), 14, gold);
    expectLabel(cell->getPropertiesLabel(), "需求等级：10", Point(105, 26), 14, kGreen);
    expectLabel(cell->getActiveLabel(), "激活", Point(105, 10), 14, kGreen);
    // The box the name was given, as opposed to the size its text takes up.
    EXPECT_EQ(cell->getNameLabel()->getOrgDimensions(), Size(100, 20));

    Layer* stars = cell->getStarLayer();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getPosition(), Point(92, 12));
    std::vector<std::string> frames;
    for (unsigned int i = 0; i < stars->getChildrenCount(); ++i) {
        frames.push_back(frameOf(stars->getChildAt(i)));
        // The stars stand 15 apart, at x 0, 15, 30 and 45 within their layer, so the frame names
        // are collected from left to right.
        EXPECT_EQ(stars->getChildAt(i)->getPosition(), Point(15.f * i, 0));
    }
    // Two of the four stars are lit, one for each bonus, and the lit ones come first.
    EXPECT_EQ(frames, (std::vector<std::string>{"BES_Light_Star.png", "BES_Light_Star.png", "BES_Dark_Star.png",
                                                "BES_Dark_Star.png"}));
}

TEST_F(ListCellsTest, ItemAndPetCellsShowTheirPictureAsAnIconThatTakesNoTouch) {
    SVItemCell* itemCell = this->itemCell(kMythSword, 100, 0);
    SVPetCell* petCell = SVPetCell::create("NPCIcon/pet_3010001.png", "小青龙", 3, 1, nullptr, nullptr);
    ASSERT_NE(itemCell, nullptr);
    ASSERT_NE(petCell, nullptr);
    // The cells have no parent to keep them. Without these references they could be released while
    // the pictures load, and the icon pointers below would go with them.
    const RefPtr<MenuItem> keep[] = {itemCell, petCell};  // past the frames the pictures take
    ItemIcon* itemIcon = itemCell->getIcon();
    NPCIcon* petIcon = petCell->getIcon();
    ASSERT_NE(itemIcon, nullptr);
    ASSERT_NE(petIcon, nullptr);
    // Id 0 and position 0xffff show that the icon was given a picture and nothing else. It cannot
    // be used to find the item or pet behind the cell.
    EXPECT_EQ(itemIcon->getItemID(), 0u);
    EXPECT_EQ(itemIcon->getPos(), 0xffffu);
    EXPECT_EQ(petIcon->getNPCID(), 0u);
    EXPECT_EQ(petIcon->getNPCPos(), 0xffffu);
    for (IconBase* icon : {static_cast<IconBase*>(itemIcon), static_cast<IconBase*>(petIcon)}) {
        EXPECT_EQ(icon->getPosition(), Point(29, 27));
        EXPECT_EQ(icon->getZOrder(), 100);
        EXPECT_FALSE(icon->isIconTouchEnabled());
    }

    // Must come before the texture checks, because creating the icon does not yet give it its
    // final picture.
    loadPictures();
    // The item cell takes its picture from the item's row in the table, while the pet cell uses
    // the path it was given.
    EXPECT_EQ(itemIcon->getTexture(),
              TextureCache::getInstance()->textureForKey(m_data->getItemInfo(kMythSword).Icon_for));
    EXPECT_EQ(petIcon->getTexture(), TextureCache::getInstance()->textureForKey("NPCIcon/pet_3010001.png"));
}

TEST_F(ListCellsTest, SettingAPetCellsIconReplacesTheOneBefore) {
    RefPtr<SVPetCell> cell(SVPetCell::create("", "龙岛", 10, 1, nullptr, nullptr));
    ASSERT_NE(cell.get(), nullptr);
    // An empty path makes no icon at all, so code that uses a pet cell's icon has to allow for
    // null.
    EXPECT_EQ(cell->getIcon(), nullptr);
    cell->setIcon("NPCIcon/pet_3010001.png");
    // Both icons are set before any picture is loaded. The first picture must not turn up later in
    // place of the second.
    cell->setIcon("NPCIcon/pet_3010003.png");
    // Counts the icons under the cell, which proves that the first one was removed and not just
    // covered.
    EXPECT_EQ(findAll<IconBase>(cell.get()).size(), 1u);
    ASSERT_NE(cell->getIcon(), nullptr);
    EXPECT_EQ(cell->getIcon()->getParent(), cell.get());
    loadPictures();
    EXPECT_EQ(cell->getIcon()->getTexture(), TextureCache::getInstance()->textureForKey("NPCIcon/pet_3010003.png"));
}

TEST_F(ListCellsTest, NamesCarryTheStrengthenLevelOfEquipmentOnly) {
    struct Case {
        std::uint32_t type;
        std::uint8_t level;
        const char* name;
    };
    // Level 0 adds no "+0", and the potion stays without a suffix even though its record has level
    // 3.
    const Case cases[] = {
        {kBronzeSword, 3, "青铜剑+3"},
        {kBronzeSword, 0, "青铜剑"},
        {kPotion, 3, "体力药水"},
    };
    std::uint16_t position = 100;
    for (const Case& c : cases) {
        // Every item gets a position of its own, 100, 101 and 102, so no record takes the place of
        // an earlier one.
        SVItemCell* cell = itemCell(c.type, position++, c.level);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getNameLabel()->getString(), c.name);
    }
}

TEST_F(ListCellsTest, AnyOtherItemShowsTwoLabelsAndNoStars) {
    SVItemCell* cell = itemCell(kPotion, 120, 0);
    ASSERT_NE(cell, nullptr);
    // Two labels share the height here, at y 38 and 12, where equipment fits three at 41, 26 and
    // 10.
    expectLabel(cell->getNameLabel(), "体力药水", Point(105, 38), 14, GlobalData::getQualityColor(2));
    expectLabel(cell->getPropertiesLabel(), "需求等级：1", Point(105, 12), 14, kGreen);
    // The activation label and the star layer exist for equipment only; for other items both
    // getters return null.
    EXPECT_EQ(cell->getActiveLabel(), nullptr);
    EXPECT_EQ(cell->getStarLayer(), nullptr);

    // The setters replace the whole text.
    cell->setName("改名");
    cell->setProperties("数量：3");
    EXPECT_EQ(cell->getNameLabel()->getString(), "改名");
    EXPECT_EQ(cell->getPropertiesLabel()->getString(), "数量：3");
}

TEST_F(ListCellsTest, AnItemCellWithoutItsImagesIsNotMade) {
    // Empties the shared frame cache, so the cell's images can no longer be found by name.
    // Creation then gives null and not a cell without a background.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(SVItemCell::create(item(kPotion, 120), nullptr, nullptr), nullptr);
}

TEST_F(ListCellsTest, ShopCellsPriceByKindAndStrikeTheFullPriceWhenDiscounted) {
    struct Case {
        BUY_COMMODITY_COST_TYPE kind;
        std::uint32_t coin;
        std::uint32_t gold;
        float discount;
        const char* shown;
        const char* full;  // nullptr: none
    };
    // The shown price drops the fraction: 99 at 0.5 is 49.5 and shows 49, 3 at 0.7 is 2.1 and
    // shows 2. The prestige price is read from the coin column and takes no discount, so 500 stays
    // 500 and no full price appears.
    const Case cases[] = {
        {BUY_COMMODITY_COST_COIN, 1000, 0, 0.8f, "800银两", "1000银两"},
        {BUY_COMMODITY_COST_COIN, 1000, 0, 1.0f, "1000银两", nullptr},
        {BUY_COMMODITY_COST_GOLD, 0, 99, 0.5f, "49仙石", "99仙石"},
        {BUY_COMMODITY_COST_GOLD, 0, 3, 0.7f, "2仙石", "3仙石"},
        {BUY_COMMODITY_COST_PRESTIGE, 500, 0, 0.5f, "500声望值", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SVCommodityCell* cell = SVCommodityCell::create(goods(c.coin, c.gold), nullptr, nullptr, c.kind, c.discount);
        ASSERT_NE(cell, nullptr);
        CFLabelStroke* price = cell->getPriceLabel();
        expectLabel(price, c.shown, Point(50, 3), 15, kGreen);
        // With the anchor at the lower left corner, x 50 is the left edge of the text and stays in
        // place when the label is scaled.
        EXPECT_EQ(price->getAnchorPoint(), Point(0, 0));
        EXPECT_EQ(price->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Bottom);
        CFLabelStroke* full = fullPriceOf(cell);
        // Without a discount there is nothing to strike out and the price keeps its full width.
        // The checks after this block all need the second label, so the row ends here.
        if (!c.full) {
            EXPECT_EQ(full, nullptr);
            EXPECT_FLOAT_EQ(price->getScaleX(), 1);
            continue;
        }
        ASSERT_NE(full, nullptr);
        // The full price is a child of the shown price and starts at its right edge. Its position
        // is in the parent's coordinates, so it is squeezed along with it.
        expectLabel(full, c.full, Point(price->getContentSize().width, 1), 12, Color3B(95, 204, 198));
        EXPECT_EQ(full->getParent(), price);
        // The strike-through: black at 200, as wide as the full price, 2 high, halfway up.
        LayerColor* strike = nullptr;
        // Finds the strike-through by its type, as the coloured layer under the full price.
        for (Node* child : testkit::nodesInDrawOrder(full))
            if (auto* layer = dynamic_cast<LayerColor*>(child)) strike = layer;
        ASSERT_NE(strike, nullptr);
        EXPECT_EQ(strike->getColor(), Color3B(0, 0, 0));
        EXPECT_EQ(strike->getOpacity(), 200);
        EXPECT_EQ(strike->getContentSize(), Size(full->getContentSize().width, 2));
        EXPECT_EQ(strike->getPosition(), Point(0, full->getContentSize().height / 2));
        // Squeezed horizontally to end by x 90 once wider than 40.
        const float width = price->getContentSize().width;
        // At a width of 40 the formula gives 90 / 90 = 1, so the scale falls from 1 without a
        // jump. A width of 50 gives 90 / 100 = 0.9.
        EXPECT_FLOAT_EQ(price->getScaleX(), width > 40 ? 90 / (50 + width) : 1.f);
    }
}

// In numbers: 30 at 0.8 is 24, and 999 at 0.9 is 899.1 and shows 899. 16777217 is the first whole
// number a float cannot hold, so a price without a discount must not be rounded through one.
// 4000000000 at 1.5 would be 6000000000 and is held at the 32-bit maximum. A kind outside the
// three costs 0.
TEST_F(ListCellsTest, TheShownUnitPriceIsTheColumnTimesTheDiscountWithTheFractionDropped) {
    struct Case {
        BUY_COMMODITY_COST_TYPE kind;
        std::uint32_t coin, gold;
        float discount;
        std::uint32_t shown;
    } cases[] = {
        {BUY_COMMODITY_COST_GOLD, 0, 30, 0.8f, 24},
        {BUY_COMMODITY_COST_GOLD, 0, 5, 0.8f, 4},
        {BUY_COMMODITY_COST_COIN, 999, 0, 0.9f, 899},
        {BUY_COMMODITY_COST_COIN, 16777217, 0, 1.0f, 16777217},  // past single precision, undiscounted
        {BUY_COMMODITY_COST_GOLD, 0, 4294967295u, 1.0f, 4294967295u},
        {BUY_COMMODITY_COST_GOLD, 0, 4000000000u, 1.5f, 4294967295u},  // past 32 bits: the largest
        {BUY_COMMODITY_COST_PRESTIGE, 350, 0, 0.5f, 350},
        {static_cast<BUY_COMMODITY_COST_TYPE>(3), 350, 350, 1.0f, 0},  // no kind of the three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The price is worked out without a cell, so this test needs no images.
        EXPECT_EQ(SVCommodityCell::shownPrice(goods(c.coin, c.gold), c.kind, c.discount), c.shown);
    }
}

TEST_F(ListCellsTest, AShopCellShowsThePictureAndTheNameThatShrinksToFit) {
    GLOBAL_ITEM_INFO row = goods(10, 0);
    // Longer than the space for a name, so the label has to shrink its text.
    std::strcpy(row.Name, "一个名字非常非常长的宝物");
    SVCommodityCell* cell = SVCommodityCell::create(row, nullptr, nullptr, BUY_COMMODITY_COST_COIN, 1.0f);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(frameOf(cell->getNormalImage()), "Shop_btnSelCom_Normal.png");
    EXPECT_EQ(frameOf(cell->getSelectedImage()), "Shop_btnSelCom_Press.png");
    EXPECT_EQ(frameOf(cell->getDisabledImage()), "Shop_btnSelCom_Press.png");
    // The shop cell has its icon as soon as it is created; no loading step comes in between.
    ASSERT_NE(cell->getIcon(), nullptr);
    EXPECT_EQ(cell->getIcon()->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(cell->getIcon()->getPosition(), Point(3, 4));
    CFLabelStroke* name = cell->getNameLabel();
    expectLabel(name, row.Name, Point(50, 35), 15, GlobalData::getQualityColor(1));
    // The anchor is at the left edge, halfway up, so names of any length begin at x 50.
    EXPECT_EQ(name->getAnchorPoint(), Point(0, 0.5f));
    EXPECT_TRUE(name->getAutoSize());
    // The shrinking is done on the inner text label.
    EXPECT_LT(name->getLabel()->getScale(), 1.f);

    // A picture that cannot be loaded: no icon.
    std::strcpy(row.Icon_for, "ItemIcon/none.png");
    SVCommodityCell* bare = SVCommodityCell::create(row, nullptr, nullptr, BUY_COMMODITY_COST_COIN, 1.0f);
    // A missing picture costs the cell only its icon. Missing background frames, by contrast, keep
    // an item cell from being made at all.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getIcon(), nullptr);
}

TEST_F(ListCellsTest, APetCellShowsNameAndLevelAndRewritesThem) {
    // The level is 0 here. Creation takes that as no level and leaves the label empty.
    SVPetCell* cell = SVPetCell::create("", "小青龙", 0, 1, nullptr, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(frameOf(cell->getNormalImage()), "Pet_SelectBtn_Normal.png");
    EXPECT_EQ(frameOf(cell->getSelectedImage()), "Pet_SelectBtn_Normal.png");
    EXPECT_EQ(frameOf(cell->getDisabledImage()), "Pet_SelectBtn_Press.png");
    EXPECT_EQ(cell->getIcon(), nullptr);
    expectLabel(cell->getNameLabel(), "小青龙", Point(105, 35), 15, GlobalData::getQualityColor(1));
    expectLabel(cell->getLevelLabel(), "", Point(105, 13), 15, kGreen);

    // The setter treats 0 differently from creation: it writes "LV 0" and does not clear the
    // label.
    cell->setLevel(0);
    EXPECT_EQ(cell->getLevelLabel()->getString(), "LV 0");
    cell->setLevel(40);
    EXPECT_EQ(cell->getLevelLabel()->getString(), "LV 40");
    cell->setName("龙岛");
    EXPECT_EQ(cell->getNameLabel()->getString(), "龙岛");
    // A level above 0 is written at creation, without a call to the setter.
    EXPECT_EQ(SVPetCell::create("", "x", 9, 4, nullptr, nullptr)->getLevelLabel()->getString(), "LV 9");
}

TEST_F(ListCellsTest, AFormulaCellSetsItsTwoPetsSymmetricallyAroundThePlus) {
    SVFormulaCell* cell = SVFormulaCell::create(m_data->getFomulaInfo(1000001));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getDisplayFrameName(), "OFS_Select_BG.png");
    // All positions are worked out from the plate's own size, so they still hold if its image
    // changes.
    const Size size = cell->getContentSize();
    EXPECT_EQ(frameOf(cell->getPlus()), "OFS_imgAdd.png");
    EXPECT_EQ(cell->getPlus()->getPosition(), Point(size.width / 2, size.height / 2));
    // The two frames stand 60 to either side of the centre, where the plus is.
    EXPECT_EQ(cell->getLeftFrame()->getPosition(), Point(size.width / 2 - 60, size.height / 2));
    EXPECT_EQ(cell->getRightFrame()->getPosition(), Point(size.width / 2 + 60, size.height / 2));
    EXPECT_EQ(frameOf(cell->getLeftFrame()), "Com_Open_Commodity.png");
    EXPECT_EQ(frameOf(cell->getRightFrame()), "Com_Open_Commodity.png");

    // The pictures of "Npctype_Req1" and "Npctype_Req2", centred in their frames.
    const struct {
        Sprite* frame;
        Sprite* pet;
        std::uint32_t type;
    } sides[] = {{cell->getLeftFrame(), cell->getLeftPet(), 3010001},
                 {cell->getRightFrame(), cell->getRightPet(), 3020001}};
    // Each pet is a child of its frame, so its position is relative to the frame and half the
    // frame's size puts it in the middle.
    for (const auto& side : sides) {
        ASSERT_NE(side.pet, nullptr);
        EXPECT_EQ(side.pet->getParent(), side.frame);
        // The picture is the one named in the pet type's row of the NPC table.
        EXPECT_EQ(side.pet->getDisplayFrameName(), m_data->getNPCInfo(side.type).Icon_for);
        EXPECT_EQ(side.pet->getPosition(),
                  Point(side.frame->getContentSize().width / 2, side.frame->getContentSize().height / 2));
    }

    CFLabelStroke* name = cell->getNameLabel();
    expectLabel(name, "青云镇炼化", Point(10, size.height / 2), 20, Color3B(221, 214, 37));
    EXPECT_EQ(name->getAnchorPoint(), Point(0, 0.5f));
    // The name has a box of 100 by 40 and is centred in it vertically, so it stays level with the
    // plus.
    EXPECT_EQ(name->getOrgDimensions(), Size(100, 40));
    EXPECT_EQ(name->getLabel()->getVerticalAlignment(), VerticalTextAlignment::Center);

    // A pet type the table does not have leaves its frame empty.
    GLOBAL_FOMULA_INFO unknown = m_data->getFomulaInfo(1000001);
    // Only the second type is changed, so the test also shows that one unknown pet does not affect
    // the other or keep the cell from being made.
    unknown.Npctype_Req2 = 42;
    SVFormulaCell* partial = SVFormulaCell::create(unknown);
    ASSERT_NE(partial, nullptr);
    EXPECT_NE(partial->getLeftPet(), nullptr);
    EXPECT_EQ(partial->getRightPet(), nullptr);
    // The frame has no child at all; the getter is not just hiding an empty sprite.
    EXPECT_EQ(partial->getRightFrame()->getChildrenCount(), 0u);
}

TEST_F(ListCellsTest, AFriendCellShowsSexAndAGreyPortraitWhileOffline) {
    struct Case {
        std::uint8_t roleKind;
        bool online;
        const char* sexFrame;
        Color3B portrait;
    };
    // The female icon belongs to role kinds 4 to 6. Kinds 3 and 7, just outside that range, get
    // the male one. The portrait's colour depends on being online and not on the kind.
    const Case cases[] = {
        {5, false, "Friend_Female_Icon.png", Color3B(125, 125, 125)},
        {4, true, "Friend_Female_Icon.png", Color3B(255, 255, 255)},
        {6, true, "Friend_Female_Icon.png", Color3B(255, 255, 255)},
        {0, true, "Friend_Male_Icon.png", Color3B(255, 255, 255)},
        {3, false, "Friend_Male_Icon.png", Color3B(125, 125, 125)},
        {7, true, "Friend_Male_Icon.png", Color3B(255, 255, 255)},
    };
    for (const Case& c : cases) {
        // The kind is an 8-bit number and would be printed as a character without the cast.
        SCOPED_TRACE(static_cast<int>(c.roleKind));
        SVFriendCell* cell = SVFriendCell::create(buddy(1, "紫霞", 35, c.online, c.roleKind), nullptr, nullptr);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(frameOf(cell->getSexIcon()), c.sexFrame);
        EXPECT_EQ(cell->getSexIcon()->getPosition(), Point(64, 50));
        Sprite* portrait = cell->getPortrait();
        ASSERT_NE(portrait, nullptr);
        EXPECT_EQ(portrait->getDisplayFrameName(), GlobalData::getUserIcon(c.roleKind));
        // White leaves the portrait as drawn, while 125 in all three channels darkens it to grey.
        EXPECT_EQ(portrait->getColor(), c.portrait);
        EXPECT_EQ(portrait->getPosition(), Point(25, 50));
        EXPECT_FLOAT_EQ(portrait->getScale(), 0.8f);
    }
}

TEST_F(ListCellsTest, AFriendCellsPlateLevelAndHeight) {
    SVFriendCell* cell = SVFriendCell::create(buddy(1, "紫霞", 35, true, 5), nullptr, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(frameOf(cell->getNormalImage()), "Friend_btnName_Normal.png");
    EXPECT_EQ(frameOf(cell->getSelectedImage()), "Friend_btnName_Normal.png");
    // The normal and the pressed look use the same frame, so this tint is all that tells them
    // apart.
    EXPECT_EQ(cell->getSelectedImage()->getColor(), Color3B(125, 125, 125));
    EXPECT_EQ(cell->getDisabledImage()->getColor(), Color3B(125, 125, 125));
    EXPECT_EQ(cell->getNormalImage()->getColor(), Color3B(255, 255, 255));

    Sprite* plate = cell->getLevelBackground();
    EXPECT_EQ(frameOf(plate), "Friend_Level_BG.png");
    EXPECT_EQ(plate->getPosition(), Point(107, 50));
    const Size bg = plate->getContentSize();
    // The label belongs to the plate and is placed in the plate's coordinates, 2 below its centre.
    expectLabel(cell->getLevelLabel(), "LV: 35", Point(bg.width / 2, bg.height / 2 - 2), 16, Color3B(95, 204, 198));
    EXPECT_EQ(cell->getLevelLabel()->getParent(), plate);
    // This size sets the middle of the name and the width of the cell. The cell's height adds the
    // portrait's content height, although the portrait is drawn at a scale of 0.8.
    const Size normal = cell->getNormalImage()->getContentSize();
    expectLabel(cell->getNameLabel(), "紫霞", Point(normal.width / 2, normal.height / 2 - 2), 14,
                Color3B(221, 214, 37));
    EXPECT_EQ(cell->getNameLabel()->getLabel()->getHorizontalAlignment(), TextAlignment::Center);

    // Room for the portrait above the plate.
    EXPECT_EQ(cell->getContentSize(), Size(normal.width, normal.height + cell->getPortrait()->getContentSize().height));
}

TEST_F(ListCellsTest, AFriendsNameIsReadNoFurtherThanItsField) {
    SFriendInfoToClient info = buddy(1, "", 1, true, 1);
    // Fills the name to its last byte, so a read that looks for a terminator would run on into the
    // level.
    std::memset(info.name, 'a', sizeof info.name);  // no terminator
    // With the low byte stored first, the level's bytes are 0x31 and 0x32. An overlong read would
    // therefore end in a visible "12".
    info.level = 0x3231;                            // "12" right behind the name
    SVFriendCell* cell = SVFriendCell::create(info, nullptr, nullptr);
    ASSERT_NE(cell, nullptr);
    // The expected text is exactly as long as the field, so one character more or less fails.
    EXPECT_EQ(cell->getNameLabel()->getString(), std::string(sizeof info.name, 'a'));
}

TEST_F(ListCellsTest, AMailCellShowsTheEnvelopeOfItsReadFlag) {
    SVMailCell* cell = SVMailCell::create("系统邮件", false, nullptr, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(frameOf(cell->getNormalImage()), "MS_btnSelMail_Normal.png");
    EXPECT_EQ(frameOf(cell->getSelectedImage()), "MS_btnSelMail_Press.png");
    EXPECT_EQ(frameOf(cell->getDisabledImage()), "MS_btnSelMail_Press.png");
    expectLabel(cell->getTitleLabel(), "系统邮件", Point(30, 15), 16, Color3B(221, 214, 37));
    EXPECT_EQ(cell->getTitleLabel()->getAnchorPoint(), Point(0, 0.5f));
    // Both envelopes are always there and share one spot, so showing one and hiding the other is
    // enough to swap the picture.
    for (Sprite* envelope : {cell->getOpenedIcon(), cell->getClosedIcon()}) {
        EXPECT_EQ(envelope->getAnchorPoint(), Point(0, 0.5f));
        EXPECT_EQ(envelope->getPosition(), Point(5, 19));
    }
    EXPECT_EQ(frameOf(cell->getOpenedIcon()), "MS_OpenMail_Icon.png");
    EXPECT_EQ(frameOf(cell->getClosedIcon()), "MS_CloseMail_Icon.png");
    EXPECT_FALSE(cell->getOpenedIcon()->isVisible());
    EXPECT_TRUE(cell->getClosedIcon()->isVisible());

    // The setter has to change both icons; changing one would leave two envelopes or none.
    cell->setIsReaded(true);
    EXPECT_TRUE(cell->getOpenedIcon()->isVisible());
    EXPECT_FALSE(cell->getClosedIcon()->isVisible());
}

TEST_F(ListCellsTest, AMissionCellIsMarkedOnlyWhenItCanBeHandedIn) {
    // Collects every sprite below the cell that shows the finish frame. The number of hits tells
    // whether the cell is marked, and how often.
    auto marks = [](SVMissionCell* cell) {
        std::vector<Node*> out;
        for (Node* node : testkit::nodesInDrawOrder(cell))
            if (dynamic_cast<Sprite*>(node) &&
                static_cast<Sprite*>(node)->getDisplayFrameName() == SVMissionCell::kFinishFrame)
                out.push_back(node);
        return out;
    };
    SVMissionCell* ready = SVMissionCell::create("主线·伙伴", 1, nullptr, nullptr);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(frameOf(ready->getNormalImage()), "Mission_btnSelect_Normal.png");
    EXPECT_EQ(frameOf(ready->getDisabledImage()), "Mission_btnSelect_Press.png");
    expectLabel(ready->getNameLabel(), "主线·伙伴", Point(77, 18), 16, Color3B(221, 214, 37));
    // Makes sure there is a mark before the first one is read on the next line.
    ASSERT_EQ(marks(ready).size(), 1u);
    EXPECT_EQ(marks(ready)[0]->getPosition(), Point(135, 20));

    // State 2 is tested beside 0 because the mark belongs to state 1 alone and not to every state
    // from 1 up.
    for (int state : {0, 2}) {
        SVMissionCell* cell = SVMissionCell::create("主线·伙伴", state, nullptr, nullptr);
        EXPECT_TRUE(marks(cell).empty()) << state;
    }

    // A new normal image only for state 1.
    SVMissionCell* cell = SVMissionCell::create("主线·伙伴", 0, nullptr, nullptr);
    // Kept so that the same node, and not just an equal image, can be recognised after the call.
    Node* before = cell->getNormalImage();
    // For state 0 the image passed in is ignored and the old one stays.
    cell->setMissionState(0, Sprite::createWithSpriteFrameName("ML_imgFinish.png"));
    EXPECT_EQ(cell->getNormalImage(), before);
    Sprite* image = Sprite::createWithSpriteFrameName("Mission_btnSelect_Press.png");
    cell->setMissionState(1, image);
    // The cell uses the very sprite it was handed, not a copy of it.
    EXPECT_EQ(cell->getNormalImage(), image);
}
