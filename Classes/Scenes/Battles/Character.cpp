/*
 * Builds a battle unit out of child sprites and plays its changes as chains of engine actions. A
 * change of HP or SP updates the number and ratio first; then the bar moves, the label is
 * rewritten and, unless the change is made at once, a figure floats up. The end of a later HP bar
 * move checks for death. The callbacks take no arguments and read the last change from fields, so
 * those fields describe the latest call. The pop-up hangs on a node passed in by the caller, not
 * on the unit, so it needs its own removal. setOriginPos has to come before attack, which ends at
 * that point.
 */
#include "Scenes/Battles/Character.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace {

constexpr const char* kShadowImage = "Battle_NPC_Shadow.png";
constexpr const char* kRestrainImage = "Effect/BattleLabelEffect/BattleLabelEffect_lblRestrain.png";
constexpr const char* kInfoFont = "Scene/Font/FZCuYuan-M03S.ttf";
constexpr const char* kValueFont = "Marker Felt";
constexpr const char* kStandAnimation = "stand";
constexpr const char* kAttackAnimation = "attack";
const Color3B kNameColour(221, 214, 37);
const Color3B kSPChangeColour(95, 204, 198);

// The buff icons of the pop-up: buffs, then debuffs.
const Point kBuffIconAt[3] = {Point(19, 18), Point(48, 18), Point(77, 18)};
// The row goes on from the buffs at the same step of 29: 77 + 29 = 106. The three places per row
// match the limit of 3 in showInformation.
const Point kDebuffIconAt[3] = {Point(106, 18), Point(135, 18), Point(164, 18)};

// Gives the text after the last dot, so "a.b.xml" gives "xml" and a name without a dot gives an
// empty string. Case is kept, so "XML" does not equal "xml".
std::string extensionOf(const std::string& file) {
    const std::size_t dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

// Called again before frames are taken by name, because the destructor of any other unit drops the
// sheet's frames from the shared cache.
void loadBattleSheet() { SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Character::kBattleSheet); }

// A copy of a description's animation that outlives the packer's set.
Animation* copyOf(const Animation* animation) {
    // An animation missing from the description stays null, which playAnimation checks for.
    if (!animation) return nullptr;
    std::vector<AnimationFrame*> frames;
    // Only the Animation object is new; the frames in it are the same objects as in the source.
    for (const RefPtr<AnimationFrame>& frame : animation->getFrames()) frames.push_back(frame.get());
    return Animation::create(frames, animation->getDelayPerUnit(), animation->getLoops());
}

// Floating texts go once they have faded.
FiniteTimeAction* hideAndRemove() { return Sequence::create(Hide::create(), RemoveSelf::create()); }

}  // namespace

Character* Character::characterWithAPFile(const std::string& file, const Rect& rect) {
    return createAutoreleasedWith<Character>([&](Character* c) { return c->initWithAPFile(file, rect); });
}

Character::~Character() {
    // The pop-up is not a child of the unit, so it would stay on screen after it. Removing it with
    // cleanup also stops its fade actions, whose closing lambdas capture this unit.
    removeInformation();
    // Every user of the sheet loads it again before it takes frames by name.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kBattleSheet);
}

