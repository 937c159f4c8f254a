// The skill tab against a scripted peer: a pet's slots and model, the skill
// books its series may learn, learning, forgetting and opening a slot with
// their checks and bytes, and the answers.
#include "Scenes/Pets/SkillScene.h"
#include "Shell/SaveData.h"
#include "engine/ui/ScrollView.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Plays the skill screen against pet, item, gold and city data written straight into GlobalData,
// and compares the bytes it sends with requests built here. The usual path is to write the data,
// call runSkills(), choose a pet, press a slot, a book or a button, read the requests with
// newSkillRequests(), and play the server's reply with answer(). Changed data is written before
// the reply, because the screen redraws from GlobalData when a reply arrives. Icons load over
// several frames, so the helpers that choose a pet or tap a lock wait for them.
constexpr std::uint32_t kDragonBook = 11302011;  // 龙吟击 2011, series 1, Qual 1
constexpr std::uint32_t kAnyBook = 11302014;     // 龙吟魂 2014, any series, Qual 3
constexpr std::uint32_t kFoxBook = 11302031;     // 妖火击 2031, series 3

class SkillSceneTest : public PetsTest {
protected:
    // The silver is far above the 5200 that learning costs the dragon here, so price plays a part
    // only in the test that lowers it.
    void SetUp() override {
        PetsTest::SetUp();
        // 小青龙 (series 1, level 13): 龙吟击 in slot 1, slot 2 open, 3 and 4 locked.
        setSkills(kDragon, {2011, 1, 0, 0});
        changeAvatar([](SAvatarInfoToClient& a) { a.silver = 100000; });
    }

    // Writes all four slots, counting the update type up from UPDATE_NPC_SKILL1. A value of 0 is a
    // locked slot, 1 an open and empty one, and a larger value is the id of the skill in it.
    static void setSkills(std::uint16_t petKey, std::array<std::uint32_t, 4> slots) {
        GlobalData* data = GlobalData::sharedData();
        for (int i = 0; i < 4; ++i)
            data->updateNPCInfo(petKey, static_cast<eUPDATE_NPC_DATA_TYPE>(UPDATE_NPC_SKILL1 + i), slots[i]);
    }
    // The position matters as much as the type: the screen's selection and the learn request both
    // name a book by its position in the bag, such as 100.
    static void giveBook(std::uint32_t itemType, std::uint16_t position) {
        SItemInfoToClient item{};
        item.itemType = itemType;
        item.position = position;
        GlobalData::sharedData()->addItemInfo(item);
    }
    // The level is added to a base id, so level 16 is stored as 1001016. The current record is
    // read first and written back whole, so its other fields keep their values.
    static void setMainCity(std::uint32_t level) {
        SBuildingInfoToClient b = GlobalData::sharedData()->getBuildingInfo();
        b.mainCity = 1001000 + level;
        GlobalData::sharedData()->setBuildingInfo(b);
    }

