// The aptitude refining screens: the overview that refines all six
// aptitudes at once and the single screen that refines one.
#include "Scenes/Pets/ArtificeInfoScene.h"
#include "Scenes/Pets/ArtificeMessages.h"
#include "Scenes/Pets/ArtificeScene.h"
#include "Shell/SceneRegistry.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint16_t kCardAt = 100;       // 赤鳞龙卡, a material whose npc row is 赤鳞龙
constexpr std::uint16_t kOtherCardAt = 101;  // 小青龙卡
constexpr std::uint16_t kPotionAt = 102;     // not a material
constexpr const char* kRedDragonIcon = "NPCIcon/pet_3010002.png";

// Tests fill GlobalData through these helpers first, then open a screen and read its labels,
// buttons and sent bodies. A server push in the middle of a test is the same helper called again,
// followed by answer().
class ArtificeTest : public PetsTest {
protected:
    void SetUp() override {
        PetsTest::SetUp();
        addItem(12110002, kCardAt);
        addItem(12110001, kOtherCardAt);
        addItem(11400158, kPotionAt);
        // Enough for either way of refining the level 14 pet: 5700 with a material, 25700 with
        // silver alone. Tests about too little silver set their own amount.
        changeAvatar([](SAvatarInfoToClient& a) { a.silver = 100000; });
    }
    static void addItem(std::uint32_t type, std::uint16_t position) {
        SItemInfoToClient item{};
        item.itemType = type;
        item.position = position;
        GlobalData::sharedData()->addItemInfo(item);
    }
    // 赤鳞龙 (quality 2) with its aptitudes and their limits, perception's the npc row's 1000.
    static void setRedDragon(std::array<std::uint16_t, 6> aptitude, std::uint16_t limit = 200,
                             std::uint32_t level = 14) {
        SNPCStateInfoToClient red = pet(kRedDragon, 3010002, 0);
        red.level = level;
        for (int i = 0; i < 6; ++i) red.aptitude[i] = aptitude[i];
        // Index 5, perception, is left out because its cap does not come from this array.
        for (int i = 0; i < 5; ++i) red.aptitudeLimit[i] = limit;
        setPets({pet(kHero, 2004001, 1), pet(kDragon, 3010001, 2), red});
    }
    static void setVip(std::uint8_t level, std::uint8_t madeToday) {
        // The account is copied, changed and put back, so its other fields keep their values. The
        // level lives in the account and the count of refinings made today in the avatar, hence
        // two records to change.
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.vipLevel = level;
        GlobalData::sharedData()->setAccountInfo(account);
        changeAvatar([madeToday](SAvatarInfoToClient& a) { a.directRefinesUsed = madeToday; });
    }