bool Character::initWithAPFile(const std::string& file, const Rect& rect) {
    if (!Sprite::init()) return false;
    m_animFile = file;
    loadBattleSheet();
    // Leaving here keeps m_bAnimated false and the child pointers null; the methods below test for
    // that, so a unit without a model still counts its HP and SP.
    if (file.empty()) return true;

    m_body = GlobalData::getAnimationFirstFrame(file, rect, kStandAnimation);
    if (m_body) addChild(m_body);
    m_coreArea = rect;
    // An empty rectangle means no area was given, so the size of the first frame stands in. The
    // core area then sets the shadow, the bar height, the pop-up's distance and getSpriteRect.
    if (rect == Rect() && m_body)
        m_coreArea = Rect(0, 0, m_body->getContentSize().width, m_body->getContentSize().height);

    if (extensionOf(file) == "xml") {
        // Decided by the extension alone, before loading. A model whose animations do not load
        // still counts as animated and waits in attack instead of lunging.
        m_bAnimated = true;
        AnimationPacker* packer = AnimationPacker::getInstance();
        if (packer->loadAnimations(file)) {
            m_standAnimation = copyOf(packer->getAnimationByName(file, kStandAnimation));
            m_attackAnimation = copyOf(packer->getAnimationByName(file, kAttackAnimation));
            packer->freeAnimations(file);
        }
    }

    const Size core = m_coreArea.size;
    if (Sprite* shadow = Sprite::create(kShadowImage)) {
        // With a core height of 100 the shadow lies at -50 for a model and at -70 for a picture.
        shadow->setPosition(0, m_bAnimated ? -core.height / 2 : -core.height * 0.7f);
        const Size size = shadow->getContentSize();
        // Dividing by the image's own size makes the result depend on the core area only: a core
        // of 80 by 100 gives a shadow 200 wide and 30 high. The checks keep a zero size out of the
        // division.
        if (size.width > 0) shadow->setScaleX(core.width / size.width * 2.5f);
        if (size.height > 0) shadow->setScaleY(core.height / size.height * 0.3f);
        addChild(shadow, -1, kShadowTag);
    }

    m_barBackground = Sprite::createWithSpriteFrameName("Battle_HPMPBG.png");
    if (m_barBackground) {
        const Size bg = m_barBackground->getContentSize();
        if (Sprite* hp = Sprite::createWithSpriteFrameName("Battle_HP.png")) {
            // Anchored at the left edge, the bar shrinks towards the left when moveBar scales its
            // x; a centred anchor would make it shrink from both ends.
            hp->setAnchorPoint(Point(0, 0));
            hp->setPosition(1.5f, bg.height / 2 + 1);
            m_barBackground->addChild(hp, 1, kHPBarTag);
        }
        if (Sprite* sp = Sprite::createWithSpriteFrameName("Battle_MP.png")) {
            sp->setAnchorPoint(Point(0, 0));
            sp->setPosition(1.5f, 1);
            m_barBackground->addChild(sp, 1, kSPBarTag);
        }
        // The background's lower edge rests on the top of the core area: a core height of 100 and
        // a bar height of 10 put its centre at 55.
        m_barBackground->setPosition(0, core.height / 2 + bg.height / 2);
        addChild(m_barBackground);
    }
    clearShownIcons();
    // Needs the body and the copied animations, so it comes after both are set up. For a still
    // unit it does nothing.
    playAnimation(CHARACTER_ANIMATION_STAND);
    return true;
}

void Character::visit() {
    Sprite::visit();
    // Our moves add up with whatever else moves the body, so a hit's push is
    // left to run; the rest position is kept between motions.
    if (!m_body) return;
    // The tagged animation is not a motion and is allowed for. With only the standing loop the
    // test is 1 > 1 and the position is reset; with a hit running as well it is 2 > 1 and the body
    // is left alone.
    const unsigned int acting = m_body->getActionByTag(kActTag) ? 1 : 0;
    if (m_body->numberOfRunningActions() > acting) return;
    if (m_bFlipX) {
        // Mirrors a body whose anchor is off centre. With anchor x 0.3 and width 100 the unflipped
        // picture spans -30 to 70; flipped, it is placed at -40 and spans -70 to 30.
        m_body->setPosition((m_body->getAnchorPoint().x - 0.5f) * 2 * m_body->getContentSize().width, 0);
    } else {
        m_body->setPosition(0, 0);
    }
}

// ------------------------------------------------------------------ values

void Character::eraseFirst(std::vector<GLOBAL_BUFF_DETAIL_INFO>& list, std::uint32_t buffId) {
    // One entry goes per call, so a buff held twice under the same ID stays once. An unknown ID
    // changes nothing.
    auto it =
        std::find_if(list.begin(), list.end(), [buffId](const GLOBAL_BUFF_DETAIL_INFO& b) { return b.ID == buffId; });
    if (it != list.end()) list.erase(it);
}

