/*
 * Lists the dragon-land maps up to the player's unlocked one, shows the details of the chosen map,
 * and lets the player pay dragon balls to fight it or ask to return to the first map. Building the
 * list also selects its latest map. A selection is kept in m_chosenMap, which the start request
 * and the hand-over to the battle scene both read. A battle request is followed by m_entry, which
 * sees incoming messages first, while a reset waits in m_awaiting and rebuilds the list once it is
 * answered.
 */
#include "Scenes/Social/DragonLandScene.h"

#include <algorithm>
#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Social/EventMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;

namespace {

const engine::Size kListSize(150, 215);
const engine::Point kListPosition(16.5f, 40);
constexpr float kCellPitch = 55.f;
constexpr float kCellOverlap = 4.f;
const engine::Point kFinishPosition(130, 20);
const engine::Color3B kOutline(0, 0, 0);

GlobalData* data() { return GlobalData::sharedData(); }

void setText(const engine::RefPtr<CFLabelStroke>& label, const std::string& text) {
    if (label) label->setString(text);
}

}  // namespace

DragonLandScene::DragonLandScene() {
    // The list's cells and the finished mark.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
    m_entry.setReturnPlace(kBattleEnterArea);
}

// Undoes the constructor's addDelegate, so that no message is delivered to a destroyed screen.
DragonLandScene::~DragonLandScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler DragonLandScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", DragonLandScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", DragonLandScene::pressedIntro);
    return nullptr;
}

bool DragonLandScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_pContainer", engine::Layer, m_pContainer);
    LAYOUT_ASSIGN_MEMBER(this, "m_spTagIcon", engine::Node, m_spTagIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagName", CFLabelStroke, m_lblTagName);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTagLv", CFLabelStroke, m_lblTagLv);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostValue", CFLabelStroke, m_lblCostValue);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCurDragonBall", CFLabelStroke, m_lblCurDragonBall);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCostType", CFLabelStroke, m_lblCostType);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDescription", CFLabelStroke, m_lblDescription);
    for (int k = 0; k < kMonsters; ++k) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spPetIcon[%d]", k), engine::Node, m_spPetIcon[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblPetName[%d]", k), CFLabelStroke, m_lblPetName[k]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", CFLabelStroke, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_spRewards", engine::Sprite, m_spRewards);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDropItem", CFLabelStroke, m_lblDropItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_ndRewardItem", engine::Node, m_ndRewardItem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnQuick", engine::MenuItem, m_btnQuick);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnStart", engine::MenuItem, m_btnStart);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReset", engine::MenuItem, m_btnReset);
    return false;
}

void DragonLandScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_pContainer && m_spTagIcon && m_lblTagName && m_lblTagLv && m_lblCostValue && m_lblCurDragonBall &&
                 m_lblCostType && m_lblDescription && m_lblReward && m_spRewards && m_lblDropItem && m_ndRewardItem &&
                 m_btnClose && m_btnQuick && m_btnStart && m_btnReset;
    for (int k = 0; k < kMonsters; ++k) whole = whole && m_spPetIcon[k] && m_lblPetName[k];
    if (!whole) ENGINE_ASSERT_BOX();
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // initData has to come first: updateList selects a map, which fills the labels that initData
    // blanks.
    initData();
    updateList();
}

void DragonLandScene::initData() {
    // The labels for the current balls and the cost type are not blanked; they keep the layout's
    // text until a map is selected.
    for (const auto* label : {&m_lblTagName, &m_lblTagLv, &m_lblCostValue, &m_lblDescription, &m_lblReward})
        setText(*label, "");
    for (const auto& label : m_lblPetName) setText(label, "");
    for (const auto* label : {&m_lblTagName, &m_lblTagLv, &m_lblCostValue, &m_lblCurDragonBall, &m_lblCostType})
        if (*label) (*label)->setStroke(1, kOutline);
    for (const auto& label : m_lblPetName)
        if (label) label->setStroke(1, kOutline);
}

// ------------------------------------------------------------------ the list

