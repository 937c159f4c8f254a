/*
 * Follows an icon from the request for its picture to the pop-up a tap opens. The picture arrives
 * some frames after the icon is on the stage, so staged waits for the load and steps frames before
 * a test touches the button. A tap then has two independent results: a detail pop-up made by one
 * of the shared hooks, and a call to the delegate. The stubs behind the hooks write what they
 * receive into g_popUps, while Taps records the delegate calls. Both start empty in each test, and
 * the hooks are reset afterwards.
 */
#include <gtest/gtest.h>

#include "Scenes/SceneTable.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/IconBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"
#include "widgets/WidgetFixture.h"

using namespace engine;

namespace {

const char* const kPicture = "NPCIcon/male_jianxia_icon.png";  // 50x50
constexpr std::uint32_t kHero = 2004001;                       // npc.txt "剑侠"
constexpr std::uint32_t kArmour = 10310004;                    // itemtype.txt subtype 3
constexpr std::uint32_t kBook = 11302011;                      // subtype 8

// Keeps the icons in the order they were tapped, and an icon tapped twice is listed twice.
class Taps : public IconBaseDelegate {
public:
    void onIconSelected(IconBase* icon) override { selected.push_back(icon); }
    std::vector<IconBase*> selected;
};

// The detail pop-ups as the icons see them; each records what it was given.
struct PopUpLog {
    // One entry for each setter call, in order, so a test can compare the whole sequence and not
    // just the last values.
    std::vector<std::string> calls;
    GLOBAL_NPC_DETAIL_INFO pet;
    GLOBAL_ITEM_DETAIL_INFO item;
};
// Global because the hooks create the stubs and the tests get no pointer to them.
PopUpLog g_popUps;

class NPCInfoStub : public Layer, public NPCInfoScreen {
public:
    void setNPCInfo(GLOBAL_NPC_DETAIL_INFO info) override {
        g_popUps.pet = info;
        g_popUps.calls.push_back("pet");
    }
    void setEnableControl(bool enable) override { g_popUps.calls.push_back(enable ? "control" : "read-only"); }
};

// Serves both the equipment and the commodity hook. The kind given at construction is what tells
// the log which hook was used.
class ItemInfoStub : public Layer, public ItemInfoScreen {
public:
    explicit ItemInfoStub(std::string kind) : m_kind(std::move(kind)) {}
    void setItemDetail(GLOBAL_ITEM_DETAIL_INFO detail) override {
        g_popUps.item = detail;
        g_popUps.calls.push_back(m_kind);
    }
    void setEnableControl(bool enable) override { g_popUps.calls.push_back(enable ? "control" : "read-only"); }
    void setExtraMessage(const std::string& text) override { g_popUps.calls.push_back("extra " + text); }

private:
    std::string m_kind;
};

// The parameter Layer hides the engine's class of that name, so inside this function it means the
// stub type. The holder keeps the layer alive once it is added, which is why the layer can be
// autoreleased.
template <class Layer, class... Args>
Scene* holderOf(Args... args) {
    auto* layer = new Layer(args...);
    layer->init();
    layer->autorelease();
    Scene* holder = Scene::create();
    holder->addChild(layer);
    return holder;
}

class IconTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Assigning a new log clears the calls as well as the recorded pet and item.
        g_popUps = PopUpLog();
        WidgetScreenHooks& hooks = WidgetScreenHooks::shared();
        hooks.npcInfoScene = [] { return holderOf<NPCInfoStub>(); };
        hooks.equipInfoScene = [] { return holderOf<ItemInfoStub>(std::string("equipment")); };
        hooks.commodityInfoScene = [] { return holderOf<ItemInfoStub>(std::string("item")); };
    }
    void TearDown() override {
        // Replaces the whole set of hooks, so those a test swapped in itself are dropped along
        // with the ones from SetUp.
        WidgetScreenHooks::shared() = WidgetScreenHooks();
        SceneRegistry::clear();
        WidgetTest::TearDown();
    }
    // The icon on the stage with its picture loaded (a frame after the request).
    template <class Icon>
    Icon* staged(Icon* icon) {
        RefPtr<Icon> keep(icon);  // past the frame that puts a new scene on
        // Uses the running scene if there is one, so a test that called runNode first can count
        // that scene's children. Otherwise it starts a scene holding one plain node.
        Scene* scene = runningScene() ? runningScene() : runNode(Node::create());
        icon->setPosition(Point(100, 100));
        scene->addChild(icon);
        // The wait finishes the background load, but the button appears only in a later frame. Two
        // steps are needed, since the first test shows that getIcon is still null after one.
        TextureCache::getInstance()->waitForAsyncLoads();
        stepFrames(2);
        return icon;
    }
    // Returns the topmost child, or null if the scene holds just one. It does not look at what
    // that child is: with only the stage's node and an icon present it returns the icon, so call
    // it when a pop-up is expected.
    Node* holderOnStage() const {
        Scene* scene = runningScene();
        return scene->getChildrenCount() > 1 ? scene->getChildAt(scene->getChildrenCount() - 1) : nullptr;
    }
    // gtest builds a new fixture for every test, so the list starts empty. It also lives until
    // after TearDown, longer than the test body that hands out its address.
    Taps taps;
};

}  // namespace

