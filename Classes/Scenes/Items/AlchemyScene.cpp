/*
 * Shows the player's fate stones as a horizontal strip and sends the requests that refine stones,
 * pay gold for a jump or sell the opened stone. A press is first checked against the avatar's
 * silver, soul or gold, then sent through m_request, which remembers the answer awaited.
 * onSocketDidReadData matches the answer with that request, closes the loading dialog and redraws
 * from GlobalData. The strip works on m_stones, a copy taken at each rebuild, and a cell's tag is
 * its index there. onFragmentClicked records which stone was opened, and saleItem relies on that
 * record until forgetOpened clears it.
 */
#include "Scenes/Items/AlchemyScene.h"

#include <cmath>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/ItemMessages.h"
#include "Scenes/Items/CommodityInfoScene.h"
#include "Scenes/Items/FateMessages.h"
#include "Scenes/Items/FateStones.h"
#include "Scenes/Items/ItemFrame.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/RewardItemTips.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace fatemsg;

namespace {

constexpr std::uint8_t kUpdateAvatar = 85;  // (21,85), already applied to the store
constexpr std::size_t kUpdateAvatarSize = 15;
constexpr std::size_t kUpdateAvatarTypeAt = 10;
const engine::Color3B kLit(255, 255, 255);
const engine::Color3B kUnlit(80, 80, 80);

// Null for a result without a text; answerRefine then shows no tip but still refreshes the screen.
const char* refineTip(std::uint8_t result) {
    switch (result) {
        case REFINING_DONE:
            return "炼丹成功!";
        case REFINING_DATA_ERROR:
            return "数据异常!";
        case REFINING_SILVER_SHORT:
            return "银两不足!";
        case REFINING_BAG_FULL:
            return "位置已满!";
        case REFINING_SOUL_SHORT:
            return "武魂不足!";
        default:
            return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- life cycle

AlchemyScene::AlchemyScene() {
    CFNetwork::sharedNetwork()->addDelegate(this);
    // The lattices are frames of this sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
}

// Pairs with addDelegate in the constructor: the network was given a plain pointer to this scene
// and must not call it once it is gone.
AlchemyScene::~AlchemyScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler AlchemyScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", AlchemyScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", AlchemyScene::pressedIntro);
    return nullptr;
}

bool AlchemyScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnHuntingLife", engine::MenuItem, m_btnHuntingLife);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSale", engine::MenuItem, m_btnSale);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAlchemAll", engine::MenuItem, m_btnAlchemAll);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnGoldAlchem", engine::MenuItem, m_btnGoldAlchem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSoulAlchem", engine::MenuItem, m_btnSoulAlchem);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCoinAlchem", engine::MenuItem, m_btnCoinAlchem);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoin", engine::LabelTTF, m_lblCoin);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSoul", engine::LabelTTF, m_lblSoul);
    // The layout numbers these pictures from 0, so the names asked for are m_spAlchemyLevel[0],
    // m_spAlchemyLevel[1] and so on, up to kAlchemistCount - 1.
    for (int i = 0; i < fatestone::kAlchemistCount; ++i)
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_spAlchemyLevel[%d]", i), engine::Sprite,
                             m_spAlchemyLevel[i]);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblGoldAlchemCost", engine::LabelTTF, m_lblGoldAlchemCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblSoulAlchemCost", engine::LabelTTF, m_lblSoulAlchemCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCoinAlchemCost", engine::LabelTTF, m_lblCoinAlchemCost);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrScrollViewContainer", engine::Layer, m_lyrScrollViewContainer);
    return false;
}

void AlchemyScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // Collects the buttons that setForbidTouch switches together. One the layout does not have is
    // left out, so the list holds no null and can be walked unchecked.
    for (const engine::RefPtr<engine::MenuItem>* button : {&m_btnClose, &m_btnHuntingLife, &m_btnSale, &m_btnAlchemAll,
                                                           &m_btnGoldAlchem, &m_btnSoulAlchem, &m_btnCoinAlchem})
        if (*button) m_buttons.push_back(*button);
    updateAvatarData();
    updateAlchemFragmentList();
    // Stones are sold one at a time from their pop-up.
    if (m_btnSale) m_btnSale->setVisible(false);
    updateAlchemCost();
    setActiveAlchemyLevel(fatestone::alchemistLevel(fatestone::hunterId()));
}

// ------------------------------------------------------------------- drawing

void AlchemyScene::updateAvatarData() {
    // Read afresh on each call, so the labels show what the store holds at that moment; call this
    // after the store has changed.
    const SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
    if (m_lblSoul) m_lblSoul->setString(engine::formatString("武魂：%u", avatar.heroSoul));
    if (m_lblCoin) m_lblCoin->setString(engine::formatString("银两：%u", avatar.silver));
}

