// The settings overlay on the town, against a scripted game connection.
#include "CoreFramework/CFMessageWriter.h"
#include "Scenes/Town/SettingScene.h"
#include "Shell/PasswordProtection.h"
#include "engine/io/UserDefault.h"
#include "scenes/Town/TownFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The account most password tests save before a change, with the password that counts as the old
// one. The old password is also one of the texts the log is searched for at the end of the
// password change test.
constexpr const char* kAccount = "hero";
constexpr const char* kOldPassword = "oldpw1";

// Puts the settings overlay over a running town whose game connection is scripted. A test taps
// ticks and items, reads what the client sent with newBodies, and plays the server's part with
// serverSends. Results are read from the nodes, the dialogs, the log and SaveData. The helpers
// build on each other: changePassword needs an overlay already opened by openSettings, and
// answerPassword only has an effect while a change is waiting for its answer.
class SettingSceneTest : public TownTest {
protected:
    // The base sets up first, then the connection. All three settings start on, so one tap on a
    // tick switches it off and a second switches it on again.
    void SetUp() override {
        TownTest::SetUp();
        connectGame();
        SaveData* saved = SaveData::sharedData();
        saved->setMusicEnabled(true);
        saved->setSoundEnabled(true);
        saved->setGoldTipsEnabled(true);
    }
    // The town on the stage and the settings open over it.
    SettingScene* openSettings() {
        // Only a call made away from the town enters it and takes the activities request out of
        // the way. A test that opens the settings several times stays in the same town, so a later
        // empty newBodies means the overlay itself sent nothing.
        if (runningScreen() != "MainScene") {
            runTown();
            newBodies(1);  // every entry asks for the activities
        }
        tap(item("m_settingBtn"));
        // Calls made before this point, such as those of the town's entry, must not mix with the
        // ones a tick causes, because the tick test compares the whole list.
        engine::SimpleAudioEngine::getInstance()->clearCalls();
        // A missing overlay and a doubled one both come back as nullptr, so the caller's single
        // null check covers both.
        const std::vector<SettingScene*> all = findAll<SettingScene>();
        return all.size() == 1 ? all[0] : nullptr;
    }
    // The account the player logged in with, saved with its kind.
    static void saveAccount(const std::string& name, const std::string& password, std::uint16_t kind = 3) {
        // A password change finds the old password through the last active user, so adding the
        // account to the list is not enough. The kind defaults to 3, which the test of an agreed
        // change looks for again afterwards.
        SaveData* saved = SaveData::sharedData();
        saved->addUserInfo(kind, name, password);
        saved->setLastActiveUser(name);
        saved->save();
    }
    static std::string savedPassword(const std::string& name) {
        for (const SAVEDATA_USER_INFO& user : SaveData::sharedData()->getUserList())
            if (SaveData::accountOf(user) == name) return SaveData::passwordOf(user);
        return "<none>";
    }
    engine::ControlButton* tick(const std::string& name) const { return findByName<engine::ControlButton>(name); }
    // A mark is a node of its own, named after its tick: "m_btnMusicTick" has
    // "m_btnMusicTickMark".
    engine::Node* mark(const std::string& tickName) const { return findByName(tickName + "Mark"); }
    engine::TextField* field(const std::string& name) const { return findByName<engine::TextField>(name); }
    // Gives nullptr for no dialog and also for several, so a second dialog raised by mistake makes
    // the caller's check fail.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shown = dialogs();
        return shown.size() == 1 ? shown[0] : nullptr;
    }
    // Presses the first button when exactly one dialog is up. The time runs on in either case, so
    // the next step meets a settled screen.
    void closeDialog() {
        if (coreframework::CFDialog* d = onlyDialog()) tap(d->getButton(0));
        stepSeconds(0.2);
    }
    // The password layer open, both fields given, OK pressed.
    void changePassword(const std::string& typed, const std::string& repeated) {
        // setString puts the text straight into the field and passes by the keyboard filter with
        // its limit of twelve characters. That is how the test with 30 characters gets as far as
        // the cut in the request.
        tap(findByName("m_btnModifyPassword"));
        field("m_inputNewPassword")->setString(typed);
        field("m_inputConfirmPassword")->setString(repeated);
        tap(findByName("m_btnConfirmPassword"));
    }
    // The body the client must send: three fields of 25 bytes in the order account, old password,
    // new password. Swapping the last two would still give a body of the right length, so the
    // tests use different texts for them.
    static Bytes passwordRequest(const std::string& account, const std::string& oldPassword,
                                 const std::string& newPassword) {
        return game(21, 1).text(account, 25).text(oldPassword, 25).text(newPassword, 25);
    }
    // Result 0 agrees to the change and 1 refuses it; the tests also send 7 for a result the
    // client doesn't know. The echo fills the text field behind the result.
    void answerPassword(std::uint8_t result, const std::string& echo = "") {
        serverSends(*m_game, game(21, 2).u8(result).text(echo, 25));
    }
    // Finds the text anywhere within a line, so a password embedded in a longer message counts
    // too.
    bool logHolds(const std::string& text) const {
        for (const std::string& line : logLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SettingSceneTest, TheOverlayLiesOnTheTownWithItsTicksItemsAndHiddenParts) {
    SettingScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    EXPECT_TRUE(logged("loading.....successed!"));
    // The overlay hangs two levels below the town, with one node in between.
    EXPECT_EQ(settings->getParent()->getParent(), MainScene::sharedTown());
    EXPECT_FALSE(MainScene::sharedTown()->isTouchGiven());

    // The ticks stand in one column, 35 points apart: 185, 150, 115. Each mark shares its tick's
    // position and has its own z-order, so moving a tick means moving its mark as well.
    struct Tick {
        const char* name;
        int tag;
        engine::Point at;
    } ticks[] = {{"m_btnMusicTick", 1001, {260, 185}},
                 {"m_btnSoundTick", 1002, {260, 150}},
                 {"m_btnGoldTipsTick", 1003, {260, 115}}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(tick(t.name), nullptr);
        EXPECT_EQ(tick(t.name)->getTag(), t.tag);
        EXPECT_EQ(tick(t.name)->getPosition(), t.at);
        EXPECT_EQ(tick(t.name)->getContentSize(), engine::Size(32, 31));
        EXPECT_EQ(tick(t.name)->getZOrder(), SettingScene::kTickZOrder);
        EXPECT_EQ(mark(t.name)->getPosition(), t.at);
        EXPECT_EQ(mark(t.name)->getZOrder(), SettingScene::kTickMarkZOrder);
        EXPECT_TRUE(mark(t.name)->isVisible()) << "every setting is on";
    }
    // The items stand in one row at height 80, 72 points apart from 348 down to 132. Their centres
    // are compared in window coordinates, so the position of a parent node counts in the result.
    struct Item {
        const char* name;
        int tag;
        engine::Point at;  // in the window
        float scale;
    } items[] = {{"m_btnExit", 901, {348, 80}, 0.6f},
                 {"m_btnHelp", 902, {276, 80}, 0.6f},
                 {"m_btnModifyPassword", 903, {204, 80}, 0.9f},
                 {"m_btnBackLogin", 911, {132, 80}, 0.9f}};
    for (const Item& i : items) {
        SCOPED_TRACE(i.name);
        engine::MenuItem* button = item(i.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), i.tag);
        EXPECT_EQ(centreOf(button), i.at);
        EXPECT_FLOAT_EQ(button->getScale(), i.scale);
        EXPECT_TRUE(button->isEnabled());
    }
    // Both items exist and are bound, but stay hidden. Removing them from the layout would make
    // these lookups fail.
    EXPECT_FALSE(item("m_btn91Communtity")->isVisible());
    EXPECT_FALSE(item("m_btn91Gold")->isVisible());
    ASSERT_NE(settings->getHelpPicture(), nullptr);
    EXPECT_FALSE(settings->getHelpPicture()->isVisible());
    EXPECT_EQ(settings->getHelpPicture()->getPosition(), engine::Point(240, 160));
    EXPECT_EQ(settings->getHelpPicture()->getZOrder(), SettingScene::kHelpZOrder);
    ASSERT_NE(settings->getModifyPasswordLayer(), nullptr);
    EXPECT_FALSE(settings->getModifyPasswordLayer()->isVisible());
    EXPECT_EQ(settings->getModifyPasswordLayer()->getZOrder(), SettingScene::kPasswordLayerZOrder);
    // 125 of 255 is about half, so the town and the settings still show through the layer.
    EXPECT_EQ(settings->getModifyPasswordLayer()->getOpacity(), 125);
    EXPECT_TRUE(field("m_inputNewPassword")->isSecureTextEntry());
    EXPECT_EQ(field("m_inputNewPassword")->getPlaceHolder(), "请输入新的密码");
    EXPECT_EQ(field("m_inputConfirmPassword")->getPlaceHolder(), "请再次输入新的密码");
    EXPECT_EQ(field("m_inputNewPassword")->getPosition(), engine::Point(222, 160));
    EXPECT_EQ(field("m_inputConfirmPassword")->getPosition(), engine::Point(222, 107));

    // The marks follow the saved settings.
    tap(item("m_btnCloseSet"));
    // Changed while no overlay is open, so only a newly opened one that reads SaveData can show
    // the sound mark off and the music mark still on.
    SaveData::sharedData()->setSoundEnabled(false);
    tap(item("m_settingBtn"));
    EXPECT_TRUE(mark("m_btnMusicTick")->isVisible());
    EXPECT_FALSE(mark("m_btnSoundTick")->isVisible());
}

