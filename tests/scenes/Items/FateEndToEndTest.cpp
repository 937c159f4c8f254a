// The fate stones against the development server: the launched application
// (its dispatcher applies the pushes), the fate-stone tour's player who opens
// the refining from the town's warehouse, and a relay in front of the
// gateway that records every byte the client sends.
#include "Scenes/Items/AlchemyScene.h"
#include "Scenes/Items/HuntingLifeScene.h"
#include "Scenes/Items/SmeltScene.h"
#include "scenes/Items/ItemsFixture.h"
#include "scenes/PlayerEndToEnd.h"

using ::testing::ElementsAre;

namespace {

// These lines are handed to startWorld together with the twenty-stone list, so tabs and line
// breaks have to agree with the world file's own text.
constexpr const char* kThreeStones =
    "\t\t\t<integer>13010001</integer>\n\t\t\t<integer>13020001</integer>\n\t\t\t<integer>13030001</integer>\n";

// Fixture that plays the fate-stone screens with real taps and a running server. Results are
// checked twice: in the labels and data after the answer, and in the bytes recorded on the way
// out.
class FateEndToEndTest : public PlayerEndToEndTest {
protected:
    static std::string worldFile() {
        return std::string(FC_DEVSERVER_RESOURCES) + "/../tools/demo/fate-stones-world.plist";
    }
    // The tour's player (three stones, or twenty: 金之命格 at 196 and 19
    // 木之命格) in the refining screen.
    void openRefining(bool twenty = false) {
        // Recording is switched on before the world starts, since fateSent reads from what was
        // recorded.
        m_recordSends = true;
        std::string stones;
        if (twenty) {
            stones = "\t\t\t<integer>13010001</integer>\n";
            // One 13010001 followed by nineteen 13020001 makes twenty stones, with the one to be
            // improved first.
            for (int i = 0; i < 19; ++i) stones += "\t\t\t<integer>13020001</integer>\n";
        }
        startWorld(worldFile(), twenty ? kThreeStones : "", stones);
        enterTown();
        ASSERT_TRUE(stepUntil([&] { return !findAllByClassName("AnnouncementScene").empty(); }));
        stepSeconds(0.5);
        // The announcement is waited for and closed before the warehouse button is tapped.
        tap(findByName("m_btnClose", findAllByClassName("AnnouncementScene").front()));
        stepSeconds(0.5);
        tap(findByName("m_btnWarehouse"));
        ASSERT_TRUE(awaitScreen("AlchemyScene"));
        stepSeconds(0.5);
    }
    // What the client sent of category 35.
    std::vector<Bytes> fateSent() {
        // The whole history is returned on each call, so the counts passed to answered() keep
        // rising through a test.
        std::vector<Bytes> out;
        for (const Bytes& body : gatewaySent())
            if (body.size() >= 2 && body[0] == 35) out.push_back(body);
        return out;
    }
    // The answer to the requests so far came, and the loading dialog has faded out.
    bool answered(std::size_t requests) {
        // The count is needed beside the dialog: just after a press the dialog may not be up yet,
        // and its absence alone would pass for an answer.
        const bool done = stepUntil([&] { return fateSent().size() >= requests && !loadingShown(); });
        stepSeconds(0.3);
        return done;
    }
    static Bytes fate(std::uint8_t id, std::vector<std::uint8_t> payload, std::size_t size) {
        Bytes body = Body(35, id).zeros(8).bytes();
        body.insert(body.end(), payload.begin(), payload.end());
        // The header takes 10 bytes and the rest is filled with zeros: fate(8, {196}, 30) is 10 +
        // 1 bytes and 19 zeros. The size must not be below header plus payload, or resize would
        // cut the payload off.
        body.resize(size, 0);
        return body;
    }
    void press(const char* member) {
        tap(findByName(member));
        stepFrames(2);
    }
};

TEST_F(FateEndToEndTest, RefinesSellsAndJumpsWithTheirExactBytes) {
    openRefining();
    press("m_btnCoinAlchem");
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblCoin")->getString(), "银两：49000");
    press("m_btnSoulAlchem");
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblSoul")->getString().rfind("武魂：", 0), 0u);
    AlchemyScene* alchemy = screen<AlchemyScene>();
    // Three stones at the start and one from each of the two refinings.
    ASSERT_EQ(alchemy->getStones().size(), 5u);
    press("m_btnAlchemAll");
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(alchemy->getStones().size(), 20u);
    // The first stone, 金之命格 at 196, sells for 200.
    alchemy->onFragmentClicked(alchemy->getCells()[0].get());
    stepFrames(2);
    std::vector<CommodityInfoScene*> open = shown<CommodityInfoScene>();
    ASSERT_EQ(open.size(), 1u);
    // The search is limited to the opened pop-up, so the button is certain to be the one for this
    // stone.
    tap(findByName("m_btnSale", open.front()));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(alchemy->getStones().size(), 19u);
    // The jump, with the gold tips on.
    press("m_btnGoldAlchem");
    // With the tips on, the jump is sent only after this confirmation.
    tap(findByText("确定"));
    ASSERT_TRUE(answered(5));
    EXPECT_EQ(GlobalData::sharedData()->getTotalGlod(), 100u);
    // The first three requests share id 0 or 0 with a flag pair: {0, 1} for coins, {0, 0} for
    // souls and {1, 1} for refining all.
    EXPECT_THAT(fateSent(), ElementsAre(fate(0, {0, 1}, 12), fate(0, {0, 0}, 12), fate(0, {1, 1}, 12),
                                        fate(8, {196}, 30), fate(9, {}, 10)));
    EXPECT_FALSE(loadingShown());
}

TEST_F(FateEndToEndTest, ASlottedStoneRaisesTheMainCharacterAndNineteenMaterialsAreSmelted) {
    openRefining(true);
    press("m_btnHuntingLife");
    ASSERT_TRUE(awaitScreen("HuntingLifeScene"));
    stepSeconds(0.5);
    HuntingLifeScene* slots = screen<HuntingLifeScene>();
    GlobalData* data = GlobalData::sharedData();
    // Taken before the stone is slotted, so the checks rest on the difference of 30 and not on the
    // character's own values.
    const std::uint16_t spBefore = data->getNPCDetailInfo(0).spMax;
    press("m_btnSlot[0]");
    slots->selectItemListItem(196);
    press("m_btnAbsorb");
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblPropertyUp[0]")->getString(), "SP+30");
    EXPECT_EQ(data->getNPCDetailInfo(0).spMax, spBefore + 30) << "the stone's SP";
    press("m_btnUnload");
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(data->getNPCDetailInfo(0).spMax, spBefore);
    EXPECT_EQ(data->getItemDetailInfo(196u).itemTypeId, 13010001u) << "back in the first free lattice";

    press("m_btnRefine");
    ASSERT_TRUE(awaitScreen("SmeltScene"));
    stepSeconds(0.5);
    SmeltScene* smelt = screen<SmeltScene>();
    ASSERT_EQ(smelt->getStones().size(), 20u);
    // This button makes the next stone click choose the main item; after the material button
    // below, clicks add materials instead.
    press("m_btnMainItem");
    smelt->onFragmentClicked(smelt->getCells()[0].get());
    ASSERT_EQ(smelt->getMainItem(), 0);
    press("m_btnPutMaterial");
    std::vector<std::uint8_t> expected = {static_cast<std::uint8_t>(smelt->getStones()[0].position)};
    // The materials are clicked from the last to the first, so the expected bytes show that the
    // request keeps the order of the clicks after the main stone.
    for (int i = 19; i >= 1; --i) {
        smelt->onFragmentClicked(smelt->getCells()[static_cast<std::size_t>(i)].get());
        expected.push_back(static_cast<std::uint8_t>(smelt->getStones()[static_cast<std::size_t>(i)].position));
    }
    press("m_btnStart");
    ASSERT_TRUE(answered(3));
    const Bytes smelting = fateSent().back();
    // 10 header bytes and 20 positions make 30; the last two of the 32 stay zero.
    EXPECT_EQ(smelting, fate(2, expected, 32));
    EXPECT_EQ(smelting[30], 0);
    EXPECT_EQ(smelting[31], 0);
    // Nineteen level-1 materials give 950: 金之命格 goes up to level 4 with 350.
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblResultItemLevel")->getString(), "LV:4");
    EXPECT_EQ(findByName<engine::LabelTTF>("m_lblResultItemExp")->getString(), "EXP:350/400");
    // All nineteen materials are used up and only the main stone remains.
    EXPECT_EQ(smelt->getStones().size(), 1u);
    // Slotting names the stone's lattice and then the slot's position 216; taking it out names 216
    // alone, and the server picks the lattice.
    EXPECT_THAT(fateSent(), ElementsAre(fate(4, {196, 216}, 12), fate(6, {216}, 11), smelting));
    pressBack();
    ASSERT_TRUE(awaitScreen("HuntingLifeScene"));
    pressBack();
    EXPECT_TRUE(awaitScreen("MainScene"));
}

}  // namespace
