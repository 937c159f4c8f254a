#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/EmbattleScene.h"
#include "Scenes/Pets/PetScene.h"
#include "Tutorial/ManualBase.h"
#include "Widgets/IconBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/ScrollView.h"
#include "scenes/StandIns.h"
#include "scenes/Town/TownFixture.h"
#include "widgets/WidgetFixture.h"

// What the pet screens' tests look at and do, over any screens fixture.
template <class Base>
class PetScreensHands : public Base {
protected:
    // The list view of a pet screen, its pet cells by pet id, and the names they show.
    template <class Screen>
    engine::ScrollView* listOf() const {
        Screen* s = this->template screen<Screen>();
        return s ? s->getPetScrollView() : nullptr;
    }
    // The list's cells from the top down.
    template <class Screen>
    std::vector<SVPetCell*> cellsTopDown() const {
        std::vector<SVPetCell*> out;
        Screen* s = this->template screen<Screen>();
        if (!s || !s->getPetCells()) return out;
        for (engine::Ref* object : *s->getPetCells())
            if (auto* cell = dynamic_cast<SVPetCell*>(object)) out.push_back(cell);
        std::stable_sort(out.begin(), out.end(), [](SVPetCell* a, SVPetCell* b) {
            return a->getParent()->getPositionY() > b->getParent()->getPositionY();
        });
        return out;
    }
    template <class Screen>
    std::vector<std::string> listedNames() const {
        std::vector<std::string> out;
        for (SVPetCell* cell : cellsTopDown<Screen>()) out.push_back(cell->getNameLabel()->getString());
        return out;
    }
    // Selects the cell of a pet as a tap on it does.
    template <class Screen>
    void selectPet(std::uint16_t petId) {
        Screen* s = this->template screen<Screen>();
        ASSERT_NE(s, nullptr);
        s->selectPetListItem(petId);
    }
    // The frame or file of the picture a holder shows; "" for none.
    static std::string pictureIn(engine::Node* holder) {
        if (!holder || holder->getChildrenCount() == 0) return "";
        auto* sprite = dynamic_cast<engine::Sprite*>(holder->getChildAt(0));
        return sprite ? sprite->getDisplayFrameName() : "?";
    }
    // A star row as its holders show it: "L" light, "D" dark, "-" empty.
    static std::string starRow(engine::Node* row) {
        std::string out;
        for (std::size_t i = 0; row && i < row->getChildrenCount(); ++i) {
            const std::string picture = pictureIn(row->getChildAt(i));
            out += picture == PetScene::kLightStarFrame ? "L" : picture == PetScene::kDarkStarFrame ? "D" : "-";
        }
        return out;
    }
    static bool flashes(engine::Node* holder) {
        return holder && holder->getChildrenCount() > 0 && holder->getChildAt(0)->numberOfRunningActions() > 0;
    }
    // The item shown in a slot holder, 0 for none.
    static std::uint32_t itemIn(engine::Node* holder) {
        if (!holder || holder->getChildrenCount() == 0) return 0;
        auto* icon = dynamic_cast<ItemIcon*>(holder->getChildAt(0));
        return icon ? icon->getItemID() : 1;
    }
    // Scrolls the pet list to its end and taps the buy cell.
    void tapBuyCell() {
        PetScene* pets = this->template screen<PetScene>();
        ASSERT_NE(pets, nullptr);
        ASSERT_NE(pets->getBuyCell(), nullptr);
        this->drag(pets->getPetScrollView(), engine::Point(0, 400));
        this->stepSeconds(0.4);
        this->tap(pets->getBuyCell());
    }
};

// The town's player (level-1 buildings: a pet room of 3 slots with 8 to buy;
// 100 gift and 50 bought gold) with three pets: the main character (pet 0)
// in front, 小青龙 (pet 1) in the middle and 赤鳞龙 (pet 2) out of the
// formation; on the game connection to the test's peer.
class PetsTest : public PetScreensHands<TownTest> {
protected:
    static constexpr std::uint16_t kHero = 0;
    static constexpr std::uint16_t kDragon = 1;
    static constexpr std::uint16_t kRedDragon = 2;
    static constexpr std::uint16_t kNone = 0xffff;
    static constexpr const char* kDragonName = "小青龙";
    static constexpr const char* kRedDragonName = "赤鳞龙";
    // Equipment of each slot kind: weapon, accessory, helmet, armour, talisman.
    static constexpr std::uint32_t kEquipment[5] = {10010004, 10110004, 10210004, 10310004, 10410004};

    void SetUp() override {
        TownTest::SetUp();
        RecordingHub::areas.clear();
        setPets({pet(kHero, 2004001, 1), pet(kDragon, 3010001, 2), pet(kRedDragon, 3010002, 0)});
        connectGame();
    }
    void TearDown() override {
        GlobalData::sharedData()->setFunctionEnterID(0);
        GlobalData::sharedData()->setBattleEnterAreaID(0);
        TownTest::TearDown();
        if (m_ownGuideTable) GlobalData::releaseData();  // the next test reads the shipped tables
    }

