// The partner's start menu against the operator SDK's Java class.
#include <gmock/gmock.h>

#include "CoreFramework/CBMobileSDK.h"
#include "CoreFramework/CFDialog.h"
#include "Scenes/Account/KestrumScene.h"
#include "Scenes/SceneTable.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "Shell/SceneRegistry.h"
#include "Widgets/AnimateEffect.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "jni/support/JavaTestKit.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The audio checks compare whole call texts such as "PlayMusic " + kMusic + " loop", so this path
// must match the menu's own letter for letter.
const std::string kMusic = "Music/zhucheng_PEZN.mp3";

// Gives each test a temporary folder for both written files and saved settings, and drops the
// shared objects afterwards, so a switch saved by one test is not read by the next.
class PartnerMenu : public testkit::JniTest {
protected:
    // The old writable path is remembered before it is replaced, because TearDown puts it back.
    // SaveData is released only after both paths point to the temporary folder, so settings held
    // from before are not carried in.
    void SetUp() override {
        JniTest::SetUp();
        m_writable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(tempDir());
        engine::UserDefault::getInstance()->setStoragePath(tempDir());
        SaveData::releaseData();
    }
    // The stage is emptied and stepped first, while the managers and the SDK object that the menu
    // uses are still there. The path is put back once SaveData is gone, and the base class goes
    // last.
    void TearDown() override {
        director()->reset();
        stepFrames();
        SceneManager::releaseManager();
        SceneRegistry::clear();
        coreframework::CBMobileSDK::releaseSDK();
        SaveData::releaseData();
        engine::FileUtils::getInstance()->setWritablePath(m_writable);
        JniTest::TearDown();
    }
    // The menu on the stage, the SDK answering its music question so.
    KestrumScene* open(bool sdkMusic = true) {
        // The answer has to stand before the scene is made, since the menu asks the SDK about
        // music while it starts.
        testkit::answerJava("isMusicEnabled", sdkMusic ? "1" : "0");
        engine::Scene* scene = KestrumScene::scene();
        runScene(scene);
        // The menu is expected as the scene's first child. An empty scene or a child of another
        // type gives nullptr, which the tests stop on with an ASSERT.
        auto* menu = scene->getChildrenCount() ? dynamic_cast<KestrumScene*>(scene->getChildAt(0)) : nullptr;
        // Starting the menu already makes audio and Java calls. Both records are emptied here, so
        // a test sees just what its own taps cause.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        testkit::takeJavaCalls();
        return menu;
    }
    // What the saved settings hold, as the next start reads them.
    static std::pair<bool, bool> savedMusicAndSound() {
        // Releasing first drops the object in memory. Without that, a switch that was changed but
        // never written would still look saved. The pair is music first, sound second.
        SaveData::releaseData();
        SaveData* saved = SaveData::sharedData();
        saved->load();
        return {saved->isMusicEnabled(), saved->isSoundEnabled()};
    }
    // The class name of the running scene's first child, or an empty string when there is no scene
    // or it has no child.
    std::string runningScreen() const {
        engine::Scene* scene = runningScene();
        return scene && scene->getChildrenCount() ? scene->getChildAt(0)->getClassName() : std::string();
    }
    engine::MenuItem* item(const std::string& name) const { return findByName<engine::MenuItem>(name); }
    engine::ControlButton* tick(const std::string& name) const { return findByName<engine::ControlButton>(name); }
    // A name that finds no node counts as not visible, so a false result alone does not prove that
    // the part exists.
    bool visible(const std::string& name) const {
        engine::Node* node = findByName(name);
        return node && node->isVisible();
    }
    // The order is login, about, help, more, exit, setting. Each item is used without a null
    // check, so the menu must be on the stage when this is called.
    std::vector<bool> sixEnabled() const {
        std::vector<bool> out;
        for (const char* name : {"m_btnLogin", "m_btnAbout", "m_btnHelp", "m_btnMore", "m_btnExit", "m_btnSetting"})
            out.push_back(item(name)->isEnabled());
        return out;
    }

    std::string m_writable;
};

// Whole vectors are compared with sixEnabled(), so a single button in the wrong state fails the
// check.
const std::vector<bool> kAllEnabled(6, true);
const std::vector<bool> kNoneEnabled(6, false);

}  // namespace