    // Null while another kind of screen runs; press() relies on that to find which of the two
    // takes the button.
    ArtificeInfoScene* overview() const { return screen<ArtificeInfoScene>(); }
    ArtificeScene* single() const { return screen<ArtificeScene>(); }
    ArtificeInfoScene* runOverview() {
        runScreen("ArtificeInfoScene");
        return overview();
    }
    // The overview with 赤鳞龙 chosen, and its card when asked.
    void chooseRedDragon(bool card = true) {
        // ASSERT_NE needs a function that returns void, and a failure leaves this helper only, not
        // the test that called it.
        ASSERT_NE(runOverview(), nullptr);
        selectPet<ArtificeInfoScene>(kRedDragon);
        // The pet has to come first: choosing it is what switches the overview from the list of
        // pets to the list of materials.
        if (card) overview()->selectItemListItem(kCardAt);
    }
    // A press as the menu gives it, also of a disabled button.
    void press(const char* member) {
        // This goes straight to the screen's handler, so the checks inside it can be tested where
        // the button itself is disabled, as it is while no pet is chosen.
        engine::MenuItem* button = item(member);
        ASSERT_NE(button, nullptr) << member;
        if (overview()) overview()->pressedButton(button);
        if (single()) single()->pressedButton(button);
    }
    // Reading takes the bodies away: a second call gives just what was sent since the first.
    // Compare the result of a single call, or keep it.
    std::vector<Bytes> refineRequests() {
        std::vector<Bytes> out;
        // The first two bytes tell the kind: 21, 28 refines with a material and 21, 29 with silver
        // alone. The size is tested first so that a shorter body is not read past its end.
        for (const Bytes& body : newBodies())
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 28 || body[1] == 29)) out.push_back(body);
        return out;
    }
    // Code 0 asks for the six aptitudes at once, 12 to 17 for a single one. The material is named
    // by its item position, not by its type.
    static Bytes materialRequest(std::uint16_t pet, std::uint8_t code, std::uint16_t material) {
        return game(21, 28).u16(pet).u8(code).u16(material);
    }
    static Bytes silverRequest(std::uint16_t pet) { return game(21, 29).u16(pet).u8(0); }
    // The labels of the overview's materials, top down.
    std::vector<std::uint32_t> listedMaterials(engine::ScrollView* view) const {
        std::vector<std::pair<float, std::uint32_t>> cells;
        // The height is read from the cell's parent, which is what is placed in the list. The tag
        // holds the item position, so the result can be compared with kCardAt and its neighbours.
        for (SVItemCell* cell : findAll<SVItemCell>(view))
            cells.emplace_back(cell->getParent()->getPositionY(), static_cast<std::uint32_t>(cell->getTag()));
        // Y grows upwards, so the greatest height is the top row and goes first.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::uint32_t> out;
        for (const auto& c : cells) out.push_back(c.second);
        return out;
    }
    // A node that is not found counts as hidden, so a false result does not tell the two apart.
    bool shownAndVisible(const std::string& member) const {
        engine::Node* node = findByName(member);
        return node && node->isVisible();
    }
};

// ------------------------------------------------------------- the table

TEST_F(ArtificeTest, OneTableNamesEachAptitudeInItsThreeNumberings) {
    // nature is the number the single screen is opened with, pair the index into the pet's
    // aptitude array, and code the byte sent to the server. The orders differ: speed is nature 3,
    // index 4 and code 16.
    struct Case {
        const char* button;
        int nature;
        eNPC_APTITUDE pair;
        std::uint8_t code;
        const char* name;
    } cases[] = {
        {"m_btnHPArtifice", 4, APTITUDE_HP, 12, "HP资质："},
        {"m_btnSPArtifice", 1, APTITUDE_SP, 13, "SP资质："},
        {"m_btnAtkArtifice", 0, APTITUDE_ATTACK, 14, "攻击资质："},
        {"m_btnDefArtifice", 2, APTITUDE_DEFENCE, 15, "防御资质："},
        {"m_btnSpdArtifice", 3, APTITUDE_SPEED, 16, "速度资质："},
        {"m_btnPcpArtifice", 5, APTITUDE_PERCEPTION, 17, "悟性资质："},
    };
    // Each pair differs so that a wrong pair shows.
    setRedDragon({101, 102, 103, 104, 105, 106});
    // Each row goes the whole way: table entry, button of the overview, single screen, request.
    // The overview is opened anew for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const artificemsg::Aptitude* a = artificemsg::aptitudeOfNature(c.nature);
        // Stops the test here, as the lines below read through the pointer.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->pair, c.pair);
        EXPECT_EQ(a->code, c.code);
        EXPECT_STREQ(a->name, c.name);

        // No card is chosen on the overview; the single screen has its own list, and the card is
        // picked there further down.
        chooseRedDragon(false);
        ASSERT_TRUE(item(c.button)->isEnabled()) << "the aptitude buttons are always usable";
        tap(item(c.button));
        ASSERT_TRUE(awaitScreen("ArtificeScene"));
        EXPECT_EQ(single()->getArtificeNature(), c.nature);
        EXPECT_EQ(single()->getSelectNPCPos(), kRedDragon);
        EXPECT_EQ(labelText("m_lblNatureType"), c.name);
        // The pet holds 101 to 106 in index order, so the value follows from the index: defence,
        // index 3, must show 104, and a mixed-up row would show another number.
        const std::uint16_t value = static_cast<std::uint16_t>(101 + c.pair);
        const std::uint16_t cap = c.pair == APTITUDE_PERCEPTION ? 1000 : 200;
        // The word before the numbers is looked up by the cap, not by the present value.
        EXPECT_EQ(labelText("m_lblAbilityEx"),
                  GlobalData::getAbilityExStyle(cap).text + engine::formatString("(%u/%u)", value, cap));

        single()->selectItemListItem(kCardAt);
        tap(item("m_btnStartArifice"));
        EXPECT_THAT(refineRequests(), ElementsAre(materialRequest(kRedDragon, c.code, kCardAt)));
        // 1 is a refusal. It ends the waiting, so the next row starts with no request open.
        answer(NPC_HANDLE_REFINE, 1);
    }
    // Natures run from 0 to 5; a number on either side of that gives null instead of a
    // neighbouring row.
    EXPECT_EQ(artificemsg::aptitudeOfNature(6), nullptr);
    EXPECT_EQ(artificemsg::aptitudeOfNature(-1), nullptr);
}

