// The team battle lobby over a scripted peer: the stage panel, the team list
// as the replies and pushes merge it, its order and selection, the modes and
// their buttons, the requests and their checks, the members, the call for
// team mates and its lock, and the battle entry.
#include "CoreFramework/CFDatePlatform.h"
#include "Scenes/Battles/TeamBattleScene.h"
#include "scenes/Battles/FightFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr std::uint32_t kStage = 500001;  // map 22001: 10 vigour
constexpr std::uint32_t kArea = 1004;     // 东海之滨

// A team as the scripted peer describes it. The order value is the sort key, smaller first, and
// the two defaults let a case leave out the name and the portrait when they do not matter.
struct Team {
    std::uint32_t id;
    std::uint8_t members;
    std::uint32_t order;
    std::string name = "队伍";
    std::uint8_t portrait = 1;
};

// One member record of a team. The kind goes out as a single byte, and the level is what the cell
// shows, as in "LV: 12".
struct Member {
    std::uint8_t kind;
    std::string name;
    std::uint16_t level;
};

// Plays the server's side of the lobby. The static builders write its messages field by field,
// openWith brings a lobby to an answered list, and the shown... helpers read back what is on the
// stage. The date of the last call for team mates is static and outlives a lobby, so it is reset
// before and after a test.
class TeamBattleSceneTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        TeamBattleScene::resetReqTeamDate();
        setNow({2026, 3, 1, 10, 0, 0});
        GlobalData::sharedData()->setBattleEnterAreaID(kArea);
        connectGame();
    }
    void TearDown() override {
        TeamBattleScene::resetReqTeamDate();
        coreframework::CFDatePlatform::setSource(nullptr);
        FightTest::TearDown();
    }
    // Fixes the phone's date. The source holds a copy and returns the same moment until the next
    // call, so stepping frames does not move this clock.
    static void setNow(const coreframework::CFDeviceDate& date) {
        coreframework::CFDatePlatform::setSource([date] { return std::optional<coreframework::CFDeviceDate>(date); });
    }

    // The lobby as the hub hands it over: the stage, then the area, then on the stage.
    TeamBattleScene* runLobby() {
        engine::Scene* scene = SceneRegistry::create("TeamBattleScene");
        auto* lobby = scene ? dynamic_cast<TeamBattleScene*>(scene->getChildAt(0)) : nullptr;
        // An EXPECT followed by a return, because ASSERT can leave only functions that return
        // nothing. A caller gets nullptr and the failure is already on record.
        EXPECT_NE(lobby, nullptr);
        if (!lobby) return nullptr;
        lobby->setPVEID(kStage);
        lobby->setAreaInfo(GlobalData::sharedData()->getAreaInfo(kArea));
        runScene(scene);
        return lobby;
    }
    TeamBattleScene* lobby() const { return screen<TeamBattleScene>(); }
    // The lobby opened and its list answered.
    TeamBattleScene* openWith(const std::vector<Team>& teams) {
        TeamBattleScene* opened = runLobby();
        // Takes the list request that the opening sends. Left unread, it would turn up among the
        // bodies a test compares later.
        newBodies(1);
        reply(teamList(teams));
        return opened;
    }

    // One entry of the list reply: id, portrait, name in a fixed field of 37 bytes, member count,
    // order, which makes 4 + 1 + 37 + 1 + 4 = 47 bytes. The change push has the same fields in
    // another sequence.
    static Body brief(Body body, const Team& t) {
        return body.u32(t.id).u8(t.portrait).text(t.name, 37).u8(t.members).u32(t.order);
    }
    // The argument n is the count the message announces. At -1 it is the true one; another value
    // makes a message that promises more or fewer teams than it holds.
    static Body teamList(const std::vector<Team>& teams, int n = -1) {
        Body body = game(34, 1).u8(static_cast<std::uint8_t>(n < 0 ? teams.size() : static_cast<std::size_t>(n)));
        for (const Team& t : teams) body = brief(body, t);
        return body;
    }
    // Appends 40 bytes per member: kind 1, name 37, level 2.
    static Body withMembers(Body body, const std::vector<Member>& members) {
        for (const Member& m : members) body.u8(m.kind).text(m.name, 37).u16(m.level);
        return body;
    }
    // The answer to creating a team: result, team, count, leader flag. The push below has the flag
    // before the count, so the two headers cannot be shared. As in teamList, n can announce a
    // false count.
    static Body created(std::uint8_t result, std::uint32_t team, std::uint8_t leader,
                        const std::vector<Member>& members, int n = -1) {
        Body body =
            game(34, 3).u8(result).u32(team).u8(static_cast<std::uint8_t>(n < 0 ? members.size() : n)).u8(leader);
        return withMembers(body, members);
    }
    static Body membersPush(std::uint32_t team, std::uint8_t leader, const std::vector<Member>& members, int n = -1) {
        Body body = game(34, 11).u32(team).u8(leader).u8(static_cast<std::uint8_t>(n < 0 ? members.size() : n));
        return withMembers(body, members);
    }
    static Body change(std::uint8_t what, const Team& t) {
        // Here the name comes last and without padding: its own bytes and one closing zero. The
        // size of the message therefore depends on the name, unlike an entry of the list reply.
        Body body = game(34, 13).u8(what).u32(t.id).u8(t.members).u32(t.order).u8(t.portrait);
        body.text(t.name, t.name.size() + 1);
        return body;
    }

    // The team ids from the top of the list, and which cell is shown selected.
    std::vector<std::uint32_t> shownTeams() const {
        // Reads the order from the screen, not from the list of cells, whose last object is the
        // top one. The height is that of the menu around the cell, and a greater y is further up,
        // hence the descending sort.
        std::vector<std::pair<float, std::uint32_t>> cells;
        for (engine::Ref* object : *lobby()->getTeamCells()) {
            auto* cell = dynamic_cast<engine::MenuItem*>(object);
            cells.emplace_back(cell->getParent()->getPosition().y, static_cast<std::uint32_t>(cell->getTag()));
        }
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::uint32_t> ids;
        for (const auto& c : cells) ids.push_back(c.second);
        return ids;
    }
    // Names come out in the fixed order of this loop, so an expected list has to follow it too:
    // create, join, dismiss, start, exit.
    std::vector<std::string> shownButtons() const {
        std::vector<std::string> out;
        for (const char* name :
             {"m_btnCreateTeam", "m_btnJoinTeam", "m_btnDismissTeam", "m_btnStartBattle", "m_btnExitTeam"})
            if (item(name)->isVisible()) out.push_back(name);
        return out;
    }
    // Returns nullptr both for no dialog and for more than one, so a test cannot close the wrong
    // dialog by accident.
    coreframework::CFDialog* onlyDialog() const {
        const std::vector<coreframework::CFDialog*> shownNow = dialogs();
        return shownNow.size() == 1 ? shownNow.front() : nullptr;
    }
    // Into the player's own team as its leader, with `others` besides.
    void leadTeam(std::uint32_t team, const std::vector<Member>& others = {}) {
        // The player goes in first, and the flag 1 in the push marks them as the leader. With
        // `others` left out it is a team of one.
        std::vector<Member> members{{1, kName, 12}};
        members.insert(members.end(), others.begin(), others.end());
        reply(membersPush(team, 1, members));
    }
};