TEST_F(SettingSceneTest, TheCloseButtonAndTheBackKeyGiveTheTownItsTouchesBack) {
    // The second pass opens the overlay again over the same town, which also shows that the first
    // way of closing left the town usable.
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        ASSERT_NE(openSettings(), nullptr);
        // Both branches of the conditional must have the same type. The cast drops the result of
        // tap to match pressBack, which gives none.
        backKey ? pressBack() : (void)tap(item("m_btnCloseSet"));
        EXPECT_TRUE(findAll<SettingScene>().empty());
        EXPECT_TRUE(MainScene::sharedTown()->isTouchGiven());
        EXPECT_TRUE(findByName<engine::ControlButton>("m_btnMain")->isTouchEnabled());
        EXPECT_TRUE(dialogs().empty()) << "the town below asks nothing";
    }
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(SettingSceneTest, EachTickSwitchesItsSettingAndSavesItAtOnce) {
    const std::string music = "Music/zhucheng_PEZN.mp3";
    // Each row starts with its setting on, so one press ends off and two end on. The audio list
    // covers all presses of the row: two on the music tick give the stop of the first press, then
    // the preload and the looped play of the second. The gold tips tick must cause no audio call
    // at all.
    struct Case {
        const char* tick;
        int presses;
        bool on;
        std::vector<std::string> audio;
    } cases[] = {
        {"m_btnMusicTick", 1, false, {"StopMusic"}},
        {"m_btnMusicTick", 2, true, {"StopMusic", "PreloadMusic " + music, "PlayMusic " + music + " loop"}},
        {"m_btnSoundTick", 1, false, {"StopAllEffects"}},
        {"m_btnSoundTick", 2, true, {"StopAllEffects", "ResumeAllEffects"}},
        {"m_btnGoldTipsTick", 1, false, {}},
        {"m_btnGoldTipsTick", 2, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tick) + " x" + std::to_string(c.presses));
        SettingScene* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        for (int i = 0; i < c.presses; ++i) tap(tick(c.tick));
        EXPECT_EQ(tick(c.tick)->isSelected(), c.on);
        EXPECT_EQ(mark(c.tick)->isVisible(), c.on);
        EXPECT_EQ(audioCallTexts(), c.audio);
        // What was saved, as the next start reads it.
        restartStore();
        // The store is started afresh and loaded before anything is compared, so a tick that
        // changed only the value in memory fails here.
        SaveData::sharedData()->load();
        const std::string which = c.tick;
        SaveData* saved = SaveData::sharedData();
        // Each row checks all three settings, so a tick that writes another's value is caught. For
        // the sound tick pressed once, sound must read false while music and gold tips stay true.
        EXPECT_EQ(saved->isMusicEnabled(), which == "m_btnMusicTick" ? c.on : true);
        EXPECT_EQ(saved->isSoundEnabled(), which == "m_btnSoundTick" ? c.on : true);
        EXPECT_EQ(saved->isGoldTipsEnabled(), which == "m_btnGoldTipsTick" ? c.on : true);
        // Back to on for the next row, whose expected values count the presses from there.
        saved->setMusicEnabled(true);
        saved->setSoundEnabled(true);
        saved->setGoldTipsEnabled(true);
        tap(item("m_btnCloseSet"));
    }
}

