/*
 * Runs the arena screen: it shows the ladder and the player's counters, lets a row be chosen and
 * challenged, sells a further challenge or the end of the cooldown, and opens the top-ten panel. A
 * request goes out and the expected answer is noted in m_awaiting; onSocketDidReadData offers each
 * message to m_entry first, then routes arena answers to code that ignores what was not asked for.
 * A ladder answer is stored in GlobalData before updateList draws it from there, whereas the top
 * ten goes straight from the message to its view.
 */
#include "Scenes/Battles/AthleticsScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoreFramework/CFNetwork.h"
#include "Scenes/Battles/ArenaMessages.h"
#include "Scenes/Battles/BattleMessages.h"
#include "Scenes/PetItemFrame.h"
#include "Shell/ApplicationConfig.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace arenamsg;

namespace {

// Message (21,85) makes onSocketDidReadData redraw the challenge count and the cooldown.
constexpr std::uint8_t kDataCategory = 21;
constexpr std::uint8_t kUpdateAvatar = 85;
const engine::Color3B kOutline(0, 0, 0);
const engine::Color3B kOwnName(125, 255, 255);
const engine::Color3B kTopTenName(125, 125, 255);
const engine::Color3B kTopTenLevel(125, 255, 0);
constexpr const char* kFont = "Scene/Font/FZCuYuan-M03S.ttf";
constexpr float kTopTenFontSize = 16.f;
constexpr float kTopTenRow = 19.f;
const engine::Size kTopTenView(230, 140);
constexpr float kTopTenWidth = 240.f;
const engine::Point kTopTenAt(125, 60);

GlobalData* data() { return GlobalData::sharedData(); }

// Accepts a missing label, which lets clearRows and updateList run on an incomplete layout.
void setText(const engine::RefPtr<CFLabelStroke>& label, const std::string& text) {
    if (label) label->setString(text);
}

}  // namespace

// The network knows this screen as a delegate from here until the destructor removes it; without
// the removal, later messages would go to a destroyed object.
AthleticsScene::AthleticsScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    m_entry.setReturnPlace(kBattleEnterArea);
}

AthleticsScene::~AthleticsScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

// The strings are the layout's names and need not match the methods: "onIntroPressed" leads to
// pressedIntro. An unknown name gives nullptr.
engine::SEL_MenuHandler AthleticsScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", AthleticsScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedRankingButton", AthleticsScene::pressedRankingButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", AthleticsScene::pressedIntro);
    return nullptr;
}

bool AthleticsScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_menuAllBtn", engine::Menu, m_menuAllBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_spIcon", engine::Sprite, m_spIcon);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAdd", engine::MenuItem, m_btnAdd);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRefresh", engine::MenuItem, m_btnRefresh);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnChallenge", engine::MenuItem, m_btnChallenge);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCheck", engine::MenuItem, m_btnCheck);
    // Row nodes carry their index in the layout name, so the first name label is looked up as
    // "m_lblName[0]". A row numbered otherwise stays unassigned, and onNodeLoaded then stops.
    for (int k = 0; k < kRows; ++k) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_btnSort[%d]", k), engine::MenuItem, m_btnSort[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblSort[%d]", k), CFLabelStroke, m_lblSort[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblName[%d]", k), CFLabelStroke, m_lblName[k]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblLevel[%d]", k), CFLabelStroke, m_lblLevel[k]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCount", engine::LabelTTF, m_lblCount);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCD", engine::LabelTTF, m_lblCD);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRanking", engine::LabelTTF, m_lblRanking);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", engine::LabelTTF, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrRankingTop10", engine::Layer, m_lyrRankingTop10);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnRankingClose", engine::MenuItem, m_btnRankingClose);
    return false;
}