TEST_F(TeamBattleSceneTest, TheExchangeSortPutsSmallerValuesFirstAndNeverMovesAFullTeamDown) {
    struct Case {
        const char* what;
        std::vector<Team> teams;
        std::vector<std::uint32_t> order;  // ids from the top
    };
    // In the first case the orders 5, 3, 9 become 3, 5, 9, which gives the ids 2, 1, 3. In the
    // second, team 1 has three members and is full, so it keeps the top although its 5 is greater
    // than the 3 below it.
    const std::vector<Case> cases = {
        {"counts 1, 1, 1", {{1, 1, 5}, {2, 1, 3}, {3, 1, 9}}, {2, 1, 3}},
        {"counts 3, 1, 1", {{1, 3, 5}, {2, 1, 3}, {3, 1, 9}}, {1, 2, 3}},
        {"already in order", {{1, 1, 1}, {2, 2, 2}}, {1, 2}},
        {"one", {{7, 3, 0}}, {7}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<STeamBriefInfo> teams;
        for (const Team& t : c.teams) {
            // Zeroed first, since only the three fields that matter to the sort are filled in.
            STeamBriefInfo b{};
            b.teamId = t.id;
            b.memberCount = t.members;
            b.order = t.order;
            teams.push_back(b);
        }
        TeamBattleScene::sortTeams(teams);
        std::vector<std::uint32_t> ids;
        for (const STeamBriefInfo& t : teams) ids.push_back(t.teamId);
        EXPECT_EQ(ids, c.order);
    }
}

TEST_F(TeamBattleSceneTest, OpeningFillsTheStagePanelAndAsksForTheTeams) {
    TeamBattleScene* opened = runLobby();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(messageBoxes().empty()) << "every member is bound with its kind";
    // The request is the message's two-byte head, eight zeros and the stage. Exactly one may go
    // out, although the lobby is handed both a stage and an area.
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 0).zeros(8).u32(kStage).bytes()));
    EXPECT_TRUE(loadingShown());
    // The map is found from the stage: 500001 leads to 22001, and the costs and rewards shown
    // below belong to it.
    EXPECT_EQ(opened->getMapID(), 22001u);
    EXPECT_EQ(labelText("m_lblTagName"), "组队副本·1");
    EXPECT_EQ(labelText("m_lblTagLv"), "30");
    EXPECT_EQ(labelText("m_lblDescription"), "组队挑战");
    EXPECT_EQ(labelText("m_lblReward"), "300 经验\n800 银两\n50 武魂\n");
    EXPECT_EQ(labelText("m_lblCostValue"), "10");
    EXPECT_EQ(labelText("m_lblCostType"), "消耗活力：");
    EXPECT_EQ(labelText("m_lblDropItem"), "有概率掉落");
    EXPECT_EQ(findAll<NPCIcon>(findByName("m_spTagIcon")).size(), 1u);
    EXPECT_TRUE(findByName("m_spRewards")->isVisible());
    EXPECT_EQ(findAll<ItemIcon>(findByName("m_ndRewardItem")).size(), 1u);
    EXPECT_THAT(shownButtons(), ElementsAre("m_btnCreateTeam", "m_btnJoinTeam"));
    EXPECT_TRUE(item("m_btnReqTeam")->isEnabled());
}