TEST_F(ArtificeTest, CostsGrowWithLevelAndQuality) {
    // The price is (25 * level + 2500) * quality: (250 + 2500) * 2 = 5500. Silver alone costs
    // 20000 more for this pet.
    EXPECT_EQ(artificemsg::materialRefineCost(10, 2), 5500u);
    EXPECT_EQ(artificemsg::silverRefineCost(10, 2), 25500u);
    // Level 0 leaves just the base: (0 + 2500) * 1.
    EXPECT_EQ(artificemsg::materialRefineCost(0, 1), 2500u);
    // Past 32 bits, not wrapped.
    EXPECT_EQ(artificemsg::materialRefineCost(65535, 65535), (25ull * 65535 + 2500) * 65535);
    setRedDragon({100, 100, 100, 100, 100, 0}, 200, 10);
    chooseRedDragon(false);
    // The label gives the price with a material, not the 25500 of silver alone.
    EXPECT_EQ(labelText("m_lblCost"), "消耗银币:5500");
}

// ---------------------------------------------------------- the overview

TEST_F(ArtificeTest, TheOverviewOpensOnThePetsWithoutTheMainCharacterAndEmptyFields) {
    // Level 2 allows one silver refining a day; with none made, the surplus label below must read
    // 1.
    setVip(2, 0);
    ASSERT_NE(runOverview(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_THAT(listedNames<ArtificeInfoScene>(), ElementsAre(kDragonName, kRedDragonName));
    engine::ScrollView* pets = listOf<ArtificeInfoScene>();
    ASSERT_NE(pets, nullptr);
    EXPECT_EQ(pets->getPosition(), engine::Point(16.5f, 37));
    EXPECT_EQ(pets->getViewSize(), engine::Size(150, 203));
    // Two rows of 55 less 4 make 106. The main character would have added a third row.
    EXPECT_FLOAT_EQ(pets->getContentSize().height, 55 * 2 - 4);
    EXPECT_EQ(overview()->getSelectedPetID(), kNone) << "nothing chosen by itself";
    for (const char* label : {"m_lblName", "m_lblLevel", "m_lblSeries", "m_lblHPEx", "m_lblPcpEx", "m_lblCost"})
        EXPECT_EQ(labelText(label), "") << label;
    for (const char* rise : {"m_lblHPAdvance", "m_lblSPAdvance", "m_lblAtkAdvance", "m_lblDefAdvance",
                             "m_lblSpdAdvance", "m_lblPcpAdvance"})
        EXPECT_FALSE(shownAndVisible(rise)) << rise;
    // These three need a chosen pet. The aptitude buttons do not, as the check after the loop
    // shows for HP.
    for (const char* button : {"m_btnAllArtifice", "m_btnOneKeyArtice", "m_btnBack"})
        EXPECT_FALSE(item(button)->isEnabled()) << button;
    EXPECT_TRUE(item("m_btnHPArtifice")->isEnabled());
    EXPECT_EQ(labelText("m_lblCoin"), "银两:100000");
    EXPECT_EQ(labelText("m_lblSurplus"), "今日剩余:1");
}

TEST_F(ArtificeTest, ChoosingAPetShowsItAndItsMaterialsAndBackReturnsToThePets) {
    // Just the speed is filled in, so its label can be told from the others, which start at 0.
    SNPCStateInfoToClient dragon = pet(kDragon, 3010001, 2);
    dragon.aptitude[APTITUDE_SPEED] = 350;
    dragon.aptitudeLimit[APTITUDE_SPEED] = 800;
    setPets({pet(kHero, 2004001, 1), dragon, pet(kRedDragon, 3010002, 0)});
    runOverview();
    selectPet<ArtificeInfoScene>(kDragon);
    EXPECT_EQ(labelText("m_lblName"), kDragonName);
    EXPECT_EQ(labelText("m_lblLevel"), "13");
    EXPECT_EQ(labelText("m_lblSeries"), "龙　");
    EXPECT_EQ(pictureIn(findByName("m_spIcon")), "NPCIcon/pet_3010001.png");
    EXPECT_EQ(labelText("m_lblSpdEx"), "优秀(350/800)");
    EXPECT_EQ(findByName("m_lblSpdEx")->getColor(), engine::Color3B(199, 61, 51));
    // 0 of 800 has the same word as 350 of 800, as the word goes by the cap.
    EXPECT_EQ(labelText("m_lblPcpEx"), "优秀(0/800)") << "perception's cap is the npc row's";
    EXPECT_TRUE(overview()->isMaterialMode());
    // Both lists stand at the same point (16.5, 37), so one has to be hidden whenever the other is
    // shown.
    EXPECT_FALSE(listOf<ArtificeInfoScene>()->isVisible());
    engine::ScrollView* materials = overview()->getItemScrollView();
    ASSERT_NE(materials, nullptr);
    EXPECT_TRUE(materials->isVisible());
    EXPECT_EQ(materials->getPosition(), engine::Point(16.5f, 37));
    // The card with the greater type, 12110002, comes first: the rows are not sorted by type.
    EXPECT_THAT(listedMaterials(materials), ElementsAre(kCardAt, kOtherCardAt)) << "only items of subtype 101";
    for (const char* button : {"m_btnAllArtifice", "m_btnOneKeyArtice", "m_btnBack"})
        EXPECT_TRUE(item(button)->isEnabled()) << button;

    overview()->selectItemListItem(kCardAt);
    EXPECT_EQ(overview()->getChosenMaterial(), kCardAt);
    // The hint and the picture share the material slot: choosing a card hides the hint, and going
    // back or a success brings it back.
    EXPECT_FALSE(shownAndVisible("m_lyrTipsLabel"));
    EXPECT_EQ(pictureIn(findByName("m_ndMaterial")), kRedDragonIcon);
    EXPECT_TRUE(flashes(findByName("m_ndMaterial"))) << "it fades in";

    // Back undoes both choices as far as they are shown: the pet's fields are emptied and the
    // material slot is cleared.
    tap(item("m_btnBack"));
    EXPECT_FALSE(overview()->isMaterialMode());
    EXPECT_TRUE(listOf<ArtificeInfoScene>()->isVisible());
    EXPECT_FALSE(materials->isVisible());
    EXPECT_TRUE(shownAndVisible("m_lyrTipsLabel"));
    EXPECT_EQ(pictureIn(findByName("m_ndMaterial")), "");
    EXPECT_EQ(labelText("m_lblName"), "");
    EXPECT_EQ(overview()->getSelectedPetID(), kDragon) << "the list remembers the pet";
    // The remembered pet does not keep these usable; they stay disabled until a pet is chosen
    // again.
    for (const char* button : {"m_btnAllArtifice", "m_btnOneKeyArtice", "m_btnBack"})
        EXPECT_FALSE(item(button)->isEnabled()) << button;
}

TEST_F(ArtificeTest, RefiningAllWithAMaterialIsCheckedInOrder) {
    const std::uint16_t full = 200;
    // Each of the first three rows also breaks the rules checked after its own, with 0 silver and
    // full aptitudes, so the message shows which check comes first. The last row breaks the silver
    // rule alone, by one coin.
    struct Case {
        const char* what;
        bool pet;
        bool card;
        bool allFull;
        std::uint32_t silver;
        const char* dialog;
        const char* toast;
    } cases[] = {
        {"no pet", false, true, true, 0, "请选择需要炼化的宠物再进行炼化！ ", ""},
        {"no material", true, false, true, 0, "请放入炼化材料再进行炼化！ ", ""},
        {"every aptitude at its limit", true, true, true, 0, "所有资质已达上限!", ""},
        {"too little silver", true, true, false, 5699, nullptr, "银两不足!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.allFull) {
            setRedDragon({full, full, full, full, full, 1000}, full);
        } else {
            // Perception at 999 of 1000 is the one aptitude with room left, and that is enough to
            // get past the limit check.
            setRedDragon({full, full, full, full, full, 999}, full);
        }
        changeAvatar([&](SAvatarInfoToClient& a) { a.silver = c.silver; });
        // A toast left from the row before would otherwise be read as this row's.
        TipsDialog::releaseTipsDialog();
        runOverview();
        if (c.pet) selectPet<ArtificeInfoScene>(kRedDragon);
        if (c.card) overview()->selectItemListItem(kCardAt);
        // press() and not tap(), because the button is disabled in the row without a pet.
        press("m_btnAllArtifice");
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
        }
        EXPECT_EQ(toast(), c.toast);
        // A refusal by the screen itself sends nothing and so must not leave the loading box
        // waiting for an answer.
        EXPECT_THAT(refineRequests(), IsEmpty());
        EXPECT_FALSE(loadingShown());
    }
    // 5700 (level 14, quality 2) is enough: sent, and waited for.
    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 5700; });
    // The pet is still the last row's, with perception at 999. Its price is (25 * 14 + 2500) * 2 =
    // 5700, so silver equal to the price passes.
    runOverview();
    selectPet<ArtificeInfoScene>(kRedDragon);
    overview()->selectItemListItem(kCardAt);
    tap(item("m_btnAllArtifice"));
    EXPECT_THAT(refineRequests(), ElementsAre(materialRequest(kRedDragon, 0, kCardAt)));
    EXPECT_EQ(refineRequests().size(), 0u);
    // Pet 2, code 1 and material 2 bytes make 5; the other 10 come from game().
    EXPECT_EQ(materialRequest(kRedDragon, 0, kCardAt).size(), 15u);
    EXPECT_TRUE(loadingShown());
    // The request stays out until its answer arrives, and the loading box with it.
    EXPECT_TRUE(overview()->getRequest().isOut(NPC_HANDLE_REFINE));
}

