// The battle screen: what one command does. A skill use recomputes its
// amounts from the tables and the current side records and plays its chain
// of casting, dash, flight and hit; the buff commands add a buff (at most
// three buffs and three debuffs a unit), remove one, or let one tick, and
// keep the units' stats in the current side records.
#include <cmath>

#include "Scenes/Battles/BattleScene.h"
#include "Shell/SaveData.h"
#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

using namespace engine;

namespace {

constexpr float kEffectScale = 1.7f;
constexpr float kFlightSpeed = 800.f;  // points per second
// std::atan gives radians while setRotation takes degrees, so flightEffect multiplies by this.
constexpr float kDegreesPerRadian = 57.29578f;

// A table cell of "0" names nothing; a path made of it ends in "/0".
bool namesNothing(const char* path) {
    const std::string p = path;
    // An empty string, "0" and "Effect/0" name nothing, while "Effect/10" does name something
    // because its last two characters are "10". The size test comes first so that size() - 2
    // cannot wrap on a one-character name.
    return p.empty() || p == "0" || (p.size() >= 2 && p.compare(p.size() - 2, 2, "/0") == 0);
}

void playSound(const char* file) {
    if (SaveData::sharedData()->isSoundEnabled() && !namesNothing(file))
        SimpleAudioEngine::getInstance()->playEffect(file);
}

// A reference packs side and slot into two decimal digits: 21 is side 2, slot 1. Neither helper
// checks its range, so callers test the side and slot before indexing with them.
int sideOf(std::uint8_t reference) { return reference / 10; }
int slotOf(std::uint8_t reference) { return reference % 10; }

float halfWindowWidth() { return Director::getInstance()->getWinSize().width / 2; }

}  // namespace

void SkillChain::afterCast() {
    // The casting effect calls back a method without arguments on a Ref, so the chain itself is
    // the callback target and passes itself on to the scene.
    if (m_scene) m_scene->afterCast(this);
}

// Returns a pointer into the live record, so writes through it change what later commands compute
// from. A tens digit other than 1 or 2 gives nullptr; the slot is not checked here.
SBattleTeamInfo* BattleScene::currentSideOf(std::uint8_t reference) {
    const int side = sideOf(reference);
    return side == 1 ? &m_leftCurrent : side == 2 ? &m_rightCurrent : nullptr;
}

const SBattleTeamInfo* BattleScene::startSideOf(std::uint8_t reference) const {
    const int side = sideOf(reference);
    return side == 1 ? &m_leftStart : side == 2 ? &m_rightStart : nullptr;
}

AnimateEffect* BattleScene::takeEffect(const std::string& file, std::uint32_t index) {
    AnimateEffect* cached = cachedEffect(file, index);
    // A node can have only one parent, so a cached effect that still has one is in use and a new
    // one is made. The caller must add the returned effect to a node before asking again for the
    // same file and index, or it gets the same object twice. A cached effect also keeps its last
    // position, rotation and flip, which is why callers reset them.
    if (cached && !cached->getParent()) return cached;
    AnimateEffect* effect = AnimateEffect::create(file);
    if (effect) effect->setScale(kEffectScale);
    return effect;
}

// -------------------------------------------------------------------- skills

