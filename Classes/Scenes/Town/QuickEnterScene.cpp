/*
 * Builds the two lists of the panel and carries out what is chosen in them. Loading the layout
 * builds the needs; choosing one builds the entries, and an entry's code, carried in its cell's
 * tag, goes to jumpToScene. From there the panel either closes at once, waits for
 * onNextSceneCreate to close it, or stays up for a refill. The refill is sent to the server, and
 * m_bRefillOutstanding ties the answer to this panel. Closing removes the node that holds the
 * panel, which can destroy it, so the methods that lead there hold a reference to it first.
 */
#include "Scenes/Town/QuickEnterScene.h"

#include <vector>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Town/MainScene.h"
#include "Scenes/Town/TownMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Widgets/TipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

constexpr float kCellHeight = 51.f;  // the cell frame's
constexpr float kLabelWidth = 140.f;
constexpr float kLabelHeight = 60.f;
constexpr float kLabelFontSize = 20.f;
const engine::Color3B kLabelColour(221, 214, 37);

// The entries that lead to a screen by name and nothing else.
struct NamedJump {
    std::uint32_t code;
    const char* screen;
};
// Codes missing from this table (the two last-area ones, the battle selection, the ogre and the
// vigour purchase) have their own cases in jumpToScene. A new entry that only opens a screen needs
// its code in the enum and a row here.
constexpr NamedJump kNamedJumps[] = {
    {QuickEnterScene::JUMP_TO_DRAGON_LAND, "DragonLandScene"},
    {QuickEnterScene::JUMP_TO_PET, "PetScene"},
    {QuickEnterScene::JUMP_TO_EQUIP, "EquipScene"},
    {QuickEnterScene::JUMP_TO_SKILL, "SkillScene"},
    {QuickEnterScene::JUMP_TO_EMBATTLE, "EmbattleScene"},
    {QuickEnterScene::JUMP_TO_BUILDING, "BuildingScene"},
    {QuickEnterScene::JUMP_TO_CURE, "CureScene"},
    {QuickEnterScene::JUMP_TO_GLODEN, "GlodenScene"},
    {QuickEnterScene::JUMP_TO_UPGRADE, "UpgradeScene"},
    {QuickEnterScene::JUMP_TO_ARTIFICE, "ArtificeScene"},
    {QuickEnterScene::JUMP_TO_TALENT, "TalentScene"},
    {QuickEnterScene::JUMP_TO_STRENGTHEN, "StrengthenScene"},
    {QuickEnterScene::JUMP_TO_INHERIT, "InheritScene"},
    {QuickEnterScene::JUMP_TO_COMMODITY, "CommodityScene"},
    {QuickEnterScene::JUMP_TO_ATHLETICS, "AthleticsScene"},
    {QuickEnterScene::JUMP_TO_CUSTODIAN, "CustodianScene"},
    // The mall's code opens the lucky-egg draw too.
    {QuickEnterScene::JUMP_TO_MALL, "LuckyEggScene"},
    {QuickEnterScene::JUMP_TO_SHOP, "ShopScene"},
    {QuickEnterScene::JUMP_TO_ONLINE, "OnlineScene"},
    {QuickEnterScene::JUMP_TO_ONLINE_B, "OnlineScene"},
    {QuickEnterScene::JUMP_TO_BOSS_BATTLE, "BossBattleScene"},
    {QuickEnterScene::JUMP_TO_TRADE_EGG, "TradeEggScene"},
    {QuickEnterScene::JUMP_TO_LUCKY_EGG, "LuckyEggScene"},
};

const char* namedScreen(std::uint32_t code) {
    for (const NamedJump& jump : kNamedJumps)
        if (jump.code == code) return jump.screen;
    return nullptr;
}

