/*
 * Plays back a finished battle from the record in GlobalData, then shows the reward screen. init
 * builds the stage and calls initBattle, which fills both sides and copies the command list; a
 * timer then calls tick, which plays an attack, brings in a further team or ends the battle,
 * depending on the command at m_cursor. Delayed actions call back into the layer to finish a team
 * change or show the result. Double speed is the Director's global time scale, so it is put back
 * to 1 for the reward and on destruction.
 */
#include "Scenes/Battles/BattleScene.h"

#include <algorithm>

#include "CoreFramework/CFLabelStroke.h"
#include "Shell/SaveData.h"
#include "Shell/SceneRegistry.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace {

constexpr const char* kResultFile = "Effect/BattleResult/BattleResult.xml";
constexpr const char* kBattleMusic = "Music/zhandou_PEZN.mp3";
constexpr const char* kBossMusic = "Music/boss_PEZN.mp3";
constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
constexpr const char* kRewardScreen = "RewardScene";
constexpr std::int32_t kWorldBossArea = -2;
constexpr int kFurtherTeamsMax = 2;
// Above the units, below their pop-ups.
constexpr int kRoundSpriteZ = 600;

// Stage positions by slot. buildSide raises y by half the height of the unit's core area, so these
// heights are where a unit stands, not its centre; kBossAt is used as it is.
const Point kRightSlots[3] = {Point(370, 140), Point(435, 72), Point(330, 10)};
const Point kLeftSlots[3] = {Point(150, 140), Point(45, 72), Point(110, 10)};
const Point kBossAt(350, 120);
const Point kFirstIconAt(30, 290);
const Color3B kGreyed(50, 50, 50);

bool isWorldBoss(std::uint32_t npcType) { return npcType >= 9600001 && npcType <= 9600004; }

// Called again before later lookups of frames by name (round banners, team icons, a new team), so
// they do not depend on the load made in init.
void loadBattleSheet() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Character::kBattleSheet); }

Point windowCentre() {
    const Size win = Director::getInstance()->getWinSize();
    return Point(win.width / 2, win.height / 2);
}

// The store keeps the area unsigned, so -2 is held as 4294967294; the cast brings back the sign
// that the comparison with kWorldBossArea needs.
std::int32_t enterArea() { return static_cast<std::int32_t>(GlobalData::sharedData()->getBattleEnterAreaID()); }

}  // namespace

// ------------------------------------------------------------------ creation

Scene* BattleScene::scene() {
    // The layer must stay the scene's first child, since BattleEntry::handOver looks for it at
    // index 0. If the layer cannot be created the scene is returned empty.
    Scene* scene = Scene::create();
    if (BattleScene* layer = create()) scene->addChild(layer);
    return scene;
}

BattleScene* BattleScene::create() { return createAutoreleased<BattleScene>(); }

// Gives back what init loaded. The time scale belongs to the Director and outlives the layer, so
// leaving a battle at double speed would otherwise speed up the next scene too.
BattleScene::~BattleScene() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(Character::kBattleSheet);
    AnimationPacker::getInstance()->freeAnimations(kResultFile);
    Director::getInstance()->setTimeScale(1.f);
}