TEST_F(TeamBattleSceneTest, TheListShowsTheTeamsInOrderWithTheTopOneSelected) {
    TeamBattleScene* opened = openWith({{11, 3, 5, "满员队"}, {12, 1, 3}, {13, 1, 9}});
    EXPECT_FALSE(loadingShown());
    EXPECT_THAT(shownTeams(), ElementsAre(11u, 12u, 13u));
    EXPECT_EQ(opened->getSelectedTeam(), 11u);
    engine::ScrollView* view = opened->getTeamView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), opened);
    EXPECT_EQ(view->getPosition(), engine::Point(18, 40));
    EXPECT_EQ(view->getViewSize(), engine::Size(150, 215));
    // Three rows of 51 with two gaps of 4 make 161.
    EXPECT_EQ(view->getContentSize(), engine::Size(150, 51 * 3 + 4 * 2));
    // The content is lower than the view, so it is raised by 215 - 161 = 54 to make the list start
    // at the top edge and not at the bottom.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 215 - (51 * 3 + 4 * 2)));
    // Changed: rows of 51 four apart, the last one ending at the container's bottom.
    std::vector<float> ys;
    for (engine::Ref* object : *opened->getTeamCells())
        ys.push_back(dynamic_cast<engine::Node*>(object)->getParent()->getPosition().y);
    std::sort(ys.begin(), ys.end());
    EXPECT_THAT(ys, ElementsAre(25.5f, 80.5f, 135.5f));
    // The centre of the top row: the container's height less half a row, 161 - 25.5 = 135.5. Each
    // further row lies 55 lower, at 80.5 and 25.5.
    EXPECT_FLOAT_EQ(TeamBattleScene::cellY(161, 0, 51), 135.5f);
    // The selected cell shows its pressed look and cannot be pressed again.
    auto* top = dynamic_cast<engine::MenuItem*>(opened->getTeamCells()->lastObject());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getTag(), 11);
    EXPECT_FALSE(top->isEnabled());
    EXPECT_TRUE(findByText("满员队", top));
    EXPECT_TRUE(findByText("队员: 3/3", top));
    // Another cell's press selects it.
    auto* other = dynamic_cast<engine::MenuItem*>(opened->getTeamCells()->objectAtIndex(0));
    opened->selectTeamCell(other);
    EXPECT_EQ(opened->getSelectedTeam(), static_cast<std::uint32_t>(other->getTag()));
    // Selecting swaps the two states: the new cell is switched off and the old one can be pressed
    // again. Exactly one cell is therefore disabled at a time.
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(top->isEnabled());
}

