/*
 * Drives the character creation screen against a loopback peer that plays the gateway. A test
 * connects the client, starts the screen, taps controls found by name and then compares the
 * dialogs, the screen's step and the exact message bodies that reached the peer. Answers are sent
 * back through the same connection, usually after the create request has arrived, because the
 * screen treats an answer differently before and after that request.
 */
#include <gmock/gmock.h>

#include "Scenes/Account/CreateScene.h"
#include "engine/core/Director.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextField.h"
#include "scenes/ScenesFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::int64_t kAccount = 31337;
const std::string kD2 = "以武入道，以力破巧。千钧有较高的生命和防御，适合担任前锋位置，保护身后队伍。 ";

class CreateSceneTest : public ScenesTest {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        // The create request and the gateway's answers both carry this ID, so it has to be set
        // before a screen runs.
        GlobalData::sharedData()->setAccountID(kAccount);
    }
    // The gateway connection is open when the screen comes.
    CreateScene* runCreate() {
        // Tests that loop call this once a round. The new connection replaces the old one in
        // m_gateway, so the message counts start again from zero.
        m_gateway = connectGateway();
        runScreen("CreateScene");
        // An EXPECT is used because the ASSERT macros return without a value and do not compile in
        // a function that returns a pointer.
        EXPECT_NE(create(), nullptr);
        return create();
    }
    // Starts the client's connection to the local peer and returns the peer's end of it, which the
    // tests read requests from and send answers on.
    std::shared_ptr<loopback::Connection> connectGateway() {
        coreframework::CFNetwork::sharedNetwork()->connect("127.0.0.1", m_peer.port());
        return awaitClientConnection();
    }
    CreateScene* create() const { return screen<CreateScene>(); }
    engine::MenuItem* item(const std::string& name) const { return findByName<engine::MenuItem>(name); }
    engine::TextField* name() const { return findByName<engine::TextField>("m_playerName"); }
    std::string explain() const { return findByName<engine::LabelTTF>("m_lblExplain")->getString(); }
    // Which role buttons are enabled, in the order of the roles table.
    std::vector<bool> rolesEnabled() const {
        std::vector<bool> out;
        for (const char* n : {"m_maleSwordsman", "m_maleImmortal", "m_maleAlchemist", "m_femaleSwordsman",
                              "m_femaleImmortal", "m_femaleAlchemist"})
            out.push_back(item(n)->isEnabled());
        return out;
    }
    // Sets the text directly instead of typing it, so the field's own typing limits play no part
    // and the button's checks see exactly this name.
    void createWithName(const std::string& text) {
        name()->setString(text);
        tap(item("m_okBtn"));
    }
    // The body is 52 bytes: 2 for the message numbers, 8 for the account, 1 for the head index, 37
    // for the fixed-width name and 4 for the pet ID.
    static Bytes createRequest(std::uint8_t head, const std::string& text, std::uint32_t pet) {
        return Body(11, 5).i64(kAccount).u8(head).text(text, 37).u32(pet);
    }

    std::shared_ptr<loopback::Connection> m_gateway;
};

TEST_F(CreateSceneTest, SetsUpWithTheMaleMiddleRoleAndARandomName) {
    runCreate();
    EXPECT_TRUE(logged("loading.....successed!"));
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_FALSE(name()->getString().empty()) << "a name from the random-name table";
    EXPECT_EQ(name()->getFontSize(), 18.f);
    EXPECT_TRUE(findByName("m_maleMenu")->isVisible());
    EXPECT_FALSE(findByName("m_femaleMenu")->isVisible());
    EXPECT_EQ(create()->getHeadPicIdx(), 2);
    EXPECT_EQ(create()->getPetID(), 2002001);
    EXPECT_EQ(explain(), kD2);
    // The chosen role is the one disabled button. Head indexes count from 1 and this list from 0,
    // so head 2 is the false at position 1.
    EXPECT_EQ(rolesEnabled(), (std::vector<bool>{true, false, true, true, true, true}));
}