void AlchemyScene::updateAlchemCost() {
    // The soul and silver prices come from the current hunter row and can change with it, while
    // the gold price is the constant kJumpPrice. That is why a change of alchemist must be
    // followed by this call.
    const GLOBAL_HUNTFATE_INFO row = fatestone::hunter();
    if (m_lblGoldAlchemCost)
        m_lblGoldAlchemCost->setString(engine::formatString("%d仙石", static_cast<int>(fatestone::kJumpPrice)));
    if (m_lblSoulAlchemCost) m_lblSoulAlchemCost->setString(engine::formatString("%d武魂", row.SoulSpent));
    if (m_lblCoinAlchemCost) m_lblCoinAlchemCost->setString(engine::formatString("%d银币", row.CoinSpent));
}

// Lights the pictures from 0 up to and including the level and dims the rest: level 2 lights 0, 1
// and 2, and a negative level lights none.
void AlchemyScene::setActiveAlchemyLevel(int level) {
    for (int i = 0; i < fatestone::kAlchemistCount; ++i)
        if (m_spAlchemyLevel[i]) m_spAlchemyLevel[i]->setColor(i <= level ? kLit : kUnlit);
}

void AlchemyScene::updateAlchemFragmentList() {
    // The strip is rebuilt from nothing rather than patched, because the tags are indexes into
    // m_stones and both must change together. The old view and cells go first, so a return further
    // down leaves no cell pointing into the new list.
    m_stones = fatestone::bagStones();
    if (m_scrollView) m_scrollView->removeFromParentAndCleanup(true);
    m_scrollView = nullptr;
    m_cells.clear();
    if (!m_lyrScrollViewContainer) return;

    m_scrollView = engine::ScrollView::create(m_lyrScrollViewContainer->getContentSize());
    if (!m_scrollView) return;
    m_scrollView->setName("m_strip");
    m_scrollView->setDirection(engine::ScrollView::Direction::Horizontal);
    m_scrollView->setScrollBarImages(kScrollBar, kScrollMark, false);
    m_scrollView->setPosition(0, 0);
    m_lyrScrollViewContainer->addChild(m_scrollView);

    float lastX = 0;
    float cellWidth = 0;
    // Draws kLatticeCount cells however many stones there are: the first ones hold the stones in
    // bag order, the others stay empty.
    for (int i = 0; i < kLatticeCount; ++i) {
        engine::Sprite* lattice = engine::Sprite::createWithSpriteFrameName(kLatticeFrame);
        if (!lattice) continue;
        engine::MenuItemSprite* cell =
            engine::MenuItemSprite::create(lattice, nullptr, this, menu_selector(AlchemyScene::onFragmentClicked));
        if (!cell) continue;
        const engine::Size size = cell->getContentSize();
        cellWidth = size.width;
        const bool holds = i < static_cast<int>(m_stones.size());
        // The tag is what onFragmentClicked gets back: the stone's index, or -1 for an empty cell,
        // which it ignores.
        cell->setTag(holds ? i : -1);
        if (holds) {
            if (ItemIcon* icon = ItemIcon::create(recordText(m_stones[static_cast<std::size_t>(i)].Icon_for), 0,
                                                  ItemIcon::kNotOwned)) {
                // The icon lies over the cell and must not take the touch meant for it.
                icon->setTouchEnabled(false);
                icon->setPosition(size.width / 2, size.height / 2);
                cell->addChild(icon);
            }
        }
        engine::Menu* menu = engine::Menu::createWithItem(cell);
        // Cells stand one cell width plus kCellGap apart: with a width of 50 and a gap of 4, cell
        // 3 is 162 to the right of kFirstCellX.
        lastX = kFirstCellX + static_cast<float>(i) * (size.width + kCellGap);
        menu->setPosition(lastX, kCellY);
        m_scrollView->addTouchableChild(menu, 0, i);
        m_cells.emplace_back(cell);
    }
    // The content reaches one cell width and 2 units past the last cell's x, rounded down: a lastX
    // of 400.5 and a width of 50 give 452.
    m_scrollView->setContentSize(engine::Size(std::floor(lastX + cellWidth + 2), kStripHeight));
}

// ------------------------------------------------------------------- the strip