TEST_F(TeamBattleSceneTest, TheListReplyAndTheChangePushesMergeIntoTheTeams) {
    TeamBattleScene* opened = openWith({{1, 1, 5, "甲"}, {2, 2, 6, "乙"}});
    // A list reply merges: a known id is updated, a new one added, a missing one kept.
    opened->setPVEID(kStage);
    // Handing over the stage again sends a second list request, which is taken here so that the
    // next reply answers it.
    newBodies(1);
    reply(teamList({{2, 1, 1, "乙二", 3}, {3, 1, 7, "丙"}}));
    ASSERT_EQ(opened->getTeams().size(), 3u);
    // Team 2 now has order 1, team 1 keeps its 5 though the reply does not mention it, and team 3
    // comes with 7. The list held by the lobby is in the same order as the screen, so index 0 is
    // team 2.
    EXPECT_THAT(shownTeams(), ElementsAre(2u, 1u, 3u));
    EXPECT_EQ(recordText(opened->getTeams()[0].name), "乙二");
    EXPECT_EQ(opened->getTeams()[0].portrait, 3);

    struct Case {
        const char* what;
        std::uint8_t change;
        Team team;
        std::vector<std::uint32_t> shown;
    };
    // The changes build on one another. Team 4 has order 0 and goes on top; team 1 is sent again
    // with 9 and drops behind team 3 with its 7. The last push is of an unknown kind, so its order
    // of 100 must not move team 4 down.
    const std::vector<Case> cases = {
        {"add", 1, {4, 1, 0, "丁"}, {4, 2, 1, 3}},        {"add a known id", 1, {1, 2, 9, "甲二"}, {4, 2, 3, 1}},
        {"update the count", 3, {3, 3, 0}, {4, 2, 3, 1}}, {"delete", 2, {2, 0, 0}, {4, 3, 1}},
        {"another change", 7, {4, 1, 100}, {4, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reply(change(c.change, c.team));
        EXPECT_EQ(shownTeams(), c.shown);
        EXPECT_EQ(opened->getSelectedTeam(), c.shown.front()) << "every redraw selects the top";
    }
    const auto three = std::find_if(opened->getTeams().begin(), opened->getTeams().end(),
                                    [](const STeamBriefInfo& t) { return t.teamId == 3; });
    ASSERT_NE(three, opened->getTeams().end());
    EXPECT_EQ(three->memberCount, 3);
    // The push carried an order of 0. Had it been taken over, team 3 would have lost its place
    // between team 2 with 1 and team 1 with 9.
    EXPECT_EQ(three->order, 7u) << "an update changes the count alone";
}

TEST_F(TeamBattleSceneTest, TheModesAndTheirButtons) {
    TeamBattleScene* opened = openWith({{1, 1, 5}});
    struct Case {
        const char* what;
        std::function<void()> push;
        std::vector<std::string> buttons;
        bool teamView;
    };
    // The cases run in turn on one lobby. The first must be a member push, because the check of
    // the member view needs it to have been built. The second shows that a change in the team list
    // brings the list back even while the player leads a team.
    const std::vector<Case> cases = {
        {"led",
         [this] {
             leadTeam(9, {{2, "青衫客", 40}});
         },
         {"m_btnDismissTeam", "m_btnStartBattle"},
         false},
        {"a list redraw",
         [this] {
             reply(change(3, {1, 2, 5}));
         },
         {"m_btnCreateTeam", "m_btnJoinTeam"},
         true},
        {"a member",
         [this] {
             reply(membersPush(1, 0, {{4, "踏浪而歌", 30}, {1, kName, 12}}));
         },
         {"m_btnExitTeam"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.push();
        EXPECT_EQ(shownButtons(), c.buttons);
        // The two views share the panel: exactly one of them is visible after each push.
        EXPECT_EQ(opened->getTeamView()->isVisible(), c.teamView);
        ASSERT_NE(opened->getMemberView(), nullptr);
        EXPECT_EQ(opened->getMemberView()->isVisible(), !c.teamView);
    }
    // The last member push named team 1 and two members, replacing team 9 that the player led
    // before.
    EXPECT_EQ(opened->getCurrentTeam(), 1u);
    EXPECT_EQ(opened->getMemberCount(), 2);
    // Back in list mode the team and its count stay.
    reply(change(9, {1, 2, 5}));
    EXPECT_EQ(opened->getCurrentTeam(), 1u);
    EXPECT_EQ(opened->getMemberCount(), 2);
}

TEST_F(TeamBattleSceneTest, OneMemberOfThreeStandsOnTopOverTwoBareCells) {
    TeamBattleScene* opened = openWith({});
    leadTeam(9);
    engine::ScrollView* view = opened->getMemberView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), engine::Size(150, 161));
    // The content is three rows high however many members there are, so the offset is the 215 -
    // 161 = 54 of a list of three teams.
    EXPECT_EQ(view->getContentOffset(), engine::Point(0, 54));
    std::vector<std::pair<float, engine::MenuItem*>> rows;
    // The scroll view holds the menus, and a cell is child 0 of its menu. The menu has the
    // position, the cell the contents, so they are kept as pairs and sorted from the top down.
    for (const engine::RefPtr<engine::Layer>& menu : view->getTouchableChildren())
        rows.emplace_back(menu->getPosition().y, dynamic_cast<engine::MenuItem*>(menu->getChildAt(0)));
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, 135.5f);
    EXPECT_TRUE(findByText(kName, rows[0].second));
    EXPECT_TRUE(findByText("LV: 12", rows[0].second));
    for (int row : {1, 2}) {
        // A free place keeps its frame of three images but carries no text.
        EXPECT_TRUE(findAll<coreframework::CFLabelStroke>(rows[row].second).empty()) << "bare " << row;
        EXPECT_TRUE(findAll<engine::Sprite>(rows[row].second).size() == 3u) << "its three images alone " << row;
    }
    EXPECT_EQ(opened->getMemberCount(), 1);
    // Kept: a member cell's press sets the selected team to its tag.
    opened->selectTeamCell(rows[0].second);
    EXPECT_EQ(opened->getSelectedTeam(), static_cast<std::uint32_t>(rows[0].second->getTag()));
}

TEST_F(TeamBattleSceneTest, CreateAndJoinCheckTheCostsAndSend) {
    struct Case {
        const char* what;
        std::uint32_t vigour, souls, silver;
        const char* alert;  // nullptr: sent
    };
    // The stage costs 10 vigour, so 9 is just too little and 10 just enough. Souls and silver are
    // 0 in both cases and must not stand in the way.
    const std::vector<Case> cases = {
        {"vigour", 9, 0, 0, "活力不够，可用仙石补充！"},
        {"enough", 10, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changeAvatar([&](SAvatarInfoToClient& a) {
            a.vigour = c.vigour;
            a.heroSoul = c.souls;
            a.silver = c.silver;
        });
        // A single team is selected as the top one, which gives the join button its target, team
        // 5.
        openWith({{5, 1, 1}});
        tap(item("m_btnCreateTeam"));
        if (c.alert) {
            EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
            EXPECT_THAT(newBodies(), IsEmpty());
            // The first dialog is closed and given time to go away. Otherwise the second alert
            // would be found next to it and the comparison with one message would fail.
            tap(onlyDialog()->getButton(0));
            stepSeconds(0.3);
            tap(item("m_btnJoinTeam"));
            EXPECT_THAT(dialogMessages(), ElementsAre(c.alert));
            EXPECT_THAT(newBodies(), IsEmpty());
        } else {
            EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 2).zeros(8).u32(kStage).bytes()));
            EXPECT_TRUE(loadingShown());
            // A refusal must end the wait as well; the join button could not be tried next under a
            // loading dialog.
            reply(created(3, 0, 0, {}));
            EXPECT_FALSE(loadingShown());
            EXPECT_EQ(toast(), "人数已满!");
            tap(item("m_btnJoinTeam"));
            // The join request names the stage first and then the team, in contrast to the create
            // request, which has no team yet.
            EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 6).zeros(8).u32(kStage).u32(5).bytes()));
            reply(game(34, 7).u8(0));
            EXPECT_FALSE(loadingShown());
            EXPECT_EQ(toast(), "加入队伍成功!");
            // A successful join drops the selection, so 0 stands for no team selected.
            EXPECT_EQ(lobby()->getSelectedTeam(), 0u);
        }
        // An empty scene and two frames take the lobby down, so the next case starts from one that
        // is newly opened.
        runScene(engine::Scene::create());
        stepFrames(2);
    }
}