bool BattleScene::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(true);
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    loadBattleSheet();

    const Size win = Director::getInstance()->getWinSize();
    // An empty sprite that only holds the picture. It is added first so that it lies below what
    // follows, and setBackground can swap its child at any time without disturbing the order.
    m_background = Sprite::create();
    addChild(m_background);
    // A missing frame gives no sprite, and its label is then not made either. That is why
    // playBattle and updateSkillName test for null before writing.
    m_roundTip = Sprite::createWithSpriteFrameName("Battle_roundTips.png");
    if (m_roundTip) {
        m_roundTip->setPosition(440, 304);
        m_lblRound = LabelTTF::create("1", "Helvetica-Bold", 16);
        m_lblRound->setColor(Color3B(255, 255, 0));
        m_lblRound->setPosition(25, 8);
        m_roundTip->addChild(m_lblRound);
        addChild(m_roundTip);
    }
    m_skillName = Sprite::createWithSpriteFrameName("Battle_skillName.png");
    if (m_skillName) {
        const Size banner = m_skillName->getContentSize();
        m_skillName->setPosition(win.width / 2, win.height - banner.height / 2);
        m_skillName->setVisible(false);
        m_lblSkillName =
            LabelTTF::create("", kFont, 16, Size(160, 20), TextAlignment::Center, VerticalTextAlignment::Center);
        m_lblSkillName->setColor(Color3B(221, 214, 37));
        m_lblSkillName->setPosition(banner.width / 2, banner.height / 2);
        m_skillName->addChild(m_lblSkillName);
        addChild(m_skillName);
    }

    // For a random encounter this already ends the battle and sets m_reward, which the
    // double-speed check at the end of init relies on. The timer is still scheduled then, but
    // endBattle returns at once on its ticks.
    initBattle();
    schedule(schedule_selector(BattleScene::tick), kTickSeconds);

    Sprite* normal = Sprite::createWithSpriteFrameName("Battle_btn2XSpeed_Normal.png");
    Sprite* selected = Sprite::createWithSpriteFrameName("Battle_btn2XSpeed_Normal.png");
    Sprite* disabled = Sprite::createWithSpriteFrameName("Battle_btn2XSpeed_Normal.png");
    if (normal) {
        m_btnSpeed =
            MenuItemSprite::create(normal, selected, disabled, this, menu_selector(BattleScene::onQuickEndBattle));
        m_btnSpeed->setScale(1.4f);
        LabelTTF* title = LabelTTF::create("加速战斗", kFont, 10, Size(160, 40), TextAlignment::Center,
                                           VerticalTextAlignment::Center);
        title->setPosition(m_btnSpeed->getContentSize().width / 2, -6);
        m_btnSpeed->addChild(title);
        // onQuickEndBattle casts this tag to GLOBAL_SYSTEM_OPEN_TYPE to ask whether double speed
        // is unlocked, so it cannot be an arbitrary number.
        m_btnSpeed->setTag(kSpeedButtonTag);
        Menu* menu = Menu::createWithItem(m_btnSpeed);
        menu->setPosition(450, 40);
        addChild(menu);
        checkSystemOpenWithButton(m_btnSpeed, SYSTEM_OPEN_BUTTON_DISABLE);
        // A tap on the locked button shows when it opens.
        m_btnSpeed->setEnabled(true);
    }

    fillEffectCache();
    AnimationPacker::getInstance()->loadAnimations(kResultFile);
    // A random encounter is over already: its reward runs at normal speed.
    if (!m_reward && m_btnSpeed && SaveData::sharedData()->getEnable2X()) onQuickEndBattle(m_btnSpeed);
    return true;
}

// Prepares the animated effects before playback, so that an attack just looks them up. Each
// command gets its own clone under the file name and its index in the list, so commands sharing a
// file do not share one object. Skill records are fetched once per id and kept in a local map.
void BattleScene::fillEffectCache() {
    m_effects.clear();
    GlobalData* data = GlobalData::sharedData();
    const std::vector<SCOMMAND> commands = data->getBattleCommandList();
    // Each file is read once: its first effect, or none when it gives none.
    std::map<std::string, RefPtr<AnimateEffect>> firsts;
    std::map<std::uint32_t, GLOBAL_SKILL_DETAIL_INFO> skills;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].type == BATTLE_COMMAND_FURTHER_TEAM) continue;
        auto known = skills.find(commands[i].id);
        if (known == skills.end())
            known = skills.emplace(commands[i].id, data->getSkillDetailInfo(commands[i].id)).first;
        const GLOBAL_SKILL_DETAIL_INFO& skill = known->second;
        if (skill.SkillID == 0) continue;
        // If two of the three fields name the same file, both give the same key and the later
        // clone replaces the earlier one, leaving one effect for that command.
        for (const char* file : {skill.Casting_EFFE, skill.Flight_EFFE, skill.Hit_EFFE}) {
            // The text "0" in a field stands for no effect. Particle files are left out of this
            // cache, so cachedEffect returns null for them.
            if (std::string(file) == "0" || isParticleEffect(file)) continue;
            auto first = firsts.find(file);
            if (first == firsts.end()) first = firsts.emplace(file, AnimateEffect::create(file)).first;
            // A file that gives no effect is left out: the chain passes over it.
            if (!first->second) continue;
            AnimateEffect* effect = first->second->clone();
            effect->setScale(1.7f);
            m_effects[getEffectDictKey(file, static_cast<std::uint32_t>(i))] = effect;
        }
    }
}

// The index is the command's place in the list: file "a.xml" used by command 4 is kept as
// "a.xml_4". fillEffectCache and cachedEffect must count from the same start.
std::string BattleScene::getEffectDictKey(const std::string& file, std::uint32_t index) {
    return formatString("%s_%u", file.c_str(), index);
}