    // Loops call this once per case, so each case starts from a newly entered screen.
    SkillScene* runSkills() {
        runScreen("SkillScene");
        return screen<SkillScene>();
    }
    SkillScene* skills() const { return screen<SkillScene>(); }
    engine::Node* holder(int slot) const { return findByName("m_spSkill" + std::to_string(slot) + "Icon"); }
    // Slots count from 1 in these helpers and in the holder names, but the button array counts
    // from 0: slot 2 is m_btnSkill[1].
    engine::MenuItem* slotButton(int slot) const { return item("m_btnSkill[" + std::to_string(slot - 1) + "]"); }
    // What a slot shows: "lock" (a tappable lock), "skill N" (an icon of skill N's picture), "" nothing.
    std::string slotShows(int slot) const {
        engine::Node* h = holder(slot);
        // A missing holder and an empty one both read as "", so this result alone does not prove
        // that the holder exists.
        if (!h || h->getChildrenCount() == 0) return "";
        engine::Node* child = h->getChildAt(0);
        // A slot can hold two kinds of child: an icon, whose picture arrives some frames later, or
        // a plain sprite. The prefixes "icon" and "picture" keep them apart in the expectations.
        if (auto* icon = dynamic_cast<IconBase*>(child)) {
            std::string file = icon->getTexture() ? icon->getTexture()->getPath() : "?";
            // The texture keeps the path it was found at.
            const std::size_t resources = file.rfind("Resources/");
            // The 10 is the length of "Resources/", so a path ending in
            // Resources/SkillIcon/skill_2011.png is cut to SkillIcon/skill_2011.png and does not
            // depend on where the tests run.
            if (resources != std::string::npos) file = file.substr(resources + 10);
            // A lock answers a tap through its delegate. Without one it is only a picture, and the
            // different text makes a test that expects a tappable lock fail.
            if (file == SkillScene::kLockImage) return icon->getDelegate() ? "lock" : "lock picture";
            return "icon " + file;
        }
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        return sprite ? "picture " + sprite->getDisplayFrameName() : "?";
    }
    // A pet chosen as a tap on its cell does; its icons load in the frames after.
    void choosePet(std::uint16_t petId) {
        selectPet<SkillScene>(petId);
        iconsLoaded();
    }
    // Frames until every icon of the slots has its picture.
    void iconsLoaded() {
        stepUntil([this] {
            for (int slot = 1; slot <= 4; ++slot) {
                engine::Node* h = holder(slot);
                // An empty or missing holder has nothing to load and must not hold up the wait. A
                // plain sprite fails the cast below and counts as ready too.
                if (!h || h->getChildrenCount() == 0) continue;
                auto* icon = dynamic_cast<IconBase*>(h->getChildAt(0));
                if (icon && !icon->getTexture()) return false;
            }
            return true;
        });
    }
    void tapLock(int slot) {
        auto* lock = dynamic_cast<IconBase*>(holder(slot)->getChildAt(0));
        // An ASSERT leaves only this helper, not the test that called it, so the test goes on
        // after the failure is recorded.
        ASSERT_NE(lock, nullptr);
        tap(lock->getIcon());
        // Tapping may redraw the slots, so the icons are waited for again before anything looks at
        // them.
        iconsLoaded();
    }
    std::vector<std::uint32_t> listedBooks() const {
        std::vector<std::uint32_t> out;
        for (const SItemInfoToClient& book : skills()->getBooks()) out.push_back(book.itemType);
        return out;
    }
    // The slot travels as an index from 0, so slot 2 is sent as 1. Forgetting uses this same
    // request with 0xffff in place of a book's position.
    static Bytes learnRequest(std::uint16_t book, std::uint16_t pet, std::uint8_t slot) {
        return game(21, 43).u16(book).u16(pet).u8(slot);
    }
    // Carries the pet but no slot, so the request is the same whichever lock was tapped.
    static Bytes openRequest(std::uint16_t pet) { return game(21, 35).u16(pet); }
    // The skill requests sent since the last look.
    std::vector<Bytes> newSkillRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        // Reading takes the other bodies along as well; they are dropped here. The size check has
        // to come before the two header bytes are read.
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 43 || body[1] == 35)) out.push_back(body);
        return out;
    }
    // 小青龙's open slot 2 pressed, with the books listed, and one chosen.
    void chooseBookForSlot2(std::uint16_t position) {
        choosePet(kDragon);
        tap(slotButton(2));
        // Takes the book's position in the bag, so giveBook() must have placed one there before.
        // The slot is pressed first because that is what lists the books.
        skills()->selectItemListItem(position);
    }
};