// A cell of either list: the select frame three times, narrowed, with its
// label on it.
engine::MenuItem* createCell(const std::string& text, int tag, engine::Ref* target, engine::SEL_MenuHandler selector) {
    // Each state gets its own sprite, since a node can have only one parent. If any frame is
    // missing, there is no cell.
    engine::Sprite* normal = svscroll::frameSprite(QuickEnterScene::kCellFrame);
    engine::Sprite* selected = svscroll::frameSprite(QuickEnterScene::kCellFrame);
    engine::Sprite* disabled = svscroll::frameSprite(QuickEnterScene::kCellFrame);
    if (!normal || !selected || !disabled) return nullptr;
    engine::MenuItemSprite* cell = engine::MenuItemSprite::create(normal, selected, disabled, target, selector);
    if (!cell) return nullptr;
    // The label is added as a child, so this narrows it too; its position is therefore worked out
    // from the unscaled content size.
    cell->setScaleX(QuickEnterScene::kCellScaleX);
    cell->setTag(tag);
    coreframework::CFLabelStroke* label =
        svscroll::createLabel(text, engine::Size(kLabelWidth, kLabelHeight), engine::TextAlignment::Center,
                              engine::VerticalTextAlignment::Center, kLabelFontSize, kLabelColour);
    if (label) {
        const engine::Size size = cell->getContentSize();
        label->setPosition(size.width / 2, size.height / 2);
        cell->addChild(label);
    }
    return cell;
}

// A list of n cells stacked from the top of a container just as high.
engine::ScrollView* buildList(svscroll::ListState& state, unsigned int count, float containerHeight,
                              const std::function<engine::MenuItem*(unsigned int)>& makeCell) {
    // The view's height is fixed while the container grows with the cells. Five cells fill the
    // view exactly (5 x 51 + 4 x 4 = 271); more have to be scrolled.
    engine::ScrollView* view = svscroll::buildCellList(
        state, engine::Size(QuickEnterScene::kListWidth, QuickEnterScene::kListHeight),
        engine::Size(QuickEnterScene::kListWidth, containerHeight), count, false,
        svscroll::CellLayout{QuickEnterScene::kCellX, -QuickEnterScene::kCellGap}, makeCell, nullptr);
    if (view) view->setPosition(QuickEnterScene::kListX, QuickEnterScene::kListY);
    return view;
}

// There is one gap fewer than there are cells: seven give 7 x 51 + 6 x 4 = 381. Zero is handled
// apart because count - 1 is unsigned and would wrap to a huge number.
float stackedHeight(unsigned int count) {
    return count == 0 ? 0.f : count * kCellHeight + (count - 1) * QuickEnterScene::kCellGap;
}

}  // namespace

// The sheet has to be loaded before the layout is read, because onNodeLoaded already creates cells
// from that frame.
engine::Scene* QuickEnterScene::scene() {
    // The cells' frame is in the shared sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    return LayoutScreen::scene();
}

QuickEnterScene::QuickEnterScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

QuickEnterScene::~QuickEnterScene() {
    // The cells were created with this panel as their target, so they are detached before it goes.
    // The network must likewise drop its delegate, or it would call a destroyed object.
    m_needs.detachCells();
    m_entries.detachCells();
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler QuickEnterScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", QuickEnterScene::pressedButton);
    return nullptr;
}

// A member the layout does not name stays null, which is why the other methods test these before
// use.
bool QuickEnterScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrQuickEnter", engine::LayerColor, m_lyrQuickEnter);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrBackground", engine::Layer, m_lyrBackground);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrSecretary", engine::Layer, m_lyrSecretary);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSecretary", engine::MenuItem, m_btnSecretary);
    return false;
}

void QuickEnterScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    // The mask stays clear during the slide; setBackgroundMask turns it on afterwards.
    if (m_lyrQuickEnter) m_lyrQuickEnter->setOpacity(0);
    updateQuickEnterList();
}

// ------------------------------------------------------------ in and out

void QuickEnterScene::setBackgroundMask() {
    if (m_lyrQuickEnter) m_lyrQuickEnter->setOpacity(kMaskOpacity);
}

void QuickEnterScene::runOutSceneAnim() {
    // The flag is never cleared, as a closing panel is not used again. Without it, a second press
    // or touch during the slide would start another sequence.
    if (m_bClosing) return;
    m_bClosing = true;
    if (m_lyrQuickEnter) m_lyrQuickEnter->setOpacity(0);
    runAction(engine::Sequence::create(
        engine::MoveTo::create(kSlideSeconds, engine::Point(kHiddenX, 0)),
        engine::CallFunc::create(this, callfunc_selector(QuickEnterScene::hideQuickEnterList))));
}