TEST_F(ArtificeTest, SilverAloneIsLimitedByTheDayAllowanceOfTheVipLevel) {
    // The surplus is the day's allowance less the refinings made, and it may go below zero: level
    // 4 allows 2, so 3 made shows -1. Zero and less are both refused.
    struct Case {
        std::uint8_t vip;
        std::uint8_t made;
        std::uint32_t silver;
        const char* surplus;
        const char* toast;  // "" when sent
    } cases[] = {
        {4, 1, 100000, "今日剩余:1", ""},  // allowance 2
        {4, 2, 100000, "今日剩余:0", "剩余次数不足!"},
        {4, 3, 100000, "今日剩余:-1", "剩余次数不足!"},
        {4, 0, 25699, "今日剩余:2", "银两不足!"},  // 5700 + 20000 is the price
        {4, 0, 25700, "今日剩余:2", ""},
        {0, 0, 100000, "今日剩余:0", "剩余次数不足!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vip " << int{c.vip} << ", made " << int{c.made} << ", " << c.silver);
        // Every aptitude at its limit does not stop a silver refining.
        setRedDragon({200, 200, 200, 200, 200, 1000});
        setVip(c.vip, c.made);
        changeAvatar([&](SAvatarInfoToClient& a) { a.silver = c.silver; });
        TipsDialog::releaseTipsDialog();
        // Box and toast are both dropped before the screen opens, so that a row sees neither from
        // the row before.
        LoadingDialog::releaseDialog();
        // No card is chosen: this way of refining does not ask for one.
        chooseRedDragon(false);
        EXPECT_EQ(labelText("m_lblSurplus"), c.surplus);
        tap(item("m_btnOneKeyArtice"));
        EXPECT_EQ(toast(), c.toast);
        if (*c.toast) {
            EXPECT_THAT(refineRequests(), IsEmpty());
        } else {
            EXPECT_THAT(refineRequests(), ElementsAre(silverRequest(kRedDragon)));
            // The same 10 bytes from game(), then pet 2 and the closing 0.
            EXPECT_EQ(silverRequest(kRedDragon).size(), 13u);
            // The refusal closes the request. The count needs no care here, as setVip sets it for
            // each row.
            answer(NPC_HANDLE_REFINE, 1);
        }
    }
}

