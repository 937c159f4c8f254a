/*
 * Runs the screen for one chapter of maps. The chapter id is turned into a map list, the list into
 * scroll cells, and the selected cell into a filled details panel and a battle request.
 * m_selectedMapId ties these together: selection writes it, and the start request and the battle
 * hand-over read it. The layout members must be bound before a map is selected, because filling
 * the panel uses them without null checks.
 */
#include "Scenes/Battles/MainLineBattleScene.h"

#include <algorithm>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/IconBase.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr std::uint8_t kMainLine = 1;
constexpr const char* kDropHint = "有几率获得更高级物品";
// The list cells' frames and the cleared mark.
constexpr const char* kFrameSheet = "Scene/Common/Common.plist";

}  // namespace

MainLineBattleScene::MainLineBattleScene() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    CFNetwork::sharedNetwork()->addDelegate(this);
}

MainLineBattleScene::~MainLineBattleScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler MainLineBattleScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", MainLineBattleScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", MainLineBattleScene::pressedIntro);
    return nullptr;
}

bool MainLineBattleScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using coreframework::CFLabelStroke;
    LAYOUT_ASSIGN_MEMBER(this, "m_pContainer", engine::Layer, m_pContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTagIcon", engine::Sprite, m_spTagIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagName", CFLabelStroke, m_lblTagName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagLv", CFLabelStroke, m_lblTagLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostValue", CFLabelStroke, m_lblCostValue);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostType", CFLabelStroke, m_lblCostType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDescription", engine::LabelTTF, m_lblDescription);
    for (int i = 0; i < kEnemies; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spPetIcon[%d]", i), engine::Sprite, m_spPetIcon[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblPetName[%d]", i), CFLabelStroke, m_lblPetName[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", engine::LabelTTF, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_spRewards", engine::Sprite, m_spRewards);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDropItem", engine::LabelTTF, m_lblDropItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRewardItem", engine::Node, m_ndRewardItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnQuick", engine::MenuItem, m_btnQuick);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrStarBattle", engine::Layer, m_lyrStarBattle);
    return false;
}

void MainLineBattleScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // A single missing member stops the setup, because showMapPanel and onPetScrollViewSelected
    // dereference these pointers unchecked.
    bool whole = m_pContainer && m_spTagIcon && m_lblTagName && m_lblTagLv && m_lblCostValue && m_lblCostType &&
                 m_lblDescription && m_lblReward && m_spRewards && m_lblDropItem && m_ndRewardItem && m_btnClose &&
                 m_btnQuick && m_btnStart && m_lyrStarBattle;
    for (int i = 0; i < kEnemies; ++i) whole = whole && m_spPetIcon[i] && m_lblPetName[i];
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    const engine::Color3B black(0, 0, 0);
    // The three name labels are listed by hand, so a change of kEnemies has to be carried into
    // this list too.
    for (coreframework::CFLabelStroke* label :
         {m_lblTagName.get(), m_lblTagLv.get(), m_lblCostValue.get(), m_lblCostType.get(), m_lblPetName[0].get(),
          m_lblPetName[1].get(), m_lblPetName[2].get()})
        label->setStroke(1, black);
}

// onExit takes the scroll view down but m_mapList stays, so the list is rebuilt from it on
// entering again.
void MainLineBattleScene::onEnter() {
    LayoutScreen::onEnter();
    m_bActive = true;
    if (m_btnQuick) m_btnQuick->setVisible(false);
    updateList(false);
    if (m_lyrStarBattle) m_lyrStarBattle->setPosition(engine::Point(-54.5f, -167.f));
    checkDisplayManual(this, kClassName);
}

void MainLineBattleScene::onExit() {
    m_bActive = false;
    removePetScrollView();
    LayoutScreen::onExit();
}

void MainLineBattleScene::setPVEID(std::uint32_t pveId) {
    m_pveId = pveId;
    setMapID(GlobalData::sharedData()->getPVEInfo(pveId).MapList);
}

void MainLineBattleScene::setMapID(const std::vector<std::uint32_t>& mapIds) {
    m_mapList = mapIds;
    updateList(false);
}