// Decides by the text after the last dot, case-sensitive: "fire.v2.plist" is a particle effect,
// while "fire.PLIST" or a name without a dot is not.
bool BattleScene::isParticleEffect(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    return dot != std::string::npos && file.compare(dot + 1, std::string::npos, "plist") == 0;
}

// The returned pointer is borrowed, as m_effects keeps the reference. Null means the effect was
// left out when the cache was filled, and the caller has to allow for it.
AnimateEffect* BattleScene::cachedEffect(const std::string& file, std::uint32_t index) const {
    auto it = m_effects.find(getEffectDictKey(file, index));
    return it == m_effects.end() ? nullptr : it->second.get();
}

// --------------------------------------------------------------------- sides

void BattleScene::clearSides() {
    // The vectors hold a reference to each unit, so a unit stays alive while it is taken off its
    // parent and is let go when its side is cleared.
    for (std::vector<RefPtr<Character>>* side : {&m_rightUnits, &m_leftUnits}) {
        for (const RefPtr<Character>& unit : *side) {
            unit->setVisible(false);
            unit->removeInformation();
            unit->removeFromParentAndCleanup(true);
        }
        side->clear();
    }
}

// Runs for the first playback and again for a replay, so it starts by removing the units and team
// icons of an earlier pass; without that they would pile up on the stage.
void BattleScene::initBattle() {
    clearSides();
    for (const RefPtr<Sprite>& background : m_teamIconBackgrounds) background->removeFromParentAndCleanup(true);
    m_teamIconBackgrounds.clear();
    m_teamIcons.clear();

    GlobalData* data = GlobalData::sharedData();
    // A random encounter has no playback: it returns before sides, commands or music are set up,
    // so m_commands is not filled.
    if (data->getRndToBattle()) return onRndQuickEndBattle();

    const SPlayerBattleInfoToClient info = data->getBattleInfo();
    m_leftStart = m_leftCurrent = info.side0;
    m_rightStart = m_rightCurrent = info.side1;
    // The numbering shifts by one here: side1 of the record becomes side 2 on the right, and side0
    // becomes side 1 on the left. Commands refer to units by the numbers 1 and 2. The left side
    // alone is mirrored.
    buildSide(2, info.side1, false);
    buildSide(1, info.side0, true);
    m_commands = data->getBattleCommandList();

    if (SaveData::sharedData()->isMusicEnabled()) {
        SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
        audio->stopBackgroundMusic();
        const char* music = enterArea() == kWorldBossArea ? kBossMusic : kBattleMusic;
        audio->preloadBackgroundMusic(music);
        audio->playBackgroundMusic(music, true);
    }

    // Only a team battle has further teams; it opens with the first-round banner, which removes
    // itself through firstChangeCallBack, and a row of team icons.
    if (furtherTeamCount() != 0) {
        if (Sprite* first = runRoundSprite("Battle_imgFirstRound.png")) {
            first->runAction(
                Sequence::create(MoveTo::create(0.3f, windowCentre()), Blink::create(0.3f, 3), FadeIn::create(0.2f),
                                 CallFuncN::create(this, callfuncN_selector(BattleScene::firstChangeCallBack))));
        }
        initTeamInfo();
    }
}

// Pushes exactly three units, an empty slot or a missing model included, so that a unit's index in
// the vector equals its slot, as unitOf expects. The side's vector has to be empty beforehand.
void BattleScene::buildSide(int side, const SBattleTeamInfo& team, bool mirrored) {
    GlobalData* data = GlobalData::sharedData();
    std::vector<RefPtr<Character>>& units = side == 1 ? m_leftUnits : m_rightUnits;
    const Point* slots = side == 1 ? kLeftSlots : kRightSlots;
    const std::string owner = recordText(team.ownerName);
    for (int slot = 0; slot < 3; ++slot) {
        const SBattleUnitInfo& record = team.units[slot];
        const GLOBAL_NPC_INFO npc = data->getNPCInfo(record.npcType);
        Character* unit = Character::characterWithAPFile(npc.Model_for, npc.ActPosition);
        if (!unit) unit = Character::characterWithAPFile("", Rect());
        units.push_back(unit);
        // An empty slot's unit is a hidden placeholder: it gets no values and is not added to the
        // layer.
        if (record.npcType == 0) {
            unit->setVisible(false);
            continue;
        }
        unit->setInformation(npc, record.level, owner, this);
        unit->initHP(static_cast<std::int32_t>(record.hp[0]), static_cast<std::int32_t>(record.hp[1]));
        unit->initSP(static_cast<std::int32_t>(record.sp[0]), static_cast<std::int32_t>(record.sp[1]));
        // Example: a left unit in slot 0 with a core area 80 high stands at y 140 + 40 = 180. A
        // world boss on side 2 ignores its slot and takes kBossAt.
        Point at = slots[slot];
        if (side == 2 && isWorldBoss(record.npcType)) {
            at = kBossAt;
        } else {
            at.y += unit->getCoreArea().size.height / 2;
        }
        unit->setPosition(at);
        unit->setOriginPos(at);
        addChild(unit, kUnitZ[slot]);
        if (mirrored) unit->setSpriteFlipX(true);
    }
}