// The panel's parent is the scene made by scene(), and the town is that node's parent, hence the
// two steps up.
MainScene* QuickEnterScene::town() const {
    engine::Node* holder = getParent();
    return holder ? dynamic_cast<MainScene*>(holder->getParent()) : nullptr;
}

void QuickEnterScene::hideQuickEnterList() {
    // Taking the node off the town destroys the panel, inside its own call.
    const engine::RefPtr<QuickEnterScene> keep(this);
    // The town has to be reached before the removal, since town() finds it through the parents.
    // Once the holder is off the town, a further call does nothing.
    if (MainScene* t = town()) t->setForbidTouch(true);
    if (engine::Node* holder = getParent(); holder && holder->getParent()) holder->removeFromParentAndCleanup(true);
}

bool QuickEnterScene::touchBegan(engine::Touch*) { return !m_bClosing; }

void QuickEnterScene::touchEnded(engine::Touch* touch) {
    // Only the end point counts, so a touch that begins inside and is let go outside closes the
    // panel too. Without a background layer, any touch closes it.
    if (!m_lyrBackground || !m_lyrBackground->containsWorldPoint(touch->getLocation())) runOutSceneAnim();
}

void QuickEnterScene::pressedButton(engine::Ref* sender) {
    int tag = 0;
    if (!svscroll::senderTag(sender, tag)) return;
    engine::log("Button tag: %d", tag);
    if (m_btnSecretary && tag == m_btnSecretary->getTag()) runOutSceneAnim();
}

// ------------------------------------------------------------------ the lists

std::string QuickEnterScene::needText(int need) {
    // The order must follow QUICK_ENTER_TYPE. A text left out would leave a null pointer, from
    // which a std::string must not be built.
    static const char* const kTexts[QUICK_ENTER_COUNT] = {
        "我需要银币", "我需要体力", "我需要装备", "我需要宠物", "我需要武魂", "我需要等级", "我需要技能",
    };
    return need >= 0 && need < QUICK_ENTER_COUNT ? kTexts[need] : "";
}

void QuickEnterScene::updateQuickEnterList() {
    engine::ScrollView* view =
        buildList(m_needs, QUICK_ENTER_COUNT, stackedHeight(QUICK_ENTER_COUNT),
                  [this](unsigned int need) { return createQuickEnterCell(static_cast<int>(need)); });
    if (view) addChild(view);
}

engine::MenuItem* QuickEnterScene::createQuickEnterCell(int need) {
    return createCell(needText(need), need, this, menu_selector(QuickEnterScene::selectQuickEntercell));
}

void QuickEnterScene::selectQuickEntercell(engine::Ref* cell) {
    int need = 0;
    if (!svscroll::senderTag(cell, need)) return;
    // The cell's tag is the need itself: need 0 asks for list 11, need 6 for list 17.
    updateSecretaryList(kFirstSecretaryType + static_cast<std::uint32_t>(need));
    if (m_lyrSecretary) m_lyrSecretary->setVisible(true);
    if (m_btnSecretary) m_btnSecretary->setPosition(kSecretaryAsideX, kSecretaryAsideY);
}

void QuickEnterScene::updateSecretaryList(std::uint32_t secretaryType) {
    GlobalData* data = GlobalData::sharedData();
    // The open entries are gathered first because the container's height depends on their number.
    std::vector<GLOBAL_SECRETARY_INFO> open;
    for (const GLOBAL_SECRETARY_INFO& entry : data->getSecretaryInfoList(secretaryType))
        if (data->isSystemOpen(static_cast<GLOBAL_SYSTEM_OPEN_TYPE>(entry.OpenUI))) open.push_back(entry);
    const auto count = static_cast<unsigned int>(open.size());
    // The lambda holds open by reference, so it must not be called after this method returns.
    engine::ScrollView* view =
        buildList(m_entries, count, stackedHeight(count), [&](unsigned int i) { return createSecretaryCell(open[i]); });
    if (view && m_lyrSecretary) m_lyrSecretary->addChild(view);
}

// The tag carries the jump code through tagOfId, and selectSecretaryCell turns it back with
// idOfTag; both must be used as a pair.
engine::MenuItem* QuickEnterScene::createSecretaryCell(GLOBAL_SECRETARY_INFO info) {
    return createCell(info.JumpName, svscroll::tagOfId(info.Jumpto), this,
                      menu_selector(QuickEnterScene::selectSecretaryCell));
}