void Character::changeValue(std::int32_t& value, std::int32_t maximum, float& ratio, std::int32_t amount) {
    // A maximum of 0 would give no bar at all, not a broken one.
    const float step = maximum > 0 ? static_cast<float>(amount) / static_cast<float>(maximum) : 0.f;
    // The sum is taken in 64 bits so that a large amount cannot overflow before it is bounded.
    // From 30 of 100, +80 gives 110 and ends at 100 with ratio 1; -50 gives -20 and ends at 0 with
    // ratio 0.
    const std::int64_t next = std::int64_t{value} + amount;
    if (amount > 0) {
        if (next < maximum) {
            value = static_cast<std::int32_t>(next);
            ratio += step;
        } else {
            value = maximum;
            ratio = 1.f;
        }
    } else if (next > 0) {
        value = static_cast<std::int32_t>(next);
        ratio += step;
    } else {
        value = 0;
        ratio = 0.f;
    }
}

Sprite* Character::bar(int tag) const {
    return m_barBackground ? dynamic_cast<Sprite*>(m_barBackground->getChildByTag(tag)) : nullptr;
}

// Scales the bar's width to the ratio. With thenDeath set, death runs after the move and decides
// by itself whether the unit is dead, so callers may pass true for heals too.
void Character::moveBar(int tag, float ratio, float seconds, bool thenDeath) {
    Sprite* shown = bar(tag);
    if (!shown) {
        // Without a bar there is no move to wait for, but the check for death must still happen.
        if (thenDeath) death();
        return;
    }
    FiniteTimeAction* scale = ScaleTo::create(seconds, ratio, 1.f);
    if (thenDeath) {
        shown->runAction(Sequence::create(scale, CallFunc::create(this, callfunc_selector(Character::death))));
    } else {
        shown->runAction(scale);
    }
}

void Character::updateHPText() {
    if (m_lblHP) m_lblHP->setString(formatString("%d / %d", m_hp, m_maxHP));
}

void Character::updateSPText() {
    if (m_lblSP) m_lblSP->setString(formatString("%d / %d", m_sp, m_maxSP));
}

// Measured in the unit's own coordinates. Without bars it is 0, so figures start at the unit's
// position.
float Character::getBarTop() const {
    if (!m_barBackground) return 0.f;
    return m_barBackground->getPositionY() + m_barBackground->getContentSize().height / 2;
}

// Sets the values as given, without bounding them, and works the ratio out afresh, where
// changeValue only moves it along. Starting at 0 HP empties the bar but does not play a death.
void Character::initHP(std::int32_t hp, std::int32_t maxHP) {
    m_hp = hp;
    m_maxHP = maxHP;
    updateHPText();
    m_hpRatio = maxHP > 0 ? static_cast<float>(hp) / static_cast<float>(maxHP) : 0.f;
    moveBar(kHPBarTag, m_hpRatio, 0.1f, false);
}

void Character::initSP(std::int32_t sp, std::int32_t maxSP) {
    m_sp = sp;
    m_maxSP = maxSP;
    updateSPText();
    m_spRatio = maxSP > 0 ? static_cast<float>(sp) / static_cast<float>(maxSP) : 0.f;
    moveBar(kSPBarTag, m_spRatio, 0.1f, false);
}

// The number and ratio change here, before the hit is seen, so getHP and isDeath already give the
// new state while the bar still shows the old one.
void Character::setHP(const GLOBAL_NPC_INFO& attacker, std::int32_t amount, bool atOnce, bool critical) {
    log("HP: %d\n", amount);
    m_attacker = attacker;
    m_bCritical = critical;
    m_lastHPChange = amount;
    changeValue(m_hp, m_maxHP, m_hpRatio, amount);
    if (atOnce) {
        moveBar(kHPBarTag, m_hpRatio, 0.3f, true);
        updateHPText();
        return;
    }
    // A change of 0 plays no hit and floats no figure.
    if (amount != 0) runAction(CallFunc::create(this, callfunc_selector(Character::beAttacked)));
}