TEST_F(CreateSceneTest, RolesAndSexes) {
    runCreate();
    tap(item("m_maleAlchemist"));
    EXPECT_EQ(create()->getHeadPicIdx(), 3);
    EXPECT_EQ(create()->getPetID(), 2003001);
    EXPECT_EQ(rolesEnabled(), (std::vector<bool>{true, true, false, true, true, true}));
    // Drops the lines logged so far, so that the count below covers just the two presses that
    // follow.
    clearLog();
    tap(item("m_maleSwordsman"));
    // Choosing a role disables its button, so it has to be enabled again by hand before a second
    // tap can reach it.
    item("m_maleSwordsman")->setEnabled(true);  // a second press of the chosen role
    tap(item("m_maleSwordsman"));
    EXPECT_EQ(create()->getHeadPicIdx(), 1);
    EXPECT_EQ(create()->getPetID(), 2004001);
    const std::vector<std::string> lines = logLines();
    // Two equal lines show that the handler ran for both presses, though the second changed
    // nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "petID: 2004001, headPicIdx: 1"), 2);

    // Switching sex selects that sex's middle role. Female heads follow the three male ones, so
    // the middle goes from 2 to 5 and the alchemist from 3 to 6; for these two roles the pet ID
    // grows by 10000.
    tap(item("m_femaleBtn"));
    EXPECT_FALSE(findByName("m_maleMenu")->isVisible());
    EXPECT_TRUE(findByName("m_femaleMenu")->isVisible());
    EXPECT_FALSE(item("m_femaleBtn")->isEnabled());
    EXPECT_TRUE(item("m_maleBtn")->isEnabled());
    EXPECT_EQ(create()->getHeadPicIdx(), 5);
    EXPECT_EQ(create()->getPetID(), 2012001);
    tap(item("m_femaleAlchemist"));
    EXPECT_EQ(create()->getHeadPicIdx(), 6);
    EXPECT_EQ(create()->getPetID(), 2013001);

    // The female alchemist is chosen at this point, so keeping the same position would give head
    // 3. Getting 2 proves the reset to the middle.
    tap(item("m_maleBtn"));
    EXPECT_EQ(create()->getHeadPicIdx(), 2) << "back to the male middle role whatever was chosen";
    EXPECT_EQ(create()->getPetID(), 2002001);
    EXPECT_EQ(explain(), kD2);
}

TEST_F(CreateSceneTest, TheRandomButtonDrawsANewName) {
    runCreate();
    // The screen already starts with a random name. Emptying the field first makes any text found
    // afterwards the button's work, without comparing two draws that could be equal.
    name()->setString("");
    tap(item("m_randBtn"));
    EXPECT_FALSE(name()->getString().empty());
}

// A Chinese character counts as 2 units and an ASCII letter as 1, so five characters and "ab" give
// 5 * 2 + 2 = 12. A character cut short still counts as 2: "ab" with one stray lead byte gives 1 +
// 1 + 2 = 4.
TEST_F(CreateSceneTest, NameUnits) {
    struct Case {
        std::string name;
        int units;
    } cases[] = {
        {"张三李四王五", 12},          {"张三李四王五赵", 14},     {"abcdefghijkl", 12}, {"abcdefghijklm", 13},
        {"张三李四王ab", 12},          {std::string("ab\xe5"), 4},  // a character cut short at the end
        {std::string("a\xe5\xbc"), 3},                              // likewise, two of its three bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateScene::nameUnits(c.name), c.units);
    }
}

// The second name is just 8 units long, so its refusal cannot come from the length rule. The last
// two have 14 and 13 units, the nearest values above the limit of 12 for pure Chinese and pure
// ASCII.
TEST_F(CreateSceneTest, TheCreateButtonChecksInOrder) {
    runCreate();
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"", "请输入名字！"},
        {"abfuckcd", "您的输入包含敏感词，请重新输入！"},
        {"张三李四王五赵", "名字不能超过6个汉字或12个英文！"},
        {"abcdefghijklm", "名字不能超过6个汉字或12个英文！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        createWithName(c.name);
        EXPECT_THAT(dialogMessages(), ElementsAre(c.message));
        // The dialog must be gone before the next name is tried, since each round expects exactly
        // one message.
        dialogs()[0]->dismiss(0, false);
        stepFrames(10);
    }
    // Gives a request that was sent by mistake time to reach the peer before the check that
    // nothing arrived.
    stepFrames(5);
    EXPECT_TRUE(bodies(*m_gateway).empty());
}

// Each of the three names measures exactly 12 units, the largest size allowed. The female role is
// picked first so that head 5 and pet 2012001 differ from the starting values, which shows that
// the request carries the current choice.
TEST_F(CreateSceneTest, ValidNamesAreSentExactly) {
    for (const std::string& text :
         {std::string("张三李四王五"), std::string("abcdefghijkl"), std::string("张三李四王ab")}) {
        SCOPED_TRACE(text);
        runCreate();
        tap(item("m_femaleBtn"));
        createWithName(text);
        EXPECT_THAT(dialogMessages(), IsEmpty());
        EXPECT_TRUE(loadingShown());
        EXPECT_THAT(awaitBodies(*m_gateway, 1), ElementsAre(createRequest(5, text, 2012001)));
        // The loading dialog is a shared object that outlives the round, so it is closed here
        // before the next screen starts.
        LoadingDialog::sharedDialog()->dismiss(0, false);
    }
}

