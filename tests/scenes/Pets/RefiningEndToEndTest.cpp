// The aptitude refining screens against the development server, on the
// refining tour's world: 赤鳞龙 (pet 1, quality 2, level 1, aptitudes 300 of
// 800, perception 0 of 1000), three pet cards from bag position 100 and
// 200000 silver; one silver refining a day at VIP 2.
#include "Scenes/Pets/ArtificeInfoScene.h"
#include "Scenes/Pets/ArtificeScene.h"
#include "Scenes/Pets/CureScene.h"
#include "scenes/PlayerEndToEnd.h"

namespace {

constexpr std::uint16_t kRedDragon = 1;

class RefiningEndToEndTest : public PlayerEndToEndTest {
protected:
    static std::string world() {
        return std::string(FC_RESOURCES_DIR) + "/../tools/demo/aptitude-cure-guard-world.plist";
    }
    void enter() {
        startWorld(world());
        enterTown();
    }
    // Taps the button and waits until the loading dialog is gone again.
    void ask(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        tap(button);
        ASSERT_TRUE(LoadingDialog::sharedDialog()->isShowing()) << "asked";
        ASSERT_TRUE(stepUntil([] { return !LoadingDialog::sharedDialog()->isShowing(); }));
    }
    static GLOBAL_NPC_DETAIL_INFO redDragon() { return GlobalData::sharedData()->getNPCDetailInfo(kRedDragon); }
    static SAvatarInfoToClient avatar() { return GlobalData::sharedData()->getAvatarInfo(); }
    static std::size_t items() { return GlobalData::sharedData()->getItemList().size(); }
};

TEST_F(RefiningEndToEndTest, BothRefiningsOfTheOverviewAndOneOfTheSingleScreen) {
    enter();
    tap(item("m_btnArtifice"));
    ASSERT_TRUE(awaitScreen("ArtificeInfoScene"));
    stepSeconds(0.5);
    auto* overview = screen<ArtificeInfoScene>();
    overview->selectPetListItem(kRedDragon);
    overview->selectItemListItem(100);
    ASSERT_EQ(items(), 3u);

    // All six with the card: 5050 silver for level 1, quality 2.
    ask(item("m_btnAllArtifice"));
    EXPECT_EQ(toast(), "恭喜，炼化成功！");
    EXPECT_EQ(labelText("m_lblHPAdvance"), "↑50");
    EXPECT_EQ(labelText("m_lblPcpAdvance"), "↑100");
    EXPECT_EQ(redDragon().aptitude[APTITUDE_SPEED], 350);
    EXPECT_EQ(avatar().silver, 200000u - 5050u);
    EXPECT_EQ(items(), 2u) << "the card is used up";
    EXPECT_EQ(labelText("m_lblCoin"), "银两:194950");

    // Silver alone, once today.
    stepSeconds(2.5);
    ask(item("m_btnOneKeyArtice"));
    EXPECT_EQ(toast(), "恭喜，炼化成功！");
    EXPECT_EQ(redDragon().aptitude[APTITUDE_SPEED], 395);
    EXPECT_EQ(avatar().silver, 194950u - 25050u);
    EXPECT_EQ(avatar().directRefinesUsed, 1);
    EXPECT_EQ(labelText("m_lblSurplus"), "今日剩余:0");
    EXPECT_EQ(items(), 2u);
    stepSeconds(2.5);
    tap(item("m_btnOneKeyArtice"));
    EXPECT_EQ(toast(), "剩余次数不足!");
    EXPECT_FALSE(LoadingDialog::sharedDialog()->isShowing());

    // Speed alone.
    stepSeconds(2.5);
    tap(item("m_btnSpdArtifice"));
    ASSERT_TRUE(awaitScreen("ArtificeScene"));
    EXPECT_EQ(screen<ArtificeScene>()->getSelectNPCPos(), kRedDragon);
    screen<ArtificeScene>()->selectItemListItem(101);
    ask(item("m_btnStartArifice"));
    EXPECT_EQ(toast(), "恭喜，炼化成功！");
    EXPECT_EQ(labelText("m_lblValueCompare"), "↑40");
    EXPECT_EQ(redDragon().aptitude[APTITUDE_SPEED], 435);
    EXPECT_EQ(redDragon().aptitude[APTITUDE_HP], 395) << "only speed";
    EXPECT_EQ(items(), 1u);

    // The server refuses the main character.
    screen<ArtificeScene>()->setArtificeParam(NATURE_TYPE_HP, 0);
    screen<ArtificeScene>()->selectItemListItem(102);
    stepSeconds(2.5);
    ask(item("m_btnStartArifice"));
    EXPECT_EQ(toast(), "炼化失败，系统错误！");
    EXPECT_EQ(items(), 1u);
    EXPECT_TRUE(serverSaid("the main character is not refined"));
}

TEST_F(RefiningEndToEndTest, TheSliderRefillsOnePoolAndFillAllTheOther) {
    enter();  // HP 20000 of 50000, SP 29985 of 30000, 200000 silver
    tap(findByName("m_btnMain"));
    ASSERT_TRUE(awaitScreen("BuildingScene"));
    tap(item("m_btnCure"));
    ASSERT_TRUE(awaitScreen("CureScene"));
    stepSeconds(0.5);
    EXPECT_EQ(labelText("m_lblHP"), "20000 / 50000");
    tap(item("m_btnHPReplenish"));
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "15000");
    screen<CureScene>()->getSlider()->setValue(20);
    EXPECT_EQ(labelText("m_lblRecoveryValue"), "6000");
    ask(item("m_btnReReplenish"));
    EXPECT_EQ(toast(), "补充成功!");
    EXPECT_EQ(avatar().hpReserve, 26000u);
    EXPECT_EQ(avatar().silver, 200000u - 600u);
    EXPECT_EQ(labelText("m_lblHP"), "26000 / 50000");
    EXPECT_FALSE(findByName("m_lyrReplenish")->isVisible());

    stepSeconds(2.5);
    tap(item("m_btnALLReplenish"));
    ASSERT_EQ(dialogMessages(), std::vector<std::string>{"是否消耗2415银两全部补满？"});
    tap(dialogs()[0]->getButton(1));
    ASSERT_TRUE(stepUntil([&] { return toast() == "补充成功!" && !LoadingDialog::sharedDialog()->isShowing(); }));
    EXPECT_EQ(avatar().hpReserve, 50000u);
    EXPECT_EQ(avatar().spReserve, 30000u);
    EXPECT_EQ(avatar().silver, 199400u - 2415u);
    EXPECT_EQ(labelText("m_lblSP"), "30000 / 30000");
    stepSeconds(1);
    EXPECT_FALSE(item("m_btnHPReplenish")->isEnabled());
    EXPECT_FALSE(item("m_btnSPReplenish")->isEnabled());
}

}  // namespace
