#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Data/GlobalData.h"
#include "Scenes/Battles/Character.h"
#include "Widgets/AnimateEffect.h"
#include "Widgets/SystemOpenBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

class BattleScene;

// The current command: the last skill command, whose target side record the
// buff commands after it read.
struct BATTLE_EFFECT {
    std::uint32_t commandIndex = 0;
    engine::RefPtr<Character> actor;
    engine::RefPtr<Character> target;  // the last one of a whole side
    SBattleTeamInfo actorSide{};
    SBattleTeamInfo targetSide{};
    GLOBAL_PROPERTIES_SKILL properties;
    GLOBAL_SKILL_DETAIL_INFO skill;
};

// One skill command's presentation, from its casting to the changes on its
// targets. Each command has its own, so a chain that outlasts its tick (a
// dash, a long cast and a flight) keeps its targets and amounts while the
// next command starts.
class SkillChain : public engine::Ref {
public:
    std::uint32_t commandIndex = 0;
    engine::RefPtr<Character> actor;
    std::vector<engine::RefPtr<Character>> targets;
    std::vector<std::int32_t> amounts;
    std::vector<bool> criticals;
    GLOBAL_SKILL_DETAIL_INFO skill;
    GLOBAL_PROPERTIES_SKILL properties;
    bool castStarted = false;
    bool hitStarted = false;

    // The casting effect's end.
    void afterCast();

private:
    friend class BattleScene;
    BattleScene* m_scene = nullptr;  // the chain runs only on the scene's own nodes
};

// The screen every battle is shown on: the two teams of the stored record,
// its commands replayed one every 2.2 s with skills, buffs, figures, rounds
// and team changes, a double-speed switch, and at the end the result and
// the reward layer over it. Built in code; the battle mode that opens it
// hands it its background.
//
// Sources: BattleScene.cpp (creation, sides, background, the tick, team
// changes, double speed, the end, the replay, touches) and
// BattleSceneCommands.cpp (what one command does: skills and buffs).
class BattleScene : public engine::Layer, public SystemOpenBase, public BattleScreen {
public:
    static constexpr const char* kClassName = "BattleScene";
    static constexpr float kTickSeconds = 2.2f;
    static constexpr int kSpeedButtonTag = SYSTEM_OPEN_DOUBLE_SPEED;
    static constexpr int kRewardZ = 10000;
    static constexpr int kUnitZ[3] = {100, 200, 500};
    static constexpr int kEffectZ = 999;
    static constexpr std::uint32_t kPlainAttack = 1001001;

    enum PlaybackState { PLAYBACK_PLAY = 0, PLAYBACK_END = 1, PLAYBACK_TEAM_CHANGE = 3 };

    // A new scene holding a new battle screen.
    static engine::Scene* scene();
    static BattleScene* create();
    ~BattleScene() override;
    bool init() override;
    std::string getClassName() const override { return kClassName; }

    // Shows the background of that path ("MapBackground/<Resource>"): the
    // image "<path>.jpg", else the frame "<base>.png" of the sheet
    // "<path>.plist"; none when neither exists.
    void setBackground(const std::string& name) override;
    // That background's sprite (autoreleased), or nullptr; the area hub shows it too.
    static engine::Sprite* createBackground(const std::string& name);
    // The same record again from the start.
    void replayBattle();

    void updateSkillName(const std::string& name);
    static std::string getEffectDictKey(const std::string& file, std::uint32_t index);
    static bool isParticleEffect(const std::string& file);

    // The scheduled tick.
    void tick(float dt);
    void touchesEnded(const std::vector<engine::Touch*>& touches) override;
    // A battle cannot be left before its end.
    void keyBackClicked() override {}
    // The double-speed button.
    void onQuickEndBattle(engine::Ref* sender);

