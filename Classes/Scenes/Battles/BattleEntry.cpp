/*
 * Moves one wait through its stages. The mode's request leaves the stage at AwaitingAccept, a zero
 * result byte sends the record request and moves it to AwaitingRecord, and the record's end sets
 * it back to Idle and changes the scene. The stage decides whether an answer has any effect. Once
 * the new scene exists, the static handOver gives it the background.
 */
#include "Scenes/Battles/BattleEntry.h"

#include "Data/GlobalData.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

using namespace battlemsg;

void BattleEntry::requestRecord() {
    send(MSG_CLIENT2GAME_BATTLE_CLIENT_REQUEST_GAME_BATTLEINFO{});
    m_stage = Stage::AwaitingRecord;
}

// A message with a matching id but the wrong stage is still reported as taken, so the caller does
// not handle a late answer itself.
bool BattleEntry::onMessage(const coreframework::CFMessageReader& in, SceneManagerDelegate* delegate) {
    if (in.category() != kBattleCategory) return false;
    if (in.id() == kAddPveAck) {
        if (m_stage == Stage::AwaitingAccept) onAccepted(in);
        return true;
    }
    if (in.id() == kRecordEnd) {
        if (m_stage == Stage::AwaitingRecord) onRecordEnd(delegate);
        return true;
    }
    return false;
}

void BattleEntry::onAccepted(const coreframework::CFMessageReader& in) {
    // The result is byte 10, the last of the 11 checked here, so the size test must come before
    // the read.
    if (!in.has(kAddPveAckSize)) {
        engine::log("BattleEntry: battle answer of %zu bytes dropped", in.length());
        return;
    }
    const std::uint8_t result = in.u8(10);
    if (result == 0) return requestRecord();
    // Refused: no record follows, so the wait ends here rather than by the
    // loading dialog's countdown dropping the connection.
    engine::log("BattleEntry: battle refused with result %u", static_cast<unsigned>(result));
    m_stage = Stage::Idle;
    LoadingDialog::sharedDialog()->dismiss(0, true);
}

void BattleEntry::onRecordEnd(SceneManagerDelegate* delegate) {
    m_stage = Stage::Idle;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // Set before the scene is replaced, because BattleScene reads this area to choose its music
    // and its ending.
    if (m_hasReturnPlace) GlobalData::sharedData()->setBattleEnterAreaID(static_cast<std::uint32_t>(m_returnPlace));
    SceneManager::sharedManager()->replaceScene("BattleScene", true, delegate);
}

bool BattleEntry::handOver(engine::Scene* scene, const std::string& background) {
    // The battle layer is looked for as the scene's first child; any other scene leaves the
    // manager's delegate in place.
    if (!scene || !scene->getChildrenCount()) return false;
    auto* battle = dynamic_cast<BattleScreen*>(scene->getChildAt(0));
    if (!battle) return false;
    battle->setBackground(background);
    SceneManager::sharedManager()->setDelegate(nullptr);
    return true;
}

std::string BattleEntry::costShortfall(const GLOBAL_MAP_INFO& map) {
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    if (avatar.vigour < static_cast<std::uint32_t>(map.Cost3)) return "活力不够，可用仙石补充！";
    if (avatar.heroSoul < static_cast<std::uint32_t>(map.Cost4)) return "武魂不够";
    if (avatar.silver < static_cast<std::uint32_t>(map.Cost1)) return "银两不够";
    return std::string();
}