// Runs the scene by hand instead of through open(), because open() throws away the start-up calls
// that are under test here.
TEST_F(PartnerMenu, TheSdksMusicSettingDecidesTheSoundAndTheSavedSwitches) {
    struct Case {
        bool sdkMusic;
        std::vector<std::string> audio;
    } cases[] = {
        {false, {"StopMusic", "StopAllEffects"}},
        {true, {"PreloadMusic " + kMusic, "PlayMusic " + kMusic + " loop", "ResumeAllEffects"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdkMusic ? "music on" : "music off");
        testkit::answerJava("isMusicEnabled", c.sdkMusic ? "1" : "0");
        // The second round starts over the first one's menu, so both records are emptied right
        // before the new scene is made.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        testkit::takeJavaCalls();
        runScene(KestrumScene::scene());
        EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
        // Exactly one call: the question is asked once at the start, and nothing else reaches
        // Java.
        EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("isMusicEnabled()"));
        EXPECT_EQ(audioCallTexts(), c.audio);
        for (const char* name : {"m_btnMusicTick", "m_btnSoundTick"}) {
            EXPECT_EQ(tick(name)->isSelected(), c.sdkMusic) << name;
            // Each tick has a separate node for its mark, named after it with "Mark" added, which
            // has to follow the selected state.
            EXPECT_EQ(visible(std::string(name) + "Mark"), c.sdkMusic) << name;
        }
        // One SDK answer sets both switches: with music off the saved pair is (false, false), with
        // music on (true, true).
        EXPECT_EQ(savedMusicAndSound(), std::make_pair(c.sdkMusic, c.sdkMusic));
    }
}

TEST_F(PartnerMenu, TheMenuLayersAndPartsAsLoaded) {
    KestrumScene* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(visible("m_lyrMenu"));
    for (const char* hidden : {"m_lyrSound", "m_lyrLoading", "m_lyrSetting", "m_spAbout", "m_spHelp"})
        EXPECT_FALSE(visible(hidden)) << hidden;
    // The middle of the area from (40, 20) to (440, 300) that the touch test relies on: (40 + 440)
    // / 2 = 240 and (20 + 300) / 2 = 160.
    EXPECT_EQ(menu->getAboutPicture()->getPosition(), engine::Point(240, 160));
    EXPECT_EQ(menu->getHelpPicture()->getPosition(), engine::Point(240, 160));
    // Both ticks share x = 245 and lie 166 - 105 = 61 apart in y, more than the tick height of 31
    // checked below.
    EXPECT_EQ(tick("m_btnMusicTick")->getPosition(), engine::Point(245, 166));
    EXPECT_EQ(tick("m_btnSoundTick")->getPosition(), engine::Point(245, 105));
    EXPECT_EQ(tick("m_btnMusicTick")->getTag(), KestrumScene::kMusicTickTag);
    EXPECT_EQ(tick("m_btnSoundTick")->getTag(), KestrumScene::kSoundTickTag);
    // As a child of the settings layer, the tick is shown and hidden along with it.
    EXPECT_EQ(tick("m_btnMusicTick")->getParent(), findByName("m_lyrSetting"));
    EXPECT_EQ(tick("m_btnMusicTick")->getContentSize(), engine::Size(32, 31));
    EXPECT_EQ(sixEnabled(), kAllEnabled);
    // The text is matched as the code logs it, spelling included.
    EXPECT_TRUE(logged("loading.....successed!"));
}

