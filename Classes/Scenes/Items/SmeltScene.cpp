#include "Scenes/Items/SmeltScene.h"

#include <algorithm>
#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Items/FateMessages.h"
#include "Scenes/Items/FateStones.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace fatemsg;

namespace {

const engine::Color3B kMainTint(255, 0, 255);
const engine::Color3B kPlaceColour(109, 82, 81);
constexpr float kPlaceFontSize = 16.f;
constexpr float kLevelFontSize = 12.f;
constexpr float kHintBlink = 0.5f;
constexpr float kMainBlink = 0.3f;
constexpr float kGridMargin = 8.f;
constexpr float kCellHalf = 40.f;  // from a lattice's corner to where its menu stands
constexpr int kGridRows = SmeltScene::kLatticeCount / SmeltScene::kColumns;
constexpr float kGridExtra = 100.f;

// Centred on the holder, in place of its child of that tag.
void putCentred(engine::Node* holder, engine::Node* child, int tag) {
    if (!holder) return;
    holder->removeChildByTag(tag, true);
    if (!child) return;
    const engine::Size size = holder->getContentSize();
    child->setPosition(size.width / 2, size.height / 2);
    holder->addChild(child, 0, tag);
}

ItemIcon* iconOf(const GLOBAL_ITEM_DETAIL_INFO& stone) {
    const std::string picture = recordText(stone.Icon_for);
    if (stone.itemTypeId == 0 || picture.empty()) return nullptr;
    ItemIcon* icon = ItemIcon::create(picture, 0, ItemIcon::kNotOwned);
    if (icon) icon->setTouchEnabled(false);
    return icon;
}

void showStone(engine::LabelTTF* exp, engine::LabelTTF* level, const GLOBAL_ITEM_DETAIL_INFO* stone) {
    for (engine::LabelTTF* label : {exp, level})
        if (label) label->setVisible(stone != nullptr);
    if (!stone) return;
    if (exp) exp->setString(engine::formatString("EXP:%u/%u", stone->itemValue, stone->UpExp));
    if (level) level->setString(engine::formatString("LV:%u", fatestone::levelOf(*stone)));
}

engine::Size latticeSize() {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->spriteFrameByName(SmeltScene::kLatticeFrame);
    return frame ? frame->getOriginalSize() : engine::Size();
}

}  // namespace

float SmeltScene::gridHeight(float h) {
    return std::floor(kGridMargin + static_cast<float>(kGridRows) * (h + kSpacing) + kGridExtra);
}

engine::Point SmeltScene::latticePosition(int i, float w, float h) {
    const float x = kGridMargin + static_cast<float>(i % kColumns) * (w + kSpacing) + kCellHalf;
    const float y = gridHeight(h) - (kGridMargin + static_cast<float>(i / kColumns) * (h + kSpacing) + kCellHalf);
    return engine::Point(x, y);
}

// ---------------------------------------------------------------- life cycle

SmeltScene::SmeltScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The lattices and the markers are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

SmeltScene::~SmeltScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler SmeltScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SmeltScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", SmeltScene::pressedIntro);
    return nullptr;
}

bool SmeltScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMainItem", engine::MenuItem, m_btnMainItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPutMaterial", engine::MenuItem, m_btnPutMaterial);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMainItemLevel", engine::LabelTTF, m_lblMainItemLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMainItemExp", engine::LabelTTF, m_lblMainItemExp);
    LAYOUT_ASSIGN_MEMBER(this, "m_spResultItem", engine::Sprite, m_spResultItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblResultItemLevel", engine::LabelTTF, m_lblResultItemLevel);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblResultItemExp", engine::LabelTTF, m_lblResultItemExp);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrScrollViewContainer", engine::Layer, m_lyrScrollViewContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPutHint", engine::LabelTTF, m_lblPutHint);
    return false;
}

void SmeltScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    if (m_btnMainItem) {
        engine::LabelTTF* place =
            engine::LabelTTF::create("主熔\n炼位", kFont, kPlaceFontSize, engine::Size(50, 50),
                                     engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
        if (place) {
            place->setColor(kPlaceColour);
            const engine::Size size = m_btnMainItem->getContentSize();
            place->setPosition(size.width / 2, size.height / 2);
            m_btnMainItem->addChild(place);
        }
    }
    setKeypadEnabled(true);
    updateFragmentList();
    setSelMode(false);
    setMainItem(-1);
    setMainItemSelMode(false);
    setResultItem(-1);
}

// ------------------------------------------------------------------ the grid