// The tens digit is the side and the ones digit the slot: 21 is side 2, slot 1. A reference such
// as 19 (a whole side) or 35 (no such side) gives null, so callers must check the result.
Character* BattleScene::unitOf(std::uint8_t reference) const {
    const int side = reference / 10;
    const std::size_t slot = reference % 10;
    const std::vector<RefPtr<Character>>* units = side == 1 ? &m_leftUnits : side == 2 ? &m_rightUnits : nullptr;
    return units && slot < units->size() ? (*units)[slot].get() : nullptr;
}

// ---------------------------------------------------------------- background

Sprite* BattleScene::createBackground(const std::string& name) {
    // Looking for the jpg is just a test and may well fail, so the file popup is switched off
    // around it and then set back to whatever it was.
    FileUtils* files = FileUtils::getInstance();
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    const std::string image = formatString("%s.jpg", name.c_str());
    const bool exists = files->isFileExist(image);
    files->setPopupNotify(notify);

    Sprite* background = nullptr;
    if (exists) {
        background = Sprite::create(image);
    } else {
        // Without a jpg the picture comes from a sprite sheet. For "Scene/Map/a.b" the folder is
        // "Scene/Map/" and the base "a", so "Scene/Map/a.plist" is loaded and its frame "a.png"
        // used. A name without a dot is kept whole.
        const std::vector<std::string> pieces = splitString(name, '/');
        if (pieces.empty()) return nullptr;
        const std::string base = pieces.back().substr(0, pieces.back().find('.'));
        std::string folder;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            folder = formatString("%s%s/", folder.c_str(), pieces[i].c_str());
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            formatString("%s%s.plist", folder.c_str(), base.c_str()));
        background = Sprite::createWithSpriteFrameName(formatString("%s.png", base.c_str()));
    }
    if (background) background->setPosition(windowCentre());
    return background;
}

// BattleEntry::handOver calls this once the scene exists, so after init. The old picture goes
// first, so a name that gives no picture leaves the background empty.
void BattleScene::setBackground(const std::string& name) {
    if (!m_background) return;
    m_background->removeAllChildrenWithCleanup(true);
    if (Sprite* background = createBackground(name)) m_background->addChild(background);
}

// ------------------------------------------------------------------- the tick

void BattleScene::tick(float) {
    // The command at the cursor can override m_state: past the end of the list it becomes the end,
    // and on a team change it becomes the change. Otherwise the state stays as the last step left
    // it.
    ++m_ticks;
    if (m_cursor >= m_commands.size()) {
        m_state = PLAYBACK_END;
    } else if (m_commands[m_cursor].type == BATTLE_COMMAND_FURTHER_TEAM) {
        ++m_changeCount;
        m_state = PLAYBACK_TEAM_CHANGE;
        updateTeamInfo();
    }
    switch (m_state) {
        // The timer is not stopped at the end, so later ticks come here again and endBattle turns
        // them away by m_bEnded. This lets replayBattle resume by resetting fields, without
        // scheduling again.
        case PLAYBACK_END:
            if (furtherTeamCount() != 0) {
                ++m_changeCount;
                updateTeamInfo();
            }
            return endBattle();
        case PLAYBACK_TEAM_CHANGE:
            // The banner of a change may run over several ticks while the cursor still stands on
            // the command. The flag keeps a second banner from starting, and every way out of
            // changeRole clears it.
            if (m_bChangeInProgress) return;
            m_bChangeInProgress = true;
            return changeRole();
        default:
            return playBattle();
    }
}