// All assigned nodes must be present before the screen starts: if one is missing, the assert box
// is raised and neither the keypad nor the ladder request follows. Otherwise the stored ladder is
// drawn at once and the server's answer replaces it later.
void AthleticsScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    bool whole = m_menuAllBtn && m_spIcon && m_btnClose && m_btnAdd && m_btnRefresh && m_btnChallenge && m_btnCheck &&
                 m_lblCount && m_lblCD && m_lblRanking && m_lblReward && m_lyrRankingTop10 && m_btnRankingClose;
    for (int k = 0; k < kRows; ++k) whole = whole && m_btnSort[k] && m_lblSort[k] && m_lblName[k] && m_lblLevel[k];
    if (!whole) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // Stays off until pressedRankingButton has recorded an account to challenge.
    m_btnChallenge->setEnabled(false);
    for (int k = 0; k < kRows; ++k)
        for (CFLabelStroke* label : {m_lblSort[k].get(), m_lblName[k].get(), m_lblLevel[k].get()})
            label->setStroke(1.f, kOutline);
    clearRows();
    // updateList writes this label only when the player's rank has rewards, so the layout's own
    // text has to be cleared first.
    m_lblReward->setString("");
    updateList();
    data()->setIsMainLineBattle(false);
    saveBattlePetLevel();
    send(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_RANK{});
    m_awaiting.ask(this, Awaiting::Ladder);
}

void AthleticsScene::saveBattlePetLevel() { data()->saveNPCBattleCache(); }

void AthleticsScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ the ladder

void AthleticsScene::clearRows() {
    // Empties every row so that a shorter ladder leaves no old entry behind. A zero id marks a row
    // nobody occupies, and its disabled button keeps it from being chosen.
    for (int k = 0; k < kRows; ++k) {
        setText(m_lblSort[k], "");
        setText(m_lblName[k], "");
        setText(m_lblLevel[k], "");
        if (m_btnSort[k]) m_btnSort[k]->setEnabled(false);
        m_rowAccountIds[static_cast<std::size_t>(k)] = 0;
    }
}

// Shortens a name to kNameCut display columns. A byte below 0x80 counts as one column; any other
// starts a character of two columns and three bytes, the UTF-8 size of common Chinese characters.
// "A中" is thus 4 bytes and 3 columns. The dots follow as soon as the count reaches the limit, and
// a wide character may carry it one column past. A null field gives an empty string.
std::string AthleticsScene::cutName(const char* field, std::size_t width) {
    // Within the field: a name that fills it has no end of its own.
    const std::size_t length = field ? strnlen(field, width) : 0;
    std::size_t taken = 0;
    int count = 0;
    while (taken < length) {
        const bool wide = static_cast<unsigned char>(field[taken]) >= 0x80;
        const std::size_t size = wide ? 3 : 1;
        // A character cut by the end of the name is not taken.
        if (taken + size > length) break;
        taken += size;
        count += wide ? 2 : 1;
        if (count >= kNameCut) return engine::formatString("%s...", std::string(field, taken).c_str());
    }
    return std::string(field ? field : "", taken);
}

// Returns false, with `out` empty, only when the message is too short for its 11-byte head. The
// announced count is limited by what the message holds: 107 bytes announcing 5 entries hold (107 -
// 11) / 48 = 2, so no more than 2 are read. `most` is the caller's own limit.
bool AthleticsScene::readEntries(const CFMessageReader& in, std::size_t most,
                                 std::vector<sDaysBitAckListStrToClient>& out) {
    out.clear();
    if (!in.has(kListHeadSize)) {
        engine::log("AthleticsScene: ladder of %zu bytes dropped", in.length());
        return false;
    }
    const std::size_t announced = in.u8(kCountAt);
    // The length check above keeps this unsigned subtraction from wrapping, and the division drops
    // an incomplete last entry.
    const std::size_t held = (in.length() - kListHeadSize) / sizeof(sDaysBitAckListStrToClient);
    const std::size_t count = std::min({announced, held, most});
    if (count != announced)
        engine::log("AthleticsScene: %zu of %zu ladder entries used (the message holds %zu)", count, announced, held);
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) in.record(kListHeadSize + i * sizeof(sDaysBitAckListStrToClient), out[i]);
    return true;
}

