/*
 * Builds a modal guide from one manual record: four dim strips around the target, an effect on it,
 * and a speech box with arrow, text and close sprite. Touches are judged by rectangles alone, so
 * the sprites are only decoration. A touch on the target hands the record's EnterManual list to
 * ManualManager and jumps by code; a touch on the close rectangle hands over the normal list and
 * wakes the town's own checks. Both pass on the mission ID, so it and the normal list must be set
 * before the first touch; init does not receive them.
 */
#include "Tutorial/ForceManual.h"

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Shell/LoadingDialog.h"
#include "Tutorial/ManualBase.h"
#include "Tutorial/ManualManager.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

using namespace engine;

namespace {
const char* const kTownScreen = "MainScene";
const char* const kAreaHubScreen = "SelBattleScene";

struct JumpEntry {
    std::uint32_t code;
    ForceManual::JumpTarget target;
};
// The guide's own table; missions, the secretary and the events keep theirs.
const JumpEntry kJumps[] = {
    {1050, {"DragonLandScene", false, false}}, {1101, {"PetScene", false, false}},
    {1102, {"EquipScene", false, false}},      {1103, {"SkillScene", false, false}},
    {1104, {"EmbattleScene", false, false}},   {1201, {"BuildingScene", false, false}},
    {1202, {"CureScene", false, false}},       {1203, {"GlodenScene", false, false}},
    {1204, {"GlodenCatScene", false, false}},  // registered nowhere: the manager refuses it
    {1301, {"UpgradeScene", false, false}},    {1302, {"ArtificeInfoScene", false, false}},
    {1401, {"TalentScene", false, false}},     {1501, {"StrengthenScene", false, false}},
    {1502, {"InheritScene", false, false}},    {1601, {"CommodityScene", false, false}},
    {1701, {"AthleticsScene", false, false}},  {1801, {kAreaHubScreen, true, true}},  // the unlocked area
    {1901, {nullptr, false, false}},  // the refining search, no change of screen
    {1902, {"CustodianScene", false, false}},  {2001, {"MallScene", false, false}},
    {2002, {"ShopScene", false, false}},       {2101, {"OnlineScene", false, false}},
    {2102, {"OnlineScene", false, false}},     {2201, {"BossBattleScene", false, false}},
    {2401, {"TradeEggScene", false, false}},
};

// The arrow by the box's direction: its frame, anchor and place on the box.
void addArrow(Node* parent, std::uint32_t direction, const Rect& box) {
    const char* frame = nullptr;
    Point anchor;
    Point at;
    const float x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
    // The anchors are off-centre so that the arrow straddles the box's edge. For a box at (100,
    // 50) sized 200 by 80, direction 1 places it at (200, 130), with 30% of its height below the
    // top edge. A direction outside 1 to 4 draws no arrow.
    switch (direction) {
        case 1:
            frame = "Manual_UpArrow.png", anchor = Point(0.5f, 0.3f), at = Point(x + w / 2, y + h);
            break;
        case 2:
            frame = "Manual_DownArrow.png", anchor = Point(0.5f, 0.55f), at = Point(x + w / 2, y);
            break;
        case 3:
            frame = "Manual_LeftArrow.png", anchor = Point(0.7f, 0.5f), at = Point(x, y + h / 2);
            break;
        case 4:
            frame = "Manual_RightArrow.png", anchor = Point(0.3f, 0.5f), at = Point(x + w, y + h / 2);
            break;
        default:
            return;
    }
    if (Sprite* arrow = Sprite::createWithSpriteFrameName(frame)) {
        arrow->setAnchorPoint(anchor);
        arrow->setPosition(at);
        parent->addChild(arrow);
    }
}
}  // namespace

// There is no failure value: a screen code left out of kJumps would open the area hub with that
// code taken as the area.
ForceManual::JumpTarget ForceManual::jumpTargetFor(std::uint32_t code) {
    for (const JumpEntry& entry : kJumps)
        if (entry.code == code) return entry.target;
    return {kAreaHubScreen, true, true};
}

ForceManual* ForceManual::createWithForceManualID(std::uint32_t blackId) {
    return createWithForceManualInfo(GlobalData::sharedData()->getForceManualInfo(blackId));
}

// The result is autoreleased, so the caller has to add it to a parent or retain it.
ForceManual* ForceManual::createWithForceManualInfo(const GLOBAL_FORCE_MANUAL_INFO& info) {
    return createAutoreleased<ForceManual>(info);
}

