// The equipment screens against the development server: the launched
// application (its dispatcher applies the pushes), a player of the shipped
// world, and a relay in front of the gateway that records every byte the
// client sends.
#include "Lists/SVItemCell.h"
#include "Scenes/Items/EquipScene.h"
#include "scenes/Items/ItemsFixture.h"
#include "scenes/PlayerEndToEnd.h"

using ::testing::ElementsAre;

namespace {

constexpr std::uint16_t kDragon = 1;
constexpr std::uint32_t kSword = 10010004;

class EquipEndToEndTest : public PlayerEndToEndTest {
protected:
    // The shipped world's new character: 青铜剑 at 101 in its bag, 小青龙 as pet 1.
    void openScreen(const char* name) {
        m_recordSends = true;
        start();
        enterTown();
        SceneManager::sharedManager()->replaceScene(name, false, nullptr);
        ASSERT_TRUE(awaitScreen(name));
        stepSeconds(0.5);
    }
    // The equipment requests the client has sent on the gateway so far.
    std::vector<Bytes> equipRequests() {
        std::vector<Bytes> out;
        for (const Bytes& body : gatewaySent())
            if (body.size() >= 2 && body[0] == 21 && body[1] >= 4 && body[1] <= 8) out.push_back(body);
        return out;
    }
    EquipScene* equip() const { return screen<EquipScene>(); }
    void equipPress(const char* name) {
        auto* button = findByName<engine::MenuItem>(name);
        ASSERT_NE(button, nullptr) << name;
        if (std::string(name).rfind("m_eqBtn", 0) == 0) return equip()->pressedEquementButton(button);
        equip()->pressedButton(button);
    }
    bool answered() {
        return stepUntil([&] { return !equip()->getRequest().isOut() && !loadingShown(); });
    }
};

TEST_F(EquipEndToEndTest, TheSwordGoesOnAndComesOffWithThePushesApplied) {
    openScreen("EquipScene");
    ASSERT_NE(equip(), nullptr);
    equip()->selectPetListItem(kDragon);
    equipPress("m_eqBtnWeapon");
    ASSERT_NE(equip()->getEquipCells()->count(), 0u);
    equip()->selectEquipList(equip()->getEquipCells()->objectAtIndex(0));
    equipPress("m_btnChange");
    ASSERT_TRUE(answered());
    EXPECT_EQ(equipRequests(), std::vector<Bytes>{Body(21, 4).zeros(8).u32(kDragon).u16(101).bytes()});
    GlobalData* data = GlobalData::sharedData();
    EXPECT_EQ(data->getItemDetailInfo(5u).itemTypeId, kSword);
    EXPECT_EQ(data->getItemDetailInfo(101u).itemTypeId, 0u);
    EXPECT_EQ(data->getNPCDetailInfo(kDragon).equip[0].itemTypeId, kSword);
    EXPECT_EQ(findByName("m_eqWeapon")->getChildrenCount(), 1u);

    equipPress("m_eqBtnWeapon");
    equipPress("m_btnSlotOut");
    ASSERT_TRUE(answered());
    ASSERT_EQ(equipRequests().size(), 2u);
    EXPECT_EQ(equipRequests()[1], Body(21, 5).zeros(8).u16(101).u16(5).bytes());
    EXPECT_EQ(equipRequests()[1].size(), 14u);
    EXPECT_EQ(data->getItemDetailInfo(101u).itemTypeId, kSword);
    EXPECT_EQ(data->getNPCDetailInfo(kDragon).equip[0].itemTypeId, 0u);
    EXPECT_EQ(findByName("m_eqWeapon")->getChildrenCount(), 0u);
    EXPECT_THAT(dialogMessages(), testing::IsEmpty());
}

}  // namespace