TEST_F(IconTest, ThePictureLoadsAsAThreeStateButtonThatFadesIn) {
    runNode(Node::create());
    IconBase* icon = IconBase::create(kPicture);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getIcon(), nullptr);
    icon->setPosition(Point(100, 100));
    runningScene()->addChild(icon);
    TextureCache::getInstance()->waitForAsyncLoads();
    stepFrames(1);
    EXPECT_EQ(icon->getIcon(), nullptr);  // asked between frames: it arrives in the second
    stepFrames(1);
    MenuItemSprite* button = icon->getIcon();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(icon->getTexture(), nullptr);
    // The icon takes its size from the picture, so it has its real size only after the load.
    EXPECT_EQ(icon->getContentSize(), Size(50, 50));
    auto* menu = dynamic_cast<Menu*>(button->getParent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), icon);
    EXPECT_EQ(menu->getPosition(), Point(0, 0));
    EXPECT_EQ(menu->getContentSize(), Size(50, 50));
    // The menu sits at the icon's origin with the icon's size, and the button's centre falls on
    // the icon's own position.
    EXPECT_EQ(centreOf(button), Point(100, 100));
    EXPECT_EQ(button->getNormalImage()->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(button->getSelectedImage()->getColor(), Color3B(125, 125, 125));
    EXPECT_EQ(button->getDisabledImage()->getColor(), Color3B(125, 125, 125));
    // The button arrives fully transparent. Six frames, a tenth of a second at 60 frames a second,
    // are enough to bring it to full opacity.
    EXPECT_EQ(button->getOpacity(), 0);
    stepFrames(6);
    EXPECT_EQ(button->getOpacity(), 255);
}

TEST_F(IconTest, SettingsMadeBeforeTheLoadApplyWhenItArrives) {
    runNode(Node::create());
    IconBase* icon = IconBase::create(kPicture);
    // There is no button yet, so the icon has to remember the colour, the touch setting and the
    // delegate until the picture arrives.
    icon->setColor(Color3B(200, 100, 0));
    icon->setTouchEnabled(false);
    icon->setDelegate(&taps);
    staged(icon);
    MenuItemSprite* button = icon->getIcon();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalImage()->getColor(), Color3B(200, 100, 0));
    // The pressed and disabled images get the icon's colour scaled by 125/255: 200 becomes 98, 100
    // becomes 49 and 0 stays 0. With the default white this gives the plain 125 grey.
    EXPECT_EQ(button->getSelectedImage()->getColor(), Color3B(98, 49, 0));
    EXPECT_EQ(button->getDisabledImage()->getColor(), Color3B(98, 49, 0));
    tap(button);
    EXPECT_TRUE(taps.selected.empty());
    // This time the button exists, so the setting must reach it at once.
    icon->setTouchEnabled(true);
    tap(button);
    EXPECT_EQ(taps.selected, std::vector<IconBase*>{icon});
}

TEST_F(IconTest, AMissingPictureLeavesTheIconEmpty) {
    IconBase* icon = staged(IconBase::create("NPCIcon/no_such_icon.png"));
    EXPECT_EQ(icon->getIcon(), nullptr);
    // Not even an empty menu is added when the picture cannot be loaded.
    EXPECT_EQ(icon->getChildrenCount(), 0u);
}

TEST_F(IconTest, ATapOpensThePetPopUpReadOnlyThenTellsTheDelegate) {
    NPCIcon* icon = staged(NPCIcon::create(kPicture, kHero));
    icon->setDelegate(&taps);
    tap(icon->getIcon());
    EXPECT_EQ(g_popUps.calls, (std::vector<std::string>{"pet", "read-only"}));
    EXPECT_EQ(std::string(g_popUps.pet.name), data()->getNPCInfo(kHero).name);
    // The icon was created without a pet key, so the details come from the NPC table and the key
    // is the kNotOwned marker.
    EXPECT_EQ(g_popUps.pet.petKey, NPCIcon::kNotOwned);
    EXPECT_EQ(icon->getNPCDetailInfo().petKey, NPCIcon::kNotOwned);
    Node* holder = holderOnStage();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(icon->getDetailHolder(), holder);
    EXPECT_EQ(taps.selected, std::vector<IconBase*>{icon});
    EXPECT_EQ(icon->getNPCID(), kHero);
    EXPECT_EQ(icon->getNPCPos(), NPCIcon::kNotOwned);
}