void DragonLandScene::updateList() {
    // A reset answer runs this again, so the old list is taken down before a new one is made.
    removePetScrollView();
    const std::vector<std::uint32_t> maps = data()->getDragonLandMapID();
    if (maps.empty()) return;
    const std::uint32_t current = data()->getDragonLandMapUnlocked();
    std::vector<SNPCStateInfoToClient> records;
    for (const std::uint32_t map : maps) {
        if (map > current) continue;
        SNPCStateInfoToClient record{};
        // The list is made for pet records, so each map travels as one with only its key set.
        // onPetCellCreated later gets the map id from the cell's tag.
        record.key = static_cast<std::uint16_t>(map);
        records.push_back(record);
    }
    if (records.empty()) return;
    const auto n = static_cast<unsigned int>(records.size());
    // Like the count above, this is read before records is moved from below. It is the last listed
    // map in store order, which counts as the latest only while the store keeps its maps in rising
    // order.
    const std::uint32_t latest = records.back().key;
    // Each row takes 55 and the last one 4 less: 3 maps give 165 - 4 = 161 and 4 give 216. In the
    // visible height of 215, the first leads to an offset of 54 below, and the second to -1, which
    // is raised to 0.
    const engine::Size container(kListSize.width, kCellPitch * static_cast<float>(n) - kCellOverlap);
    engine::ScrollView* view = createPetScrollView(std::move(records), kListSize, container, n, false);
    if (!view) return;
    view->setPosition(kListPosition);
    if (m_pContainer) m_pContainer->addChild(view);
    // A short list shows from its top, a long one from its bottom, where the latest maps are.
    view->setContentOffset(engine::Point(0, std::max(0.f, kListSize.height - container.height)), false);
    selectPetListItem(latest);
}

void DragonLandScene::onPetCellCreated(SVPetCell* cell, GLOBAL_NPC_DETAIL_INFO) {
    if (!cell) return;
    // The tag is read as a map id, and a cell whose tag is not a dragon-land map is left as it was
    // made.
    const auto mapId = static_cast<std::uint32_t>(cell->getTag());
    const std::vector<std::uint32_t> maps = data()->getDragonLandMapID();
    if (std::find(maps.begin(), maps.end(), mapId) == maps.end()) return;
    const GLOBAL_MAP_INFO map = data()->getMapInfo(mapId);
    cell->setIcon(map.Map_Conf);
    cell->setLevel(map.Req_lv);
    cell->setName(map.Mapname);
    // Maps below the unlocked one count as finished. With map 5 unlocked, maps 1 to 4 get the mark
    // and map 5 does not.
    if (mapId < data()->getDragonLandMapUnlocked()) {
        if (engine::Sprite* finished = engine::Sprite::createWithSpriteFrameName(kFinishFrame)) {
            finished->setPosition(kFinishPosition);
            cell->addChild(finished);
        }
    }
}

void DragonLandScene::onPetScrollViewSelected(unsigned long selected) {
    // With 0 there is no selection, and the panel and m_chosenMap keep the earlier map.
    if (selected == 0) return;
    m_chosenMap = static_cast<std::uint32_t>(selected);
    GlobalData* store = data();
    const GLOBAL_MAP_INFO map = store->getMapInfo(m_chosenMap);

    if (m_spTagIcon) {
        m_spTagIcon->removeAllChildrenWithCleanup(true);
        NPCIcon* icon = NPCIcon::create(map.Map_Conf, 0, NPCIcon::kNotOwned);
        icon->setTouchEnabled(false);
        m_spTagIcon->addChild(icon);
    }
    setText(m_lblTagName, map.Mapname);
    setText(m_lblTagLv, engine::formatString("%d", static_cast<int>(map.Req_lv)));
    setText(m_lblDescription, map.overview);

    // All slots are cleared first because a map may have fewer monsters than the one shown before.
    // A slot with id 0 is skipped in the next loop and would otherwise keep the old icon and name.
    for (int k = 0; k < kMonsters; ++k) {
        if (m_spPetIcon[k]) m_spPetIcon[k]->removeAllChildrenWithCleanup(true);
        setText(m_lblPetName[k], "");
    }
    for (int k = 0; k < kMonsters; ++k) {
        if (map.NPC_Conf[k] == 0) continue;
        const GLOBAL_NPC_INFO monster = store->getNPCInfo(map.NPC_Conf[k]);
        if (m_spPetIcon[k]) m_spPetIcon[k]->addChild(NPCIcon::create(monster.Icon_for, 0, NPCIcon::kNotOwned));
        setText(m_lblPetName[k], monster.name);
    }
    setText(m_lblReward, rewardText(map));

    setText(m_lblCurDragonBall, engine::formatString("当前龙珠: %u", store->getAvatarInfo().dragonBalls));
    setText(m_lblCostValue, engine::formatString("%u", static_cast<std::uint32_t>(map.Cost5)));
    setText(m_lblCostType, "消耗龙珠：");

    // Only the unlocked map can be started; a finished one can be chosen to look at, with both
    // buttons off.
    const bool current = m_chosenMap == store->getDragonLandMapUnlocked();
    if (m_btnStart) m_btnStart->setEnabled(current);
    if (m_btnQuick) m_btnQuick->setEnabled(current);

    const GLOBAL_DROPITEM_INFO drop = store->getDropItemInfo(map.Npc_catch);
    // A drop record without entries gives a default item, since reading the first entry of an
    // empty list is undefined.
    const GLOBAL_ITEM_INFO item = drop.Itemtype.empty() ? GLOBAL_ITEM_INFO() : store->getItemInfo(drop.Itemtype[0]);
    if (!m_spRewards) return;
    if (item.Itemtype == 0) {
        m_spRewards->setVisible(false);
        return;
    }
    // Shown again explicitly, because a map without a reward item may have hidden it on an earlier
    // selection.
    m_spRewards->setVisible(true);
    if (!m_ndRewardItem) return;
    m_ndRewardItem->removeAllChildrenWithCleanup(true);
    const GLOBAL_NPC_INFO pet = store->getNPCInfo(item.D_value);
    m_ndRewardItem->addChild(NPCIcon::create(pet.Icon_for, pet.npctype, NPCIcon::kNotOwned));
}