bool ForceManual::init(const GLOBAL_FORCE_MANUAL_INFO& info) {
    if (!Layer::init()) return false;
    // Kept because touchBegan reads the target, the list and the jump code later. A later
    // setManualInfo moves the touch target but not the strips drawn here.
    m_tManualInfo = info;
    const Size win = Director::getInstance()->getWinSize();
    const Rect& target = info.TargetPos;
    const float tx = target.origin.x, ty = target.origin.y, tw = target.size.width, th = target.size.height;
    const float leftWidth = tx;
    const float rightWidth = win.width - tx - tw;
    const Color4B dim(0, 0, 0, kDimOpacity);
    struct Area {
        float x, y, w, h;
    };
    // The side strips take the full height and the other two only the target's column, so none
    // overlap and darken twice. In an 800 by 480 window, a target at (300, 200) sized 100 by 60
    // gives strips of 300x480, 400x480, 100x220 and 100x200. The target must lie inside the
    // window, or a size turns negative.
    const Area areas[4] = {
        {0, 0, leftWidth, win.height},
        {tx + tw, 0, rightWidth, win.height},
        {tx, ty + th, win.width - leftWidth - rightWidth, win.height - ty - th},
        {tx, 0, win.width - leftWidth - rightWidth, ty},
    };
    for (int i = 0; i < 4; ++i) {
        m_pDimLayers[i] = LayerColor::create(dim, areas[i].w, areas[i].h);
        m_pDimLayers[i]->setPosition(Point(areas[i].x, areas[i].y));
        addChild(m_pDimLayers[i]);
    }

    m_pEffect = AnimateEffect::createWithConfig(info.Effect);
    if (m_pEffect) {
        m_pEffect->setAnchorPoint(Point(0.5f, 0.5f));
        m_pEffect->setPosition(Point(tx + tw / 2, ty + th / 2));
        // Each axis scales on its own, so the effect stretches with the target: 100 by 60 gives 2
        // and 1.2.
        m_pEffect->setScaleX(tw / 50);
        m_pEffect->setScaleY(th / 50);
        m_pEffect->playEffect(true);
        addChild(m_pEffect);
    } else {
        log("ForceManual: no effect %s", info.Effect);
    }

    // The background, arrow and close sprites are looked up by frame name, so the sheet is loaded
    // first.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    const Rect& box = info.Diapos;
    if (Scale9Sprite* background = Scale9Sprite::createWithSpriteFrameName("Manual_Background.png")) {
        background->setContentSize(box.size);
        background->setAnchorPoint(Point(0, 0));
        background->setPosition(box.origin);
        addChild(background);
    }
    addArrow(this, info.DiaDirection, box);
    coreframework::CFLabelStroke* text = coreframework::CFLabelStroke::create(
        info.BlackDia, box.size, TextAlignment::Center, VerticalTextAlignment::Center, kFont, 16);
    if (text) {
        text->setAnchorPoint(Point(0, 0));
        text->setPosition(box.origin);
        text->setStroke(1, Color3B(0, 0, 0));
        addChild(text);
    }
    // The touch area reaches 20 units into the box's top right corner and 10 beyond it. It is set
    // even when the close sprite cannot be created, so the guide can still be dismissed.
    m_tCloseRect = Rect(box.origin.x + box.size.width - 20, box.origin.y + box.size.height - 20, 30, 30);
    if (Sprite* closeButton = Sprite::createWithSpriteFrameName("Manual_Close.png")) {
        closeButton->setAnchorPoint(Point(0, 0));
        closeButton->setPosition(m_tCloseRect.origin);
        addChild(closeButton);
    }

    // Priority and swallowing are set before touches are enabled, so they hold from the first
    // touch.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool ForceManual::touchBegan(Touch* touch) {
    // Touches during the closing animation are still claimed but do nothing, so close() cannot
    // start twice.
    if (m_bClosing) return true;
    const Point at = touch->getLocation();
    // The location is not converted to the layer's space, so the guide must sit unscaled at the
    // screen's origin. Where the two rectangles overlap, the target wins.
    if (m_tManualInfo.TargetPos.containsPoint(at)) {
        ManualManager::sharedManager()->setManualList(m_tManualInfo.EnterManual, m_nMissionID);
        jumpToScene(m_tManualInfo.forUI);
    } else if (m_tCloseRect.containsPoint(at)) {
        close();
    }
    return true;
}

void ForceManual::close() {
    // Keeps the guide alive to the end of this function, even if one of the calls below releases
    // it.
    RefPtr<ForceManual> keep(this);
    m_bClosing = true;
    runAction(
        Sequence::create(ScaleTo::create(0.1f, 0.8f), CallFunc::create(this, callfunc_selector(ForceManual::remove))));
    // The list is handed over before the town is asked, so its checks run with the new list in
    // place. Under another parent only the list changes and the guide shrinks away.
    ManualManager::sharedManager()->setManualList(m_vNormalManual, m_nMissionID);
    Node* parent = getParent();
    if (parent && parent->getClassName() == kTownScreen) {
        if (auto* town = dynamic_cast<ManualBase*>(parent)) {
            town->checkManualStatus();
            town->checkDisplayManual(parent, kTownScreen);
        }
    }
}

void ForceManual::jumpToScene(std::uint32_t code) {
    const JumpTarget target = jumpTargetFor(code);
    if (!target.name) {
        // The refining search: the town handles the answer.
        const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
        // No scene is replaced on this path, so the guide stays in place under the loading dialog.
        coreframework::CFMessageWriter message(21, 41);
        message.text(recordText(avatar.name), sizeof avatar.name - 1).u8(0);  // always terminated
        coreframework::CFNetwork::sharedNetwork()->sendMessage(message.buffer(), 0);
        LoadingDialog::sharedDialog()->show(this, Point(0, 0), true);
        return;
    }
    // Set before the scene is replaced because onNextSceneCreate reads it. Code 1801 takes the
    // unlocked area, an unlisted 3005 stays 3005, and 1101 leaves the field alone.
    if (target.isArea) m_nAreaID = code == 1801 ? GlobalData::sharedData()->getAreaUnlocked() : code;
    SceneManager::sharedManager()->replaceScene(target.name, target.withMask, this);
}

void ForceManual::onNextSceneCreate(Scene* scene) {
    // A null or empty scene, or one whose first child is not the hub, skips the area setup and
    // goes straight to remove().
    Node* first = scene && scene->getChildrenCount() > 0 ? scene->getChildAt(0) : nullptr;
    if (first && first->getClassName() == kAreaHubScreen) {
        if (auto* hub = dynamic_cast<AreaHubScreen*>(first))
            hub->setAreaInfo(GlobalData::sharedData()->getAreaInfo(m_nAreaID));
        GlobalData::sharedData()->setFunctionEnterID(0);
    }
    remove();
}

void ForceManual::remove() {
    // Leaving the parent can drop the last reference, so this one holds the object until the
    // removal has returned.
    RefPtr<ForceManual> keep(this);
    removeFromParentAndCleanup(true);
}