engine::Node* SmeltScene::markerOf(int cell) const {
    if (cell < 0 || cell >= static_cast<int>(m_cells.size())) return nullptr;
    return m_cells[static_cast<std::size_t>(cell)]->getChildByTag(kMarkerTag);
}

void SmeltScene::updateFragmentList() {
    m_stones = fatestone::bagStones();
    m_cells.clear();
    if (!m_lyrScrollViewContainer) return;
    engine::ScrollView* previous = m_scrollView;
    const engine::Size view = m_lyrScrollViewContainer->getContentSize();
    m_scrollView = engine::ScrollView::create(view);
    if (!m_scrollView) return;
    m_scrollView->setName("m_grid");
    m_scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    m_scrollView->setScrollBarImages(kScrollBar, kScrollMark, false);
    m_scrollView->setPosition(0, 0);
    m_lyrScrollViewContainer->addChild(m_scrollView);

    const engine::Size cell = latticeSize();
    const float height = gridHeight(cell.height);
    for (int i = 0; i < kLatticeCount; ++i) {
        engine::Sprite* lattice = engine::Sprite::createWithSpriteFrameName(kLatticeFrame);
        engine::MenuItemSprite* button =
            lattice
                ? engine::MenuItemSprite::create(lattice, nullptr, this, menu_selector(SmeltScene::onFragmentClicked))
                : nullptr;
        if (!button) continue;
        m_cells.emplace_back(button);
        if (engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(kMarkerFrame)) {
            marker->setVisible(false);
            putCentred(button, marker, kMarkerTag);
            if (i == m_mainIndex) {
                marker->setColor(kMainTint);
                marker->setVisible(true);
            }
        }
        const bool holds = i < static_cast<int>(m_stones.size());
        button->setTag(holds ? i : -1);
        if (holds) {
            const GLOBAL_ITEM_DETAIL_INFO& stone = m_stones[static_cast<std::size_t>(i)];
            if (ItemIcon* icon = iconOf(stone)) {
                putCentred(button, icon, kIconTag);
                engine::LabelTTF* level = engine::LabelTTF::create(
                    engine::formatString("LV:%u", fatestone::levelOf(stone)), kFont, kLevelFontSize);
                if (level) {
                    level->setHorizontalAlignment(engine::TextAlignment::Right);
                    level->setAnchorPoint(engine::Point(1, 1));
                    level->setPosition(cell.width / 2 - 3, cell.height / 2 - 1);
                    icon->addChild(level);
                }
            }
        }
        engine::Menu* menu = engine::Menu::createWithItem(button);
        menu->setPosition(latticePosition(i, cell.width, cell.height));
        m_scrollView->addTouchableChild(menu, 0, i);
    }
    m_scrollView->setContentSize(engine::Size(view.width, height));
    m_scrollView->setContentOffset(engine::Point(0, view.height - height), false);
    if (previous) {
        // A rebuild keeps the scroll position.
        m_scrollView->setContentOffset(previous->getContentOffset(), false);
        previous->removeFromParentAndCleanup(true);
    }
}

void SmeltScene::onFragmentClicked(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    const int tag = cell->getTag();
    engine::log("SmeltScene: cell %d", tag);
    if (tag < 0) return;
    if (!m_bSelMode) {
        if (!m_bMainSelMode) return;
        setMainItem(tag);
        setMainItemSelMode(false);
        updateFragmentList();
        return;
    }
    if (tag == m_mainIndex) return;
    engine::Node* marker = markerOf(tag);
    const auto marked = std::find(m_materials.begin(), m_materials.end(), tag);
    if (marked != m_materials.end()) {
        m_materials.erase(marked);
        if (marker) marker->setVisible(false);
    } else {
        m_materials.push_back(tag);
        if (marker) marker->setVisible(true);
    }
}

void SmeltScene::setSelMode(bool on) {
    m_bSelMode = on;
    if (m_btnPutMaterial) {
        if (on) {
            m_btnPutMaterial->selected();
        } else {
            m_btnPutMaterial->unselected();
        }
    }
    if (!on) {
        for (int i = 0; i < static_cast<int>(m_cells.size()); ++i)
            if (i != m_mainIndex)
                if (engine::Node* marker = markerOf(i)) marker->setVisible(false);
        m_materials.clear();
    }
    if (!m_lblPutHint) return;
    m_lblPutHint->stopAllActions();
    m_lblPutHint->setVisible(on);
    if (on)
        m_lblPutHint->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeIn::create(kHintBlink), engine::FadeOut::create(kHintBlink))));
}

