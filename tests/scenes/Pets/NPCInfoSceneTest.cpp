// The pet pop-up: an owned pet's values and graded aptitudes against a
// creature's table values and hidden aptitudes, the empty record and level,
// and the host it gives its touches back to.
#include "Scenes/Pets/NPCInfoScene.h"
#include "Widgets/IconBase.h"
#include "engine/ui/Texture.h"
#include "scenes/Pets/PetsFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture that lays the pop-up over a recording host: stageHost() runs the host, openOver() puts
// the filled pop-up on it, and values() and aptitudes() read its labels back. These two search by
// name alone, so a test that opens a second pop-up stages a new host for it.
class NPCInfoSceneTest : public PetsTest {
protected:
    NPCInfoScene* openOver(engine::Node* host, const GLOBAL_NPC_DETAIL_INFO& info) {
        engine::Scene* holder = NPCInfoScene::scene();
        // The pop-up is the first child of the holder that scene() returns; the holder is what
        // goes on the host and what has to leave it on closing.
        auto* popUp = dynamic_cast<NPCInfoScene*>(holder->getChildAt(0));
        // The record is set before the holder joins the running host, so the pop-up has its data
        // when it comes on stage.
        popUp->setNPCInfo(info);
        popUp->setEnableControl(false);
        host->addChild(holder);
        stepFrames(1);
        return popUp;
    }
    RecordingItemHost* stageHost(bool fateStones = false) {
        RecordingItemHost* host = RecordingItemHost::create(fateStones);
        runNode(host);
        return host;
    }
    std::vector<std::string> values() const {
        std::vector<std::string> out;
        // HP, SP, attack, defence, speed, perception: the same order as in aptitudes(), so an
        // index means the same in both lists.
        for (const char* m : {"m_lblHP", "m_lblSP", "m_lblAtk", "m_lblDef", "m_lblSpd", "m_lblPcp"})
            out.push_back(labelText(m));
        return out;
    }
    std::vector<std::string> aptitudes() const {
        std::vector<std::string> out;
        for (const char* m : {"m_lblHPEx", "m_lblSPEx", "m_lblAtkEx", "m_lblDefEx", "m_lblSpdEx", "m_lblPcpEx"})
            out.push_back(labelText(m));
        return out;
    }
};

TEST_F(NPCInfoSceneTest, OwnedPetShowsItsValuesAndGradedAptitudes) {
    RecordingItemHost* host = stageHost();
    GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
    openOver(host, pet);
    EXPECT_EQ(labelText("m_lblName"), kDragonName);
    EXPECT_EQ(labelText("m_lblLevel"), "LV：13");
    EXPECT_THAT(values(),
                ElementsAre(std::to_string(pet.hp), std::to_string(pet.sp), std::to_string(pet.attack),
                            std::to_string(pet.defence), std::to_string(pet.speed), std::to_string(pet.perception)));
    // The label gives the aptitude and then its cap. A cap of 200 falls in the lowest of the
    // grades tested here.
    EXPECT_EQ(aptitudes()[0], "一般(100/200)");
}

TEST_F(NPCInfoSceneTest, CreatureNotOwnedShowsTheTableAndHidesTheAptitudes) {
    RecordingItemHost* host = stageHost();
    GLOBAL_NPC_DETAIL_INFO creature;
    // Fills just the table part of the record through its base class; the fields of an owned pet
    // keep their defaults until set below.
    static_cast<GLOBAL_NPC_INFO&>(creature) = GlobalData::sharedData()->getNPCInfo(3010001);
    // This key, not the contents of the other fields, makes the pop-up treat the creature as not
    // owned.
    creature.petKey = NPCInfoScene::kNotOwned;
    creature.level = 30;
    // A decoy: 9999 would appear in the HP label if the pop-up read the pet's own value instead of
    // the table's HP_Bone.
    creature.hp = 9999;
    openOver(host, creature);
    EXPECT_THAT(values(), ElementsAre(std::to_string(creature.HP_Bone), std::to_string(creature.SP_Bone),
                                      std::to_string(creature.Att_Bone), std::to_string(creature.Def_Bone),
                                      std::to_string(creature.Spd_Bone), std::to_string(creature.Perc_Bone)));
    EXPECT_THAT(aptitudes(), ElementsAre("? ? ?", "? ? ?", "? ? ?", "? ? ?", "? ? ?", "? ? ?"));
}