TEST_F(SkillSceneTest, OnEntryTheSlotsAreLockedAndThePetsListed) {
    ASSERT_NE(runSkills(), nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    engine::ScrollView* pets = skills()->getPetScrollView();
    ASSERT_NE(pets, nullptr);
    EXPECT_EQ(pets->getPosition(), engine::Point(16.5f, 82));
    EXPECT_EQ(pets->getViewSize(), engine::Size(150, 161));
    // Three rows of 55 less the last gap of 4 make 161, exactly the height of the view above.
    EXPECT_FLOAT_EQ(pets->getContentSize().height, 55 * 3 - 4);
    EXPECT_THAT(listedNames<SkillScene>(), ElementsAre(kName, kDragonName, kRedDragonName));
    for (int slot = 1; slot <= 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(pictureIn(holder(slot)), SkillScene::kLockImage);
        EXPECT_FALSE(slotButton(slot)->isEnabled());
    }
    for (const char* label :
         {"m_lblSkillDetailName", "m_lblSkillDetailSP", "m_lblSkillDetailCost", "m_lblSkillDetailDesc"})
        EXPECT_EQ(labelText(label), "") << label;
    EXPECT_EQ(skills()->getSelectedPetID(), kNone) << "nothing is chosen by itself";
    // Slot 1 counts as selected even before a pet is chosen, so a selected slot alone is not
    // enough to turn forgetting on.
    EXPECT_EQ(skills()->getSelectedSlot(), 1);
    EXPECT_FALSE(item("m_btnForget")->isEnabled());
}

TEST_F(SkillSceneTest, APetShowsItsSlotsModelAndFirstSkill) {
    runSkills();
    choosePet(kDragon);
    EXPECT_EQ(slotShows(1), "icon SkillIcon/skill_2011.png");
    // An open, empty slot shows nothing, yet its button below is enabled, because pressing it is
    // how the books are listed.
    EXPECT_EQ(slotShows(2), "");
    EXPECT_EQ(slotShows(3), "lock");
    EXPECT_EQ(slotShows(4), "lock");
    // The lock carries its slot number as its tag.
    EXPECT_EQ(holder(3)->getChildAt(0)->getTag(), 3);
    EXPECT_TRUE(slotButton(1)->isEnabled());
    EXPECT_TRUE(slotButton(2)->isEnabled());
    // The button of a locked slot stays off; the tap goes to the lock icon lying in its holder.
    EXPECT_FALSE(slotButton(3)->isEnabled());
    EXPECT_FALSE(slotButton(4)->isEnabled());
    EXPECT_EQ(findByName("m_spNPCModel")->getChildrenCount(), 1u);
    // Slot 1 is shown: its skill, the marker on it, forget on, learn off.
    EXPECT_EQ(labelText("m_lblSkillDetailName"), "龙吟击");
    EXPECT_EQ(labelText("m_lblSkillDetailCost"), "消耗SP：");
    EXPECT_EQ(labelText("m_lblSkillDetailSP"), "15");
    EXPECT_EQ(labelText("m_lblSkillDetailDesc"), "龙吟系单体攻击");
    EXPECT_EQ(skills()->getMarker()->getPosition(), holder(1)->getPosition());
    EXPECT_TRUE(item("m_btnForget")->isEnabled());
    EXPECT_FALSE(item("m_btnStudy")->isEnabled());

    // A pet whose first slot is locked shows nothing and has nothing to forget.
    choosePet(kRedDragon);
    EXPECT_EQ(labelText("m_lblSkillDetailName"), "");
    // The marker is taken out of the scene rather than hidden, so its parent is what tells whether
    // it is shown.
    EXPECT_EQ(skills()->getMarker()->getParent(), nullptr);
    EXPECT_FALSE(item("m_btnForget")->isEnabled());
}

TEST_F(SkillSceneTest, AnOpenSlotListsTheBooksOfThePetsSeriesAndOfAnySeries) {
    giveBook(kFoxBook, 100);
    giveBook(kAnyBook, 101);
    giveBook(10010004, 102);  // a weapon
    giveBook(kDragonBook, 103);
    runSkills();
    choosePet(kDragon);
    tap(slotButton(2));
    EXPECT_FALSE(skills()->getPetScrollView()->isVisible());
    // The fox book is left out for its series and the weapon for not being a skill book. The rest
    // keep their order by position, 101 before 103.
    EXPECT_THAT(listedBooks(), ElementsAre(kAnyBook, kDragonBook)) << "in the bag's order";
    engine::ScrollView* books = skills()->getItemScrollView();
    ASSERT_NE(books, nullptr);
    EXPECT_TRUE(books->isVisible());
    EXPECT_EQ(books->getPosition(), engine::Point(16.5f, 82));
    // Two rows of 55 less the gap of 4: 106 points.
    EXPECT_FLOAT_EQ(books->getContentSize().height, 55 * 2 - 4);
    EXPECT_EQ(skills()->getMarker()->getPosition(), slotButton(2)->getPosition());

    // A slot with a skill hides the books.
    tap(slotButton(1));
    // The list is only hidden here and still exists, whereas a learnt skill removes it altogether.
    EXPECT_FALSE(skills()->getItemScrollView()->isVisible());
    EXPECT_FALSE(item("m_btnStudy")->isEnabled());

    // A series-3 pet gets the fox book and the one of any series.
    setSkills(kRedDragon, {1, 0, 0, 0});
    // The new type makes this pet series 3. The pet is chosen after the change, so its book list
    // is built from the new type.
    GlobalData::sharedData()->updateNPCInfo(kRedDragon, UPDATE_NPC_TYPE, 3030001);
    choosePet(kRedDragon);
    tap(slotButton(1));
    // Now the dragon book is the one left out, and the fox book at position 100 comes before the
    // other at 101.
    EXPECT_THAT(listedBooks(), ElementsAre(kFoxBook, kAnyBook));
}

TEST_F(SkillSceneTest, LearningChecksSilverThenTheChoiceThenAsksFromMainCitySixteen) {
    giveBook(kDragonBook, 100);
    // 龙吟击 for the level-13 dragon: (1 + 1) x 13 x 200.
    const std::uint32_t cost = 5200;
    // Each case moves one condition: 5199 silver stops at the price, exactly 5200 passes it, a
    // missing book stops next, and with both in place the main city's level decides whether the
    // request goes at once (15) or after a question (16).
    struct Case {
        const char* what;
        std::uint32_t silver;
        std::uint32_t mainCity;
        bool chooseBook;
        const char* dialog;  // nullptr: sent at once
    } cases[] = {
        {"silver one short", cost - 1, 15, true, "银两不够,需要5200银两! "},
        {"no book chosen", cost, 15, false, "请先选择要学习技能的角色与要学习的技能! "},
        {"main city 15", cost, 15, true, nullptr},
        {"main city 16", cost, 16, true, "学习技能需要5200银两，确定？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) { a.silver = c.silver; });
        setMainCity(c.mainCity);
        runSkills();
        if (c.chooseBook) {
            chooseBookForSlot2(100);
        } else {
            choosePet(kDragon);
            tap(slotButton(2));
        }
        // The button goes on with a book; the check itself holds without one.
        skills()->pressedButton(item("m_btnStudy"));
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            // Book position 100, the dragon, and index 1 for slot 2.
            EXPECT_THAT(newSkillRequests(1), ElementsAre(learnRequest(100, kDragon, 1)));
            EXPECT_TRUE(loadingShown());
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        EXPECT_THAT(newSkillRequests(), IsEmpty());
        // Only the question has a confirm to press. The two refusals end here, having sent
        // nothing.
        if (std::string(c.dialog).find("确定") == std::string::npos) continue;
        coreframework::CFDialog* question = dialogs()[0];
        EXPECT_EQ(question->getTag(), 1);
        EXPECT_EQ(question->buttonTitle(0), "取消");
        EXPECT_EQ(question->buttonTitle(1), "确定");
        // Button 0 cancels and button 1 confirms; the same request as without the question goes
        // out only now.
        tap(question->getButton(1));
        EXPECT_THAT(newSkillRequests(1), ElementsAre(learnRequest(100, kDragon, 1)));
    }
}

TEST_F(SkillSceneTest, ForgettingCostsTenGoldWhateverTheSkill) {
    // Gift and bought gold count together: 5 + 5 pays the price of 10, while 9 + 0 leads to the
    // top-up prompt. The last case holds the same 10 with the tips off, so no question comes in
    // between.
    struct Case {
        const char* what;
        std::uint32_t gift, bought;
        bool tips;
        const char* dialog;  // nullptr: sent at once
        int tag;
    } cases[] = {
        {"nine gold", 9, 0, true, "您的仙石不足,是否充值？ ", 701},
        {"ten, asked", 5, 5, true, "遗忘技能需要10仙石，确定？", 2},
        {"ten, tips off", 0, 10, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGold(c.gift, c.bought);
        SaveData::sharedData()->setGoldTipsEnabled(c.tips);
        runSkills();
        choosePet(kDragon);
        tap(item("m_btnForget"));
        if (!c.dialog) {
            EXPECT_THAT(dialogMessages(), IsEmpty());
            // A forget is the learn request with 0xffff as the book and index 0 for slot 1, which
            // choosing the pet had selected.
            EXPECT_THAT(newSkillRequests(1), ElementsAre(learnRequest(0xffff, kDragon, 0)));
            EXPECT_EQ(skills()->getSelectedItemID(), 0xffffu);
            continue;
        }
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        // The tag tells the screen which question is answered: 701 is the offer to top up, 2 the
        // forget, 1 the learning, and 702 the opening of a slot.
        EXPECT_EQ(dialogs()[0]->getTag(), c.tag);
        EXPECT_THAT(newSkillRequests(), IsEmpty());
    }
    // The confirmed question sends and keeps the tick.
    SaveData::sharedData()->setGoldTipsEnabled(true);
    setGold(10, 0);
    runSkills();
    choosePet(kDragon);
    tap(item("m_btnForget"));
    ASSERT_EQ(dialogs().size(), 1u);
    tap(dialogs()[0]->getButton(1));
    EXPECT_THAT(newSkillRequests(1), ElementsAre(learnRequest(0xffff, kDragon, 0)));
    // Confirming also stores the tick that switches the gold tips off, so the next forget would go
    // out without a question.
    EXPECT_FALSE(SaveData::sharedData()->isGoldTipsEnabled());
}

TEST_F(SkillSceneTest, ALockedSlotOpensForItsPriceExceptForTheMainRoleAndLowPets) {
    // The price follows the number of slots already open and not the lock tapped: one open costs
    // 20, two cost 50 and three cost 100, though slot 4 is tapped each time. With none open there
    // is no price; a pet below level 5 is told when its first slot opens, and a level 13 pet gets
    // no message.
    struct Case {
        const char* what;
        std::uint16_t pet;
        std::array<std::uint32_t, 4> slots;
        std::uint32_t level;
        const char* dialog;  // nullptr: nothing at all
    } cases[] = {
        {"the main role", kHero, {1001, 0, 0, 0}, 40, "主角技能格升至一定级别后会自动开启!"},
        {"level 4", kDragon, {0, 0, 0, 0}, 4, "宠物达到5级将自动开放首个技能格!"},
        {"none open", kDragon, {0, 0, 0, 0}, 13, nullptr},
        {"one open", kDragon, {2011, 0, 0, 0}, 13, "打开技能格子需要20仙石，确定？"},
        {"two open", kDragon, {2011, 1, 0, 0}, 13, "打开技能格子需要50仙石，确定？"},
        {"three open", kDragon, {2011, 1, 2012, 0}, 13, "打开技能格子需要100仙石，确定？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSkills(c.pet, c.slots);
        GlobalData::sharedData()->updateNPCInfo(c.pet, UPDATE_NPC_LEVEL, c.level);
        runSkills();
        choosePet(c.pet);
        tapLock(4);
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
            // A find result of 0 means the text begins with these words, which sets the priced
            // questions apart from the two explanations.
            if (std::string(c.dialog).find("打开") == 0) {
                EXPECT_EQ(dialogs()[0]->getTag(), 702);
            }
        } else {
            EXPECT_THAT(dialogMessages(), IsEmpty());
        }
        // Up to here the screen has only asked or explained, so nothing may have been sent in any
        // of the cases.
        EXPECT_THAT(newSkillRequests(), IsEmpty());
    }
    // Four open: nothing to open (no lock is left to tap).
    setSkills(kDragon, {2011, 1, 1, 1});
    runSkills();
    choosePet(kDragon);
    // With all four slots open no lock exists to tap, so the handler is called directly, with a
    // null icon, and has to return without a dialog.
    skills()->onIconSelected(nullptr);
    EXPECT_THAT(dialogMessages(), IsEmpty());

    // Too little gold: the prompt names the price; with the tips off it sends at once.
    setSkills(kDragon, {2011, 1, 0, 0});
    // Two slots are open, so the next one costs 50, and 49 is one short.
    setGold(49, 0);
    runSkills();
    choosePet(kDragon);
    tapLock(3);
    EXPECT_THAT(dialogMessages(), ElementsAre("需要50仙石,您的仙石不足,是否充值？ "));
    EXPECT_EQ(dialogs()[0]->getTag(), 701);
    tap(dialogs()[0]->getButton(1));
    EXPECT_TRUE(awaitScreen("VipScene"));
    // Exactly the price is enough.
    setGold(50, 0);
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runSkills();
    choosePet(kDragon);
    tapLock(3);
    EXPECT_THAT(newSkillRequests(1), ElementsAre(openRequest(kDragon)));
}

TEST_F(SkillSceneTest, ALearntSkillFillsTheSlotAndLeavesNoSlotToForgetFrom) {
    giveBook(kDragonBook, 100);
    setMainCity(15);
    runSkills();
    chooseBookForSlot2(100);
    EXPECT_TRUE(item("m_btnStudy")->isEnabled());
    tap(item("m_btnStudy"));
    ASSERT_THAT(newSkillRequests(1), ElementsAre(learnRequest(100, kDragon, 1)));
    // The pushes come first.
    setSkills(kDragon, {2011, 2011, 0, 0});
    GlobalData::sharedData()->deleteItemInfo(100);
    answer(NPC_HANDLE_LEARN_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "恭喜!技能学习成功!");
    // After an answer the slot holds a plain sprite and not a loading icon, hence the "picture"
    // prefix where choosing a pet gives "icon".
    EXPECT_EQ(slotShows(2), "picture SkillIcon/skill_2011.png");
    EXPECT_TRUE(skills()->getPetScrollView()->isVisible());
    // The book list is gone, not just hidden, so code that runs after an answer has to expect a
    // null here.
    EXPECT_EQ(skills()->getItemScrollView(), nullptr);
    EXPECT_EQ(skills()->getSelectedSlot(), SkillScene::kNoSlot);
    EXPECT_EQ(skills()->getSelectedItemID(), 0xffffu);
    // No slot is chosen: forget and learn wait for one.
    EXPECT_FALSE(item("m_btnForget")->isEnabled());
    EXPECT_FALSE(item("m_btnStudy")->isEnabled());
    SaveData::sharedData()->setGoldTipsEnabled(false);
    // The handler is called directly because the button is off. The tips are off as well, so no
    // question would stand between this press and a request, and only the check for a chosen slot
    // holds it back.
    skills()->pressedButton(item("m_btnForget"));
    EXPECT_THAT(newSkillRequests(), IsEmpty()) << "no slot 0xfffe is ever asked for";
    // Choosing a slot that holds a skill is enough to make forgetting possible again.
    tap(slotButton(2));
    EXPECT_TRUE(item("m_btnForget")->isEnabled());
}

TEST_F(SkillSceneTest, TheAnswersOfForgettingFailingAndOpening) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runSkills();
    choosePet(kDragon);
    tap(item("m_btnForget"));
    ASSERT_THAT(newSkillRequests(1), ElementsAre(learnRequest(0xffff, kDragon, 0)));
    // The forgotten slot falls back from 2011 to 1, open and empty, and not to locked.
    setSkills(kDragon, {1, 1, 0, 0});
    // Learning and forgetting share this answer code, so the screen has to remember which of the
    // two it asked for to pick the right message.
    answer(NPC_HANDLE_LEARN_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_THAT(dialogMessages(), ElementsAre("遗忘技能成功")) << "a forget, as the request out was";
    EXPECT_EQ(slotShows(1), "");
    EXPECT_EQ(labelText("m_lblSkillDetailName"), "");
    EXPECT_FALSE(item("m_btnForget")->isEnabled());
    tap(dialogs()[0]->getButton(0));
    // Gives the dialog time to close, so that the next look at the dialogs finds only new ones.
    stepSeconds(0.5);

    struct Case {
        std::uint32_t result;
        const char* tip;
        const char* dialog;
    } learnCases[] = {{8, "很遗憾,技能学习失败!", nullptr}, {3, "", "技能操作失败，系统错误（11-3）"}};
    giveBook(kDragonBook, 100);
    for (const Case& c : learnCases) {
        SCOPED_TRACE(c.result);
        // Takes down the tip of the case before; the second case expects none and would otherwise
        // read the first one's text.
        TipsDialog::releaseTipsDialog();
        runSkills();
        chooseBookForSlot2(100);
        tap(item("m_btnStudy"));
        ASSERT_THAT(newSkillRequests(1), ElementsAre(learnRequest(100, kDragon, 1)));
        answer(NPC_HANDLE_LEARN_SKILL, c.result);
        EXPECT_EQ(toast(), c.tip);
        if (c.dialog) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        }
        EXPECT_TRUE(skills()->getPetScrollView()->isVisible()) << "the pets are back";
    }

    runSkills();
    choosePet(kDragon);
    tapLock(3);
    ASSERT_THAT(newSkillRequests(1), ElementsAre(openRequest(kDragon)));
    answer(NPC_HANDLE_OPEN_NPC_SKILL, 1);
    EXPECT_THAT(dialogMessages(), ElementsAre("打开技能格子失败"));
    tap(dialogs()[0]->getButton(0));
    stepSeconds(0.5);
    // A failed opening leaves the slot locked and the request finished, so the same lock can be
    // tapped again and sends once more.
    tapLock(3);
    ASSERT_THAT(newSkillRequests(1), ElementsAre(openRequest(kDragon)));
    setSkills(kDragon, {1, 1, 1, 0});
    answer(NPC_HANDLE_OPEN_NPC_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_THAT(dialogMessages(), ElementsAre("打开技能格子成功"));
    EXPECT_EQ(slotShows(3), "") << "the pet was drawn again";
    EXPECT_TRUE(slotButton(3)->isEnabled());
}

TEST_F(SkillSceneTest, ShortUnaskedAndOffStageAnswersAreDropped) {
    SaveData::sharedData()->setGoldTipsEnabled(false);
    runSkills();
    choosePet(kDragon);
    answer(NPC_HANDLE_OPEN_NPC_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_THAT(dialogMessages(), IsEmpty()) << "no opening was out";
    tapLock(3);
    ASSERT_THAT(newSkillRequests(1), ElementsAre(openRequest(kDragon)));
    // The last argument makes the answer too short. It is logged and dropped before it can settle
    // anything, so the loading dialog stays up and the request stays out.
    answer(NPC_HANDLE_OPEN_NPC_SKILL, NPC_HANDLE_SUCCESS, 1);
    EXPECT_TRUE(loggedContaining("SkillScene: pet result of 17 bytes dropped"));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(skills()->getRequest().isOut(NPC_HANDLE_OPEN_NPC_SKILL));
    // A complete answer to the other kind of request does close the loading dialog, but it shows
    // no message and leaves the opening waiting for its own answer.
    answer(NPC_HANDLE_LEARN_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(loadingShown()) << "every pet result takes the loading dialog down";
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_TRUE(skills()->getRequest().isOut(NPC_HANDLE_OPEN_NPC_SKILL));

    // The reference keeps the scene alive after the town replaces it, so that it can still be
    // examined off the stage.
    engine::RefPtr<SkillScene> held(skills());
    held->keyBackClicked();
    ASSERT_TRUE(awaitScreen("MainScene"));
    answer(NPC_HANDLE_OPEN_NPC_SKILL, NPC_HANDLE_SUCCESS);
    EXPECT_FALSE(held->isOnStage());
    // A request that is still out shows that the answer was not handled, since handling it would
    // have settled the request.
    EXPECT_TRUE(held->getRequest().isOut()) << "off the stage nothing is read";
}

TEST_F(SkillSceneTest, TheTabsAndTheWayBack) {
    struct Case {
        const char* member;
        const char* screen;
    } cases[] = {{"m_btnEmbattle", "EmbattleScene"}, {"m_btnPet", "PetScene"}, {"m_btnEquip", "EquipScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        runSkills();
        tap(item(c.member));
        EXPECT_TRUE(awaitScreen(c.screen));
    }
    runSkills();
    tap(item("m_btnClose"));
    EXPECT_TRUE(awaitScreen("MainScene"));
    // With this enter ID and an area set, the way back leads to the battle selection instead of
    // the town.
    GlobalData::sharedData()->setFunctionEnterID(3);
    GlobalData::sharedData()->setBattleEnterAreaID(1001);
    SceneRegistry::add("SelBattleScene", &standInScene<RecordingHub>);
    runSkills();
    pressBack();
    EXPECT_TRUE(awaitScreen("SelBattleScene"));
    EXPECT_THAT(RecordingHub::areas, ElementsAre(1001u));
    // The ID is used up by going back, so a later visit does not return to the battle selection by
    // mistake.
    EXPECT_EQ(GlobalData::sharedData()->getFunctionEnterID(), 0u);
}

TEST_F(SkillSceneTest, TheGuideMovesOnWithThePetTheSlotAndTheBookChosenAndThenWithStudy) {
    giveBook(kDragonBook, 100);
    // Four steps in the order they must be done, one table row each. The sixth column is the hint
    // text that hintText() reads back further down.
    guideThrough({18004, 18005, 18006, 18007},
                 "18004\t选宠\t2\tSkillScene\t0\t选择宠物\t0\t0\t0\r\n"
                 "18005\t选格\t2\tSkillScene\t0\t选择技能格\t0\t0\t0\r\n"
                 "18006\t选书\t2\tSkillScene\t0\t选择技能书\t0\t0\t0\r\n"
                 "18007\t学习\t2\tSkillScene\t1131\t点击学习\t0\t0\t0\r\n");
    runSkills();
    engine::Node* slotHint = addHint(skills(), 18005);
    engine::Node* bookHint = addHint(skills(), 18006);
    engine::Node* studyHint = addHint(skills(), 18007);

    // Choosing a pet completes step 18004, and the screen then shows the hint of the step that
    // follows.
    choosePet(kDragon);
    EXPECT_EQ(guideStep(), 18005u);
    EXPECT_TRUE(slotHint->isVisible()) << "the next hint is shown";
    EXPECT_EQ(hintText(slotHint), "选择技能格");
    choosePet(kDragon);
    EXPECT_EQ(guideStep(), 18005u) << "a pet chosen again is no slot";

    tap(slotButton(2));
    EXPECT_EQ(guideStep(), 18006u);
    EXPECT_TRUE(bookHint->isVisible());
    // Only the hint of the current step is visible; the one just completed is hidden.
    EXPECT_FALSE(slotHint->isVisible());

    skills()->selectItemListItem(100);
    EXPECT_EQ(guideStep(), 18007u);
    EXPECT_TRUE(studyHint->isVisible());
    // The slot buttons move on only their own step; Study its own by its tag.
    tap(slotButton(2));
    EXPECT_EQ(guideStep(), 18007u);
    // The slot press above listed the books again, so the book is chosen once more to give the
    // request below a position to name.
    skills()->selectItemListItem(100);
    tap(item("m_btnStudy"));
    // Studying was the last step, so the whole guide is finished and not merely moved on.
    EXPECT_TRUE(ManualManager::sharedManager()->isManualCompleted());
    EXPECT_FALSE(studyHint->isVisible());
    EXPECT_THAT(newSkillRequests(1), ElementsAre(learnRequest(100, kDragon, 1)));
}

}  // namespace