// Redraws the rows, the player's rank, reward and portrait, and both counters from GlobalData. It
// runs at loading with whatever is stored and again after a ladder answer is accepted.
void AthleticsScene::updateList() {
    clearRows();
    const std::vector<sDaysBitAckListStrToClient> list = data()->getAthleticsList();
    const std::int64_t self = data()->getAccountID();
    const std::size_t shown = std::min<std::size_t>(list.size(), kRows);
    // i is tested before it is lowered, so the unsigned index ends at 0 and an empty list skips
    // the loop.
    for (std::size_t i = shown; i-- > 0;) {
        const sDaysBitAckListStrToClient& entry = list[i];
        // Rows fill from the highest index down: entry 0 goes to row kRows - 1, entry 1 to row
        // kRows - 2. A short ladder leaves the low indexes empty. pressedRankingButton has to use
        // the same reversal.
        const int row = kRows - 1 - static_cast<int>(i);
        setText(m_lblName[row], cutName(entry.name, sizeof entry.name));
        // Rank 0 means unranked: dashes in the row, and in the player's own rank label the text
        // for a place beyond 299.
        setText(m_lblSort[row], entry.rank == 0 ? std::string("---") : engine::formatString("%d", entry.rank));
        setText(m_lblLevel[row], engine::formatString("LV: %d", entry.level));
        m_rowAccountIds[static_cast<std::size_t>(row)] = entry.accountId;
        if (m_btnSort[row]) m_btnSort[row]->setEnabled(true);
        if (entry.accountId == self) {
            if (m_lblName[row]) m_lblName[row]->setColor(kOwnName);
            if (m_lblRanking)
                m_lblRanking->setString(entry.rank == 0 ? std::string("299名以外　")
                                                        : engine::formatString("%u", entry.rank));
        } else if (m_lblName[row]) {
            // Labels are reused, so the plain colour must be set again, or a row that once showed
            // the player would keep the highlight.
            m_lblName[row]->setColor(engine::Color3B(255, 255, 255));
        }
    }
    // The reward of the player's own rank, found in the whole list.
    const auto own = std::find_if(list.begin(), list.end(),
                                  [self](const sDaysBitAckListStrToClient& e) { return e.accountId == self; });
    // A player missing from the list gives -1 and an unranked one 0; both fail the range test
    // below, so neither is looked up among the rewards.
    const std::int64_t rank = own == list.end() ? -1 : own->rank;
    if (rank >= 1 && rank <= kLastRewardedRank && m_lblReward) {
        const GLOBAL_ARENA_INFO arena = data()->getArenaInfo(static_cast<std::uint32_t>(rank));
        std::string text;
        // One line per reward, with the break before each one but the first: counts 500 and 2 give
        // "500" and its item name, then "2" and its item name on the next line.
        for (std::size_t k = 0; k < arena.Rewards.size(); ++k) {
            const GLOBAL_ITEM_REWARD& reward = arena.Rewards[k];
            const std::string name = data()->getItemInfo(reward.ItemID).Name;
            text = k == 0 ? engine::formatString("%u%s", reward.Count, name.c_str())
                          : engine::formatString("%s\n%u%s", text.c_str(), reward.Count, name.c_str());
        }
        if (!arena.Rewards.empty()) m_lblReward->setString(text);
    }
    if (m_spIcon) {
        // Removed first because updateList runs more than once and portraits would pile up on the
        // icon. With no portrait path, or a picture that cannot be created, the icon stays empty.
        m_spIcon->removeAllChildrenWithCleanup(true);
        const std::string portrait = GlobalData::getUserIcon(data()->getAvatarInfo().roleKind);
        if (!portrait.empty())
            if (engine::Sprite* picture = engine::Sprite::create(portrait)) {
                const engine::Size size = m_spIcon->getContentSize();
                picture->setPosition(engine::Point(size.width / 2, size.height / 2));
                m_spIcon->addChild(picture);
            }
    }
    refreshChallengeCount();
    refreshChallengeCD();
}

void AthleticsScene::pressedRankingButton(engine::Ref* sender) {
    auto* pressed = dynamic_cast<engine::MenuItem*>(sender);
    if (!pressed) return;
    const int tag = pressed->getTag();
    if (tag < 0 || tag >= kRows) return;
    for (int k = 0; k < kRows; ++k) {
        // Releases the earlier choice. Empty rows are skipped because they must stay disabled, and
        // the loop comes before the new row is marked, or it would undo that mark too.
        if (m_rowAccountIds[static_cast<std::size_t>(k)] <= 0 || !m_btnSort[k] || !m_btnSort[k]->isSelected()) continue;
        m_btnSort[k]->setEnabled(true);
        m_btnSort[k]->unselected();
    }
    // With the row order of updateList, the tag equals the ladder index: tag 0 reads row kRows -
    // 1, where entry 0 was put. The range check above keeps the index inside the array.
    m_selectedId = m_rowAccountIds[static_cast<std::size_t>(kRows - 1 - tag)];
    // The chosen row cannot be tapped again until another is.
    pressed->setEnabled(false);
    pressed->selected();
    if (m_btnChallenge) m_btnChallenge->setEnabled(true);
}