// Results 1, 2 and 3 each bring a dialog and put the screen back to choosing. Results 0 and 7 show
// nothing and count as created, so a code without a message of its own is taken as success.
TEST_F(CreateSceneTest, RefusedNamesShowTheirDialogAndTheNameCanBeChanged) {
    struct Case {
        std::uint8_t result;
        std::vector<std::string> messages;
    } cases[] = {{1, {"名字重复"}}, {2, {"非法字符"}}, {3, {"异常"}}, {0, {}}, {7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        runCreate();
        createWithName("hero");
        // The answer may go out only after the request has arrived, when the screen is waiting for
        // it.
        awaitBodies(*m_gateway, 1);
        serverSends(*m_gateway, Body(11, 6).i64(kAccount).u8(c.result));
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(dialogMessages(), c.messages);
        EXPECT_TRUE(logged("llAccountID: 31337"));
        for (coreframework::CFDialog* d : dialogs()) {
            EXPECT_EQ(d->buttonTitle(0), "OK");
            EXPECT_EQ(d->buttonTitle(1), "Cancel");
            d->dismiss(0, false);
        }
        stepFrames(10);
        const bool refused = !c.messages.empty();
        EXPECT_EQ(create()->getStep(), refused ? CreateScene::Step::Choosing : CreateScene::Step::Created);
        if (refused) {
            // The second request uses the same connection, so the peer then holds two bodies: the
            // refused one and this one.
            createWithName("hero2");
            EXPECT_EQ(awaitBodies(*m_gateway, 2).size(), 2u) << "a second try goes out";
        }
    }
}

// Both answers end after the account ID, 2 + 8 = 10 bytes, so the result byte is absent. The
// screen must neither read past the end nor take the answer as a result: it stays in the creating
// step with the loading dialog up.
TEST_F(CreateSceneTest, ShortAnswersAreLoggedAndDropped) {
    runCreate();
    ASSERT_TRUE(m_gateway);
    createWithName("hero");
    awaitBodies(*m_gateway, 1);
    serverSends(*m_gateway, Body(11, 6).i64(kAccount));
    serverSends(*m_gateway, Body(11, 3).i64(kAccount));
    stepFrames(10);
    EXPECT_TRUE(loggedContaining("creation answer of 10 bytes dropped"));
    EXPECT_TRUE(loggedContaining("gateway login answer of 10 bytes dropped"));
    EXPECT_EQ(create()->getStep(), CreateScene::Step::Creating);
    EXPECT_TRUE(loadingShown());
    EXPECT_THAT(dialogMessages(), IsEmpty());
    EXPECT_EQ(bodies(*m_gateway).size(), 1u);
}

TEST_F(CreateSceneTest, AnswersWhileAnotherSceneRunsAreIgnored) {
    runCreate();
    ASSERT_TRUE(m_gateway);
    // The pointer is taken while the screen is the running one, because its step is checked after
    // another scene has been pushed over it.
    CreateScene* screen = create();
    createWithName("hero");
    awaitBodies(*m_gateway, 1);
    director()->pushScene(engine::Scene::create());
    stepFrames(2);
    // Result 1 would normally open the duplicate name dialog and return the screen to choosing, so
    // a handled answer could not go unnoticed.
    serverSends(*m_gateway, Body(11, 6).i64(kAccount).u8(1));
    stepFrames(10);
    EXPECT_EQ(screen->getStep(), CreateScene::Step::Creating);
    EXPECT_THAT(dialogMessages(), IsEmpty());
}

// Runs the whole exchange twice: create request, creation answer, gateway login answer, enter
// request and then the message after which the next screen appears. The rounds differ in one
// mission record, which decides between the world map and the town.
TEST_F(CreateSceneTest, EnteringTheGameAfterCreation) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "the tutorial forces the world map" : "the town");
        GlobalData::sharedData()->clear();
        if (forced) {
            SMissionInfo first{};
            first.kind = 1;
            first.state = 0;
            first.missionId = 100001;
            GlobalData::sharedData()->addMissionInfo(first);
        }
        GlobalData::sharedData()->addPetInfo(2004001);  // eggs do not count here
        runCreate();
        // A login answer that comes before the creation must not be replied to, even though its
        // result byte is the 0 that is accepted later.
        serverSends(*m_gateway, Body(11, 3).i64(kAccount).u8(0).text("early", 37));
        stepFrames(5);
        EXPECT_TRUE(bodies(*m_gateway).empty()) << "no answer before the creation";
        createWithName("hero");
        awaitBodies(*m_gateway, 1);
        serverSends(*m_gateway, Body(11, 6).i64(kAccount).u8(0));
        // Result 1 leaves the body count at 1, the create request alone. The same message with
        // result 0 then draws the enter request, which is the second body and so has index 1.
        serverSends(*m_gateway, Body(11, 3).i64(kAccount).u8(1).text("hero", 37));
        stepFrames(5);
        EXPECT_EQ(bodies(*m_gateway).size(), 1u) << "a create-new answer is ignored";
        serverSends(*m_gateway, Body(11, 3).i64(kAccount).u8(0).text("hero", 37));
        EXPECT_THAT(awaitBodies(*m_gateway, 2)[1], Body(11, 1).bytes());
        serverSends(*m_gateway, Body(21, 84).zeros(8));
        ASSERT_TRUE(awaitScreen(forced ? "WorldMapScene" : "MainScene"));
        // Ends this round's scene and connection, so the next round starts with its own.
        director()->reset();
        stepFrames(2);
        coreframework::CFNetwork::sharedNetwork()->disconnect();
        m_peer.awaitConnection(loopback::Millis(0));
    }
}