TEST_F(TeamBattleSceneTest, JoiningWithoutATeamSelectedIsRefused) {
    // With an empty list there is no top cell to select, so the press must end in the message and
    // send nothing.
    openWith({});
    tap(item("m_btnJoinTeam"));
    EXPECT_THAT(dialogMessages(), ElementsAre("请先选择要加入的队伍！"));
    EXPECT_THAT(newBodies(), IsEmpty());
}

TEST_F(TeamBattleSceneTest, ACreatedTeamLeadsToItsMembersAndTheStartNeedsTwo) {
    TeamBattleScene* opened = openWith({});
    tap(item("m_btnCreateTeam"));
    newBodies(1);
    // Result 0 with the team's id, the leader flag and the player as sole member: this one answer
    // switches the lobby to the member view, without a separate push.
    reply(created(0, 900001, 1, {{1, kName, 12}}));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "创建队伍成功!");
    EXPECT_EQ(opened->getCurrentTeam(), 900001u);
    EXPECT_EQ(opened->getLeaderFlag(), 1);
    EXPECT_THAT(shownButtons(), ElementsAre("m_btnDismissTeam", "m_btnStartBattle"));
    tap(item("m_btnStartBattle"));
    // One member is below the minimum of two, so the start is stopped on the client and no request
    // goes out.
    EXPECT_THAT(dialogMessages(), ElementsAre("队伍人数不足,至少需要2名玩家才能进入战斗!"));
    EXPECT_THAT(newBodies(), IsEmpty());
    tap(onlyDialog()->getButton(0));
    stepSeconds(0.3);

    // The push repeats the whole team and does not just name the newcomer. With two members the
    // start goes through.
    leadTeam(900001, {{3, "青衫客", 40}});
    tap(item("m_btnStartBattle"));
    // The start request carries stage, team and map; the map is the one the lobby found from its
    // stage.
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 14).zeros(8).u32(kStage).u32(900001).u32(22001).bytes()));
    EXPECT_TRUE(loadingShown());
    // A result other than 0 has to release both the loading dialog and the battle entry, or the
    // lobby would go on waiting for a battle that does not come.
    reply(game(34, 15).u8(2));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "网络繁忙!");
    EXPECT_FALSE(opened->getBattleEntry().isWaiting());
}