// Plays at most one attack per tick, passing over commands with nothing to show. With a new round,
// a buff effect whose buff ID is 110399 and a skill in the list, one tick raises the round, skips
// the buff and plays the skill, leaving the cursor at 3.
void BattleScene::playBattle() {
    GlobalData* data = GlobalData::sharedData();
    while (m_cursor < m_commands.size()) {
        const SCOMMAND command = m_commands[m_cursor];
        // A team change waits for the next tick, which brings the team in.
        if (command.type == BATTLE_COMMAND_FURTHER_TEAM) break;
        ++m_cursor;
        if (command.type == BATTLE_COMMAND_NEW_ROUND) {
            ++m_round;
            if (m_lblRound) m_lblRound->setString(formatString("%d", m_round));
            continue;
        }
        if (command.type == BATTLE_COMMAND_BUFF_EFFECT) {
            const std::uint32_t id = data->getBuffInfo(command.id).ID;
            // Tested on the ID of the buff record, not on the command's own id. Buff effects
            // outside both ranges cost no tick.
            const bool ticks = (id >= 110400 && id <= 110599) || (id >= 210400 && id <= 210599);
            if (!ticks) continue;
        }
        // The cursor has already moved on, so the command just read is one behind it. attack needs
        // that index because the effect cache is keyed by it.
        attack(m_cursor - 1);
        break;
    }
    log("commandNum: %d", static_cast<int>(m_cursor) - 1);
}

// Clears the results of the attack before, then hands the command on by type. Adding a buff works
// on the command's target, while removing one or applying its effect works on the actor. The index
// goes along for cachedEffect, and a type not listed here does nothing.
void BattleScene::attack(std::size_t index) {
    if (index >= m_commands.size()) return;
    const SCOMMAND command = m_commands[index];
    log("type: %d", command.type);
    log("skill id: %u", command.id);
    log("useId: %d, target: %d", command.actor, command.target);
    m_targets.clear();
    m_amounts.clear();
    m_criticals.clear();
    const auto i = static_cast<std::uint32_t>(index);
    // A ones digit of 9 means the whole side: target 29 is all of side 2, 21 just its slot 1.
    const bool wholeSide = command.target % 10 == 9;
    switch (command.type) {
        case BATTLE_COMMAND_SKILL:
            if (wholeSide) return useSkillAll(command.actor, command.target, i);
            return useSkill(command.actor, command.target, i, true);
        case BATTLE_COMMAND_ADD_BUFF:
            if (wholeSide) return addBuffAll(command.target, i);
            return addBuff(command.target, i);
        case BATTLE_COMMAND_REMOVE_BUFF:
            return deleteBuff(command.actor, i);
        case BATTLE_COMMAND_BUFF_EFFECT:
            return buffEffect(command.actor, i);
        default:
            return;
    }
}

void BattleScene::updateSkillName(const std::string& name) {
    if (!m_skillName) return;
    m_lblSkillName->setString("");
    m_lblSkillName->setString(formatString("%s", name.c_str()));
    m_skillName->setScale(0);
    // Ends the sequence of the skill shown before; otherwise its pending fade and hide would run
    // into the new name.
    m_skillName->stopAllActions();
    m_skillName->runAction(Sequence::create(ScaleTo::create(0.2f, 1), FadeIn::create(0.2f), DelayTime::create(0.5f),
                                            FadeOut::create(0.2f), Hide::create()));
}

// --------------------------------------------------------------- team battles

int BattleScene::furtherTeamCount() const {
    // The record has room for two.
    return std::min<int>(GlobalData::sharedData()->getBattleInfo().furtherTeamCount, kFurtherTeamsMax);
}

// Places the banner beyond the left edge at half height and leaves its movement and removal to the
// caller's actions. Null when the frame is missing.
Sprite* BattleScene::runRoundSprite(const char* frame) {
    loadBattleSheet();
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(-100, Director::getInstance()->getWinSize().height / 2);
    addChild(sprite, kRoundSpriteZ);
    return sprite;
}

void BattleScene::firstChangeCallBack(Node* sprite) {
    // The sprite is removed from inside its own action. The extra reference keeps it alive until
    // the callback returns, since its parent may hold the last one.
    RefPtr<Node> keep(sprite);
    sprite->removeFromParentAndCleanup(true);
}