TEST_F(NPCInfoSceneTest, EmptyRecordLeavesTheLayoutAndLevelZeroIsBlank) {
    RecordingItemHost* host = stageHost();
    openOver(host, GLOBAL_NPC_DETAIL_INFO());
    EXPECT_EQ(labelText("m_lblName"), "");
    EXPECT_EQ(labelText("m_lblHP"), "");
    GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
    // Everything but the level is filled in, so the name must still show; level 0 blanks its label
    // instead of giving "LV：0".
    pet.level = 0;
    openOver(stageHost(), pet);
    EXPECT_EQ(labelText("m_lblName"), kDragonName);
    EXPECT_EQ(labelText("m_lblLevel"), "");
}

TEST_F(NPCInfoSceneTest, TheCapGivesTheGradeAndItsColour) {
    // The cap alone decides the grade, not how much of it is reached: 50 of 1200 gets the best of
    // the three, while a full 399 of 399 gets the lowest.
    const struct {
        std::uint16_t aptitude, cap;
        const char* text;
        engine::Color3B colour;
    } cases[] = {{50, 1200, "奇佳(50/1200)", {221, 214, 37}},
                 {50, 700, "优秀(50/700)", {199, 61, 51}},
                 {399, 399, "一般(399/399)", {95, 204, 198}}};
    for (const auto& c : cases) {
        // A copy of the pet, so changing its aptitudes leaves the shared data as it was for the
        // next case.
        GLOBAL_NPC_DETAIL_INFO pet = GlobalData::sharedData()->getNPCDetailInfo(kDragon);
        pet.aptitude[APTITUDE_HP] = c.aptitude;
        pet.aptitudeLimit[APTITUDE_HP] = c.cap;
        NPCInfoScene* info = openOver(stageHost(), pet);
        // Searched under this pop-up, so the label cannot come from anything else on stage.
        auto* label = findByName<engine::LabelTTF>("m_lblHPEx", info);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getColor(), c.colour) << c.text;
    }
}

TEST_F(NPCInfoSceneTest, ClosingGivesTheBagItsTouchesAndLeavesOtherHostsAlone) {
    // Closing takes the holder off both kinds of host, but the touches are handed back just to the
    // one made without fate stones; the other must get no call at all.
    for (bool fate : {false, true}) {
        RecordingItemHost* host = stageHost(fate);
        NPCInfoScene* info = openOver(host, GlobalData::sharedData()->getNPCDetailInfo(kDragon));
        tap(findByName("m_btnClose", info));
        stepFrames(1);
        EXPECT_EQ(host->getChildrenCount(), 0u);
        EXPECT_EQ(host->calls, fate ? std::vector<std::string>{} : std::vector<std::string>{"touch on"});
    }
}

TEST_F(NPCInfoSceneTest, APetIconOpensItOverItsScreenAndTapsBelowDoNothing) {
    runPets();
    PetScene* pets = screen<PetScene>();
    ASSERT_NE(pets, nullptr);
    NPCIcon* icon = NPCIcon::create("NPCIcon/male_jianxia_icon.png", 3010001);
    icon->setPosition(240, 160);
    // The high order puts the icon above the pet list's own nodes, so that the tap reaches it.
    pets->addChild(icon, 1000);
    // The picture is loaded in the background; it has to be in place before the icon can be
    // tapped.
    engine::TextureCache::getInstance()->waitForAsyncLoads();
    stepFrames(2);
    ASSERT_TRUE(tap(icon->getIcon()));
    stepFrames(1);
    ASSERT_NE(icon->getDetailHolder(), nullptr);
    auto* info = dynamic_cast<NPCInfoScene*>(icon->getDetailHolder()->getChildAt(0));
    ASSERT_NE(info, nullptr);
    // The icon was made from a picture and an id, not from one of the player's pets, so its pop-up
    // shows a creature not owned.
    EXPECT_EQ(info->getNPCInfo().petKey, NPCInfoScene::kNotOwned);
    // The pet list's back button is under the pop-up.
    tap(findByName("m_closeBtn", pets));
    // Gives a change of screen time to show, in case the tap went through to the back button.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "PetScene");
    pressBack();
    stepFrames(1);
    // The back key closes the pop-up, and the icon must let go of its holder with it instead of
    // keeping a pointer to a removed node.
    EXPECT_EQ(icon->getDetailHolder(), nullptr);
}

}  // namespace