void BattleScene::useSkill(std::uint8_t actorRef, std::uint8_t targetRef, std::uint32_t index, bool start) {
    // Records one target of a command and, when start is set, presents it at once. useSkillAll
    // passes false to gather several targets into one chain. The target, amount and critical lists
    // are only appended to here, and startChain copies them without clearing, so they must be
    // empty before a command's first call.
    Character* actor = unitOf(actorRef);
    Character* target = unitOf(targetRef);
    if (!actor || !target || index >= m_commands.size()) return;
    const SCOMMAND& command = m_commands[index];
    GlobalData* data = GlobalData::sharedData();
    // A skill the table lacks shows nothing and changes nothing.
    const GLOBAL_SKILL_DETAIL_INFO skill = data->getSkillDetailInfo(command.id);
    if (skill.SkillID == 0) return;

    // These are references to the live records, but m_effect stores copies of them below. A buff
    // that later changes the live record therefore leaves the values in m_effect as they were at
    // the time of the skill.
    const SBattleTeamInfo& actorSide = *currentSideOf(actorRef);
    const SBattleTeamInfo& targetSide = *currentSideOf(targetRef);
    const SBattleUnitInfo& a = actorSide.units[slotOf(actorRef)];
    const SBattleUnitInfo& t = targetSide.units[slotOf(targetRef)];
    const GLOBAL_PROPERTIES_SKILL properties =
        data->getSkillPropertiesEffect(command.id, a.npcType, t.npcType, static_cast<int>(a.level), a.hp[0], a.sp[0],
                                       a.attack, t.defence, command.critical != 0);

    m_effect.commandIndex = index;
    m_effect.actor = actor;
    m_effect.target = target;
    m_effect.actorSide = actorSide;
    m_effect.targetSide = targetSide;
    m_effect.properties = properties;
    m_effect.skill = skill;

    if (command.id == kPlainAttack) {
        if (m_skillName) m_skillName->setVisible(false);
    } else {
        if (m_skillName) m_skillName->setVisible(true);
        updateSkillName(skill.Name);
    }

    m_targets.push_back(target);
    // Type 3 changes SP and pushes no critical flag, so the critical list can be shorter than the
    // amounts. hitEnd checks its index for that reason.
    if (skill.type == 3) {
        m_amounts.push_back(properties.spChange);
    } else {
        m_amounts.push_back(properties.hpChange);
        m_criticals.push_back(command.critical != 0);
    }
    if (start) startChain();
}

void BattleScene::useSkillAll(std::uint8_t actorRef, std::uint8_t sideRef, std::uint32_t index) {
    const int side = sideOf(sideRef);
    const std::vector<RefPtr<Character>>* units = side == 1 ? &m_leftUnits : side == 2 ? &m_rightUnits : nullptr;
    if (!units) return;
    // Each visible unit goes through useSkill with a rebuilt reference, for example side 2 and
    // slot 1 give 21. The chain starts only after the loop, so the caster acts and pays once
    // however many targets there are.
    for (std::size_t slot = 0; slot < units->size(); ++slot) {
        if (!(*units)[slot]->isVisible()) continue;
        useSkill(actorRef, static_cast<std::uint8_t>(side * 10 + static_cast<int>(slot)), index, false);
    }
    // Nobody left on that side: there is nothing to present.
    if (!m_targets.empty()) startChain();
}

void BattleScene::startChain() {
    RefPtr<SkillChain> chain(new SkillChain());
    // The new object starts with one reference and the RefPtr adds a second, so this release
    // leaves the RefPtr as sole owner. The dash and flight callbacks capture their own RefPtr to
    // keep the chain alive after this method returns.
    chain->release();
    chain->m_scene = this;
    chain->commandIndex = m_effect.commandIndex;
    chain->actor = m_effect.actor;
    chain->skill = m_effect.skill;
    chain->properties = m_effect.properties;
    chain->targets = m_targets;
    chain->amounts = m_amounts;
    chain->criticals = m_criticals;
    // A dash skill first runs to its target and calls castEffect on arrival; other skills cast
    // where the actor stands.
    if (chain->skill.IsDash) {
        moveAndAttack(chain.get());
    } else {
        castEffect(chain.get());
    }
}