// Draws one icon per team of side 1: team 0 is side0 of the record and team n is furtherTeams[n -
// 1]. With two further teams the icons stand at x 30, 80 and 130.
void BattleScene::initTeamInfo() {
    loadBattleSheet();
    GlobalData* data = GlobalData::sharedData();
    const SPlayerBattleInfoToClient info = data->getBattleInfo();
    const int further = furtherTeamCount();
    for (int team = 0; team <= further; ++team) {
        const SBattleTeamInfo& record = team == 0 ? info.side0 : info.furtherTeams[team - 1];
        Sprite* background = Sprite::createWithSpriteFrameName("Ath_Icon_BG.png");
        if (!background) continue;
        background->setPosition(team == 0 ? kFirstIconAt : Point(80 + 50.f * static_cast<float>(team - 1), 290));
        addChild(background);
        m_teamIconBackgrounds.push_back(background);
        // Each team keeps its slot, with or without a hero to show.
        Sprite* icon = nullptr;
        for (const SBattleUnitInfo& unit : record.units) {
            const GLOBAL_NPC_INFO npc = data->getNPCInfo(unit.npcType);
            // The team is shown by its first unit that belongs to the hero series; units without
            // an NPC record are passed over.
            if (npc.npctype == 0 || npc.Series != NPC_SERIES_HERO) continue;
            icon = Sprite::create(npc.Icon_for);
            break;
        }
        if (icon) {
            const Size size = background->getContentSize();
            icon->setPosition(size.width / 2, size.height / 2);
            background->addChild(icon);
        }
        m_teamIcons.push_back(icon);
    }
}

// Greys the icons of the teams already used up: a count of 1 greys team 0, a count of 2 also team
// 1. The count can go beyond the icons, so the loop is bounded by both.
void BattleScene::updateTeamInfo() {
    for (std::size_t i = 0; i < m_teamIcons.size() && static_cast<int>(i) < m_changeCount; ++i)
        if (m_teamIcons[i]) m_teamIcons[i]->setColor(kGreyed);
}

// Shows the banner for the coming round and swaps side 1 after it. m_changeCount is already raised
// by tick, so 1 means the second round and 2 the third.
void BattleScene::changeRole() {
    if (m_changeCount > kFurtherTeamsMax) {
        // No team is left to come in: the command is passed over.
        addCommandNum();
        m_state = PLAYBACK_PLAY;
        m_bChangeInProgress = false;
        return;
    }
    const char* frame = m_changeCount == 1   ? "Battle_imgsceondRound.png"
                        : m_changeCount == 2 ? "Battle_imgThirdRound.png"
                                             : "Battle_imgFirstRound.png";
    Sprite* sprite = runRoundSprite(frame);
    // Without a banner there is no action to wait for, so the swap and the closing steps of
    // changeRoleEnd are done at once.
    if (!sprite) {
        reInitRedTeam();
        addCommandNum();
        m_state = PLAYBACK_PLAY;
        m_bChangeInProgress = false;
        return;
    }
    // The order matters: reInitRedTeam reads the team number from the command at the cursor, so it
    // has to run before changeRoleEnd moves past that command. The swap comes 0.3 + 0.3 + 0.2 =
    // 0.8 seconds after the start, in scaled time.
    sprite->runAction(Sequence::create(MoveTo::create(0.3f, windowCentre()), Blink::create(0.3f, 3),
                                       FadeIn::create(0.2f),
                                       CallFunc::create(this, callfunc_selector(BattleScene::reInitRedTeam)),
                                       CallFuncN::create(this, callfuncN_selector(BattleScene::changeRoleEnd))));
}

// Replaces the units of side 1 alone; side 2 fights on with the units it has. The command's id is
// the index of the new team counted from 0, so id 0 brings in furtherTeams[0]. The count is capped
// at two, which keeps the index inside the record's array.
void BattleScene::reInitRedTeam() {
    if (m_cursor >= m_commands.size()) return;
    const std::uint32_t index = m_commands[m_cursor].id;
    // A team the record does not hold leaves side 1 as it is.
    if (index >= static_cast<std::uint32_t>(furtherTeamCount())) {
        log("team change to team %u of %d: side 1 stays", index, furtherTeamCount());
        return;
    }
    for (const RefPtr<Character>& unit : m_leftUnits) {
        unit->setVisible(false);
        unit->removeInformation();
        unit->removeFromParentAndCleanup(true);
    }
    m_leftUnits.clear();
    const SBattleTeamInfo team = GlobalData::sharedData()->getBattleInfo().furtherTeams[index];
    m_leftStart = m_leftCurrent = team;
    loadBattleSheet();
    buildSide(1, team, true);
}