void Character::beAttacked() {
    // Without a body there is nothing to push, but the bar, figure and death check must still
    // follow.
    if (!m_body) return beAttackedEnd();
    // A heal goes through the body as well, but without the push and blinking.
    if (m_lastHPChange >= 0) {
        m_body->runAction(CallFunc::create(this, callfunc_selector(Character::beAttackedEnd)));
        return;
    }
    // The push goes the other way for a flipped unit. Its steps are relative and cancel out (15 -
    // 15, 8 - 8), so the body ends where it began. beAttackedEnd follows after 0.2 + 0.12 + 0.12 +
    // 0.4 = 0.84 seconds, as the blinking outlasts the short shake beside it.
    const float d = m_bFlipX ? -15.f : 15.f;
    m_body->runAction(Sequence::create(
        DelayTime::create(0.2f), MoveBy::create(0.12f, Point(d, 0)), MoveBy::create(0.12f, Point(-d, 0)),
        Spawn::create(Sequence::create(MoveBy::create(0.06f, Point(8, 0)), MoveBy::create(0.06f, Point(-8, 0))),
                      Blink::create(0.4f, 3)),
        CallFunc::create(this, callfunc_selector(Character::beAttackedEnd))));
}

void Character::beAttackedEnd() {
    moveBar(kHPBarTag, m_hpRatio, 0.3f, true);
    updateHPText();
    const float top = getBarTop();

    // A heal from a restraining series restrains nothing.
    const float factor = GlobalData::sharedData()->getSeriesConficientInfo(m_attacker.Series).against(m_info.Series);
    // A critical hit carries its badge on the figure and gets no restrain label.
    if (factor > 1.f && !m_bCritical && m_lastHPChange < 0) {
        if (Sprite* restrain = Sprite::create(kRestrainImage)) {
            restrain->setScale(1.3f);
            restrain->setPosition(0, top + 25);
            restrain->runAction(Sequence::create(
                Spawn::create(MoveTo::create(0.8f, Point(0, top + 40)), FadeOut::create(0.8f)), hideAndRemove()));
            addChild(restrain);
        }
    }
    showFigure(m_lastHPChange, m_bCritical);
    m_attacker = GLOBAL_NPC_INFO();
}

void Character::showFigure(std::int64_t value, bool critical) {
    Sprite* figure = createBattleFontSprite(value, critical, -2);
    const float top = getBarTop();
    figure->setPosition(0, top);
    FiniteTimeAction* rise = Spawn::create(MoveTo::create(0.6f, Point(0, top + 15)), FadeOut::create(0.5f));
    if (critical) {
        // ScaleBy multiplies the 1.5 already set by createBattleFontSprite, so a critical figure
        // grows to 2.25 before it rises.
        figure->runAction(Sequence::create(ScaleBy::create(0.1f, 1.5f), rise, hideAndRemove()));
    } else {
        figure->runAction(Sequence::create(rise, hideAndRemove()));
    }
    addChild(figure);
}

// Works like setHP, with the numbers first and the display after, but an SP change has no death
// check.
void Character::setSP(std::int32_t amount, bool atOnce) {
    log("SP: %d", amount);
    m_lastSPChange = amount;
    changeValue(m_sp, m_maxSP, m_spRatio, amount);
    if (atOnce) {
        moveBar(kSPBarTag, m_spRatio, 0.3f, false);
        updateSPText();
        return;
    }
    if (amount != 0) runAction(CallFunc::create(this, callfunc_selector(Character::setSPEffect)));
}

void Character::setSPEffect() {
    moveBar(kSPBarTag, m_spRatio, 0.3f, false);
    updateSPText();
    log("delta sorcery: %d", m_lastSPChange);
    const float top = getBarTop();
    // "%d" writes the minus sign itself, while a gain needs its plus from the format: "-20" and
    // "+20".
    LabelTTF* label = LabelTTF::create(formatString(m_lastSPChange < 0 ? "%d" : "+%d", m_lastSPChange), kValueFont, 20);
    label->setColor(kSPChangeColour);
    label->setPosition(0, top);
    label->runAction(Sequence::create(Hide::create(), DelayTime::create(0.3f), Show::create(),
                                      Spawn::create(MoveTo::create(0.6f, Point(0, top + 15)), FadeOut::create(0.6f)),
                                      hideAndRemove()));
    addChild(label);
    if (m_lastSPChange >= 0 || !m_body) return;
    // The shake ends the SP loss: nothing of an HP change follows it.
    const float e = m_bFlipX ? -5.f : 5.f;
    // These moves are absolute and end at (0, 0); once no motion is left, visit puts a flipped,
    // off-centre body back at its mirrored place.
    m_body->runAction(Sequence::create(
        DelayTime::create(0.3f),
        Spawn::create(Sequence::create(MoveTo::create(0.08f, Point(e, 0)), MoveTo::create(0.08f, Point(0, 0))),
                      Blink::create(0.4f, 3))));
}