void BattleScene::castEffect(SkillChain* chain) {
    // The casting step runs once per chain, so the cost below cannot be taken twice.
    if (chain->castStarted) return;
    chain->castStarted = true;
    Character* actor = chain->actor.get();
    const GLOBAL_SKILL_DETAIL_INFO& skill = chain->skill;
    playSound(skill.Casting_Sound);
    if (skill.type == 1 && !skill.IsDash) actor->attack();
    // Cost type 1 is paid in HP and type 2 in SP; other types cost nothing. The cast comes before
    // the minus so that a signed number is negated: a cost of 30 becomes a change of -30.
    if (skill.Costtype == 1) {
        actor->setHP(actor->getInfomation(), -static_cast<std::int32_t>(chain->properties.hpCost), true, false);
    } else if (skill.Costtype == 2) {
        actor->setSP(-static_cast<std::int32_t>(chain->properties.spCost), true);
    }

    // Without a casting effect the chain goes straight to the first stage that has one, flight
    // before hit. With neither, the amounts are still applied through hitEnd, so the figures never
    // depend on artwork being present.
    if (namesNothing(skill.Casting_EFFE)) {
        if (!namesNothing(skill.Flight_EFFE)) return flightEffect(chain);
        if (!namesNothing(skill.Hit_EFFE)) return hitEffect(chain);
        log("No Effect!!!");
        return hitEnd(chain);
    }
    AnimateEffect* effect = takeEffect(skill.Casting_EFFE, chain->commandIndex);
    actor->playAnimation(CHARACTER_ANIMATION_ATTACK);
    // An effect that cannot be shown counts as played.
    if (!effect) return afterCast(chain);
    // An actor in the right half of the window casts towards the left, so its effect is mirrored.
    effect->setEffectFlipX(actor->getPositionX() > halfWindowWidth());
    // The end callback is only needed when a flight or hit comes next. Otherwise hitEnd runs below
    // as soon as the casting effect has started, without waiting for it to finish.
    const bool follows = !namesNothing(skill.Flight_EFFE) || !namesNothing(skill.Hit_EFFE);
    effect->playEffect(false, follows ? chain : nullptr, follows ? callfunc_selector(SkillChain::afterCast) : nullptr);
    actor->addChild(effect, kEffectZ);
    if (!follows) hitEnd(chain);
}

// Reached when the casting effect ends, or directly from castEffect when that effect could not be
// built. Only the direct case can get to the final hitEnd, because the callback is set only when a
// flight or hit follows.
void BattleScene::afterCast(SkillChain* chain) {
    if (!namesNothing(chain->skill.Flight_EFFE)) return flightEffect(chain);
    if (!namesNothing(chain->skill.Hit_EFFE)) return hitEffect(chain);
    hitEnd(chain);
}

void BattleScene::moveAndAttack(SkillChain* chain) {
    Character* actor = chain->actor.get();
    // One dash, towards the first target, also against a whole side.
    Character* target = chain->targets.empty() ? nullptr : chain->targets.front().get();
    if (!target) return castEffect(chain);
    // Read before the actor moves, since the last step of the dash returns it to this point.
    const Point back = actor->getPosition();
    // The actor stops beside the target with the two sprites overlapping by 20 points. With widths
    // of 120 and 100 the reach is 60 + 50 - 20 = 90, so a dash from x 200 to a target at x 600
    // ends at x 510.
    const float reach = target->getSpriteRect().size.width / 2 + actor->getSpriteRect().size.width / 2 - 20;
    const bool fromLeft = actor->getPositionX() < target->getPositionX();
    const float offset = fromLeft ? -reach : reach;
    const float step = fromLeft ? -20.f : 20.f;

    Sprite* body = actor->getBody();
    if (body && body->displayFrame()) {
        // Four copies of the current frame trail behind the actor at 20, 40, 60 and 80 points. The
        // further ones are fainter (opacity 255, 200, 145, 90) and fade sooner (0.5 down to 0.2
        // s). As children of the actor they move along with it.
        for (int i = 0; i < 4; ++i) {
            Sprite* shadow = Sprite::createWithSpriteFrame(body->displayFrame());
            shadow->setFlipX(body->isFlipX());
            shadow->setOpacity(static_cast<std::uint8_t>(255 - 55 * i));
            shadow->setPosition(static_cast<float>(i + 1) * step, 0);
            actor->addChild(shadow);
            shadow->runAction(
                Sequence::create(FadeOut::create(0.5f - 0.1f * static_cast<float>(i)),
                                 CallFuncN::create(this, callfuncN_selector(BattleScene::shadowRunActionEnd))));
        }
    }
    RefPtr<SkillChain> keep(chain);
    // The dash takes 0.5 s, then the cast starts, and 0.4 s later the actor goes back in 0.2 s,
    // 1.1 s in all. The return does not wait for the casting effect to end. The captured RefPtr
    // keeps the chain alive until the cast.
    actor->runAction(
        Sequence::create(MoveTo::create(0.5f, Point(target->getPositionX() + offset, target->getPositionY())),
                         RotateTo::create(0, 0), CallFunc::create([this, keep] { castEffect(keep.get()); }),
                         DelayTime::create(0.4f), MoveTo::create(0.2f, back)));
}

