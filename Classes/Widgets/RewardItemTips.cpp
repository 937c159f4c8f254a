/*
 * Builds a floating reward notice from two children, an icon and a row of digit glyphs, and plays
 * both on matching timelines. The entry call places the tip, checks the item id, makes both parts
 * and gives each its own sequence. Both sequences end in the same callback, which detaches the
 * finished part and forgets its pointer. Opacity has to be given to the glyphs one by one, because
 * they are separate sprites under a plain container.
 */
#include "Widgets/RewardItemTips.h"

#include <cstdlib>

#include "Data/GlobalData.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace {
constexpr float kFadeIn = 0.5f;
constexpr float kRise = 0.75f;
constexpr float kRiseBy = 50.f;

// A glyph laid left of what is there: anchor (1, 0.5) at -runningWidth.
void addGlyph(Node* container, const std::string& frame, int& runningWidth, int spacing) {
    // A missing frame adds nothing and leaves runningWidth alone, so the next glyph closes the
    // gap.
    Sprite* glyph = Sprite::createWithSpriteFrameName(frame);
    if (!glyph) return;
    glyph->setAnchorPoint(Point(1, 0.5f));
    glyph->setPosition(Point(static_cast<float>(-runningWidth), 0));
    container->addChild(glyph);
    runningWidth += static_cast<int>(glyph->getContentSize().width + static_cast<float>(spacing));
}
}  // namespace

RewardItemTips* RewardItemTips::create() { return createAutoreleased<RewardItemTips>(); }

void RewardItemTips::show(Node* parent, std::uint32_t itemId, std::uint32_t amount, int index) {
    if (!getParent() && parent) parent->addChild(this, kZOrder);
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Point(win.width / 2, win.height / 2));
    m_nItemID = itemId;
    m_nAmount = amount;

    if (!GlobalData::isRewardItem(itemId)) {
        log("ItemID Error!!!");
        return;
    }
    Sprite* icon = Sprite::create(GlobalData::sharedData()->getItemInfo(itemId).Icon_for);
    if (!icon) return;
    Node* number = createBattleFontSprite(amount, -2);

    // The delay is 1.5 s per index, so index 2 starts at 3.0 s. One run lasts 2.15 s (0.5 + 0.9 +
    // 0.75), so a tip begins just after the previous one starts to rise at 1.4 s.
    const float wait = static_cast<float>(index) * kStagger;
    icon->setScale(0.8f);
    icon->setPosition(Point(-icon->getContentSize().width / 2 - 20, 0));
    icon->setOpacity(0);
    icon->runAction(Sequence::create(DelayTime::create(wait), FadeIn::create(kFadeIn), DelayTime::create(0.9f),
                                     Spawn::create(MoveBy::create(kRise, Point(0, kRiseBy)), FadeOut::create(kRise)),
                                     CallFuncN::create(this, callfuncN_selector(RewardItemTips::showCallBack))));

    // The glyphs start transparent, otherwise the number would be visible throughout the wait.
    for (unsigned int i = 0; i < number->getChildrenCount(); ++i) number->getChildAt(i)->setOpacity(0);
    number->setPosition(Point(-20, icon->getPositionY()));
    // Keeps step with the icon: 1.4 s here equals its 0.5 s fade-in plus 0.9 s hold. The container
    // only moves, while the two lambdas start the fades on its glyphs.
    number->runAction(Sequence::create(
        DelayTime::create(wait), CallFuncN::create([](Node* n) { fontSpriteSetOpacity(n, 1); }),
        DelayTime::create(1.4f), Spawn::create(MoveBy::create(kRise, Point(0, kRiseBy)), CallFuncN::create([](Node* n) {
                                                   fontSpriteSetOpacity(n, 0);
                                               })),
        CallFuncN::create(this, callfuncN_selector(RewardItemTips::showCallBack))));

    addChild(icon);
    addChild(number);
    m_pIcon = icon;
    m_pNumber = number;
}

// Last step of both sequences, called with the node that ran it. The matching pointer is cleared
// before removal, since the tip holds no reference and the node may be destroyed then.
void RewardItemTips::showCallBack(Node* node) {
    if (node == m_pIcon) m_pIcon = nullptr;
    if (node == m_pNumber) m_pNumber = nullptr;
    if (node) node->removeFromParentAndCleanup(true);
}

Node* RewardItemTips::createBattleFontSprite(std::int64_t value, int spacing) {
    Sprite* container = Sprite::create();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kArtFontSheet);
    // The low 32 bits as a signed number, made positive.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xffffffff));
    // Widened to 64 bits first, because the lowest 32-bit value has no positive 32-bit
    // counterpart.
    std::int64_t number = std::llabs(static_cast<std::int64_t>(low));
    int runningWidth = 0;
    // Takes the lowest digit first because glyphs are laid leftwards: 120 lays 0, 2, 1 and then
    // the plus, and reads "+120". Zero skips the loop and leaves the plus alone.
    while (number > 0) {
        addGlyph(container, formatString("%s%d.png", "TipsArtFont", static_cast<int>(number % 10)), runningWidth,
                 spacing);
        number /= 10;
    }
    addGlyph(container, "TipsArtFont+.png", runningWidth, spacing);
    // Shifts the row right so that it starts near the container's origin. With two glyphs 20 wide
    // and spacing -2, the right edges move from 0 and -18 to 36 and 18.
    for (unsigned int i = 0; i < container->getChildrenCount(); ++i) {
        Node* child = container->getChildAt(i);
        child->setPositionX(child->getPositionX() + static_cast<float>(runningWidth));
    }
    container->setScale(1.5f);
    return container;
}

void RewardItemTips::fontSpriteSetOpacity(Node* node, std::intptr_t fadeIn) {
    if (!node) return;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        Node* child = node->getChildAt(i);
        if (fadeIn != 0)
            child->runAction(FadeIn::create(kFadeIn));
        else
            child->runAction(FadeOut::create(kRise));
    }
}