// Skips beAttacked, so the body is not pushed, and leaves the stored attacker and last change as
// they were. The bar's move can still end in death.
void Character::setBuffHP(std::int32_t amount) {
    log("Buff HP: %d\n", amount);
    changeValue(m_hp, m_maxHP, m_hpRatio, amount);
    moveBar(kHPBarTag, m_hpRatio, 0.3f, true);
    updateHPText();
    showFigure(amount, false);
}

void Character::setBuffLabelEffect(const GLOBAL_BUFF_DETAIL_INFO& buff) {
    if (buff.ID == 0) return;
    // Dividing by 100 drops the last two digits, so a whole group of IDs shares one case: 110403 /
    // 100 = 1104 changes HP.
    switch (buff.ID / 100) {
        case 1104:
        case 2104:
            return setBuffHP(buff.properties.hp);
        case 1105:
        case 2105:
            return setSP(buff.properties.sp, true);
        default:
            return;
    }
}

void Character::death() {
    // Tested when the bar has finished moving, so a unit healed above 0 by then lives on. The flag
    // lets the death play once, even when several bar moves end at 0 HP.
    if (m_hp > 0 || m_bDeathShown) return;
    m_bDeathShown = true;
    for (Node* part : {static_cast<Node*>(m_body), static_cast<Node*>(m_barBackground)}) {
        if (!part) continue;
        part->runAction(
            Sequence::create(Spawn::create(MoveBy::create(0.3f, Point(0, 30)), FadeOut::create(0.3f)), Hide::create()));
    }
    if (Sprite* sp = bar(kSPBarTag)) sp->setVisible(false);
    hideInformation();
    setVisible(false);
}

// ----------------------------------------------------------------- figures

Sprite* Character::createBattleFontSprite(std::int64_t value, bool critical, int spacing) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kArtFontSheet);
    // A value of 0 picks the red prefix too, but no glyph is then placed.
    const char* prefix = value > 0 ? "battleG" : "battleR";
    Sprite* figure = Sprite::create();
    std::vector<Sprite*> glyphs;
    float width = 0;
    auto place = [&](const std::string& frame) {
        Sprite* glyph = Sprite::createWithSpriteFrameName(frame);
        if (!glyph) return;
        // Glyphs are laid from right to left, each with its right edge at the width used so far.
        // For -35 with glyphs 20 wide and a spacing of -2, "5" is at 0, "3" at -18 and "-" at -36.
        glyph->setAnchorPoint(Point(1, 0.5f));
        glyph->setPosition(-width, 0);
        figure->addChild(glyph);
        glyphs.push_back(glyph);
        width = static_cast<float>(static_cast<int>(width + glyph->getContentSize().width + spacing));
    };
    // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, which a signed
    // negation would overflow.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Takes the lowest digit first, which suits the layout from the right. The sign follows the
    // loop and so ends up leftmost.
    for (; magnitude > 0; magnitude /= 10) place(formatString("%s%d.png", prefix, static_cast<int>(magnitude % 10)));
    if (value < 0) place("battleR-.png");
    if (value > 0) place("battleG+.png");
    // Moves the row right by half its width to centre it: a width of 54 shifts the glyphs at 0,
    // -18 and -36 to 27, 9 and -9.
    for (Sprite* glyph : glyphs) glyph->setPositionX(glyph->getPositionX() + width / 2);
    if (critical) {
        // Added after the centring and kept out of the glyph list, so the badge stays in the
        // middle at x 0.
        if (Sprite* badge = Sprite::createWithSpriteFrameName("battletext_baoji.png")) {
            badge->setPosition(0, 20);
            figure->addChild(badge);
        }
    }
    figure->setScale(1.5f);
    return figure;
}

// ----------------------------------------------------------------- motions

void Character::setSpriteFlipX(bool flip) {
    // Only the body is mirrored; the hit, SP shake and lunge read the flag for their direction,
    // and visit reads it for the resting place.
    m_bFlipX = flip;
    if (m_body) m_body->setFlipX(flip);
}