TEST_F(IconTest, AnOwnedPetShowsItsDetail) {
    SNPCStateInfoToClient pet{};
    pet.key = 3;
    pet.npcType = kHero;
    pet.level = 12;
    data()->addNPCStateInfo(pet);
    // The state has to be added before the cached detail for key 3 is refreshed, and both must
    // happen before the tap.
    data()->updateNPCDetailCacheInfo(3);
    NPCIcon* icon = staged(NPCIcon::create(kPicture, kHero, 3));
    tap(icon->getIcon());
    EXPECT_EQ(g_popUps.pet.petKey, 3u);
    // Level 12 was set only on the added pet, so it shows that the owned detail was used and not
    // the table's.
    EXPECT_EQ(g_popUps.pet.level, 12);
    EXPECT_EQ(g_popUps.pet.petKey, data()->getNPCDetailInfo(3).petKey);
}

TEST_F(IconTest, DetailAndDelegateSettingsDecideWhatATapDoes) {
    struct Case {
        bool detail;
        bool delegate;
        bool popUp;
        bool told;
    };
    // All four combinations: the pop-up depends only on the detail setting and the call only on
    // the delegate.
    for (const Case c : {Case{false, true, false, true}, Case{true, false, true, false}, Case{true, true, true, true},
                         Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.detail << c.delegate);
        // A new recorder for each case, so the expected count is 0 or 1 and does not add up over
        // the loop.
        Taps local;
        Scene* scene = runNode(Node::create());
        NPCIcon* icon = staged(NPCIcon::create(kPicture, kHero));
        icon->setEnabledDetail(c.detail);
        if (c.delegate) icon->setDelegate(&local);
        tap(icon->getIcon());
        EXPECT_EQ(scene->getChildrenCount(), c.popUp ? 3u : 2u);  // the stage's node, the icon, the pop-up
        EXPECT_EQ(local.selected.size(), c.told ? 1u : 0u);
    }
}

TEST_F(IconTest, AnIconWithoutIdOpensNothingButCountsTheTap) {
    for (const bool pet : {true, false}) {
        Scene* scene = runNode(Node::create());
        // The two icon types have different pointer types, so one branch is cast to the shared
        // base to let the conditional expression compile.
        IconBase* icon = staged<IconBase>(pet ? static_cast<IconBase*>(NPCIcon::create(kPicture, 0))
                                              : ItemIcon::create(kPicture, 0));
        icon->setDelegate(&taps);
        tap(icon->getIcon());
        EXPECT_EQ(scene->getChildrenCount(), 2u);
    }
    // The recorder is shared by both passes, one tap for the pet icon and one for the item icon.
    EXPECT_EQ(taps.selected.size(), 2u);
    EXPECT_TRUE(g_popUps.calls.empty());
}

TEST_F(IconTest, TableItemsOpenTheEquipmentOrTheItemPopUpBySubtype) {
    struct Case {
        std::uint32_t item;
        const char* popUp;
    };
    // Subtype 3 leads to the equipment pop-up. Subtype 8 and the id 99000000 both lead to the item
    // pop-up.
    for (const Case c : {Case{kArmour, "equipment"}, Case{kBook, "item"}, Case{99000000, "item"}}) {
        SCOPED_TRACE(c.item);
        g_popUps = PopUpLog();
        runNode(Node::create());
        ItemIcon* icon = staged(ItemIcon::create(kPicture, c.item));
        tap(icon->getIcon());
        // The detail comes first, then the read-only switch, then the extra message. The last is
        // sent even when none was set, which leaves "extra " with nothing after it.
        EXPECT_EQ(g_popUps.calls, (std::vector<std::string>{c.popUp, "read-only", "extra "}));
        EXPECT_EQ(g_popUps.item.Itemtype, c.item);
        EXPECT_EQ(icon->getItemDetail().Itemtype, c.item);
        EXPECT_EQ(icon->getPos(), ItemIcon::kNotOwned);
    }
}

TEST_F(IconTest, AnOwnedItemShowsItsDetailByPosition) {
    SItemInfoToClient item{};
    item.itemType = kArmour;
    item.position = 105;
    item.strengthenLevel = 4;
    data()->addItemInfo(item);
    // The third argument is the item's position, and it has to match the 105 stored above for the
    // owned item to be found.
    ItemIcon* icon = staged(ItemIcon::create(kPicture, kArmour, 105));
    tap(icon->getIcon());
    EXPECT_EQ(g_popUps.item.position, 105);
    EXPECT_EQ(g_popUps.item.strengthenLevel, 4);
}