TEST_F(TeamBattleSceneTest, DismissAndLeaveAnswersEndTheWait) {
    TeamBattleScene* opened = openWith({});
    leadTeam(900001, {{3, "青衫客", 40}});
    tap(item("m_btnDismissTeam"));
    // Dismissing names the team alone, while leaving further down sends the stage as well.
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 4).zeros(8).u32(900001).bytes()));
    // Changed: result 0 takes the loading dialog away though no dismissal push follows.
    reply(game(34, 5).u8(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "解散队伍成功!");
    // The leader's dismissal push asks for the list again.
    reply(game(34, 10).u32(0).u8(1));
    EXPECT_EQ(toast(), "队长解散队伍!");
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 0).zeros(8).u32(kStage).bytes()));
    // Answers the request that the push caused, so that the check after the next push starts with
    // nothing outstanding.
    reply(teamList({}));
    reply(game(34, 10).u32(0).u8(0));
    EXPECT_THAT(newBodies(), IsEmpty()) << "not by the leader: nothing";

    reply(membersPush(1, 0, {{4, "踏浪而歌", 30}, {1, kName, 12}}));
    tap(item("m_btnExitTeam"));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 8).zeros(8).u32(kStage).u32(1).bytes()));
    // The refusal leaves the player in the team, so the exit button can be pressed a second time.
    reply(game(34, 9).u8(1));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(toast(), "参数错误!");
    tap(item("m_btnExitTeam"));
    newBodies(1);
    // Success sends the player back to the list, which is asked for again; that is why a loading
    // dialog is up once more.
    reply(game(34, 9).u8(0));
    EXPECT_EQ(toast(), "退出队伍成功!");
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 0).zeros(8).u32(kStage).bytes()));
    EXPECT_TRUE(loadingShown()) << "the list is asked for again";
    (void)opened;
}

