/*
 * Loading the layout asks the server for the damage list and draws whatever boss record is held;
 * setBossInfo later replaces the record and draws again. Incoming messages are offered to m_entry
 * first, then to the damage-list and challenge handlers, which act only while m_awaiting names
 * their question. An accepted challenge moves the waiting from m_awaiting to m_entry, which
 * requests the battle record. When the next scene is created, the boss's map resource is handed to
 * it.
 */
#include "Scenes/Battles/BossDetailScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/Battles/BossMessages.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using namespace bossmsg;

namespace {

constexpr const char* kNoName = "---";
constexpr const char* kNoDamage = "---(---)";
// Shown both for a reported failure and for a result code the screen does not recognise.
constexpr const char* kFailed = "操作失败 ";
constexpr const char* kCoolingDown = "CD中，请稍后再试！";

struct BossTitle {
    std::uint32_t bossType;
    const char* frame;
};
// The types must match kBossTypes in the hall; a boss without an entry here is drawn with no
// title.
constexpr BossTitle kTitles[] = {
    {1001, "Boss_imgDragon.png"},
    {1002, "Boss_imgTiger.png"},
    {1003, "Boss_imgRosefinch.png"},
    {1004, "Boss_imgTortoise.png"},
};

// Accepts a label the layout did not bind, so the answer handlers can fill rows without testing
// each one.
void setText(const engine::RefPtr<engine::LabelTTF>& label, const std::string& text) {
    if (label) label->setString(text);
}

}  // namespace

BossDetailScene::BossDetailScene() {
    // The title frames must be in the cache before updateDetail creates a sprite by frame name, so
    // the sheet is loaded ahead of the layout.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kTitleSheet);
    coreframework::CFNetwork::sharedNetwork()->addDelegate(this);
    m_entry.setReturnPlace(kBattleEnterArea);
}

BossDetailScene::~BossDetailScene() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler BossDetailScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", BossDetailScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", BossDetailScene::pressedIntro);
    return nullptr;
}

bool BossDetailScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    // Builds the names the layout must use, from "m_lblName[0]" to "m_lblName[4]" and likewise for
    // the other two arrays.
    for (std::size_t k = 0; k < kRows; ++k) {
        const int i = static_cast<int>(k);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lyrSort[%d]", i), engine::Layer, m_lyrSort[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblName[%d]", i), engine::LabelTTF, m_lblName[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblPercent[%d]", i), engine::LabelTTF, m_lblPercent[k]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMyHurt", engine::LabelTTF, m_lblMyHurt);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMyPercent", engine::LabelTTF, m_lblMyPercent);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMySort", engine::LabelTTF, m_lblMySort);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnChallenge", engine::MenuItem, m_btnChallenge);
    LAYOUT_ASSIGN_MEMBER(this, "m_spBossImg", engine::Sprite, m_spBossImg);
    LAYOUT_ASSIGN_MEMBER(this, "m_spBossText", engine::Sprite, m_spBossText);
    return false;
}

void BossDetailScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole =
        m_lblMyHurt && m_lblMyPercent && m_lblMySort && m_btnClose && m_btnChallenge && m_spBossImg && m_spBossText;
    for (std::size_t k = 0; k < kRows; ++k) whole = whole && m_lyrSort[k] && m_lblName[k] && m_lblPercent[k];
    if (!whole) ENGINE_ASSERT_BOX();
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    battlemsg::send(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_HURTLIST{});
    // onHurtList ignores the list unless this wait is set.
    m_awaiting.ask(this, Awaiting::HurtList);
    updateDetail();
    // This setting lives in the shared GlobalData, so it outlasts the screen.
    GlobalData::sharedData()->setIsMainLineBattle(false);
    // Taken on loading, before a challenge can be sent, so the snapshot holds the state from
    // before the battle.
    saveBattlePetLevel();
}

// Works before or after the layout has loaded: updateDetail skips sprites that are not bound yet,
// and onNodeLoaded draws the kept record later.
void BossDetailScene::setBossInfo(const GLOBAL_WORLDBOSS_INFO& info) {
    m_bossInfo = info;
    updateDetail();
}

const char* BossDetailScene::titleFrame(std::uint32_t bossType) {
    for (const BossTitle& title : kTitles)
        if (title.bossType == bossType) return title.frame;
    return nullptr;
}

void BossDetailScene::updateDetail() {
    // The default record carries a real boss's type: only a record read from
    // the table is drawn.
    const bool present = m_bossInfo.Found;
    if (m_spBossImg) {
        // updateDetail runs on loading and again from setBossInfo, so the old figure is removed
        // first; otherwise the figures would pile up.
        m_spBossImg->removeAllChildrenWithCleanup(true);
        const GLOBAL_NPC_INFO npc = GlobalData::sharedData()->getNPCInfo(m_bossInfo.NPCType);
        if (present && npc.Model_for[0] != '\0') {
            if (engine::Sprite* figure = GlobalData::getAnimationFirstFrame(npc.Model_for, npc.ActPosition, "stand"))
                m_spBossImg->addChild(figure);
        }
    }
    if (m_spBossText) {
        m_spBossText->removeAllChildrenWithCleanup(true);
        // An absent record and a type without a title both end as nullptr, which leaves the title
        // area empty.
        const char* frame = present ? titleFrame(m_bossInfo.BossType) : nullptr;
        if (frame) {
            if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName(frame)) m_spBossText->addChild(title);
        }
    }
}