void BattleScene::changeRoleEnd(Node* sprite) {
    addCommandNum();
    m_state = PLAYBACK_PLAY;
    m_bChangeInProgress = false;
    // Kept alive for the same reason as in firstChangeCallBack.
    RefPtr<Node> keep(sprite);
    sprite->removeFromParentAndCleanup(true);
}

// -------------------------------------------------------------- double speed

void BattleScene::onQuickEndBattle(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    if (!button) return;
    SaveData* saved = SaveData::sharedData();
    Director* director = Director::getInstance();
    // An open system makes this a toggle. The present speed is read from the Director, not from
    // the saved setting, and the new choice is saved for later battles.
    if (GlobalData::sharedData()->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(button->getTag()))) {
        if (director->getTimeScale() != 1.f) {
            director->setTimeScale(1.f);
            button->unselected();
            saved->setEnable2X(false);
        } else {
            director->setTimeScale(2.f);
            button->selected();
            saved->setEnable2X(true);
        }
        saved->save();
        return;
    }
    // One notice at a time: taps are ignored until onQuickEndBattleCallback has removed the one on
    // show.
    if (m_bNoticeShowing) return;
    auto* notice = coreframework::CFLabelStroke::create("主城10级开放!", Size(160, 40), TextAlignment::Center,
                                                        VerticalTextAlignment::Center, kFont, 12);
    notice->setColor(Color3B(255, 0, 0));
    notice->setStroke(1.f, Color3B(0, 0, 0));
    const Size size = button->getContentSize();
    notice->setPosition(-size.width, size.height / 2);
    notice->setOpacity(0);
    notice->runAction(
        Sequence::create(FadeIn::create(0.5f), DelayTime::create(0.3f),
                         Spawn::create(MoveBy::create(0.8f, Point(0, 50)), FadeOut::create(0.8f)),
                         CallFuncN::create(this, callfuncN_selector(BattleScene::onQuickEndBattleCallback))));
    button->addChild(notice);
    m_bNoticeShowing = true;
    // While the button is locked the saved choice is switched off, so that init and replayBattle
    // do not press it by themselves and bring up this notice.
    saved->setEnable2X(false);
    saved->save();
}

void BattleScene::onQuickEndBattleCallback(Node* notice) {
    RefPtr<Node> keep(notice);
    notice->removeFromParentAndCleanup(true);
    m_bNoticeShowing = false;
}

// ------------------------------------------------------------------- the end

void BattleScene::endBattle() {
    // Reached on every tick after the last command and straight from a random encounter, but the
    // steps below must run once per playback. replayBattle clears the flag.
    if (m_bEnded) return;
    m_bEnded = true;
    GlobalData* data = GlobalData::sharedData();
    if (data->getRndToBattle()) {
        m_reward = SceneRegistry::create(kRewardScreen);
        if (m_reward) addChild(m_reward.get(), kRewardZ);
        Director::getInstance()->setTimeScale(1.f);
        return;
    }
    // A world boss battle shows no win or loss picture; the units and music go at once and the
    // reward follows, whatever the result.
    if (enterArea() == kWorldBossArea) {
        removeBattleInfo();
        return failCallBack();
    }
    // Every result but a win is a loss, as the reward layer counts it.
    const bool won = data->getBattleResult().result == 1;
    Animation* animation = AnimationPacker::getInstance()->getAnimationByName(kResultFile, won ? "success" : "fail");
    // The sprite starts with the animation's first frame. An animation that is missing or has no
    // frames leads to the branch without a picture.
    Sprite* sprite = animation && !animation->getFrames().empty()
                         ? Sprite::createWithSpriteFrame(animation->getFrames().front()->getSpriteFrame())
                         : nullptr;
    auto* remove = CallFunc::create(this, callfunc_selector(BattleScene::removeBattleInfo));
    // A win reaches showReward after 2 seconds and a loss after 3, with the sides removed at 2
    // seconds in both cases.
    if (!sprite) {
        // No result to show: the reward comes as late as it would after it.
        runAction(Sequence::create(DelayTime::create(2.f), remove, DelayTime::create(won ? 0.f : 1.f),
                                   CallFunc::create(this, won ? callfunc_selector(BattleScene::successCallBack)
                                                              : callfunc_selector(BattleScene::failCallBack))));
        return;
    }
    sprite->setVisible(false);
    sprite->setPosition(windowCentre());
    addChild(sprite);
    if (won) {
        m_success = sprite;
        // The reward is started before the picture is hidden: the picture goes after 0.6 seconds,
        // and clearResult removes it when the reward has finished growing, 0.5 + 0.3 = 0.8 seconds
        // after successCallBack.
        sprite->runAction(Sequence::create(DelayTime::create(2.f), remove, Show::create(), Animate::create(animation),
                                           CallFunc::create(this, callfunc_selector(BattleScene::successCallBack)),
                                           DelayTime::create(0.6f), Hide::create()));
    } else {
        m_fail = sprite;
        // A loss keeps its picture up for one more second before the reward starts, and it stays
        // visible until clearResult.
        sprite->runAction(Sequence::create(DelayTime::create(2.f), remove, Show::create(), Animate::create(animation),
                                           DelayTime::create(1.f),
                                           CallFunc::create(this, callfunc_selector(BattleScene::failCallBack))));
    }
}