TEST_F(TeamBattleSceneTest, ShortAndOversizedMessagesAreReadOnlyAsFarAsTheyHold) {
    TeamBattleScene* opened = runLobby();
    newBodies(1);
    reply(game(34, 1));  // 10 bytes
    EXPECT_TRUE(loadingShown()) << "dropped; still waiting";
    // Three announced, one held.
    reply(teamList({{1, 1, 5}}, 3));
    // The announced count is not trusted: the lobby reads as many whole entries as the message
    // holds, here one of three, and logs the difference.
    EXPECT_EQ(opened->getTeams().size(), 1u);
    EXPECT_TRUE(loggedContaining("1 of the 3 teams announced are read"));
    // Five members announced and held: three.
    const std::vector<Member> five = {{1, "一", 1}, {2, "二", 2}, {3, "三", 3}, {4, "四", 4}, {5, "五", 5}};
    reply(membersPush(7, 1, five));
    // A team has three places, so the fourth and fifth record are left out although the message
    // really contains them.
    EXPECT_EQ(opened->getMemberCount(), 3);
    // Two announced, one held.
    reply(membersPush(7, 1, {{1, "一", 1}}, 2));
    EXPECT_EQ(opened->getMemberCount(), 1);
    // The head of 10 bytes, the team's 4 and the flag's 1 make 15; the count is missing. The push
    // is dropped whole, so the team and its one member stay as they were.
    reply(game(34, 11).u32(7).u8(1));  // 15 bytes
    EXPECT_TRUE(loggedContaining("members of 15 bytes dropped"));
    // A name that runs past its field and the message: 36 bytes of whole characters.
    const std::string long20 = "一二三四五六七八九十一二三四五六七八九十";  // 60 bytes, no 0
    // The name begins after 21 bytes and has no closing zero. Its field of 37 leaves room for 36
    // bytes and the zero, which is exactly 12 characters of 3 bytes.
    reply(game(34, 13).u8(1).u32(8).u8(1).u32(0).u8(2).text(long20, long20.size()));
    const auto added = std::find_if(opened->getTeams().begin(), opened->getTeams().end(),
                                    [](const STeamBriefInfo& t) { return t.teamId == 8; });
    ASSERT_NE(added, opened->getTeams().end());
    EXPECT_EQ(recordText(added->name), long20.substr(0, 36));
    // 10 + 1 + 4 + 1 + 4 = 20 bytes: the portrait, the next field, is already missing.
    reply(game(34, 13).u8(1).u32(9).u8(1).u32(0));  // 20 bytes
    EXPECT_TRUE(loggedContaining("team change of 20 bytes dropped"));
    // A create answer of 11 bytes with result 0 ends the wait but builds nothing.
    tap(item("m_btnCreateTeam"));
    newBodies(1);
    // 11 bytes are enough for the result but not for the team. The wait ends on the result, while
    // the lobby keeps team 7 from the earlier push.
    reply(game(34, 3).u8(0));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(loggedContaining("new team of 11 bytes dropped"));
    EXPECT_EQ(opened->getCurrentTeam(), 7u);
    // An answer nobody asked for is not taken.
    reply(game(34, 7).u8(0));
    EXPECT_NE(toast(), "加入队伍成功!");
}

TEST_F(TeamBattleSceneTest, TheCallForTeamMatesIsAWorldLine) {
    openWith({});
    tap(item("m_btnReqTeam"));
    const std::vector<Bytes> sent = newBodies(1);
    ASSERT_EQ(sent.size(), 1u);
    const std::string text = "我在东海之滨组队战役，请诸位仙友前来相助！";
    // The length counts the closing zero, hence the size plus one. The message has a fixed size
    // whatever the text: 2 + 8 + 2 + 1 + 37 + 150 = 200 bytes.
    Body expected = Body(24, 0).zeros(8).u16(static_cast<std::uint16_t>(text.size() + 1)).u8(0);
    expected.zeros(37).text(text, 150);
    EXPECT_EQ(sent[0], expected.bytes());
    EXPECT_EQ(sent[0].size(), 200u);
    // The call does not wait for an answer. It locks its button at once and remembers the date,
    // which a later lobby uses to decide whether the lock still holds.
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(item("m_btnReqTeam")->isEnabled());
    EXPECT_NE(TeamBattleScene::getReqTeamDate(), nullptr);
}

TEST_F(TeamBattleSceneTest, WithoutThePhonesDateTheCallRestsWhileTheLobbyIsOpen) {
    // The source answers, but with no date. The call still goes out, yet nothing can be
    // remembered, so the lock lasts as long as this lobby and the next one starts with the button
    // enabled.
    coreframework::CFDatePlatform::setSource([] { return std::optional<coreframework::CFDeviceDate>(); });
    openWith({});
    tap(item("m_btnReqTeam"));
    EXPECT_EQ(newBodies(1).size(), 1u);
    EXPECT_FALSE(item("m_btnReqTeam")->isEnabled());
    EXPECT_EQ(TeamBattleScene::getReqTeamDate(), nullptr);
    runScene(engine::Scene::create());
    stepFrames(2);
    openWith({});
    EXPECT_TRUE(item("m_btnReqTeam")->isEnabled());
}

TEST_F(TeamBattleSceneTest, ALongAreaNameIsCutAtAWholeCharacter) {
    // Changed: the text stops at a character boundary within 149 bytes; the length counts what is sent.
    std::string name;
    // 60 characters of 3 bytes are 180 bytes, which is over the limit before the rest of the
    // sentence is added.
    for (int i = 0; i < 60; ++i) name += "海";
    const std::string full = TeamBattleScene::reqTeamText(name);
    ASSERT_GT(full.size(), 149u);
    TeamBattleScene* opened = openWith({});
    GLOBAL_AREA_INFO area = GlobalData::sharedData()->getAreaInfo(kArea);
    // Cleared first so that nothing of the shorter old name takes part in the comparison.
    std::memset(area.AreaName, 0, sizeof area.AreaName);
    std::memcpy(area.AreaName, name.data(), name.size());
    opened->setAreaInfo(area);
    tap(item("m_btnReqTeam"));
    const std::vector<Bytes> sent = newBodies(1);
    ASSERT_EQ(sent.size(), 1u);
    // Reads the sent bytes at fixed places: the length at 10, after the head and its zeros, and
    // the text at 50, after the length, one byte and the 37 zeros.
    const coreframework::CFMessageReader in(sent[0].data(), sent[0].size());
    const std::string text = in.text(50, 150);
    // 149 bytes would end inside the 50th character, as 49 characters take 147 and 50 take 150.
    // The cut goes back to 147, and the length sent is 148 with the closing zero.
    EXPECT_EQ(text.size(), 147u) << "49 characters of 3 bytes";
    EXPECT_EQ(text, full.substr(0, 147));
    EXPECT_EQ(in.u16(10), 148);
}