// Walks through the buttons with a fresh menu for each. About, help and setting open a part and
// disable all six buttons; more and exit call Java and leave them enabled. The login button comes
// last because it leaves the menu.
TEST_F(PartnerMenu, EachButtonDoesItsPart) {
    // The login press at the end changes to LoginScene, so the game's screens are registered up
    // front.
    registerGameScreens();
    struct Case {
        const char* button;
        // The Java calls expected from the press alone; an empty list means that the button must
        // stay inside the menu.
        std::vector<std::string> java;
        const char* shown;  // a part that shows after the press, or nullptr
        std::vector<bool> enabled;
    } cases[] = {
        {"m_btnAbout", {}, "m_spAbout", kNoneEnabled},      {"m_btnHelp", {}, "m_spHelp", kNoneEnabled},
        {"m_btnSetting", {}, "m_lyrSetting", kNoneEnabled}, {"m_btnMore", {"viewMoreGames()"}, nullptr, kAllEnabled},
        {"m_btnExit", {"exit()"}, nullptr, kAllEnabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new menu brings back the six enabled buttons that the previous round may have
        // disabled, and open() empties the call record.
        ASSERT_NE(open(), nullptr);
        tap(item(c.button));
        EXPECT_EQ(testkit::takeJavaCalls(), c.java);
        if (c.shown) {
            EXPECT_TRUE(visible(c.shown));
        }
        EXPECT_EQ(sixEnabled(), c.enabled);
        EXPECT_EQ(runningScreen(), "KestrumScene");
        // Disabled, a button does nothing.
        tap(item("m_btnMore"));
        // The check above already took the calls of the first press, so just the probe on
        // m_btnMore counts. After m_btnAbout the buttons are off and the record stays empty; after
        // m_btnExit they are on and the probe leaves a call.
        EXPECT_EQ(testkit::takeJavaCalls().empty(), c.enabled == kNoneEnabled);
    }

    // The settings page closes with its own button.
    ASSERT_NE(open(), nullptr);
    tap(item("m_btnSetting"));
    // Closing the page has to undo both effects of opening it: the layer hides and the six buttons
    // work again.
    tap(item("m_btnCloseSet"));
    EXPECT_FALSE(visible("m_lyrSetting"));
    EXPECT_EQ(sixEnabled(), kAllEnabled);

    pressBack();
    EXPECT_THAT(testkit::takeJavaCalls(), ElementsAre("exit()")) << "the back key runs the SDK's exit";
    EXPECT_EQ(runningScreen(), "KestrumScene");

    tap(item("m_btnLogin"));
    // The change of screen is not checked at once; 0.3 s of frames run first.
    stepSeconds(0.3);
    EXPECT_EQ(runningScreen(), "LoginScene");
}

// Each round starts with music and sound on, so the first tap switches off and the second switches
// on again. Saved settings are read after each tap, which shows that nothing waits for the page to
// close.
TEST_F(PartnerMenu, TheTicksSwitchAndSaveAtOncePressedTwiceTheyAreAsBefore) {
    struct Case {
        const char* tick;
        std::vector<std::string> audio;
    } cases[] = {
        {"m_btnMusicTick", {"StopMusic", "PreloadMusic " + kMusic, "PlayMusic " + kMusic + " loop"}},
        {"m_btnSoundTick", {"StopAllEffects", "ResumeAllEffects"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        ASSERT_NE(open(), nullptr);
        // The ticks belong to the settings layer, so the page is opened before they are tapped.
        tap(item("m_btnSetting"));
        const bool music = std::string(c.tick) == "m_btnMusicTick";
        tap(tick(c.tick));
        EXPECT_FALSE(tick(c.tick)->isSelected());
        EXPECT_FALSE(visible(std::string(c.tick) + "Mark"));
        // Only the tapped switch may change. For the music tick, music is true and the expected
        // pair is (false, true); for the sound tick it is (true, false). Reading the pair also
        // replaces the SaveData object, so the second tap works on settings loaded from storage.
        EXPECT_EQ(savedMusicAndSound(), std::make_pair(!music, music));
        tap(tick(c.tick));
        EXPECT_TRUE(tick(c.tick)->isSelected());
        EXPECT_TRUE(visible(std::string(c.tick) + "Mark"));
        EXPECT_EQ(savedMusicAndSound(), std::make_pair(true, true));
        // The list covers both taps in order. For music, "StopMusic" comes from the first, the
        // preload and the looped play from the second. A call for the other switch would fail the
        // match.
        EXPECT_EQ(audioCallTexts(), c.audio);
    }
}

// A touch outside the picture changes nothing and the six buttons stay disabled; a touch inside
// hides it and enables them again.
TEST_F(PartnerMenu, ATouchOnAShownPictureClosesItAndOneBesideItDoesNot) {
    KestrumScene* menu = open();
    ASSERT_NE(menu, nullptr);
    for (const char* button : {"m_btnAbout", "m_btnHelp"}) {
        SCOPED_TRACE(button);
        tap(item(button));
        engine::Sprite* picture =
            std::string(button) == "m_btnAbout" ? menu->getAboutPicture() : menu->getHelpPicture();
        tapAt(engine::Point(10, 10));  // the picture spans (40, 20) to (440, 300)
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(sixEnabled(), kNoneEnabled);
        tapAt(engine::Point(240, 200));  // on the start button, which waits
        // The touch that closes the picture must not also press the button beneath it, although
        // that button is enabled by the same touch. The menu therefore has to be the running
        // screen still.
        EXPECT_FALSE(picture->isVisible());
        EXPECT_EQ(sixEnabled(), kAllEnabled);
        EXPECT_EQ(runningScreen(), "KestrumScene");
    }
}

// Follows one path: the answer sets audio and saved switches, the loading layer replaces the
// question, and after 3.5 s the menu replaces the loading layer.
TEST_F(PartnerMenu, TheSoundQuestionLeadsThroughTheLoadingRocksBackToTheMenu) {
    struct Case {
        const char* answer;
        bool on;
        std::vector<std::string> audio;
    } cases[] = {
        {"m_btnNo", false, {"StopMusic", "StopAllEffects"}},
        {"m_btnYes", true, {"PreloadMusic " + kMusic, "PlayMusic " + kMusic + " loop", "ResumeAllEffects"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Starts from the opposite setting so that the answer has something to change: for m_btnNo
        // the saved pair goes from (true, true) to (false, false).
        KestrumScene* menu = open(!c.on);
        ASSERT_NE(menu, nullptr);
        // The three flags stand for the sound question, the loading layer and the menu, in that
        // order.
        menu->setShowLayer(true, false, false);
        EXPECT_TRUE(visible("m_lyrSound"));
        EXPECT_FALSE(visible("m_lyrMenu"));
        EXPECT_FALSE(visible("m_lyrLoading"));
        tap(item(c.answer));
        EXPECT_EQ(audioCallTexts(), c.audio);
        EXPECT_EQ(savedMusicAndSound(), std::make_pair(c.on, c.on));
        EXPECT_FALSE(visible("m_lyrSound"));
        EXPECT_TRUE(visible("m_lyrLoading"));
        EXPECT_FALSE(visible("m_lyrMenu"));
        stepFrames(1);  // the sequence's first step: the rocks
        for (int i = 0; i < KestrumScene::kRockIcons; ++i) {
            engine::Node* rock = menu->getRockIcon(i);
            ASSERT_NE(rock, nullptr);
            // Exactly one child per rock, so an effect that is missing or added twice shows up.
            ASSERT_EQ(rock->getChildrenCount(), 1u) << "rock " << i;
            EXPECT_NE(dynamic_cast<AnimateEffect*>(rock->getChildAt(0)), nullptr) << "rock " << i;
        }
        // The two steps bracket the 3.5 s wait: after one frame and 3.4 s the menu must still be
        // hidden, and 0.2 s more takes the time to about 3.6 s.
        stepSeconds(3.4);
        EXPECT_FALSE(visible("m_lyrMenu"));
        stepSeconds(0.2);
        EXPECT_TRUE(visible("m_lyrMenu")) << "3.5 s later";
        EXPECT_FALSE(visible("m_lyrLoading"));
    }

    // Shown again, the loading starts its rocks afresh.
    KestrumScene* menu = open();
    menu->setShowLayer(false, true, false);
    stepFrames(1);
    // The second call comes while the first loading is still running. One child per rock
    // afterwards means that the old effect was replaced; effects that piled up would give two.
    menu->setShowLayer(false, true, false);
    stepFrames(1);
    for (int i = 0; i < KestrumScene::kRockIcons; ++i) EXPECT_EQ(menu->getRockIcon(i)->getChildrenCount(), 1u);
}

// The dialog's tag decides whether the menu reacts at all, and the button decides whether the
// portal opens. With the portal tag either button ends the program; button 1 also opens the
// address unless it is empty. The last case uses tag 302, which must have no effect.
TEST_F(PartnerMenu, ThePortalDialogEndsTheProgramAndItsSecondButtonOpensThePortal) {
    struct Case {
        const char* portal;
        int tag;
        int button;
        bool ends;
        std::vector<std::string> java;
    } cases[] = {
        {"https://portal.example.cn/",
         KestrumScene::kPortalDialogTag,
         1,
         true,
         {"openURL(\"https://portal.example.cn/\")"}},
        {"https://portal.example.cn/", KestrumScene::kPortalDialogTag, 0, true, {}},
        {"", KestrumScene::kPortalDialogTag, 1, true, {}},
        {"https://portal.example.cn/", 302, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " button " + std::to_string(c.button) + " " + c.portal);
        // The address is configured before the menu opens, so it is in place whenever the menu
        // reads it.
        useConfig(std::string("<key>PARTNER_PORTAL_URL</key><string>") + c.portal + "</string>");
        KestrumScene* menu = open();
        ASSERT_NE(menu, nullptr);
        coreframework::CFDialog* dialog = coreframework::CFDialog::createPrompt("离开游戏", "取消", "确定", nullptr);
        dialog->setTag(c.tag);
        // The menu learns of the pressed button as the dialog's delegate, so tag and delegate are
        // set before the dialog is shown and tapped.
        dialog->setDelegate(menu);
        dialog->show(menu, engine::Point(0, 0));
        tap(dialog->getButton(c.button));
        EXPECT_EQ(director()->isEnded(), c.ends);
        EXPECT_EQ(testkit::takeJavaCalls(), c.java);
        // The first three cases end the director, while the last expects it not to be ended, so
        // the state is cleared after each round.
        director()->reset();
    }
}