// Builds one record for each map whose id is not above the unlocked one, which relies on ids
// rising in order of play. With 10032 unlocked, a list of 10031 to 10034 keeps 10031 and 10032,
// and the last record, 10032, ends up selected. Without a chapter or a bound container it does
// nothing.
void MainLineBattleScene::updateList(bool animate) {
    if (m_mapList.empty() || !m_pContainer) return;
    const std::uint32_t unlocked = GlobalData::sharedData()->getMapUnlocked();
    std::vector<SNPCStateInfoToClient> records;
    for (std::uint32_t mapId : m_mapList) {
        if (mapId > unlocked) continue;
        SNPCStateInfoToClient record{};
        // The key is 16 bits wide, so map ids must not exceed 65535.
        record.key = static_cast<std::uint16_t>(mapId);
        records.push_back(record);
    }
    const auto n = static_cast<unsigned int>(records.size());
    // A gap lies between cells but not after the last: three maps give 55 * 3 - 4 = 161.
    const float contentHeight = kCellPitch * static_cast<float>(n) - kCellGap;
    engine::ScrollView* view = createPetScrollView(records, engine::Size(kListWidth, kListHeight),
                                                   engine::Size(kListWidth, contentHeight), n, animate);
    if (!view) return;
    view->setPosition(engine::Point(kListX, kListY));
    m_pContainer->addChild(view);
    // Content shorter than the view is raised by the difference to meet the view's top edge: a
    // height of 161 in 215 gives 54. Four maps give 216, and max holds the offset at 0.
    view->setContentOffset(engine::Point(0, std::max(0.f, kListHeight - contentHeight)), false);
    // The builder selected the first map; the next one to play is left selected.
    selectPetListItem(records.back().key);
}

// Fills a cell from the map table, taking the cell's tag as the map id. A cell whose tag is not in
// m_mapList is left as it was.
void MainLineBattleScene::onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO) {
    if (!cell) return;
    const auto mapId = static_cast<std::uint32_t>(cell->getTag());
    if (std::find(m_mapList.begin(), m_mapList.end(), mapId) == m_mapList.end()) return;
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MAP_INFO map = data->getMapInfo(mapId);
    cell->setIcon(map.Map_Conf);
    cell->setLevel(map.Req_lv);
    cell->setName(map.Mapname);
    // Strictly below: the unlocked map itself is open but not yet cleared. With 10032 unlocked,
    // 10031 gets the mark and 10032 does not.
    if (mapId < data->getMapUnlocked()) {
        engine::Sprite* done = engine::Sprite::createWithSpriteFrameName(kClearedMark);
        if (done) {
            done->setPosition(engine::Point(130, 20));
            cell->addChild(done);
        }
    }
}

// Each nonzero amount appends a line by formatting the text so far through %s, so zero amounts
// leave no blank line. Rewards of 100, 0 and 5 give "100 经验\n5 武魂\n", with a newline after the
// last line too.
std::string MainLineBattleScene::rewardText(const GLOBAL_MAP_INFO& map) {
    std::string text;
    auto line = [&text](std::uint64_t amount, const char* format) {
        if (amount != 0) text = engine::formatString(format, text.c_str(), static_cast<std::uint32_t>(amount));
    };
    line(map.Exp_reward, "%s%u 经验\n");
    line(map.Coin_reward, "%s%u 银两\n");
    line(map.Soul_reward, "%s%u 武魂\n");
    return text;
}

// Builds two texts whose lines pair up, amounts in one and captions in the other, so a line added
// to one needs its partner. With Cost3 = 5 and Cost1 = 200 the values are "5\n200" and the
// captions "消耗活力：\n消耗银两：". When Cost3 is 0 and another cost is not, both texts start with an empty
// line, which keeps the pairs level.
MainLineBattleScene::CostTexts MainLineBattleScene::costTexts(const GLOBAL_MAP_INFO& map) {
    CostTexts out;
    if (map.Cost3 != 0) {
        out.values = engine::formatString("%u", static_cast<std::uint32_t>(map.Cost3));
        out.captions = "消耗活力：";
    }
    const struct {
        std::int32_t amount;
        const char* caption;
    } lines[] = {{map.Cost1, "%s\n消耗银两："}, {map.Cost2, "%s\n消耗仙石："}, {map.Cost4, "%s\n消耗武魂："}};
    for (const auto& l : lines) {
        if (l.amount == 0) continue;
        out.values = engine::formatString("%s\n%u", out.values.c_str(), static_cast<std::uint32_t>(l.amount));
        out.captions = engine::formatString(l.caption, out.captions.c_str());
    }
    return out;
}

void MainLineBattleScene::showMapPanel(const MapPanel& panel, const GLOBAL_MAP_INFO& map) {
    GlobalData* data = GlobalData::sharedData();
    panel.icon->removeAllChildrenWithCleanup(true);
    if (NPCIcon* icon = NPCIcon::create(map.Map_Conf, 0)) {
        icon->setTouchEnabled(false);
        panel.icon->addChild(icon);
    }
    panel.name->setString(map.Mapname);
    panel.level->setString(engine::formatString("%d", static_cast<int>(map.Req_lv)));
    panel.description->setString(map.overview);
    panel.reward->setString(rewardText(map));
    const CostTexts costs = costTexts(map);
    panel.costValue->setString(costs.values);
    panel.costType->setString(costs.captions);

    const GLOBAL_DROPITEM_INFO drop = data->getDropItemInfo(map.Item_reward);
    // An empty drop list falls back to a default item, so front() is never called on an empty
    // container and the Itemtype test below decides alone.
    const GLOBAL_ITEM_INFO item = drop.Itemtype.empty() ? GLOBAL_ITEM_INFO() : data->getItemInfo(drop.Itemtype.front());
    if (item.Itemtype == 0) {
        panel.drop->setVisible(false);
        return;
    }
    panel.drop->setVisible(true);
    panel.dropItem->removeAllChildrenWithCleanup(true);
    if (ItemIcon* icon = ItemIcon::create(item.Icon_for, item.Itemtype)) {
        icon->setExtraMessage(kDropHint);
        panel.dropItem->addChild(icon);
    }
}