void QuickEnterScene::selectSecretaryCell(engine::Ref* cell) {
    int tag = 0;
    if (svscroll::senderTag(cell, tag)) jumpToScene(svscroll::idOfTag(tag));
}

// ------------------------------------------------------------------ the jumps

void QuickEnterScene::jumpToScene(std::uint32_t code) {
    const engine::RefPtr<QuickEnterScene> keep(this);
    SceneManager* scenes = SceneManager::sharedManager();
    // A case that breaks reaches hideQuickEnterList below and closes the panel now; one that
    // returns leaves it up.
    switch (code) {
        case JUMP_TO_LAST_AREA:
        case JUMP_TO_LAST_AREA_B:
            // The hub closes the panel once it is built; the world map at once.
            if (MainScene::enterLastArea(this)) return;
            break;
        case JUMP_TO_SEL_BATTLE:
            // The panel goes along as the delegate, so closing is left to onNextSceneCreate.
            scenes->replaceScene("SelBattleScene", true, this);
            return;
        case JUMP_TO_OGRE:
            // The town waits for the answer under its own loading dialog.
            if (MainScene* t = town()) t->searchOwnRefining();
            break;
        case JUMP_TO_BUY_VIGOUR:
            buyVigour();
            return;
        default:
            // A code with no screen changes nothing but still closes the panel.
            if (const char* screen = namedScreen(code)) scenes->replaceScene(screen, true, nullptr);
            break;
    }
    hideQuickEnterList();
}

void QuickEnterScene::onNextSceneCreate(engine::Scene* scene) {
    const engine::RefPtr<QuickEnterScene> keep(this);
    // The child count is tested before the first child is taken. A scene that does not start with
    // an AreaHubScreen gets no area, yet the panel still closes.
    if (scene && scene->getChildrenCount())
        if (auto* hub = dynamic_cast<AreaHubScreen*>(scene->getChildAt(0)))
            hub->setAreaInfo(SaveData::sharedData()->getLastEnterAreaInfo());
    // The manager must let go of the panel before it is taken down, or it would keep a pointer to
    // a destroyed delegate.
    SceneManager::sharedManager()->setDelegate(nullptr);
    hideQuickEnterList();
}

// ------------------------------------------------------------------ the refill

void QuickEnterScene::buyVigour() {
    MainScene::startVigourRefill(this, this, kRechargeDialogTag, kBuyVigourDialogTag, [this] { sendBuyTroop(); });
}

void QuickEnterScene::showLoading() { LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true); }

void QuickEnterScene::sendBuyTroop() {
    showLoading();
    townmsg::send(townmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_BUY_TROOP{});
    // Marks the next matching item result as the answer to this panel's request;
    // onSocketDidReadData ignores such messages while it is unset.
    m_bRefillOutstanding = true;
}

void QuickEnterScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    // The buy tag comes before the recharge tag here, the reverse of startVigourRefill. Both are
    // plain ints, so the compiler would not notice a swap.
    MainScene::answerVigourRefill(dialog, index, kBuyVigourDialogTag, kRechargeDialogTag, [this] { sendBuyTroop(); });
}

// No answer can be expected on a lost connection, so a later item result must not be taken for
// one.
void QuickEnterScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) { m_bRefillOutstanding = false; }

void QuickEnterScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    if (!m_bRefillOutstanding || !in.is(townmsg::kDataCategory, townmsg::kItemResult)) return;
    // The size is checked before the fields at offsets 10 and 14 are read.
    if (!in.has(townmsg::kItemResultSize)) {
        engine::log("QuickEnterScene: item result of %zu bytes dropped", in.length());
        return;
    }
    // Item results for other actions share this message type; they are passed over and the panel
    // goes on waiting.
    if (in.u32(14) != townmsg::kItemHandleBuyTroop) return;
    m_bRefillOutstanding = false;
    // The wait ends on success and failure alike; only a result of 0 at offset 10 counts as
    // success.
    LoadingDialog::sharedDialog()->dismiss(0, true);
    TipsDialog::sharedTipsDialog(in.u32(10) == 0 ? "恭喜,购买成功!" : "购买失败,系统错误!")->show(this);
}