void AlchemyScene::onFragmentClicked(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    const int tag = cell->getTag();
    engine::log("AlchemyScene: cell %d", tag);
    // Stops the -1 of an empty cell before it is converted to an unsigned index.
    if (tag < 0 || tag >= static_cast<int>(m_stones.size())) return;
    const GLOBAL_ITEM_DETAIL_INFO& stone = m_stones[static_cast<std::size_t>(tag)];
    if (stone.itemTypeId == 0) return;

    engine::Scene* holder = CommodityInfoScene::scene();
    // The pop-up is the first child of the scene that holds it. It is filled in before the holder
    // is added, so it comes up with the stone already set.
    auto* popUp =
        holder && holder->getChildrenCount() ? dynamic_cast<CommodityInfoScene*>(holder->getChildAt(0)) : nullptr;
    if (!popUp) return;
    popUp->setItemInfo(stone);
    popUp->setItemExpMessage(engine::formatString("Exp:%u/%u", stone.itemValue, stone.UpExp).c_str());
    popUp->setItemExpVisible(true);
    // False disables the scene's own buttons, so none of them can be pressed while the pop-up is
    // open.
    setForbidTouch(false);
    addChild(holder);
    // Position and type are kept besides the index, because a refresh may replace m_stones while
    // the pop-up is open. saleItem looks the stone up again by position and compares the type.
    m_openedIndex = tag;
    m_openedPosition = stone.position;
    m_openedType = stone.itemTypeId;
}

// The flag goes straight to setEnabled: true makes the buttons usable, false locks them.
void AlchemyScene::setForbidTouch(bool enable) {
    for (const engine::RefPtr<engine::MenuItem>& button : m_buttons) button->setEnabled(enable);
}

void AlchemyScene::forgetOpened() {
    // An index of -1 means no stone is open, and saleItem then returns at once. This keeps a stone
    // already sold from being sold again.
    m_openedIndex = -1;
    m_openedPosition = POSITION_NONE;
    m_openedType = 0;
}

void AlchemyScene::saleItem() {
    if (m_openedIndex < 0) return;
    // The stone opened, where it was when it was opened; another one there now is not sold.
    const GLOBAL_ITEM_DETAIL_INFO stone = GlobalData::sharedData()->getItemDetailInfo(m_openedPosition);
    if (stone.itemTypeId == 0 || stone.itemTypeId != m_openedType) {
        engine::log("AlchemyScene: the stone opened at %u is gone, nothing sold", m_openedPosition);
        return;
    }
    // A return of 0 silver marks a stone that cannot be sold, so no request is sent.
    if (stone.Coin_return == 0) return (void)CFDialog::showAlert(this, "此物品不可卖出!");
    MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_SELLDIAMOND request;
    request.positions[0] = static_cast<std::uint8_t>(m_openedPosition);
    // Remembered here because the item result carries only a result and an operation, not the
    // silver gained; the reward tip needs the amount when the answer arrives.
    m_saleReturn = stone.Coin_return;
    m_request.send(this, request, itemmsg::ITEM_HANDLE_SELL);
}

// ------------------------------------------------------------------- buttons

void AlchemyScene::pressedButton(engine::Ref* sender) {
    // Buttons are told apart by comparing the pressed one with the members; the tag is only
    // logged.
    const ButtonPress press(sender);
    if (!press) return;
    const int tag = press.tag();
    engine::log("Button tag: %d", tag);
    GlobalData* data = GlobalData::sharedData();
    // Prices and balance are read anew at each press. These checks spare a request that would be
    // refused, but the server still decides: refineTip has texts for too little silver or soul as
    // well.
    const GLOBAL_HUNTFATE_INFO row = fatestone::hunter();
    const SAvatarInfoToClient avatar = data->getAvatarInfo();
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnHuntingLife)) {
        SceneManager::sharedManager()->replaceScene("HuntingLifeScene", false, nullptr);
    } else if (press.is(m_btnAlchemAll)) {
        // Refining all pays for each empty cell: with 5 cells free and a price of 100, at least
        // 500 silver is needed. The full strip is ruled out first, since the subtraction is
        // unsigned and would wrap if there were more stones than cells. The product is formed in
        // 64 bits so that it cannot overflow.
        const std::uint64_t stones = m_stones.size();
        if (stones >= kLatticeCount) return (void)CFDialog::showAlert(this, "命石背包已满");
        if (avatar.silver < std::uint64_t{row.CoinSpent} * (kLatticeCount - stones))
            return (void)CFDialog::showAlert(this, "银两不足");
        refine(true, true);
    } else if (press.is(m_btnCoinAlchem)) {
        if (avatar.silver < row.CoinSpent) return (void)CFDialog::showAlert(this, "银两不足");
        refine(false, true);
    } else if (press.is(m_btnGoldAlchem)) {
        const SpendQuestion question{
            kJumpDialogTag,
            engine::formatString("是否消耗%d仙石进行禅师相助？", static_cast<int>(fatestone::kJumpPrice)), "取消",
            "确定"};
        // The jump is handed over as a callback. When the question is put to the player, the reply
        // comes back through dialogClickedButtonAtIndex, which recognises it by kJumpDialogTag.
        gateGoldSpend(this, this, fatestone::kJumpPrice, kRechargeTag, question, [this] { jump(); });
    } else if (press.is(m_btnSoulAlchem)) {
        if (avatar.heroSoul < row.SoulSpent) return (void)CFDialog::showAlert(this, "武魂不足");
        refine(false, false);
    }
    // m_btnSale stays hidden: there is no sale of several stones.
}