TEST_F(IconTest, TheExtraMessageReachesTheOpenPopUpAtOnceAndIsKeptAfterItCloses) {
    ItemIcon* icon = staged(ItemIcon::create(kPicture, kBook));
    // Set before any pop-up exists, so it is kept and handed over when the tap opens one.
    icon->setExtraMessage("数量：3");
    tap(icon->getIcon());
    EXPECT_EQ(g_popUps.calls.back(), "extra 数量：3");
    icon->setExtraMessage("数量：2");
    EXPECT_EQ(g_popUps.calls.back(), "extra 数量：2");
    // The pop-up closes itself by leaving the scene.
    icon->getDetailHolder()->removeFromParent();
    // Taken after the pop-up has left, so any further call would mean the icon still talks to a
    // closed pop-up.
    const std::size_t calls = g_popUps.calls.size();
    icon->setExtraMessage("数量：1");
    EXPECT_EQ(g_popUps.calls.size(), calls);
    EXPECT_STREQ(icon->getExtraMessage(), "数量：1");
    EXPECT_EQ(icon->getDetailHolder(), nullptr);
}

TEST_F(IconTest, ALongExtraMessageIsCutWholeCharactersWithinItsField) {
    ItemIcon* icon = ItemIcon::create(kPicture, kBook);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "量";  // 300 bytes
    icon->setExtraMessage(text);
    // The field holds up to 255 bytes of text. At three bytes each, 85 characters fill it exactly.
    EXPECT_EQ(std::string(icon->getExtraMessage()), text.substr(0, 255));
    // The extra byte shifts the limit into the middle of a character: 1 + 84 * 3 = 253 fits, while
    // one more would need 256. The cut therefore falls back to 253 bytes.
    icon->setExtraMessage("a" + text);
    EXPECT_EQ(std::string(icon->getExtraMessage()), "a" + text.substr(0, 252));
    // Characters of two and four bytes are kept whole too.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "é";
    // 127 characters of two bytes make 254. Byte 255 would be half a character and is left out.
    icon->setExtraMessage(accents);
    EXPECT_EQ(std::string(icon->getExtraMessage()), accents.substr(0, 254));
    std::string emoji = "ab";
    for (int i = 0; i < 70; ++i) emoji += "\xF0\x9F\x98\x80";
    // Two plain bytes and 63 characters of four bytes make 254, and the next one would reach 258.
    icon->setExtraMessage(emoji);
    EXPECT_EQ(std::string(icon->getExtraMessage()), emoji.substr(0, 254));
}

TEST_F(IconTest, APlaceholderPopUpStillOpensWithoutItsData) {
    WidgetScreenHooks::shared().npcInfoScene = [] {
        Scene* holder = Scene::create();
        holder->addChild(Layer::create());
        return holder;
    };
    Scene* scene = runNode(Node::create());
    NPCIcon* icon = staged(NPCIcon::create(kPicture, kHero));
    icon->setDelegate(&taps);
    tap(icon->getIcon());
    // The stage's node, the icon and the placeholder. Unlike an introduction's explanation, a
    // detail pop-up is shown even if its layer cannot take the data.
    EXPECT_EQ(scene->getChildrenCount(), 3u);
    EXPECT_EQ(taps.selected.size(), 1u);
    // No factory at all: nothing opens, the tap still counts.
    WidgetScreenHooks::shared().npcInfoScene = nullptr;
    tap(icon->getIcon());
    // Still three, because the first pop-up stays open and the second tap adds none.
    EXPECT_EQ(scene->getChildrenCount(), 3u);
    EXPECT_EQ(taps.selected.size(), 2u);
}

TEST_F(IconTest, TheRegisteredPopUpsOpenOverTheIconsScene) {
    // Puts the game's own screens in place of the stubs from SetUp. The empty call log at the end
    // shows that no stub was used.
    registerGameScreens();
    struct Case {
        std::uint32_t item;
        const char* popUp;
    };
    for (const Case c : {Case{kArmour, "EquipInfoScene"}, Case{kBook, "CommodityInfoScene"}}) {
        runNode(Node::create());
        ItemIcon* icon = staged(ItemIcon::create(kPicture, c.item));
        tap(icon->getIcon());
        Node* holder = icon->getDetailHolder();
        ASSERT_NE(holder, nullptr);
        // The pop-up is a child of the running scene, so opening it does not switch scenes.
        EXPECT_EQ(holder->getParent(), runningScene());
        EXPECT_EQ(holder->getChildAt(0)->getClassName(), c.popUp);
    }
    runNode(Node::create());
    NPCIcon* pet = staged(NPCIcon::create(kPicture, kHero));
    tap(pet->getIcon());
    ASSERT_NE(pet->getDetailHolder(), nullptr);
    EXPECT_EQ(pet->getDetailHolder()->getChildAt(0)->getClassName(), "NPCInfoScene");
    EXPECT_TRUE(g_popUps.calls.empty());
}