TEST_F(TeamBattleSceneTest, TheRecruitLockLastsFiveMinutesOfTheWholeDifference) {
    struct Case {
        const char* what;
        coreframework::CFDeviceDate later;
        bool enabled;
    };
    // All times are measured from 10:00:00 on 1 March. 299 seconds are still locked, 300 are not.
    // The last two have small minute fields, 2 and 1, and come out right only if hours and days
    // are counted too.
    const std::vector<Case> cases = {
        {"4 min 59 s", {2026, 3, 1, 10, 4, 59}, false},
        {"5 min", {2026, 3, 1, 10, 5, 0}, true},
        // Changed: the minutes field alone (2) would lock again.
        {"1 h 2 min", {2026, 3, 1, 11, 2, 0}, true},
        {"a day and a minute", {2026, 3, 2, 10, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The date is static, so a lock left by the case before would otherwise disable the button
        // before the call is made.
        TeamBattleScene::resetReqTeamDate();
        setNow({2026, 3, 1, 10, 0, 0});
        openWith({});
        tap(item("m_btnReqTeam"));
        newBodies(1);
        EXPECT_FALSE(item("m_btnReqTeam")->isEnabled());
        // The lock is tested again only when a lobby opens or after a call.
        setNow(c.later);
        // Time alone does not release the button in an open lobby, even when the date is already
        // past the five minutes.
        stepSeconds(0.5);
        EXPECT_FALSE(item("m_btnReqTeam")->isEnabled());
        runScene(engine::Scene::create());
        stepFrames(2);
        openWith({});
        EXPECT_EQ(item("m_btnReqTeam")->isEnabled(), c.enabled);
        // Both sides are compared as one condition: the date must be gone exactly when the button
        // is enabled, and still be there while the lock holds.
        EXPECT_EQ(TeamBattleScene::getReqTeamDate() == nullptr, c.enabled) << "an ended lock clears the date";
        runScene(engine::Scene::create());
        stepFrames(2);
    }
}

TEST_F(TeamBattleSceneTest, TheTeamBattleEntersByTheRecordAndKeepsTheHubAsReturn) {
    openWith({});
    leadTeam(900001, {{3, "青衫客", 40}});
    tap(item("m_btnStartBattle"));
    newBodies(1);
    // Result 0 does not open the battle yet. The lobby keeps waiting through two further messages:
    // the first makes the client answer with a request of its own, and the second brings up the
    // battle screen.
    reply(game(34, 15).u8(0));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(lobby()->getBattleEntry().isWaiting());
    reply(game(22, 1).u8(0));
    EXPECT_THAT(newBodies(1), ElementsAre(Body(22, 2).zeros(8).bytes()));
    reply(game(22, 6));
    ASSERT_TRUE(awaitScreen("BattleScene"));
    EXPECT_EQ(screen<BattleScene>()->getBackgroundHolder()->getChildrenCount(), 1u) << "MapBackground/team_1";
    // The hub's area must still be stored here, as it is where the player returns to after the
    // battle.
    EXPECT_EQ(GlobalData::sharedData()->getBattleEnterAreaID(), kArea);
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

TEST_F(TeamBattleSceneTest, BackClosesTheLobbyAndGivesTheHubItsArea) {
    openWith({});
    leadTeam(900001);
    tap(item("m_btnClose"));
    // The player is in team 900001 at this point, yet the message holds nothing but zeros after
    // its head: closing does not name the team.
    EXPECT_THAT(newBodies(1), ElementsAre(Body(34, 12).zeros(12).bytes()));
    ASSERT_TRUE(awaitScreen("SelBattleScene"));
    // The list holds exactly one area, so the hub was handed its area once on the way back.
    EXPECT_THAT(RecordingHub::areas, ElementsAre(kArea));
    EXPECT_EQ(SceneManager::sharedManager()->getDelegate(), nullptr);
}

}  // namespace