// ------------------------------------------------------------------ the counters

void AthleticsScene::refreshChallengeCount() {
    const std::uint32_t left = data()->getAvatarInfo().arenaChallengesLeft;
    if (m_lblCount) m_lblCount->setString(engine::formatString("%u", left));
    // At kMostChallenges or more, no further purchase is offered.
    if (m_btnAdd) m_btnAdd->setEnabled(left < kMostChallenges);
}

void AthleticsScene::refreshChallengeCD() {
    const std::uint32_t cooldown = data()->getAvatarCDInfo().arenaCooldown;
    if (m_btnRefresh) m_btnRefresh->setEnabled(cooldown != 0);
    // Minutes and seconds, at least two digits each: 125 gives 02:05, and 3725 gives 62:05, since
    // hours are not split off.
    if (m_lblCD) m_lblCD->setString(engine::formatString("%.2u:%.2u", cooldown / 60, cooldown % 60));
}

// Follows the cooldown as it changes in GlobalData, and compares it with the last value seen here
// so that the label and button are not rebuilt on each frame. Other callers of refreshChallengeCD
// leave m_shownCooldown alone, so a refresh may be repeated once, which does no harm.
void AthleticsScene::visit() {
    LayoutScreen::visit();
    const std::uint32_t cooldown = data()->getAvatarCDInfo().arenaCooldown;
    if (cooldown == m_shownCooldown) return;
    m_shownCooldown = cooldown;
    refreshChallengeCD();
}

// ------------------------------------------------------------------ the buttons

void AthleticsScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnChallenge)) {
        challenge();
    } else if (press.is(m_btnAdd)) {
        offerPurchase(data()->getAvatarNumGoldCost(), kBuyDialogTag);
    } else if (press.is(m_btnRefresh)) {
        offerPurchase(data()->getAvatarCDGoldCost(), kClearDialogTag);
    } else if (press.is(m_btnCheck)) {
        send(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_TOP_TEN{});
        m_awaiting.ask(this, Awaiting::TopTen);
    } else if (press.is(m_btnRankingClose)) {
        closeTop10();
    }
}

// Sends nothing while another answer or a battle is pending, then turns down a challenge to
// oneself, one during the cooldown and one with no attempts left. These checks spare a request;
// the server's answer in onChallengeAnswer still decides.
void AthleticsScene::challenge() {
    if (m_awaiting.isOut() || m_entry.isWaiting()) return;
    if (m_selectedId == data()->getAccountID()) {
        CFDialog::showAlert(this, "不能挑战自己");
        return;
    }
    if (data()->getAvatarCDInfo().arenaCooldown != 0) {
        CFDialog::showAlert(this, "请等待冷却时间结束后挑战");
        return;
    }
    if (data()->getAvatarInfo().arenaChallengesLeft == 0) {
        CFDialog::showAlert(this, "挑战次数不足");
        return;
    }
    MSG_CLIENT2GAME_DAYSBIT_CLIENT_NOTIFY_GAME_DAYSBIT_BATTLE request;
    request.accountId = m_selectedId;
    send(request);
    m_awaiting.ask(this, Awaiting::Challenge);
}

// confirmTag both tags the question and selects the purchase. The callback here and the confirming
// button in dialogClickedButtonAtIndex both end in sendPurchase with that tag.
void AthleticsScene::offerPurchase(std::uint32_t price, int confirmTag) {
    const SpendQuestion question{confirmTag, engine::formatString("需要消耗%u仙石，确认操作？", price), "取消", "确定"};
    gatePricedGoldSpend(this, this, price, kRechargeDialogTag, question,
                        [this, confirmTag] { sendPurchase(confirmTag); });
}