// The share counts hundredths of a percent: damage 5000 with share 1234 gives "5000(12.34％)". The
// full-width sign is plain text to the formatter, so it is not doubled as an ASCII percent sign
// would be.
std::string BossDetailScene::damageText(std::uint32_t damage, std::uint32_t share) {
    return engine::formatString("%u(%.2f％)", damage, static_cast<double>(static_cast<float>(share) / 100.f));
}

// Uses the same scale as damageText, so a share of 50 becomes "0.50％" followed by a space.
std::string BossDetailScene::shareText(std::uint32_t share) {
    return engine::formatString("%.2f％ ", static_cast<double>(static_cast<float>(share) / 100.f));
}

void BossDetailScene::saveBattlePetLevel() { GlobalData::sharedData()->saveNPCBattleCache(); }

// ------------------------------------------------------------------ buttons

void BossDetailScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnChallenge)) {
        // The server judges the challenge and its cooldown.
        battlemsg::send(MSG_CLIENT2GAME_WORLDBOSS_CLIENT_REQUEST_GAME_WORLDBOSS_BATTLE{});
        // Without this wait, onChallengeAnswer would ignore the server's reply.
        m_awaiting.ask(this, Awaiting::Challenge);
    }
}

void BossDetailScene::keyBackClicked() {
    SceneManager::sharedManager()->replaceScene("BossBattleScene", true, nullptr);
}

// ------------------------------------------------------------------ answers

void BossDetailScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Either wait may be pending: m_awaiting for a list or challenge answer, m_entry for the
    // record after an accepted challenge. Both are cleared so isRequestOutstanding does not go on
    // reporting a lost request.
    m_awaiting.forget();
    m_entry.cancel();
}

void BossDetailScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    // The battle entry looks first, and a message it takes goes no further.
    if (m_entry.onMessage(in, this)) return;
    if (in.is(kWorldBossCategory, kHurtListAck)) return onHurtList(in);
    if (in.is(kWorldBossCategory, kBattleAck)) return onChallengeAnswer(in);
}

void BossDetailScene::onHurtList(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::HurtList)) return;
    // The check comes before any field is read, and a dropped list does not end the wait.
    if (!in.has(kHurtListAckSize)) {
        engine::log("BossDetailScene: damage list of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting.answered();
    for (std::size_t k = 0; k < kRows; ++k) {
        // Rows lie one after another, so row 2 starts two entry sizes past kHurtEntriesAt. The
        // name sits at the start of an entry; damage and share have their own offsets within it.
        const std::size_t at = kHurtEntriesAt + k * kHurtEntrySize;
        const std::uint32_t damage = in.u32(at + kHurtDamageAt);
        // Zero damage marks an unfilled place: placeholders replace the old text, and the entry's
        // name and share are not read.
        if (damage == 0) {
            setText(m_lblName[k], kNoName);
            setText(m_lblPercent[k], kNoDamage);
            continue;
        }
        setText(m_lblName[k], in.text(at, kHurtNameField));
        setText(m_lblPercent[k], damageText(damage, in.u32(at + kHurtShareAt)));
    }
    setText(m_lblMyHurt, engine::formatString("%u", in.u32(kMyDamageAt)));
    setText(m_lblMyPercent, shareText(in.u32(kMyShareAt)));
    setText(m_lblMySort, engine::formatString("%u", in.u32(kMyPlaceAt)));
}

void BossDetailScene::onChallengeAnswer(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Challenge)) return;
    if (!in.has(kBattleAckSize)) {
        engine::log("BossDetailScene: challenge answer of %zu bytes dropped", in.length());
        return;
    }
    const std::uint8_t result = in.u8(10);
    // Only this result leads to a battle. The wait is handed to m_entry, whose onMessage then sees
    // the following messages first.
    if (result == WORLDBOSS_BATTLE_ACCEPTED) {
        // The overlay stays up for the record.
        m_awaiting.forget();
        return m_entry.requestRecord();
    }
    // Every result other than acceptance ends the wait here, before an alert is shown.
    m_awaiting.answered();
    if (result == WORLDBOSS_BATTLE_COOLING_DOWN) {
        CFDialog::showAlert(this, kCoolingDown);
        return;
    }
    // A failure, and any result the screen does not know, is told as one
    // rather than leaving the overlay to drop the connection.
    if (result != WORLDBOSS_BATTLE_FAILED)
        engine::log("BossDetailScene: challenge answer with result %u", static_cast<unsigned>(result));
    CFDialog::showAlert(this, kFailed);
}

// setBossInfo must have run by now, or the map passed on is that of the default record.
void BossDetailScene::onNextSceneCreate(engine::Scene* scene) { BattleEntry::handOver(scene, m_bossInfo.MapResource); }