Rect Character::getSpriteRect() const {
    const Size size = m_coreArea.size;
    // The rectangle starts at its lower left corner: a unit at (200, 100) with a core of 80 by 60
    // gives (160, 70, 80, 60).
    return Rect(getPositionX() - size.width / 2, getPositionY() - size.height / 2, size.width, size.height);
}

void Character::attack() {
    const float d = m_bFlipX ? 10.f : -10.f;
    // Both branches are cast to a common type for the conditional. The lunge aims at a point 10
    // from the origin, not from the current position, so repeated attacks do not drift.
    FiniteTimeAction* lunge = m_bAnimated ? static_cast<FiniteTimeAction*>(DelayTime::create(0.1f))
                                          : MoveTo::create(0.1f, Point(m_origin.x + d, m_origin.y));
    runAction(Sequence::create(lunge, CallFunc::create(this, callfunc_selector(Character::attackEnemy))));
}

void Character::attackEnemy() {
    if (!m_body) return attackEnd();
    // A jump by (0, 0) makes two hops of height 3 on the spot.
    FiniteTimeAction* strike =
        m_bAnimated ? static_cast<FiniteTimeAction*>(DelayTime::create(0.1f)) : JumpBy::create(0.1f, Point(0, 0), 3, 2);
    m_body->runAction(Sequence::create(strike, CallFunc::create(this, callfunc_selector(Character::attackEnd))));
}

void Character::attackEnd() { runAction(MoveTo::create(0.1f, m_origin)); }

void Character::playAnimation(CHARACTER_ANIMATION_ACT act) {
    if (!m_bAnimated || !m_body) return;
    if (act == CHARACTER_ANIMATION_STAND && m_currentAct != CHARACTER_ANIMATION_STAND) {
        // Stops whatever runs on the body, including a hit's sequence with its closing
        // beAttackedEnd, so a change of animation belongs before or after a hit.
        m_body->stopAllActions();
        if (m_standAnimation)
            m_body->runAction(RepeatForever::create(Animate::create(m_standAnimation.get())))->setTag(kActTag);
        m_currentAct = CHARACTER_ANIMATION_STAND;
    } else if (act == CHARACTER_ANIMATION_ATTACK && m_currentAct != CHARACTER_ANIMATION_ATTACK) {
        m_body->stopAllActions();
        if (m_attackAnimation) {
            m_body
                ->runAction(Sequence::create(Animate::create(m_attackAnimation.get()),
                                             CallFunc::create(this, callfunc_selector(Character::returnStandCallback))))
                ->setTag(kActTag);
            // Kept until returnStandCallback runs at the end of the sequence; meanwhile another
            // request to attack is ignored.
            m_currentAct = CHARACTER_ANIMATION_ATTACK;
        } else {
            // Nothing to play: the unit stands on.
            m_currentAct = CHARACTER_ANIMATION_NONE;
            // The standing loop was stopped above. With the state still at standing this call
            // would be ignored and the body would freeze, so it is set to none first.
            playAnimation(CHARACTER_ANIMATION_STAND);
        }
    }
    AnimationPacker::getInstance()->freeAnimations(m_animFile);
}

// ------------------------------------------------------------------ pop-up

void Character::setInformation(const GLOBAL_NPC_INFO& record, std::uint32_t level, const std::string& playerName,
                               Node* parent) {
    m_info = record;
    // Changes the unit's own copy of the record; the caller's stays as it was.
    if (record.Series == NPC_SERIES_HERO) setRecordText(m_info.name, playerName);
    m_level = level;
    // Has to come before m_information is replaced, or the old pop-up would stay on its parent
    // with nothing here left to remove it.
    removeInformation();
    loadBattleSheet();
    m_information = Sprite::createWithSpriteFrameName("Battle_chaInfo.png");
    if (!m_information) return;
    const Size size = m_information->getContentSize();
    m_information->setPosition(size.width / 2 + m_coreArea.size.width / 2, 0);
    m_information->setVisible(false);

    LabelTTF* name = LabelTTF::create(formatString("%s LV:%d", m_info.name, static_cast<int>(level)), kInfoFont, 14,
                                      Size(160, 20), TextAlignment::Left, VerticalTextAlignment::Center);
    name->setColor(kNameColour);
    name->setPosition(138, 86);
    m_information->addChild(name);
    // Starts from the current values, and initHP rewrites the text later, so the two calls may
    // come in either order.
    m_lblHP = LabelTTF::create(formatString("%d / %d", m_hp, m_maxHP), kValueFont, 12);
    m_lblHP->setPosition(133, 66);
    m_information->addChild(m_lblHP.get());
    m_lblSP = LabelTTF::create(formatString("%d / %d", m_sp, m_maxSP), kValueFont, 12);
    m_lblSP->setPosition(133, 42);
    m_information->addChild(m_lblSP.get());
    m_portrait = Sprite::create(m_info.Icon_for);
    if (m_portrait) {
        m_portrait->setPosition(30, 67);
        m_information->addChild(m_portrait.get());
    }
    // Without a parent the pop-up is still built and kept, but it is on no screen.
    if (parent) parent->addChild(m_information.get(), kInformationZ);
}