// The callers pass only kBuyDialogTag or kClearDialogTag. Anything but the first clears the
// cooldown, so a third kind of purchase needs a branch of its own.
void AthleticsScene::sendPurchase(int confirmTag) {
    if (confirmTag == kBuyDialogTag) {
        send(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_REPLY_NUM{});
        m_awaiting.ask(this, Awaiting::BuyChallenge);
    } else {
        send(MSG_CLIENT2GAME_DAYSBIT_CLIENT_REQUEST_GAME_DAYSBIT_CLEAR_CD{});
        m_awaiting.ask(this, Awaiting::ClearCooldown);
    }
}

// Only button 1 acts, the confirming one in the question from offerPurchase; any other index sends
// nothing.
void AthleticsScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog || index != 1) return;
    switch (dialog->getTag()) {
        case kRechargeDialogTag:
            SceneManager::sharedManager()->pushScene("VipScene", true, nullptr);
            return;
        case kBuyDialogTag:
        case kClearDialogTag:
            sendPurchase(dialog->getTag());
            GoldTipsDialog::storeSetting(dialog);
            return;
        default:
            return;
    }
}

// ------------------------------------------------------------------ the top ten

void AthleticsScene::createTop10View(const std::vector<sDaysBitAckListStrToClient>& entries) {
    // An earlier list is detached before a new one is built, and the pointer is cleared so that
    // closeTop10 does not act on a removed view when the layer is missing.
    if (m_top10View) m_top10View->removeFromParentAndCleanup(true);
    m_top10View = nullptr;
    if (!m_lyrRankingTop10) return;
    const auto count = static_cast<float>(entries.size());
    const float height = kTopTenRow * count;
    engine::ScrollView* view = engine::ScrollView::create(kTopTenView);
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setContentSize(engine::Size(kTopTenWidth, height));
    view->setPosition(kTopTenAt);
    view->setScrollBarImages("Scene/ScrollBar.png", "Scene/ScrollMark.png", false);
    m_lyrRankingTop10->addChild(view);
    // Row 0 at the bottom shows the last entry: the first is at the top.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // With three entries, i = 0 takes entry 2 at height 0 and i = 2 takes entry 0 at height
        // 38.
        const sDaysBitAckListStrToClient& entry = entries[entries.size() - 1 - i];
        const float y = kTopTenRow * static_cast<float>(i);
        engine::LabelTTF* rank =
            engine::LabelTTF::create(engine::formatString("%u", entry.rank), kFont, kTopTenFontSize,
                                     engine::Size(40, kTopTenRow), engine::TextAlignment::Center);
        rank->setAnchorPoint(engine::Point(0.5f, 0.5f));
        rank->setPosition(engine::Point(3, y));
        view->addChild(rank);
        engine::LabelTTF* name =
            engine::LabelTTF::create(cutName(entry.name, sizeof entry.name), kFont, kTopTenFontSize,
                                     engine::Size(210, kTopTenRow), engine::TextAlignment::Center);
        name->setAnchorPoint(engine::Point(0.5f, 0.5f));
        name->setPosition(engine::Point(0, y));
        name->setColor(kTopTenName);
        view->addChild(name);
        engine::LabelTTF* level =
            engine::LabelTTF::create(engine::formatString("LV %u", entry.level), kFont, kTopTenFontSize);
        // Anchored at the right edge, so levels with different numbers of digits end at the same
        // x.
        level->setAnchorPoint(engine::Point(1, 0.5f));
        level->setPosition(engine::Point(168, y));
        level->setColor(kTopTenLevel);
        view->addChild(level);
    }
    // A list shorter than the view is lifted to its top edge: three rows are 57 high in a view of
    // 140, so the offset is 83.
    view->setContentOffset(engine::Point(0, std::floor(std::max(0.f, kTopTenView.height - height))), false);
    m_top10View = view;
}

// The counterpart of onTopTen: besides hiding the panel it must give the main menu its touches
// back, or the arena's buttons would stay dead.
void AthleticsScene::closeTop10() {
    if (m_top10View) m_top10View->removeFromParentAndCleanup(true);
    m_top10View = nullptr;
    if (m_lyrRankingTop10) m_lyrRankingTop10->setVisible(false);
    if (m_menuAllBtn) m_menuAllBtn->setTouchEnabled(true);
}

// ------------------------------------------------------------------ answers

void AthleticsScene::showTip(const std::string& text) { TipsDialog::sharedTipsDialog(text)->show(this); }