void BattleScene::shadowRunActionEnd(Node* shadow) {
    // Removal drops the parent's reference while the shadow's own action is still calling this
    // method, so a local reference holds the shadow until the end.
    RefPtr<Node> keep(shadow);
    shadow->removeFromParentAndCleanup(true);
}

// Sends one flight effect from the actor to each target. All share the chain, and the first
// arrival starts the hit for the whole list.
void BattleScene::flightEffect(SkillChain* chain) {
    Character* actor = chain->actor.get();
    RefPtr<SkillChain> keep(chain);
    // By value: an arrival may start the hit, which reads the list.
    const std::vector<RefPtr<Character>> targets = chain->targets;
    for (const RefPtr<Character>& target : targets) {
        AnimateEffect* flight = takeEffect(chain->skill.Flight_EFFE, chain->commandIndex);
        if (!flight) {
            // A flight that cannot be shown arrives at once.
            flightEffectEnd(chain, nullptr);
            continue;
        }
        const Point from = actor->getPosition();
        const Point to = target->getPosition();
        flight->setPosition(from);
        flight->setRotation(0);
        flight->playEffect(true);
        flight->setEffectFlipX(from.x > to.x);
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        // The ratio gives angles between -90 and 90 degrees only, so leftward flights rely on the
        // flip set above. For dx 400 and dy 300 the rotation is about -36.9 degrees and the 500
        // points take 0.625 s. A vertical flight skips the division by zero and stays unrotated.
        if (dx != 0) flight->setRotation(-std::atan(dy / dx) * kDegreesPerRadian);
        const float seconds = std::sqrt(dx * dx + dy * dy) / kFlightSpeed;
        RefPtr<AnimateEffect> shown(flight);
        flight->runAction(Sequence::create(MoveTo::create(seconds, to), CallFunc::create([this, keep, shown] {
                                               flightEffectEnd(keep.get(), shown.get());
                                           })));
        // Adding the flight gives it a parent, which makes takeEffect build a separate one for the
        // next target.
        addChild(flight, kEffectZ);
    }
}

void BattleScene::flightEffectEnd(SkillChain* chain, AnimateEffect* flight) {
    if (flight) {
        RefPtr<AnimateEffect> keep(flight);
        flight->stopEffect(true);
    }
    // With three targets there are three arrivals. The first one starts the hit on all of them;
    // the later ones only stop their own flight, so the amounts are applied once.
    if (chain->hitStarted) return;
    chain->hitStarted = true;
    if (!namesNothing(chain->skill.Hit_EFFE)) return hitEffect(chain);
    hitEnd(chain);
}

void BattleScene::hitEffect(SkillChain* chain) {
    Character* actor = chain->actor.get();
    for (const RefPtr<Character>& target : chain->targets) {
        AnimateEffect* hit = takeEffect(chain->skill.Hit_EFFE, chain->commandIndex);
        // A target whose effect cannot be built goes without it but still gets its amount, because
        // hitEnd below walks the whole list.
        if (!hit) continue;
        hit->setPosition(0, 0);
        hit->setRotation(0);
        hit->playEffect(false);
        hit->setEffectFlipX(actor->getPositionX() > target->getPositionX());
        target->addChild(hit, kEffectZ);
    }
    // The amounts are applied as soon as the hit effects have started, not when they finish.
    hitEnd(chain);
}

void BattleScene::hitEnd(SkillChain* chain) {
    // The attacker's data is copied once before the loop, so every target of the chain is given
    // the same values.
    const GLOBAL_NPC_INFO attacker = chain->actor->getInfomation();
    for (std::size_t i = 0; i < chain->targets.size() && i < chain->amounts.size(); ++i) {
        Character* target = chain->targets[i].get();
        if (chain->skill.type == 3) {
            target->setSP(chain->amounts[i], false);
        } else {
            const bool critical = i < chain->criticals.size() && chain->criticals[i];
            target->setHP(attacker, chain->amounts[i], false, critical);
        }
    }
}