void Character::clearShownIcons() {
    // The pop-up holds the icons as children too, so emptying the list alone would leave them
    // drawn.
    for (const RefPtr<Sprite>& icon : m_shownIcons) icon->removeFromParentAndCleanup(true);
    m_shownIcons.clear();
}

void Character::showInformation(const Point& point) {
    // Further calls are ignored until the fade-in has ended and its callback clears the flag.
    if (m_bShowing || !m_information) return;
    m_bShowing = true;
    const float offset = m_information->getContentSize().width / 2 + m_coreArea.size.width / 2;
    const float half = Director::getInstance()->getWinSize().width / 2;
    // The pop-up opens towards the middle of the screen, its edge touching the core area. In a
    // window 960 wide, with a pop-up of 200 and a core of 80, the offset is 140: a unit at 300
    // gets it at 440, one at 700 at 560.
    m_information->setPosition(point.x < half ? point.x + offset : point.x - offset, point.y);

    clearShownIcons();
    auto addIcons = [this](const std::vector<GLOBAL_BUFF_DETAIL_INFO>& list, const Point* at) {
        for (std::size_t i = 0; i < list.size() && i < 3; ++i) {
            Sprite* icon = Sprite::create(list[i].Icon_for);
            // The place follows the index in the list, so a missing picture leaves a gap and the
            // later icons keep their places.
            if (!icon) continue;
            icon->setScale(0.5f);
            icon->setPosition(at[i]);
            m_information->addChild(icon);
            m_shownIcons.push_back(icon);
        }
    };
    addIcons(m_buffs, kBuffIconAt);
    addIcons(m_debuffs, kDebuffIconAt);

    for (const RefPtr<Sprite>& icon : m_shownIcons) icon->runAction(FadeIn::create(0.5f));
    for (Node* part :
         {static_cast<Node*>(m_lblHP.get()), static_cast<Node*>(m_lblSP.get()), static_cast<Node*>(m_portrait.get())})
        if (part) part->runAction(FadeIn::create(0.5f));
    m_information->setVisible(true);
    m_information->runAction(Sequence::create(FadeIn::create(0.5f), CallFunc::create([this] { m_bShowing = false; })));
}

void Character::hideInformation() {
    if (m_bHiding || !m_information) return;
    m_bHiding = true;
    for (const RefPtr<Sprite>& icon : m_shownIcons) icon->runAction(FadeOut::create(0.5f));
    for (Node* part :
         {static_cast<Node*>(m_lblHP.get()), static_cast<Node*>(m_lblSP.get()), static_cast<Node*>(m_portrait.get())})
        if (part) part->runAction(FadeOut::create(0.5f));
    // The icons are removed only after the fade, since they fade along with the pop-up.
    m_information->runAction(Sequence::create(FadeOut::create(0.5f), Hide::create(), CallFunc::create([this] {
                                                  m_bHiding = false;
                                                  // Each show builds its own icons.
                                                  clearShownIcons();
                                              })));
}

void Character::removeInformation() {
    // Only takes the pop-up off its parent; m_information keeps the object until it is replaced or
    // the unit goes. A second call finds no parent and does nothing.
    if (m_information && m_information->getParent()) m_information->removeFromParentAndCleanup(true);
}
