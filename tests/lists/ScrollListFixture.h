/*
 * Provides a screen that logs every list hook it receives, and a test fixture that loads the
 * cells' sprite sheet and opens a data store. A test puts records into m_data, shows a ListScreen,
 * has it build a list and places the returned view on it. Building and tapping run the hooks,
 * which append to calls, createdTags, itemDetails and petKeys, so a test reads both the order and
 * the arguments from those vectors. The flags and callbacks on the screen decide what the hooks
 * answer, and have to be set before the build or tap they are meant to affect.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Lists/SVFormulaScrollBase.h"
#include "Lists/SVFriendScrollBase.h"
#include "Lists/SVItemScrollBase.h"
#include "Lists/SVMailScrollBase.h"
#include "Lists/SVMissionScrollBase.h"
#include "Lists/SVPetScrollBase.h"
#include "engine/core/Node.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"
#include "support/ScreenTest.h"

// A screen that mixes in all six lists and writes down every hook call, as
// "hook id" (the id, or the tag of the cell or button passed).
class ListScreen : public engine::Layer,
                   public SVItemScrollBase,
                   public SVPetScrollBase,
                   public SVFormulaScrollBase,
                   public SVFriendScrollBase,
                   public SVMailScrollBase,
                   public SVMissionScrollBase {
public:
    // The screen comes back autoreleased: a caller that does not put it on the stage needs a
    // RefPtr to keep it past the next drain of the pool.
    static ListScreen* create() { return engine::createAutoreleased<ListScreen>(); }

    // One log shared by all six lists, in call order. Building a list can already write to it, so
    // a test that checks a tap clears it first.
    std::vector<std::string> calls;
    // Tags of the cells as the created hooks saw them, in build order.
    std::vector<int> createdTags;
    // The common answer of the item, pet, mail and mission lists to whether they select an entry
    // while being built. It has to be set before the create call; changing it later affects only
    // the next build.
    bool defaultSelected = true;
    // While true, the before hooks of all six lists return false. They still log their call, so a
    // refused selection leaves a "before" entry with no selection entry after it.
    bool veto = false;
    // Run inside the selection hooks (a screen that rebuilds its list there).
    std::function<void(unsigned long)> onPetSelected;
    std::function<void(unsigned long)> onMissionSelected;

    bool onItemScrollViewDefaultSelected() override { return defaultSelected; }
    bool onPetScrollViewDefaultSelected() override { return defaultSelected; }
    bool onMailScrollViewDefaultSelected() override { return defaultSelected; }
    bool onMissionScrollViewDefaultSelected() override { return defaultSelected; }

    void onItemCellCreated(SVItemCell* cell, GLOBAL_ITEM_DETAIL_INFO detail) override {
        createdTags.push_back(cell->getTag());
        // Kept in build order like createdTags, so index 0 belongs to the last record, shown at
        // the bottom of the list.
        itemDetails.push_back(detail);
    }
    void onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO detail) override {
        createdTags.push_back(cell->getTag());
        petKeys.push_back(detail.petKey);
    }
    void onMailCellCreated(SVMailCell* cell) override { createdTags.push_back(cell->getTag()); }
    void onMissionCellCreated(SVMissionCell* cell) override { createdTags.push_back(cell->getTag()); }
    void onFriendCellCreated(SVFriendCell* cell) override { createdTags.push_back(cell->getTag()); }
    // Logs into calls rather than createdTags and does not touch the cell, so building formula
    // cells shows up among the hook calls.
    void onFormulaCellCreated(SVFormulaCell*) override { calls.push_back("formulaCreated"); }

    void onItemScrollViewSelected(unsigned long id) override { record("item", id); }
    void onPetScrollViewSelected(unsigned long id) override {
        // The entry is written before the callback runs, so calls made by a rebuild inside it come
        // after it: "pet 65535", then "pet 0". The callback is tested first because calling an
        // empty std::function throws.
        record("pet", id);
        if (onPetSelected) onPetSelected(id);
    }
    void onFormulaScrollViewSelected(engine::MenuItem* button) override { record("formula", tagOf(button)); }
    void onFriendScrollViewSelected(SVFriendCell* cell) override { record("friend", tagOf(cell)); }
    void onMailScrollViewSelected(SVMailCell* cell) override { record("mail", tagOf(cell)); }
    void onMissionScrollViewSelected(SVMissionCell* cell) override {
        // Logged ahead of the callback for the same reason as in the pet hook; the callback gets
        // the cell's tag as its id.
        record("mission", tagOf(cell));
        if (onMissionSelected) onMissionSelected(tagOf(cell));
    }

    bool beforeSelectedItemScrollView(unsigned long id) override { return before("item", id); }
    bool beforeSelectedPetScrollView(unsigned long id) override { return before("pet", id); }
    bool beforeSelectedFormulaScrollView(unsigned long id) override { return before("formula", id); }
    bool beforeSelectedFriendScrollView(unsigned long id) override { return before("friend", id); }
    bool beforeSelectedMailScrollView(unsigned long id) override { return before("mail", id); }
    bool beforeSelectedMissionScrollView(unsigned long id) override { return before("mission", id); }

    std::vector<GLOBAL_ITEM_DETAIL_INFO> itemDetails;
    std::vector<std::uint32_t> petKeys;

private:
    // The tag is a signed int. Going through uint32_t first stops sign extension where unsigned
    // long has 64 bits: a tag of -1 gives 4294967295, not 18446744073709551615.
    static unsigned long tagOf(engine::Node* node) { return static_cast<std::uint32_t>(node->getTag()); }
    void record(const char* hook, unsigned long id) { calls.push_back(std::string(hook) + " " + std::to_string(id)); }
    bool before(const char* hook, unsigned long id) {
        calls.push_back(std::string("before ") + hook + " " + std::to_string(id));
        // Inverted on purpose of the hook's contract: true lets the selection go on, so veto has
        // to yield false.
        return !veto;
    }
};

// A screen test with the cells' sheet loaded and a store on the shipped
// tables, and records of the player's state to fill it.
class ScrollListTest : public testkit::ScreenTest {
protected:
    static constexpr const char* kCellSheet = "Scene/Common/Common.plist";

    void SetUp() override {
        ScreenTest::SetUp();
        // Drops whatever store an earlier test used before sharedData is asked for one below, so
        // that records do not carry over between tests.
        GlobalData::releaseData();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCellSheet));
        m_data = GlobalData::sharedData();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the store and the sprite frames go while the base fixture is
        // still up, and the base is torn down last.
        GlobalData::releaseData();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        ScreenTest::TearDown();
    }

    // The screen on the stage.
    ListScreen* showScreen() {
        ListScreen* screen = ListScreen::create();
        runNode(screen);
        return screen;
    }
    // Places the view at (x, y) on the screen.
    static engine::ScrollView* place(engine::Layer* screen, engine::ScrollView* view, float x = 100, float y = 50) {
        // A list built from zero records yields no view; passing the null on lets a test assert on
        // the result of place itself.
        if (!view) return nullptr;
        view->setPosition(x, y);
        screen->addChild(view);
        return view;
    }

    // The position serves as the cell's tag and as the id in the item hooks, so it has to be
    // unique within a list. Fields not set here are 0, as in the other record makers.
    static SItemInfoToClient item(std::uint32_t type, std::uint16_t position, std::uint8_t level = 0) {
        SItemInfoToClient r{};
        r.itemType = type;
        r.position = position;
        r.strengthenLevel = level;
        return r;
    }
    static SNPCStateInfoToClient pet(std::uint16_t key, std::uint32_t npcType, std::uint32_t level) {
        SNPCStateInfoToClient r{};
        r.key = key;
        r.npcType = npcType;
        r.level = level;
        return r;
    }
    static SFriendInfoToClient buddy(std::uint8_t key, const char* name, std::uint16_t level, bool online,
                                     std::uint8_t roleKind) {
        SFriendInfoToClient r{};
        r.key = key;
        std::strncpy(r.name, name, sizeof r.name);
        r.level = level;
        // The flag is stored as a number in the record, 1 for online and 0 for offline.
        r.online = online ? 1 : 0;
        r.roleKind = roleKind;
        return r;
    }
    static SMailInfoToClent mail(std::uint32_t id, std::uint8_t type, bool read) {
        SMailInfoToClent r{};
        r.mailId = id;
        r.type = type;
        r.read = read ? 1 : 0;
        return r;
    }
    static SMissionInfo mission(std::uint8_t key, std::uint32_t id, std::uint8_t state) {
        SMissionInfo r{};
        r.key = key;
        r.missionId = id;
        r.state = state;
        // Fixed at 1 for every mission made here; a test that needs another kind has to change the
        // returned record.
        r.kind = 1;
        return r;
    }
    // Lets the icons' pictures arrive (asked between frames, they come in the second).
    void loadPictures() {
        engine::TextureCache::getInstance()->waitForAsyncLoads();
        stepFrames(2);
    }
    void addPet(const SNPCStateInfoToClient& record) {
        // The cache is updated by key, so the record has to be in the store first.
        m_data->addNPCStateInfo(record);
        m_data->updateNPCDetailCacheInfo(record.key);
    }

    // The cells of a list from top to bottom (the array holds them bottom first).
    static std::vector<engine::MenuItem*> cellsTopDown(engine::Array* cells) {
        std::vector<engine::MenuItem*> out;
        // The index is unsigned, so it is tested before it is decremented: a count of 3 visits 2,
        // 1, 0, and an empty array is never read. The pointers returned own nothing and last only
        // as long as the cells do.
        for (std::size_t i = cells->count(); i-- > 0;) out.push_back(cells->at<engine::MenuItem>(i));
        return out;
    }
    static std::vector<int> tags(const std::vector<engine::MenuItem*>& cells) {
        std::vector<int> out;
        for (engine::MenuItem* cell : cells) out.push_back(cell->getTag());
        return out;
    }
    // Which cells are shown selected: disabled, showing their pressed image.
    static std::vector<bool> selectionLook(const std::vector<engine::MenuItem*>& cells) {
        std::vector<bool> out;
        // Looks only at the enabled state, so a cell disabled for another reason would count as
        // selected; the shown image has to be checked separately.
        for (engine::MenuItem* cell : cells) out.push_back(!cell->isEnabled());
        return out;
    }

    // Shipped records the lists show.
    static constexpr std::uint32_t kMythSword = 10041004;    // weapon "神话精制剑", "Req_lv" 10, "Qual" 4
    static constexpr std::uint32_t kBronzeSword = 10010004;  // weapon "青铜剑", "Req_lv" 1, "Qual" 1
    static constexpr std::uint32_t kPotion = 11400106;       // "体力药水", "Subtype" 7, "Qual" 2
    static constexpr std::uint32_t kHeroSword = 2004001;     // "剑侠", "Qual" 4
    static constexpr std::uint32_t kLittleDragon = 3010001;  // "小青龙", "Qual" 1
    static constexpr std::uint32_t kAzureDragon = 3010003;   // "苍穹神龙", "Qual" 4

    // Set in SetUp, so a derived fixture has to call the base SetUp before it adds records.
    GlobalData* m_data = nullptr;
};