// --------------------------------------------------------------------- buffs

void BattleScene::addBuff(std::uint8_t unitRef, std::uint32_t index) {
    Character* unit = unitOf(unitRef);
    if (!unit || index >= m_commands.size()) return;
    const std::uint32_t buffId = m_commands[index].id;
    // The stats come from the copy useSkill stored in m_effect, not from the live record.
    // changeProperty makes its own lookup from the live record when it applies the change.
    const SBattleUnitInfo& values = m_effect.targetSide.units[slotOf(unitRef)];
    const GLOBAL_BUFF_DETAIL_INFO buff = GlobalData::sharedData()->getBuffDetailInfo(buffId, values.hp[1], values.sp[1],
                                                                                     values.attack, values.defence, 0);
    playSound(buff.Sound);

    // The ID's digits carry its kind: the hundred-thousands digit is 1 for a buff and 2 for a
    // debuff, and a ten-thousands digit of 0 marks a lasting one. So 103025 is a lasting buff and
    // 213001 a debuff that does not last. Any other kind ends here, after its sound.
    const std::uint32_t kind = buff.ID / 100000;
    if (kind != 1 && kind != 2) return;
    const bool isBuff = kind == 1;
    // This is a copy, so the candidate pointer chosen from it below stays valid after the unit's
    // own list has changed.
    const std::vector<GLOBAL_BUFF_DETAIL_INFO> held = isBuff ? unit->getBuffInfo() : unit->getDebuffInfo();
    // A buff already held is not added again: neither the stats nor the effect are doubled.
    for (const GLOBAL_BUFF_DETAIL_INFO& h : held)
        if (h.ID == buff.ID) return;

    auto add = [&] {
        if (isBuff) {
            unit->addBuff(buff);
        } else {
            unit->addDebuff(buff);
        }
        changeProperty(unitRef, index, true);
    };
    if (held.size() <= 2) {
        add();
    } else {
        const GLOBAL_BUFF_DETAIL_INFO* candidate = &held.front();
        // Finds the held entry with the lowest marker, counting only its last three digits. The
        // comparison is strict, so the earliest entry wins a tie.
        for (const GLOBAL_BUFF_DETAIL_INFO& h : held)
            if (h.Marker % 1000 < candidate->Marker % 1000) candidate = &h;
        if (buff.Marker < candidate->Marker % 1000) {
            if (isBuff) {
                unit->deleteBuff(candidate->ID);
            } else {
                unit->deleteDebuff(candidate->ID);
            }
            // Only lasting effects are added with their ID as tag, so only those have a looping
            // child to take down.
            if ((candidate->ID / 10000) % 10 == 0) unit->removeChildByTag(static_cast<int>(candidate->ID), true);
            add();
        }
    }

    const float h = unit->getCoreArea().size.height;
    const bool lasting = (buff.ID / 10000) % 10 == 0;
    const char* file = lasting ? buff.Last_EFFE : buff.EFFE;
    if (namesNothing(file)) return;
    // An effect that cannot be built is left out.
    AnimateEffect* effect = takeEffect(file, index);
    if (!effect) return;
    Point at;
    if (buff.LastEFFE_Pos == 1) {
        // With a height of 120, position 1 puts a lasting buff or a passing debuff at -60 and the
        // other two combinations at -30. Position 2 gives +60, and any other value leaves the
        // default point.
        at = Point(0, (lasting == isBuff) ? -h / 2 : -h / 4);
    } else if (buff.LastEFFE_Pos == 2) {
        at = Point(0, h / 2);
    }
    // The effect may come from the cache, where an earlier use left it moved, turned or mirrored.
    effect->setPosition(at);
    effect->setRotation(0);
    effect->setEffectFlipX(false);
    if (lasting) {
        effect->playEffect(true);
        // The loop does not end by itself; the ID as tag is how deleteBuff finds it later.
        unit->addChild(effect, kEffectZ, static_cast<int>(buff.ID));
    } else {
        effect->playEffect(false);
        unit->addChild(effect, kEffectZ);
    }
}