void SmeltScene::setMainItemSelMode(bool on) {
    m_bMainSelMode = on;
    if (!m_btnMainItem) return;
    engine::Node* marker = m_btnMainItem->getChildByTag(kMarkerTag);
    if (on) {
        if (!marker) {
            marker = engine::Sprite::createWithSpriteFrameName(kMarkerFrame);
            putCentred(m_btnMainItem.get(), marker, kMarkerTag);
        }
        if (!marker) return;
        marker->setColor(kMainTint);
        marker->stopAllActions();
        marker->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeIn::create(kMainBlink), engine::FadeOut::create(kMainBlink))));
        return;
    }
    if (!marker) return;
    marker->stopAllActions();
    marker->setOpacity(255);
    // A main stone keeps a steady marker.
    if (m_mainIndex < 0) m_btnMainItem->removeChildByTag(kMarkerTag, true);
}

void SmeltScene::setMainItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_stones.size())) {
        m_mainIndex = -1;
        if (m_btnMainItem) m_btnMainItem->removeChildByTag(kIconTag, true);
        showStone(m_lblMainItemExp.get(), m_lblMainItemLevel.get(), nullptr);
        return;
    }
    const GLOBAL_ITEM_DETAIL_INFO& stone = m_stones[static_cast<std::size_t>(index)];
    if (stone.UpExp == 0) {
        CFDialog::showAlert(this, "等级已达上限，无法继续提升！");
        setMainItem(-1);
        setMainItemSelMode(false);
        return;
    }
    m_mainIndex = index;
    putCentred(m_btnMainItem.get(), iconOf(stone), kIconTag);
    showStone(m_lblMainItemExp.get(), m_lblMainItemLevel.get(), &stone);
}

void SmeltScene::setResultItem(int position) {
    if (position < 0) return showStone(m_lblResultItemExp.get(), m_lblResultItemLevel.get(), nullptr);
    const GLOBAL_ITEM_DETAIL_INFO stone =
        GlobalData::sharedData()->getItemDetailInfo(static_cast<std::uint32_t>(position));
    ItemIcon* icon = iconOf(stone);
    putCentred(m_spResultItem.get(), icon, kIconTag);
    // A position that holds no stone shows no result.
    showStone(m_lblResultItemExp.get(), m_lblResultItemLevel.get(), icon ? &stone : nullptr);
}

// ------------------------------------------------------------------- buttons

void SmeltScene::pressedButton(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    engine::log("Button tag: %d", item->getTag());
    if (item == m_btnClose.get()) {
        keyBackClicked();
    } else if (item == m_btnMainItem.get()) {
        setMainItemSelMode(!m_bMainSelMode);
    } else if (item == m_btnPutMaterial.get()) {
        if (m_mainIndex < 0) return (void)CFDialog::showAlert(this, "请先放入主熔炼位物品");
        setSelMode(!m_bSelMode);
        if (m_bSelMode) TipsDialog::sharedTipsDialog("请在列表中选择要被熔炼的物品")->show(this);
    } else if (item == m_btnStart.get()) {
        start();
    }
}

void SmeltScene::start() {
    if (m_mainIndex < 0) return (void)CFDialog::showAlert(this, "请放入主熔炼位物品");
    if (m_materials.empty()) return (void)CFDialog::showAlert(this, "请放入要被熔炼的物品");
    MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_UPGRADEDIAMOND request;
    request.mainPosition = static_cast<std::uint8_t>(m_stones[static_cast<std::size_t>(m_mainIndex)].position);
    for (std::size_t i = 0; i < m_materials.size() && i < kPositionCount; ++i)
        request.materials[i] = static_cast<std::uint8_t>(m_stones[static_cast<std::size_t>(m_materials[i])].position);
    m_request.send(this, request, kUpgradeAck);
}

void SmeltScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("HuntingLifeScene", false, nullptr); }

// ------------------------------------------------------------------- answers

void SmeltScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

void SmeltScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (!in.is(kDiamondCategory, kUpgradeAck)) return;
    if (!in.has(kUpgradeAckSize)) {
        engine::log("%s: smelting answer of %zu bytes dropped", kClassName, in.length());
        return;
    }
    if (!m_request.take(kUpgradeAck)) {
        engine::log("%s: smelting answer nobody asked for dropped", kClassName);
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    const std::uint8_t result = in.u8(kResultAt);
    if (result == 0) {
        setMainItem(-1);
        setMainItemSelMode(false);
        setSelMode(false);
        updateFragmentList();
        setResultItem(in.u8(kResultPositionAt));
    } else if (result == kUpgradeMainInvalid) {
        CFDialog::showAlert(this, "主熔炼位不合法");
    } else {
        CFDialog::showAlert(this, "系统错误");
    }
}