    // What the screen shows and holds.
    PlaybackState getPlaybackState() const { return m_state; }
    unsigned int getTickCount() const { return m_ticks; }
    std::size_t getCommandCursor() const { return m_cursor; }
    std::int32_t getRoundNumber() const { return m_round; }
    int getChangeCount() const { return m_changeCount; }
    bool isEnded() const { return m_bEnded; }
    const std::vector<engine::RefPtr<Character>>& getLeftUnits() const { return m_leftUnits; }
    const std::vector<engine::RefPtr<Character>>& getRightUnits() const { return m_rightUnits; }
    const std::vector<SCOMMAND>& getCommandList() const { return m_commands; }
    const BATTLE_EFFECT& getCurrentEffect() const { return m_effect; }
    const SBattleTeamInfo& getCurrentSide(int side) const { return side == 1 ? m_leftCurrent : m_rightCurrent; }
    const SBattleTeamInfo& getStartSide(int side) const { return side == 1 ? m_leftStart : m_rightStart; }
    engine::Sprite* getBackgroundHolder() const { return m_background; }
    engine::LabelTTF* getRoundLabel() const { return m_lblRound; }
    engine::Sprite* getSkillNameBanner() const { return m_skillName; }
    engine::LabelTTF* getSkillNameLabel() const { return m_lblSkillName; }
    engine::MenuItem* getSpeedButton() const { return m_btnSpeed; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getTeamIcons() const { return m_teamIcons; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getTeamIconBackgrounds() const { return m_teamIconBackgrounds; }
    // The cached effect of a file for a command, or nullptr.
    AnimateEffect* cachedEffect(const std::string& file, std::uint32_t index) const;
    std::size_t effectCacheSize() const { return m_effects.size(); }
    engine::Node* getRewardLayer() const { return m_reward.get(); }
    // A unit by its reference (tens digit side 1 or 2, units digit slot), or nullptr.
    Character* unitOf(std::uint8_t reference) const;

private:
    friend class SkillChain;

    // Creation and the sides.
    void initBattle();
    void buildSide(int side, const SBattleTeamInfo& team, bool mirrored);
    void fillEffectCache();
    void clearSides();

    // The replay.
    void playBattle();
    void attack(std::size_t index);
    void addCommandNum() { ++m_cursor; }

    // Team battles.
    int furtherTeamCount() const;
    void initTeamInfo();
    void updateTeamInfo();
    void firstChangeCallBack(engine::Node* sprite);
    void changeRole();
    void changeRoleEnd(engine::Node* sprite);
    void reInitRedTeam();
    engine::Sprite* runRoundSprite(const char* frame);

    // Double speed.
    void onQuickEndBattleCallback(engine::Node* notice);

    // The end.
    void endBattle();
    void successCallBack();
    void failCallBack();
    void showReward();
    void clearResult();
    void removeBattleInfo();
    void onRndQuickEndBattle();

    // Commands (BattleSceneCommands.cpp).
    void useSkill(std::uint8_t actor, std::uint8_t target, std::uint32_t index, bool startChain);
    void useSkillAll(std::uint8_t actor, std::uint8_t side, std::uint32_t index);
    void startChain();
    void castEffect(SkillChain* chain);
    void moveAndAttack(SkillChain* chain);
    void afterCast(SkillChain* chain);
    void flightEffect(SkillChain* chain);
    void flightEffectEnd(SkillChain* chain, AnimateEffect* flight);
    void hitEffect(SkillChain* chain);
    void hitEnd(SkillChain* chain);
    void shadowRunActionEnd(engine::Node* shadow);
    void addBuff(std::uint8_t unit, std::uint32_t index);
    void addBuffAll(std::uint8_t side, std::uint32_t index);
    void deleteBuff(std::uint8_t unit, std::uint32_t index);
    void buffEffect(std::uint8_t unit, std::uint32_t index);
    void changeProperty(std::uint8_t unit, std::uint32_t index, bool adding);
    // The cached effect of a file for a command when it is free, else a new
    // one at the cache's scale; nullptr when the file gives no effect.
    AnimateEffect* takeEffect(const std::string& file, std::uint32_t index);
    SBattleTeamInfo* currentSideOf(std::uint8_t reference);
    const SBattleTeamInfo* startSideOf(std::uint8_t reference) const;

    engine::Sprite* m_background = nullptr;  // children of the layer
    engine::Sprite* m_roundTip = nullptr;
    engine::LabelTTF* m_lblRound = nullptr;
    engine::Sprite* m_skillName = nullptr;
    engine::LabelTTF* m_lblSkillName = nullptr;
    engine::MenuItemSprite* m_btnSpeed = nullptr;
    bool m_bNoticeShowing = false;

    unsigned int m_ticks = 0;
    std::int32_t m_round = 1;
    std::size_t m_cursor = 0;
    std::vector<engine::RefPtr<Character>> m_leftUnits;   // side 1, slots 0 to 2
    std::vector<engine::RefPtr<Character>> m_rightUnits;  // side 2
    std::vector<SCOMMAND> m_commands;
    PlaybackState m_state = PLAYBACK_PLAY;
    engine::RefPtr<engine::Sprite> m_success;
    engine::RefPtr<engine::Sprite> m_fail;
    engine::RefPtr<engine::Node> m_reward;
    BATTLE_EFFECT m_effect;
    bool m_bEnded = false;

    SBattleTeamInfo m_leftStart{};
    SBattleTeamInfo m_rightStart{};
    SBattleTeamInfo m_leftCurrent{};
    SBattleTeamInfo m_rightCurrent{};

    std::map<std::string, engine::RefPtr<AnimateEffect>> m_effects;
    // The current command's targets, amounts and critical flags.
    std::vector<engine::RefPtr<Character>> m_targets;
    std::vector<std::int32_t> m_amounts;
    std::vector<bool> m_criticals;

    int m_changeCount = 0;
    bool m_bChangeInProgress = false;
    // One icon slot per team (a team without a hero keeps an empty slot).
    std::vector<engine::RefPtr<engine::Sprite>> m_teamIcons;
    std::vector<engine::RefPtr<engine::Sprite>> m_teamIconBackgrounds;
};