void BattleScene::successCallBack() { showReward(); }

void BattleScene::failCallBack() { showReward(); }

// The reward starts hidden at scale 0, waits half a second and grows to full size; the result
// picture is removed only then. The time scale returns to 1 but the saved choice is untouched, so
// a replay can turn double speed on again.
void BattleScene::showReward() {
    m_reward = SceneRegistry::create(kRewardScreen);
    if (m_reward) {
        m_reward->setVisible(false);
        m_reward->setScale(0);
        m_reward->runAction(Sequence::create(DelayTime::create(0.5f), Show::create(), ScaleTo::create(0.3f, 1),
                                             CallFunc::create(this, callfunc_selector(BattleScene::clearResult))));
        addChild(m_reward.get(), kRewardZ);
    } else {
        log("BattleScene: no %s to show", kRewardScreen);
    }
    Director::getInstance()->setTimeScale(1.f);
}

// At most one of the two is set by endBattle. Resetting them lets go of the sprite, so a replay
// starts with neither.
void BattleScene::clearResult() {
    for (RefPtr<Sprite>* result : {&m_success, &m_fail}) {
        if (*result) (*result)->removeFromParentAndCleanup(true);
        result->reset();
    }
}

void BattleScene::removeBattleInfo() {
    clearSides();
    if (SaveData::sharedData()->isMusicEnabled()) SimpleAudioEngine::getInstance()->stopBackgroundMusic();
}

// endBattle reads the random-encounter flag to choose its path, so the flag may be cleared only
// afterwards. Clearing it also keeps the next battle from being taken for an encounter.
void BattleScene::onRndQuickEndBattle() {
    m_state = PLAYBACK_END;
    endBattle();
    GlobalData::sharedData()->setRndToBattle(false);
}

// ----------------------------------------------------------------- the replay

void BattleScene::replayBattle() {
    // Plays the same record again from its first command. The effect cache is not refilled: the
    // commands keep their indexes, so its keys still fit. Cursor, end flag and change flag go back
    // to their starting values, or tick would end again at once.
    m_round = 1;
    m_cursor = 0;
    m_bEnded = false;
    m_leftStart = m_rightStart = m_leftCurrent = m_rightCurrent = SBattleTeamInfo{};
    m_bChangeInProgress = false;
    initBattle();
    if (m_lblRound) m_lblRound->setString("1");
    // The timer is still running, so setting this state is enough to resume playback.
    m_state = PLAYBACK_PLAY;
    if (m_btnSpeed) {
        m_btnSpeed->setEnabled(true);
        // showReward has set the time scale back to 1, so this toggle turns double speed on.
        if (SaveData::sharedData()->getEnable2X()) onQuickEndBattle(m_btnSpeed);
    }
    m_changeCount = 0;
}

// -------------------------------------------------------------------- touches

void BattleScene::touchesEnded(const std::vector<Touch*>& touches) {
    // Works with the first touch alone. A living, visible unit under it shows its information and
    // the others hide theirs, so a tap on empty ground closes them. Units whose rectangles overlap
    // at that point all show it.
    if (touches.empty()) return;
    const Point at = convertToNodeSpace(touches.front()->getLocation());
    for (std::vector<RefPtr<Character>>* side : {&m_rightUnits, &m_leftUnits}) {
        for (const RefPtr<Character>& unit : *side) {
            if (unit->isDeath() || !unit->isVisible()) continue;
            if (unit->getSpriteRect().containsPoint(at)) {
                unit->showInformation(unit->getPosition());
            } else {
                unit->hideInformation();
            }
        }
    }
}