TEST_F(SettingSceneTest, TheHelpPictureDisablesTheItemsUntilATouchLandsOnIt) {
    SettingScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tap(item("m_btnExit"));
    EXPECT_FALSE(settings->getHelpPicture()->isVisible()) << "the exit item has no action";
    EXPECT_EQ(findAll<SettingScene>().size(), 1u);

    tap(item("m_btnHelp"));
    EXPECT_TRUE(settings->getHelpPicture()->isVisible());
    // The picture takes the items and the ticks out of use together. Without that, a touch meant
    // to close the picture could also start whatever lies beneath it.
    for (const char* name : {"m_btnCloseSet", "m_btnBackLogin", "m_btnExit", "m_btnHelp", "m_btnModifyPassword"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(tick("m_btnMusicTick")->isEnabled());
    // This point lies outside the picture, which is centred on (240, 160), so it must stay open.
    tapAt(engine::Point(10, 10));
    EXPECT_TRUE(settings->getHelpPicture()->isVisible()) << "a touch outside it";
    // The tick lies under the picture: the touch closes the picture, the tick stays as it was.
    tap(tick("m_btnMusicTick"));
    EXPECT_TRUE(SaveData::sharedData()->isMusicEnabled()) << "a disabled tick does nothing";
    EXPECT_FALSE(settings->getHelpPicture()->isVisible());
    EXPECT_TRUE(item("m_btnCloseSet")->isEnabled());
    EXPECT_TRUE(tick("m_btnMusicTick")->isEnabled());
}

TEST_F(SettingSceneTest, ThePasswordLayerShowsEmptyAndCancelHidesIt) {
    SettingScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tap(item("m_btnModifyPassword"));
    EXPECT_TRUE(settings->getModifyPasswordLayer()->isVisible());
    // While the layer is up the overlay can't be closed with its button. A test that wants to
    // close the settings has to cancel the layer first.
    EXPECT_FALSE(item("m_btnCloseSet")->isEnabled());
    EXPECT_FALSE(tick("m_btnSoundTick")->isEnabled());
    // Typed through the keyboard, so the field becomes the keyboard's owner, which the touch
    // further down must end. The three letters show as three mask characters.
    ASSERT_TRUE(type(field("m_inputNewPassword"), "abc"));
    EXPECT_EQ(field("m_inputNewPassword")->getDisplayedString(), std::string(engine::TextField::kMaskCharacter) +
                                                                     engine::TextField::kMaskCharacter +
                                                                     engine::TextField::kMaskCharacter);
    // A touch away from both fields takes the keyboard away.
    tapAt(engine::Point(20, 300));
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr);

    tap(item("m_btnCancelPassword"));
    EXPECT_FALSE(settings->getModifyPasswordLayer()->isVisible());
    EXPECT_TRUE(item("m_btnCloseSet")->isEnabled());
    // The field held "abc" when the layer was cancelled. It must come back empty, or an abandoned
    // password would wait for the next opening.
    tap(item("m_btnModifyPassword"));
    EXPECT_EQ(field("m_inputNewPassword")->getString(), "") << "emptied";
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(SettingSceneTest, TheInputFilterTakesTwelveAsciiCharactersAndTheReturnKey) {
    ASSERT_NE(openSettings(), nullptr);
    tap(item("m_btnModifyPassword"));
    engine::TextField* input = field("m_inputNewPassword");

    // Characters go in one by one until one is refused: "abc" stays, the Chinese character is
    // dropped, and type reports false. The refusal brings the dialog and takes the keyboard away.
    EXPECT_FALSE(type(input, "abc中"));
    EXPECT_EQ(input->getString(), "abc");
    EXPECT_THAT(dialogMessages(), ElementsAre("不能包含中文字符!"));
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr) << "the keyboard is gone";
    closeDialog();

    // The field holds 3 characters, so of these 11 the first 9, "d" to "l", fill it to 12 and "m"
    // is refused.
    EXPECT_FALSE(type(input, "defghijklmn"));
    EXPECT_EQ(input->getString(), "abcdefghijkl") << "the thirteenth byte is refused";
    // The field is full at this point, yet the return key must still be let through, or the
    // keyboard could not be closed with it.
    pressReturn();
    EXPECT_EQ(engine::TextField::getKeyboardOwner(), nullptr) << "the return key goes in and closes the keyboard";

    // A run pasted at once counts whole.
    engine::TextField* repeat = field("m_inputConfirmPassword");
    ASSERT_TRUE(type(repeat, "x"));
    // With "x" in the field, 12 more would make 13, so the whole run is refused and not cut to
    // fit. The 11 characters after it make exactly 12 and go in.
    repeat->insertText("abcdefghijkl");
    EXPECT_EQ(repeat->getString(), "x");
    repeat->insertText("abcdefghijk");
    EXPECT_EQ(repeat->getString(), "xabcdefghijk");
}

TEST_F(SettingSceneTest, ThePasswordChecksComeBeforeTheRequest) {
    const std::string longName(30, 'n');
    // The rows follow the order of the checks, and each passes the checks of the rows before it.
    // Exactly one dialog is expected each time, so a failed check must also stop the ones after
    // it.
    struct Case {
        const char* what;
        std::string typed, repeated;
        bool saved;
        const char* dialog;  // nullptr: the request goes out
    } cases[] = {
        {"empty", "", "", true, "请输入新的密码!"},
        {"empty repeat", "abc", "", true, "请再次输入新的密码!"},
        {"different", "abc", "abd", true, "两次输入密码不同,请重新输入!"},
        {"no saved account", "abc", "abc", false, "获取旧密码失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last row doesn't remove the account saved by the earlier ones. It makes a name
        // without a saved record the last active user, so the search for the old password finds
        // nothing.
        if (c.saved)
            saveAccount(kAccount, kOldPassword);
        else
            SaveData::sharedData()->setLastActiveUser("someone else");
        ASSERT_NE(openSettings(), nullptr);
        changePassword(c.typed, c.repeated);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.dialog));
        EXPECT_FALSE(loadingShown());
        closeDialog();
        // A failed check leaves the password layer open with the items below it disabled, so it is
        // cancelled before the close button is pressed.
        tap(item("m_btnCancelPassword"));
        tap(item("m_btnCloseSet"));
    }
    EXPECT_THAT(newBodies(), IsEmpty()) << "nothing was sent";

    // Each text is cut to 24 bytes and its terminator.
    saveAccount(longName, std::string(30, 'o'));
    ASSERT_NE(openSettings(), nullptr);
    changePassword(std::string(30, 'w'), std::string(30, 'w'));
    EXPECT_THAT(newBodies(1),
                ElementsAre(passwordRequest(std::string(24, 'n'), std::string(24, 'o'), std::string(24, 'w'))));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(screen<MainScene>() != nullptr);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(SettingSceneTest, AnAgreedChangeStoresTheTypedPasswordProtectedAndARefusalKeepsTheOld) {
    saveAccount(kAccount, kOldPassword);
    SettingScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    changePassword("newpw1", "newpw1");
    EXPECT_THAT(newBodies(1), ElementsAre(passwordRequest(kAccount, kOldPassword, "newpw1")));
    ASSERT_TRUE(settings->isPasswordChangeOutstanding());
    // Leaving now would take away the overlay that has to store the new password when the answer
    // comes.
    pressBack();
    EXPECT_EQ(findAll<SettingScene>().size(), 1u) << "the back key waits for the answer";
    EXPECT_TRUE(dialogs().empty());

    // A short answer is dropped; the request stays out.
    serverSends(*m_game, game(21, 2));
    EXPECT_TRUE(loggedContaining("password answer of 10 bytes dropped"));
    EXPECT_TRUE(settings->isPasswordChangeOutstanding());
    EXPECT_TRUE(loadingShown());

    // The server's echo is not what is stored.
    answerPassword(0, "echoed");
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(dialogMessages(), ElementsAre("修改密码成功!"));
    EXPECT_FALSE(settings->getModifyPasswordLayer()->isVisible());
    EXPECT_EQ(savedPassword(kAccount), "newpw1");
    EXPECT_EQ(SaveData::sharedData()->getUserList().front().kind, 3) << "the kind is kept";
    // Saved protected: the file never holds it, and it reads back.
    const std::string file = readFile(storePath());
    EXPECT_EQ(file.find("newpw1"), std::string::npos);
    const std::string record = engine::UserDefault::getInstance()->getStringForKey("UserInfo0");
    EXPECT_TRUE(PasswordProtection::isProtected(record.substr(record.rfind(':') + 1))) << record;
    restartStore();
    SaveData::sharedData()->load();
    EXPECT_EQ(savedPassword(kAccount), "newpw1");
    closeDialog();

    // An answer nobody asked for changes nothing.
    answerPassword(0, "unasked");
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(savedPassword(kAccount), "newpw1");

    // A refusal keeps the saved password.
    changePassword("other2", "other2");
    newBodies(1);
    answerPassword(1);
    EXPECT_THAT(dialogMessages(), ElementsAre("修改密码失败!"));
    EXPECT_FALSE(settings->getModifyPasswordLayer()->isVisible());
    EXPECT_EQ(savedPassword(kAccount), "newpw1");
    closeDialog();

    // Any other result only takes the loading dialog away.
    changePassword("third3", "third3");
    newBodies(1);
    // An unknown result ends the waiting without a dialog and leaves the layer open, so the player
    // can press OK again.
    answerPassword(7);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(dialogs().empty());
    EXPECT_TRUE(settings->getModifyPasswordLayer()->isVisible());
    EXPECT_FALSE(settings->isPasswordChangeOutstanding());

    // Covers the old password and the three typed ones, after agreed, refused and unknown answers.
    for (const char* secret : {kOldPassword, "newpw1", "other2", "third3"})
        EXPECT_FALSE(logHolds(secret)) << "the log holds " << secret;
}

TEST_F(SettingSceneTest, AChangeOutWhenTheConnectionGoesDownIsOver) {
    saveAccount(kAccount, kOldPassword);
    SettingScene* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    changePassword("newpw1", "newpw1");
    newBodies(1);
    // The loss is noticed only as the steps run, so the test waits until the change is no longer
    // outstanding.
    m_game->abort();
    ASSERT_TRUE(stepUntil([&] { return !settings->isPasswordChangeOutstanding(); }));
    for (coreframework::CFDialog* d : dialogs()) d->dismiss(0, false);
    stepSeconds(0.2);
    connectGame();
    // The new connection starts its own list of bodies, so the count of those already seen goes
    // back to zero.
    m_seenBodies = 0;
    // An agreement arriving on the new connection belongs to no request, and the old password must
    // stay in the store.
    answerPassword(0);
    EXPECT_EQ(savedPassword(kAccount), kOldPassword);
}

TEST_F(SettingSceneTest, TheReturnToLoginAsksFirstThenLogsOutAndOpensTheLoginScreen) {
    ASSERT_NE(openSettings(), nullptr);
    tap(item("m_btnBackLogin"));
    coreframework::CFDialog* question = onlyDialog();
    ASSERT_NE(question, nullptr);
    // The dialog is known by its tag. Button 0 is 否 (no) and button 1 is 是 (yes), and the presses
    // below rely on that order.
    EXPECT_EQ(question->getTag(), SettingScene::kBackLoginDialogTag);
    EXPECT_EQ(question->getMessageLabel()->getString(), "是否返回登陆？");
    EXPECT_EQ(question->getTitleLabel()->getString(), "提示");
    EXPECT_EQ(question->buttonTitle(0), "否");
    EXPECT_EQ(question->buttonTitle(1), "是");

    tap(question->getButton(0));
    stepSeconds(0.2);
    EXPECT_EQ(findAll<SettingScene>().size(), 1u) << "否 leaves everything as it was";
    EXPECT_THAT(newBodies(), IsEmpty());

    tap(item("m_btnBackLogin"));
    tap(onlyDialog()->getButton(1));
    // The logout goes out as the two bytes 13 and 1. The flags, the player state and the cached
    // town are checked before the login screen is awaited.
    EXPECT_THAT(newBodies(1), ElementsAre(Bytes{13, 1}));
    EXPECT_TRUE(GlobalData::sharedData()->getIgnoreCloseSocket());
    EXPECT_TRUE(GlobalData::sharedData()->getSwitchAccount());
    EXPECT_EQ(GlobalData::sharedData()->getAvatarInfo().silver, 0u) << "the player state is dropped";
    EXPECT_EQ(MainScene::sharedTown(), nullptr) << "the cached town is dropped";
    ASSERT_TRUE(awaitScreen("LoginScene"));
    // The connection ends only after the logout. The ignore flag checked above is what keeps this
    // from showing as a lost connection.
    m_game->abort();
    stepSeconds(0.5);
    EXPECT_TRUE(dialogs().empty()) << "no lost-connection dialog";
}

}  // namespace