    // The guide on `steps` of the player's main mission, their rows ("ID Name
    // Type Stage Button Text Resource Save FlashType", tab-separated, CR LF
    // ended) from a step table of the test's own. The tables are read anew;
    // the player's records stay as the test set them.
    void guideThrough(const std::vector<std::uint32_t>& steps, const std::string& rows) {
        GlobalData* data = GlobalData::sharedData();
        const SAvatarInfoToClient avatar = data->getAvatarInfo();
        const SPlayerAccountInfoToClient account = data->getAccountInfo();
        const SAvatarCDInfoToClient cooldowns = data->getAvatarCDInfo();
        const SBuildingInfoToClient buildings = data->getBuildingInfo();
        const std::vector<SNPCStateInfoToClient> pets = data->getNPCList();
        const std::vector<SItemInfoToClient> items = data->getItemList();
        const std::vector<SMissionInfo> missions = data->getMissionList();
        int techCount = 0;
        const std::uint32_t* techList = data->getTechList(techCount);
        const std::vector<std::uint32_t> techs(techList, techList + techCount);

        installTable(tempDir(), "manual.txt",
                     "ID\tName\tType\tStage\tButton\tText\tResource\tSave\tFlashType\r\n" + rows);
        m_ownGuideTable = true;
        data = GlobalData::sharedData();
        data->setAvatarInfo(avatar);
        data->setAccountInfo(account);
        data->setAvatarCDInfo(cooldowns);
        data->setBuildingInfo(buildings);
        for (const SNPCStateInfoToClient& p : pets) data->addNPCStateInfo(p);
        for (const SItemInfoToClient& item : items) data->addItemInfo(item);
        for (const SMissionInfo& mission : missions) data->addMissionInfo(mission);
        data->setTechList(techs.data(), static_cast<int>(techs.size()));
        data->updateAllNPCDetailCacheInfo();
        data->setGameDataLoaded(true);
        ManualManager::sharedManager()->setManualList(steps, kMission);
    }
    static std::uint32_t guideStep() { return ManualManager::sharedManager()->getCurStepManualID(); }
    // A hint for a step, as a layout holds one: a hidden node tagged with the
    // step id and its text child, put on the screen.
    static engine::Node* addHint(engine::Node* screen, std::uint32_t step) {
        engine::Node* hint = engine::Node::create();
        hint->setTag(static_cast<int>(step));
        hint->setVisible(false);
        engine::LabelTTF* text = engine::LabelTTF::create("", "Helvetica", 12);
        text->setTag(ManualBase::kHintTextTag);
        hint->addChild(text);
        screen->addChild(hint);
        return hint;
    }
    static std::string hintText(engine::Node* hint) {
        auto* text = hint ? dynamic_cast<engine::LabelTTF*>(hint->getChildByTag(ManualBase::kHintTextTag)) : nullptr;
        return text ? text->getString() : "";
    }

    static SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t npcType, std::uint8_t position) {
        SNPCStateInfoToClient p{};
        p.key = key;
        p.npcType = npcType;
        p.level = 12u + key;
        p.formationPos = position;
        for (int i = APTITUDE_HP; i <= APTITUDE_SPEED; ++i) {
            p.aptitude[i] = 100;
            p.aptitudeLimit[i] = 200;
        }
        return p;
    }
    // The store's pets, in the order the server sent them.
    static void setPets(const std::vector<SNPCStateInfoToClient>& pets) {
        GlobalData* data = GlobalData::sharedData();
        for (const SNPCStateInfoToClient& p : data->getNPCList()) data->deleteNPCInfo(p.key);
        for (const SNPCStateInfoToClient& p : pets) data->addNPCStateInfo(p);
        data->updateAllNPCDetailCacheInfo();
    }
    // An item worn by a pet in its slot.
    static void wear(std::uint16_t petKey, int slot) {
        SItemInfoToClient item{};
        item.itemType = kEquipment[slot];
        item.position = static_cast<std::uint16_t>(petKey * 5 + slot);
        GlobalData::sharedData()->addItemInfo(item);
        GlobalData::sharedData()->updateAllNPCDetailCacheInfo();
    }
    static void setGold(std::uint32_t gift, std::uint32_t bought) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = gift;
        account.boughtGold = bought;
        GlobalData::sharedData()->setAccountInfo(account);
    }

    PetScene* runPets() {
        runScreen("PetScene");
        return screen<PetScene>();
    }
    EmbattleScene* runFormation() {
        runScreen("EmbattleScene");
        return screen<EmbattleScene>();
    }

    // (21,44) from the peer.
    void answer(std::uint32_t operation, std::uint32_t result, std::size_t cut = 0) {
        Bytes body = game(21, 44).u32(result).u32(operation);
        body.resize(body.size() - cut);
        serverSends(*m_game, body);
    }

    // The pet requests sent since the last look (the town's own requests left out).
    std::vector<Bytes> newPetRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == 21 && (body[1] == 26 || body[1] == 27 || body[1] == 34))
                out.push_back(body);
        return out;
    }
    static Bytes formationRequest(std::uint16_t front, std::uint16_t middle, std::uint16_t back) {
        return game(21, 26).u16(front).u16(middle).u16(back);
    }

    bool m_ownGuideTable = false;
};