TEST_F(ArtificeTest, ASuccessShowsTheRisesAgainstThePetAsItWasSent) {
    setRedDragon({100, 100, 100, 100, 100, 0});
    chooseRedDragon();
    // The aptitudes held at this press are the base for the rises. Compared with the pet as it
    // stands when the answer comes, after the pushes, they would all be 0.
    tap(item("m_btnAllArtifice"));
    ASSERT_EQ(refineRequests().size(), 1u);
    // The pushes come first: HP +5, speed -2, perception +1, silver spent.
    setRedDragon({105, 100, 100, 100, 98, 1});
    // 100000 less the 5700 paid.
    changeAvatar([](SAvatarInfoToClient& a) { a.silver = 94300; });
    answer(NPC_HANDLE_REFINE, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜，炼化成功！");
    // 105 now against 100 when sent.
    EXPECT_EQ(labelText("m_lblHPAdvance"), "↑5");
    EXPECT_TRUE(shownAndVisible("m_lblHPAdvance"));
    EXPECT_EQ(findByName("m_lblHPAdvance")->getColor(), engine::Color3B(60, 255, 51));
    EXPECT_EQ(labelText("m_lblPcpAdvance"), "↑1");
    // Three are unchanged and speed fell from 100 to 98. The overview shows neither case, while
    // the single screen shows both a zero and a fall.
    for (const char* hidden : {"m_lblSPAdvance", "m_lblAtkAdvance", "m_lblDefAdvance", "m_lblSpdAdvance"})
        EXPECT_FALSE(shownAndVisible(hidden)) << hidden;
    EXPECT_EQ(labelText("m_lblHPEx"), "一般(105/200)");
    EXPECT_EQ(labelText("m_lblCoin"), "银两:94300");
    // A success uses up the material, but the pet stays chosen and the list of materials stays
    // open.
    EXPECT_EQ(overview()->getChosenMaterial(), POSITION_NONE);
    EXPECT_TRUE(shownAndVisible("m_lyrTipsLabel"));
    EXPECT_EQ(pictureIn(findByName("m_ndMaterial")), "");
    EXPECT_TRUE(overview()->isMaterialMode());

    // The material is gone: the next refining asks for one.
    stepSeconds(0.5);
    tap(item("m_btnAllArtifice"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请放入炼化材料再进行炼化！ "));
    EXPECT_THAT(refineRequests(), IsEmpty());
}

TEST_F(ArtificeTest, ARefusalChangesNothingAndOtherAnswersAreNotTheScreens) {
    setRedDragon({100, 100, 100, 100, 100, 0});
    chooseRedDragon();
    // Not asked for: ignored, and it does not count as the answer.
    answer(NPC_HANDLE_REFINE, NPC_HANDLE_SUCCESS);
    EXPECT_EQ(toast(), "");
    // The early answer was not kept for later: this press still sends a request and waits for an
    // answer of its own.
    tap(item("m_btnAllArtifice"));
    ASSERT_EQ(refineRequests().size(), 1u);
    answer(NPC_HANDLE_FREE_NPC, NPC_HANDLE_SUCCESS);   // another operation
    answer(NPC_HANDLE_REFINE, NPC_HANDLE_SUCCESS, 1);  // short: dropped
    // Neither the other operation nor the short answer ends the waiting; the full one below does.
    EXPECT_TRUE(overview()->getRequest().isOut(NPC_HANDLE_REFINE));
    EXPECT_EQ(toast(), "");
    answer(NPC_HANDLE_REFINE, 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "炼化失败!");
    // After a refusal the card stays in its slot, unlike after a success, so the player can press
    // again at once.
    EXPECT_EQ(overview()->getChosenMaterial(), kCardAt);
    EXPECT_EQ(pictureIn(findByName("m_ndMaterial")), kRedDragonIcon);
    EXPECT_FALSE(shownAndVisible("m_lblHPAdvance"));
}

TEST_F(ArtificeTest, TheWayBackIsTheHubOfTheFunctionEnterIdOrTheTown) {
    SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
    for (const char* screenName : {"ArtificeInfoScene", "ArtificeScene"}) {
        SCOPED_TRACE(screenName);
        runScreen(screenName);
        // No function id is set at this point, so the way leads to the town. On the second pass
        // this holds because the hand-over at the end of the first cleared the id.
        tap(item("m_btnClose"));
        EXPECT_TRUE(awaitScreen("MainScene"));

        RecordingHub::areas.clear();
        GlobalData::sharedData()->setFunctionEnterID(1001);
        // The last battle was the arena's: its area is none.
        GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(-1));
        runScreen(screenName);
        pressBack();
        EXPECT_TRUE(awaitScreen("SelBattleScene"));
        // With the area at -1, which is 4294967295 unsigned, the hub gets the function id 1001 in
        // its place.
        EXPECT_THAT(RecordingHub::areas, ElementsAre(1001u));
        EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
    }
}

// ----------------------------------------------------------- the single screen

TEST_F(ArtificeTest, OpenedByNameTheSingleScreenRefinesHpOfNoPet) {
    // Opened by name, the screen never gets setArtificeParam, so it keeps its defaults: HP and pet
    // position -1.
    runScreen("ArtificeScene");
    ASSERT_NE(single(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_EQ(single()->getArtificeNature(), NATURE_TYPE_HP);
    EXPECT_EQ(single()->getSelectNPCPos(), -1);
    EXPECT_EQ(findByName("m_spPet1Image")->getChildrenCount(), 0u);
    EXPECT_EQ(labelText("m_lblNatureType"), "");
    EXPECT_EQ(labelText("m_lblValueCompare"), "");
    ASSERT_NE(single()->getItemScrollView(), nullptr);
    EXPECT_THAT(listedMaterials(single()->getItemScrollView()), ElementsAre(kCardAt, kOtherCardAt));
    EXPECT_EQ(single()->getItemScrollView()->getPosition(), engine::Point(16.5f, 37));

    tap(item("m_btnStartArifice"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请放入炼化材料再进行炼化！ "));
    EXPECT_THAT(refineRequests(), IsEmpty());
    // The dialog has to be gone before the next press, or its message would be counted there as a
    // new one.
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.3);

    tap(item("m_btnAutoSelect"));
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_THAT(refineRequests(), IsEmpty());

    // The server decides about pet 0xffff.
    single()->selectItemListItem(kCardAt);
    EXPECT_FALSE(shownAndVisible("m_lyrPet2BlankLabel"));
    EXPECT_EQ(findByName("m_spPet2Image")->getChildrenCount(), 1u);
    tap(item("m_btnStartArifice"));
    // The position -1 becomes 0xffff in the 16-bit field, and 12 is the code of HP, whose nature
    // is 4. The screen asks for a material but does not stop for a missing pet.
    EXPECT_THAT(refineRequests(), ElementsAre(materialRequest(0xffff, 12, kCardAt)));
    answer(NPC_HANDLE_REFINE, 1);
    EXPECT_EQ(toast(), "炼化失败，系统错误！");
    EXPECT_EQ(single()->getSelectedItemID(), kCardAt) << "a refusal keeps the material";
}

TEST_F(ArtificeTest, TheSingleScreenShowsTheChangeOfItsAptitude) {
    // The change is counted from 100: 108 gives a rise of 8 and 97 a fall of 3. No change is shown
    // as a rise of 0, in the colour of a rise.
    struct Case {
        std::uint16_t after;
        const char* text;
        engine::Color3B colour;
    } cases[] = {
        {108, "↑8", engine::Color3B(60, 255, 51)},
        {100, "↑0", engine::Color3B(60, 255, 51)},
        {97, "↓3", engine::Color3B(255, 60, 51)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setRedDragon({100, 100, 100, 100, 100, 0});
        TipsDialog::releaseTipsDialog();
        runScreen("ArtificeScene");
        // Has to follow runScreen, as it is the running screen that takes the aptitude and the
        // pet.
        single()->setArtificeParam(NATURE_TYPE_DEFENCE, kRedDragon);
        EXPECT_EQ(labelText("m_lblNatureType"), "防御资质：");
        EXPECT_EQ(findByName("m_spPet1Image")->getChildrenCount(), 1u);
        // The second card this time, so the request must carry 101, the position of the card
        // chosen.
        single()->selectItemListItem(kOtherCardAt);
        tap(item("m_btnStartArifice"));
        EXPECT_THAT(refineRequests(), ElementsAre(materialRequest(kRedDragon, 15, kOtherCardAt)));
        // Index 3 is defence. The new value arrives before the answer, so the screen must still
        // know the 100 from when it sent the request.
        setRedDragon({100, 100, 100, c.after, 100, 0});
        answer(NPC_HANDLE_REFINE, NPC_HANDLE_SUCCESS);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(toast(), "恭喜，炼化成功！");
        EXPECT_EQ(labelText("m_lblValueCompare"), c.text);
        EXPECT_EQ(findByName("m_lblValueCompare")->getColor(), c.colour);
        EXPECT_EQ(labelText("m_lblAbilityEx"), engine::formatString("一般(%u/200)", c.after));
        EXPECT_TRUE(shownAndVisible("m_lyrPet2BlankLabel"));
        EXPECT_EQ(findByName("m_spPet2Image")->getChildrenCount(), 0u);

        // A second start needs a material chosen again.
        stepSeconds(0.5);
        tap(item("m_btnStartArifice"));
        EXPECT_THAT(dialogMessages(), ElementsAre("请放入炼化材料再进行炼化！ "));
        EXPECT_THAT(refineRequests(), IsEmpty());
    }
}

TEST_F(ArtificeTest, TheSingleScreenLocksTrainingWhileItsFeatureIsClosed) {
    // Training (feature 1301) opens with the training house; without one it is closed.
    SBuildingInfoToClient buildings = GlobalData::sharedData()->getBuildingInfo();
    buildings.trainingHouse = 0;
    GlobalData::sharedData()->setBuildingInfo(buildings);
    runScreen("ArtificeScene");
    EXPECT_FALSE(item("m_btnUpgrade")->isEnabled()) << "locked from the start";
    // Locked, the button is both disabled and selected; unlocking has to undo both.
    EXPECT_TRUE(item("m_btnUpgrade")->isSelected());
    setBuildingLevel(1);
    // This button serves as a harmless press: with no material it brings up no dialog and sends
    // nothing. Raising the building level is followed by a press because that is when the lock is
    // looked at again.
    tap(item("m_btnAutoSelect"));
    EXPECT_TRUE(item("m_btnUpgrade")->isEnabled()) << "every press looks again";
    EXPECT_FALSE(item("m_btnUpgrade")->isSelected());
}

}  // namespace