// No answer can come over a lost connection. Without both resets, the first test in challenge()
// would go on refusing new challenges.
void AthleticsScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    m_awaiting.forget();
    m_entry.cancel();
}

void AthleticsScene::onSocketDidReadData(engine::ByteBuffer* message) {
    const CFMessageReader in(message);
    // The battle entry has first claim: a message it takes goes no further, so the steps of an
    // accepted challenge never reach the arena's own answers.
    if (m_entry.onMessage(in, this)) return;
    if (in.is(kDataCategory, kUpdateAvatar)) {
        refreshChallengeCount();
        refreshChallengeCD();
        return;
    }
    if (in.category() != kArenaCategory) return;
    switch (in.id()) {
        case kRankAck:
            return onLadder(in);
        case kBattleAck:
            return onChallengeAnswer(in);
        case kClearCdAck:
            // An answer nobody asked for shows no tip.
            if (!m_awaiting.take(Awaiting::ClearCooldown)) return;
            // The cooldown label follows the store's value at the next frame.
            return showTip("刷新成功!");
        case kReplyNumAck:
            return onBuyAnswer(in);
        case kTopTenAck:
            return onTopTen(in);
        default:
            return;
    }
}

void AthleticsScene::onLadder(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Ladder)) return;
    std::vector<sDaysBitAckListStrToClient> entries;
    // Read before the wait ends: a message too short for its head leaves the wait and the loading
    // dialog in place. A count of zero is a valid answer and leads to empty rows.
    if (!readEntries(in, kRows, entries)) return;
    m_awaiting.answered();
    // The old ladder goes first, so that the new entries replace it and are not added behind it.
    data()->clearAthleticsInfo();
    for (const sDaysBitAckListStrToClient& entry : entries) data()->addAthleticsInfo(entry);
    updateList();
}

void AthleticsScene::onChallengeAnswer(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::Challenge)) return;
    if (!in.has(kResultAckSize)) {
        engine::log("AthleticsScene: challenge answer of %zu bytes dropped", in.length());
        return;
    }
    // forget() and not answered(), because the loading dialog must not go before the result is
    // known; a refusal dismisses it below.
    m_awaiting.forget();
    if (in.u8(kResultAt) == 0) {
        // Accepted: the overlay stays until the battle's record is complete.
        m_entry.requestRecord();
        return;
    }
    LoadingDialog::sharedDialog()->dismiss(0, true);
    CFDialog::showAlert(this, "MSG_CLIENT2GAME_DAYSBIT_GAME_NOTIFY_CLIENT_DAYSBIT_BATTLE错误");
}

void AthleticsScene::onBuyAnswer(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::BuyChallenge)) return;
    if (!in.has(kResultAckSize)) {
        engine::log("AthleticsScene: purchase answer of %zu bytes dropped", in.length());
        return;
    }
    m_awaiting.answered();
    if (in.u8(kResultAt) != 0) return showTip("增加挑战次数失败!");
    // The answer is read only for its result, so the count comes from GlobalData. If that value
    // changes later, message (21,85) redraws the label.
    refreshChallengeCount();
    showTip("增加挑战次数成功!");
}

void AthleticsScene::onTopTen(const CFMessageReader& in) {
    if (!m_awaiting.is(Awaiting::TopTen)) return;
    std::vector<sDaysBitAckListStrToClient> entries;
    if (!readEntries(in, kTopTen, entries)) return;
    m_awaiting.answered();
    // An empty top ten still opens the panel, only without building a list.
    if (!entries.empty()) createTop10View(entries);
    if (m_lyrRankingTop10) m_lyrRankingTop10->setVisible(true);
    // The main menu takes no touches while the panel is open; m_btnRankingClose leads to
    // closeTop10, which turns them on again.
    if (m_menuAllBtn) m_menuAllBtn->setTouchEnabled(false);
}

// When handOver returns true, the delegate is left as it is. Otherwise it is cleared here, so the
// manager does not call this screen for later changes.
void AthleticsScene::onNextSceneCreate(engine::Scene* scene) {
    if (BattleEntry::handOver(scene, ApplicationConfig::sharedConfig()->getAthleticsBG())) return;
    SceneManager::sharedManager()->setDelegate(nullptr);
}