// Three combinations are in use: all with silver (true, true), one with silver (false, true) and
// one with soul (false, false).
void AlchemyScene::refine(bool all, bool silver) {
    MSG_CLIENT2GAME_DIAMOND_REQUEST_GAME_REFINING_DIAMOND request;
    request.refineAll = all ? 1 : 0;
    request.paySilver = silver ? 1 : 0;
    m_request.send(this, request, kRefineAnswer);
}

// The jump waits under its own id, because its success arrives as an avatar update and its refusal
// as a refining answer.
void AlchemyScene::jump() { m_request.send(this, MSG_CLIENT2GAME_DIAMOND_NOTIFY_GAME_JUMMPGRID{}, kJumpAnswer); }

void AlchemyScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", false, nullptr); }

void AlchemyScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The spend question is tried first; a dialog it does not recognise is then offered to the
    // recharge prompt.
    if (answerSpendConfirmation(dialog, index, kJumpDialogTag, [this] { jump(); })) return;
    answerRechargePrompt(dialog, index, kRechargeTag);
}

// ------------------------------------------------------------------- answers

void AlchemyScene::refreshAll() {
    updateAvatarData();
    updateAlchemFragmentList();
    updateAlchemCost();
}

// The awaited answer is lost with the connection. Forgetting it keeps a later message from being
// taken for it.
void AlchemyScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_request.forget(); }

// Serves both a refining and a refused jump. The loading dialog is closed before the tip, and the
// refresh follows whatever the result, so the screen matches the store again.
void AlchemyScene::answerRefine(std::uint8_t result) {
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (const char* tip = refineTip(result)) TipsDialog::sharedTipsDialog(tip)->show(this);
    refreshAll();
}

void AlchemyScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (in.is(kDiamondCategory, kRefiningAck)) {
        // The size is checked before the result byte is read and before the request is taken, so a
        // short message leaves the request waiting.
        if (!in.has(kAckSize)) {
            engine::log("%s: refining answer of %zu bytes dropped", kClassName, in.length());
            return;
        }
        // A refused jump is answered by (35,1) too.
        if (!m_request.take(kRefineAnswer) && !m_request.take(kJumpAnswer)) {
            engine::log("%s: refining answer nobody asked for dropped", kClassName);
            return;
        }
        return answerRefine(in.u8(kResultAt));
    }
    if (in.is(itemmsg::kDataCategory, kUpdateAvatar)) {
        if (!in.has(kUpdateAvatarSize)) {
            engine::log("%s: avatar update of %zu bytes dropped", kClassName, in.length());
            return;
        }
        // Other kinds of avatar update leave a pending jump alone and only refresh the prices and
        // balances below.
        if (in.u8(kUpdateAvatarTypeAt) == UPDATE_AVATAR_FATE_HUNTER) {
            // The new alchemist ends the jump.
            if (m_request.take(kJumpAnswer)) LoadingDialog::sharedDialog()->dismiss(0, true);
            setActiveAlchemyLevel(fatestone::alchemistLevel(fatestone::hunterId()));
        }
        updateAlchemCost();
        updateAvatarData();
        return;
    }
    itemmsg::MSG_CLIENT2GAME_DATA_GAME_REPLY_ITEM_RESULT answer;
    if (!itemmsg::readItemResult(in, kClassName, answer)) return;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    // The operation is compared first, so the answer to another item request does not use up the
    // pending sale.
    if (answer.operation == itemmsg::ITEM_HANDLE_SELL && m_request.take(itemmsg::ITEM_HANDLE_SELL)) {
        if (answer.result != itemmsg::ITEM_HANDLE_SUCCESS) {
            CFDialog::showAlert(this, "卖出失败，系统错误！");
        } else {
            // Shows the silver noted when the sale was sent. Only success forgets the opened
            // stone; after a failure its record stays, and saleItem can send it again.
            RewardItemTips::create()->show(this, itemframe::kSilverId, m_saleReturn, 0);
            forgetOpened();
        }
    }
    // Runs for every complete item result, whatever its operation, since other item requests may
    // change the bag or the silver too.
    refreshAll();
}
