/*
 * Loads a named animation from an effect file and plays it on a child sprite. Both create and
 * clone end in initWithAnimate, which keeps one Animate as a template and builds the child from
 * its first frame; each play then runs a copy of that template on the child. The play methods and
 * stopEffect use the child without a test, so they need an effect whose initialization succeeded.
 * A single play ends by removing the effect from its parent, whereas a looping or counted one
 * leaves it there.
 */
#include "Widgets/AnimateEffect.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/AnimationPacker.h"

using namespace engine;

namespace {
const char* const kEffectAnimation = "untitle0";
}

AnimateEffect* AnimateEffect::createWithConfig(const std::string& effectName) {
    return create(getEffectFileName(effectName));
}

std::string AnimateEffect::getEffectFileName(const std::string& effectName) {
    return formatString("Effect/%s/%s.xml", effectName.c_str(), effectName.c_str());
}

AnimateEffect* AnimateEffect::create(const std::string& file) {
    return createAutoreleasedWith<AnimateEffect>(
        [&](AnimateEffect* effect) { return effect->initAnimateEffect(file); });
}

// Once loading has succeeded, both the failing and the normal path free the packer's entry for the
// file, so it does not pile up between effects.
bool AnimateEffect::initAnimateEffect(const std::string& file) {
    if (!Sprite::init()) return false;
    AnimationPacker* packer = AnimationPacker::getInstance();
    if (!packer->loadAnimations(file)) {
        log("AnimateEffect: no effect in %s", file.c_str());
        return false;
    }
    Animation* animation = packer->getAnimationByName(file, kEffectAnimation);
    // An animation without frames is refused here because the player sprite is built from the
    // first frame.
    if (!animation || animation->getFrames().empty()) {
        log("AnimateEffect: %s has no animation %s", file.c_str(), kEffectAnimation);
        packer->freeAnimations(file);
        return false;
    }
    const bool made = initWithAnimate(Animate::create(animation));
    // The retained action keeps the animation and its frames.
    packer->freeAnimations(file);
    return made;
}

bool AnimateEffect::initWithAnimate(Animate* animate) {
    if (!animate || !animate->getAnimation() || animate->getAnimation()->getFrames().empty()) return false;
    m_pAnimate = animate;
    // Starting with the first frame gives the effect a picture even before a play begins.
    m_pPlayer = Sprite::createWithSpriteFrame(animate->getAnimation()->getFrames().front()->getSpriteFrame());
    // The child list keeps the player alive; m_pPlayer is a plain pointer and holds no reference.
    addChild(m_pPlayer);
    return true;
}

AnimateEffect* AnimateEffect::clone() const {
    return createAutoreleasedWith<AnimateEffect>([this](AnimateEffect* effect) {
        // Calls Sprite::init directly instead of initAnimateEffect, which would go back to the
        // packer and the file.
        return effect->Sprite::init() && effect->initWithAnimate(m_pAnimate->clone());
    });
}

void AnimateEffect::playEffect(bool loop, Ref* target, SEL_CallFunc selector, float delay) {
    m_pPlayer->stopAllActions();
    if (loop) {
        m_pPlayer->runAction(RepeatForever::create(m_pAnimate->clone()));
        return;
    }
    // The captured reference keeps the target alive until the sequence is gone, even if its other
    // owners drop it during the play.
    RefPtr<Ref> callTarget(target);
    // One step for both: removing the effect stops the player's actions, this
    // sequence included, so a separate call after it would never run.
    auto* finish = CallFuncN::create([callTarget, selector](Node* player) {
        if (auto* effect = dynamic_cast<AnimateEffect*>(player->getParent())) {
            // Leaving the parent may drop the last reference to the effect, so it is held until
            // removeEffect has returned.
            RefPtr<AnimateEffect> keep(effect);
            effect->removeEffect();
        }
        if (callTarget && selector) (callTarget.get()->*selector)();
    });
    // With a delay of 0.5 s and an animation of 1 s, the removal and the callback come after 1.5
    // s.
    m_pPlayer->runAction(Sequence::create(DelayTime::create(delay), m_pAnimate->clone(), finish));
}

// Earlier plays are not stopped, and two at once would both set the frame of the same sprite; call
// stopEffect(false) first to replace one.
void AnimateEffect::playEffectWithTimes(unsigned int times) {
    if (times == 0)
        m_pPlayer->runAction(RepeatForever::create(m_pAnimate->clone()));
    else
        m_pPlayer->runAction(Repeat::create(m_pAnimate->clone(), times));
}

void AnimateEffect::stopEffect(bool remove) {
    m_pPlayer->stopAllActions();
    if (remove) removeEffect();
}

void AnimateEffect::removeEffect() {
    m_pPlayer->stopAllActions();
    removeFromParentAndCleanup(true);
}

// Flips the child, since it is the sprite that carries the picture.
void AnimateEffect::setEffectFlipX(bool flip) { m_pPlayer->setFlipX(flip); }