TEST_F(CreateSceneTest, TheBackKeyLeavesOnceTheNoticeIsWritten) {
    runCreate();
    pressBack();
    EXPECT_TRUE(GlobalData::sharedData()->getSwitchAccount());
    // The notice has a 2-byte body but takes 4 bytes on the wire, so the wait counts 4.
    ASSERT_TRUE(m_gateway->awaitReceived(4));
    EXPECT_THAT(bodies(*m_gateway), ElementsAre(Body(2, 1).bytes()));
    ASSERT_TRUE(awaitScreen("LoginScene"));
    EXPECT_FALSE(GlobalData::sharedData()->getIgnoreCloseSocket());
}

// Leaves with the keyboard still open, which the back button has to close itself besides sending
// the same notice as the back key.
TEST_F(CreateSceneTest, TheBackButtonClosesTheKeyboardAndLeaves) {
    runCreate();
    tap(name());
    ASSERT_TRUE(name()->isAttachedWithIME());
    tap(item("m_backBtn"));
    EXPECT_FALSE(name()->isAttachedWithIME());
    ASSERT_TRUE(m_gateway->awaitReceived(4));
    EXPECT_THAT(bodies(*m_gateway), ElementsAre(Body(2, 1).bytes()));
    ASSERT_TRUE(awaitScreen("LoginScene"));
}

TEST_F(CreateSceneTest, TheNameFieldTakesTextUntilItIsFullAndTheKeyboardLiftsTheScreen) {
    runCreate();
    name()->setString("");
    tap(name());
    ASSERT_TRUE(name()->isAttachedWithIME());
    // Lets the lift finish before the position is compared.
    stepSeconds(0.2);
    EXPECT_EQ(create()->getPosition(), engine::Point(0, 120));
    // 160 points of field at 18 points a Chinese character: the ninth fills it.
    EXPECT_FALSE(type(name(), "一二三四五六七八九十"));
    // Eight characters take 144 points, still under 160, so a ninth is let in and brings the width
    // to 162. The tenth is refused, which is why type returns false.
    EXPECT_EQ(name()->getString(), "一二三四五六七八九");
    pressReturn();
    EXPECT_FALSE(name()->isAttachedWithIME()) << "the line feed passes in a full field";
    stepSeconds(0.2);
    EXPECT_EQ(create()->getPosition(), engine::Point(0, 0));
    // Nine characters are 18 units. The field's width lets them in, and the create button's limit
    // of 12 refuses them.
    createWithName(name()->getString());
    EXPECT_THAT(dialogMessages(), ElementsAre("名字不能超过6个汉字或12个英文！"));
}

TEST_F(CreateSceneTest, ATouchOutsideTheNameClosesItsKeyboard) {
    runCreate();
    tap(name());
    ASSERT_TRUE(name()->isAttachedWithIME());
    tapAt(engine::Point(460, 20));
    EXPECT_FALSE(name()->isAttachedWithIME());
}

}  // namespace