// Each format begins with %s, which takes the text so far, so a new line lands after the earlier
// ones. An amount of 0 adds nothing: an Exp_reward of 100, no coins and a Soul_reward of 5 give
// two lines, each ending in a line break.
std::string DragonLandScene::rewardText(const GLOBAL_MAP_INFO& map) {
    std::string text;
    const struct {
        std::uint64_t amount;
        const char* format;
    } lines[] = {
        {map.Exp_reward, "%s%llu 经验\n"},
        {map.Coin_reward, "%s%llu 银两\n"},
        {map.Soul_reward, "%s%llu 武魂\n"},
    };
    for (const auto& line : lines)
        if (line.amount != 0)
            text = engine::formatString(line.format, text.c_str(), static_cast<unsigned long long>(line.amount));
    return text;
}

// ------------------------------------------------------------------ buttons

void DragonLandScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnStart)) {
        start();
    } else if (press.is(m_btnReset)) {
        reset();
    }
    // The quick button does nothing.
}

void DragonLandScene::start() {
    const GLOBAL_MAP_INFO map = data()->getMapInfo(m_chosenMap);
    // Exactly the price is enough: 30 balls pass for a cost of 30. With fewer, the alert ends the
    // attempt before anything is sent.
    if (data()->getAvatarInfo().dragonBalls < static_cast<std::uint32_t>(map.Cost5)) {
        CFDialog::showAlert(this, "龙珠不够");
        return;
    }
    battlemsg::MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_ADD_PVE request;
    request.mapId = m_chosenMap;
    battlemsg::send(request);
    // From here on the answer belongs to m_entry, which onSocketDidReadData asks first and a lost
    // connection cancels.
    m_entry.requestSent();
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void DragonLandScene::reset() {
    // The player's map, not the one looked at: a finished first map may be chosen from further up.
    if (data()->getDragonLandMapUnlocked() == kFirstMap) {
        CFDialog::showAlert(this, "已经是第一张地图! ");
        return;
    }
    eventmsg::send(eventmsg::MSG_CLIENT2GAME_DRAGONBALL_CLIENT_REQUEST_GAME_BATTLE2BEGIN{});
    // The list stays unchanged until onResetAnswer accepts the reply under this mark.
    m_awaiting.ask(this, Awaiting::Reset);
}

void DragonLandScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("WorldMapScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void DragonLandScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Both kinds of request are given up, so a battle entry or a reset does not stay pending after
    // the connection is lost.
    m_awaiting.forget();
    m_entry.cancel();
}

void DragonLandScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    // A true result means the message belonged to the battle entry, and the reset check is
    // skipped.
    if (m_entry.onMessage(in, this)) return;
    if (in.is(eventmsg::kDragonBallCategory, eventmsg::kBattleBeginAck)) return onResetAnswer(in);
}

void DragonLandScene::onResetAnswer(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Reset)) return;
    // The size is checked before the code at offset 10 is read; a message dropped here leaves the
    // reset outstanding.
    if (!in.has(eventmsg::kBattleBeginAckSize)) {
        engine::log("DragonLandScene: first-map answer of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting.answered();
    switch (in.u32(10)) {
        case eventmsg::kBackToFirstMap:
            TipsDialog::sharedTipsDialog("操作成功!")->show(this);
            // The unlocked map may have moved, so the list is built again and its latest map
            // selected. The answer that the player is already on the first map does the same,
            // which brings an outdated list into line.
            return updateList();
        case eventmsg::kAlreadyOnFirstMap:
            TipsDialog::sharedTipsDialog("已经是第一张地图!")->show(this);
            return updateList();
        default:
            return;
    }
}

void DragonLandScene::onNextSceneCreate(engine::Scene* scene) {
    // The map is looked up again through m_chosenMap when the next scene is made, so the selection
    // must still be the map that start asked for.
    BattleEntry::handOver(scene, data()->getMapInfo(m_chosenMap).Resource);
}