void MainLineBattleScene::onPetScrollViewSelected(unsigned long id) {
    if (id == 0) return;
    m_selectedMapId = static_cast<std::uint32_t>(id);
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MAP_INFO map = data->getMapInfo(m_selectedMapId);

    // The fields are filled by position, so the order must follow MapPanel; the labels share one
    // pointer type there, and a swap among them would still compile.
    showMapPanel({m_spTagIcon.get(), m_lblTagName.get(), m_lblTagLv.get(), m_lblDescription.get(), m_lblReward.get(),
                  m_lblCostValue.get(), m_lblCostType.get(), m_spRewards.get(), m_ndRewardItem.get()},
                 map);

    // All places are cleared first because the fill skips a place whose NPC_Conf is 0; without
    // this the previous map's enemy would remain there.
    for (int k = 0; k < kEnemies; ++k) {
        m_spPetIcon[k]->removeAllChildrenWithCleanup(true);
        m_lblPetName[k]->setString("");
    }
    // An empty place stays empty: the enemies keep their places.
    for (int k = 0; k < kEnemies; ++k) {
        if (map.NPC_Conf[k] == 0) continue;
        const GLOBAL_NPC_INFO npc = data->getNPCInfo(map.NPC_Conf[k]);
        if (NPCIcon* icon = NPCIcon::create(npc.Icon_for, 0)) m_spPetIcon[k]->addChild(icon);
        m_lblPetName[k]->setString(npc.name);
    }

    // The unlocked map itself counts as reached, matching the filter in updateList.
    const bool reached = data->getMapUnlocked() >= m_selectedMapId;
    m_btnStart->setEnabled(reached);
    m_btnQuick->setEnabled(reached);
}

// The area id is settled ahead of everything else, whichever button is pressed. With 10030
// unlocked and no forced world map it becomes 0; from 10031 on it is left alone.
void MainLineBattleScene::pressedButton(engine::Ref* sender) {
    GlobalData* data = GlobalData::sharedData();
    // During the first maps of the main line a battle returns to the town, not to the hub.
    if (data->getMapUnlocked() <= kTownReturnLastMap && !data->forceWorldMap()) data->setBattleEnterAreaID(0);
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    // The tutorial's step that waits for this press goes on first.
    if (nextManualStep(kClassName, tag)) checkDisplayManual(this, kClassName);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnQuick)) {
        // Not offered on this screen.
    } else if (press.is(m_btnStart)) {
        startBattle();
    }
}

// Checks the costs, sends the request and then leaves the outcome to m_entry, which sees the
// replies in onSocketDidReadData. The isWaiting test keeps a second press from sending another
// request while one is pending.
void MainLineBattleScene::startBattle() {
    if (m_selectedMapId == 0 || m_entry.isWaiting()) return;
    GlobalData* data = GlobalData::sharedData();
    const GLOBAL_MAP_INFO map = data->getMapInfo(m_selectedMapId);
    // The stone cost is shown, not checked.
    const std::string shortfall = BattleEntry::costShortfall(map);
    if (!shortfall.empty()) {
        CFDialog::showAlert(this, shortfall);
        return;
    }
    battlemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE request;
    request.mapId = m_selectedMapId;
    battlemsg::send(request);
    m_entry.requestSent();
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    // The last main-line mission in the list is the one followed after the battle.
    for (const SMissionInfo& mission : data->getMissionList())
        if (mission.kind == kMainLine) data->setLastMission(data->getMissionInfo(mission.missionId));
}

void MainLineBattleScene::keyBackClicked() {
    SceneManager::sharedManager()->replaceScene("SelBattleScene", true, this);
}

// No reply can follow on a lost connection, so the pending entry is dropped instead of blocking
// the next start.
void MainLineBattleScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_entry.cancel(); }

// The delegate stays registered off stage, so messages arriving before onEnter or after onExit are
// turned away here.
void MainLineBattleScene::onSocketDidReadData(engine::ByteBuffer* data) {
    if (!m_bActive) return;
    m_entry.onMessage(CFMessageReader(data), this);
}

// Serves both ways out. handOver gets the first chance with the selected map's resource, and when
// it returns true nothing more is done here. Otherwise the area goes to the hub, if the scene's
// first child is one, and this screen withdraws as delegate.
void MainLineBattleScene::onNextSceneCreate(engine::Scene* scene) {
    if (BattleEntry::handOver(scene, GlobalData::sharedData()->getMapInfo(m_selectedMapId).Resource)) return;
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0))) hub->setAreaInfo(m_area);
    SceneManager::sharedManager()->setDelegate(nullptr);
}