void BattleScene::addBuffAll(std::uint8_t sideRef, std::uint32_t index) {
    const int side = sideOf(sideRef);
    const std::vector<RefPtr<Character>>* units = side == 1 ? &m_leftUnits : side == 2 ? &m_rightUnits : nullptr;
    if (!units) return;
    // By value: a unit's effects do not change the side, but keep no reference across the calls.
    const std::vector<RefPtr<Character>> shown = *units;
    for (std::size_t slot = 0; slot < shown.size(); ++slot) {
        // Hidden units are skipped, but the slot still counts, so each reference keeps matching
        // its place in the side record.
        if (!shown[slot]->isVisible()) continue;
        m_effect.target = shown[slot];
        addBuff(static_cast<std::uint8_t>(side * 10 + static_cast<int>(slot)), index);
    }
}

void BattleScene::deleteBuff(std::uint8_t unitRef, std::uint32_t index) {
    Character* unit = unitOf(unitRef);
    if (!unit || index >= m_commands.size()) return;
    const std::uint32_t buffId = m_commands[index].id;
    if (Node* shown = unit->getChildByTag(static_cast<int>(buffId))) {
        // Stopping or removing the effect can drop the parent's reference, so this one keeps the
        // node alive until the call has returned.
        RefPtr<Node> keep(shown);
        if (auto* effect = dynamic_cast<AnimateEffect*>(shown)) {
            effect->stopEffect(true);
        } else {
            shown->removeFromParentAndCleanup(true);
        }
    }
    const std::uint32_t kind = buffId / 100000;
    if (kind == 1) unit->deleteBuff(buffId);
    if (kind == 2) unit->deleteDebuff(buffId);
    changeProperty(unitRef, index, false);
}

// Lets a held buff show its figures for this command, computed from the live record. This method
// itself writes nothing to the side records.
void BattleScene::buffEffect(std::uint8_t unitRef, std::uint32_t index) {
    Character* unit = unitOf(unitRef);
    if (!unit || index >= m_commands.size()) return;
    const SBattleUnitInfo& values = currentSideOf(unitRef)->units[slotOf(unitRef)];
    unit->setBuffLabelEffect(GlobalData::sharedData()->getBuffDetailInfo(
        m_commands[index].id, values.hp[1], values.sp[1], values.attack, values.defence, 0));
}

void BattleScene::changeProperty(std::uint8_t unitRef, std::uint32_t index, bool adding) {
    SBattleTeamInfo* current = currentSideOf(unitRef);
    const SBattleTeamInfo* start = startSideOf(unitRef);
    const int slot = slotOf(unitRef);
    if (!current || !start || slot > 2 || index >= m_commands.size()) return;
    // An added buff is worked out from the current stats, a removed one from the stats at the
    // start.
    const SBattleUnitInfo& from = adding ? current->units[slot] : start->units[slot];
    const GLOBAL_PROPERTIES_BUFF change =
        GlobalData::sharedData()
            ->getBuffDetailInfo(m_commands[index].id, from.hp[1], from.sp[1], from.attack, from.defence, 0)
            .properties;
    // 32-bit arithmetic without bounds, as the server keeps them.
    const std::uint32_t sign = adding ? 1u : static_cast<std::uint32_t>(-1);
    SBattleUnitInfo& unit = current->units[slot];
    // Multiplying by the unsigned form of -1 subtracts modulo 2^32: 100 with a change of 30
    // becomes 70, and 20 would wrap to 4294967286. Only hp[0] and sp[0] change, while the lookup
    // above reads hp[1] and sp[1], so HP and SP changes do not feed into later lookups as attack
    // and defence do.
    unit.hp[0] += sign * static_cast<std::uint32_t>(change.hp);
    unit.sp[0] += sign * static_cast<std::uint32_t>(change.sp);
    unit.attack += sign * static_cast<std::uint32_t>(change.attack);
    unit.defence += sign * static_cast<std::uint32_t>(change.defence);
}
