/*
 * Loads and shows a table of eight refinings and turns a press into a look-up whose answer decides
 * the next scene. Loading sends the list request, and two pending marks, m_bListOut and m_search,
 * decide which incoming messages are taken. A page fills m_entries, which later row presses read
 * by index. A record goes into m_record before the scene is replaced, and onNextSceneCreate then
 * hands it to the new screen. A result message can end either request without data.
 */
#include "Scenes/Pets/MyCustodianScene.h"

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/RefiningMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

void showLoading(engine::Node* screen) { LoadingDialog::sharedDialog()->show(screen, engine::Point(0, 0), true); }
void dismissLoading() { LoadingDialog::sharedDialog()->dismiss(0, true); }

}  // namespace

// The screen listens for network messages from construction, before its layout is loaded; the
// destructor ends the registration so that the network keeps no pointer to a destroyed screen.
MyCustodianScene::MyCustodianScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

MyCustodianScene::~MyCustodianScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler MyCustodianScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", MyCustodianScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedCustodianList", MyCustodianScene::pressedCustodianList);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", MyCustodianScene::pressedIntro);
    return nullptr;
}

bool MyCustodianScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOgre", engine::MenuItem, m_btnOgre);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnCompose", engine::MenuItem, m_btnCompose);
    // The layout names array members with their index, m_btnList[0] to m_btnList[7], so the names
    // have to be built in the loop to match.
    for (int i = 0; i < CUSTODIAN_INFO_NUM; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_btnList[%d]", i), engine::MenuItem, m_btnList[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblName[%d]", i), CFLabelStroke, m_lblName[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblPerson[%d]", i), CFLabelStroke, m_lblPerson[i]);
        LAYOUT_ASSIGN_MEMBER(this, engine::formatString("m_lblTime[%d]", i), CFLabelStroke, m_lblTime[i]);
    }
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCount", CFLabelStroke, m_lblCount);
    return false;
}

void MyCustodianScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    const engine::Color3B black(0, 0, 0);
    // Labels and buttons are checked for null here and in updateListInfo, so a layout that leaves
    // some of them out still works.
    for (int i = 0; i < CUSTODIAN_INFO_NUM; ++i)
        for (CFLabelStroke* label : {m_lblName[i].get(), m_lblPerson[i].get(), m_lblTime[i].get()})
            if (label) label->setStroke(1.f, black);
    if (m_lblCount) m_lblCount->setStroke(1.f, black);
    const refiningmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_BEHELP request;
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
    // Without this mark onSocketDidReadData ignores the page and onNpcResult ignores a list
    // result.
    m_bListOut = true;
    showLoading(this);
    // A default page blanks the rows and disables their buttons until the answer comes, while the
    // count of turns left is already shown.
    updateListInfo(composemsg::ComposeListPage{});
    if (m_btnOgre) checkSystemOpenWithButton(m_btnOgre.get(), SYSTEM_OPEN_BUTTON_DISABLE);
    if (m_btnCompose) checkSystemOpenWithButton(m_btnCompose.get(), SYSTEM_OPEN_BUTTON_DISABLE);
}

// ------------------------------------------------------------------ the rows

std::string MyCustodianScene::timeText(std::int64_t millis) {
    // Minutes are cut, not rounded: 90061000 ms gives 25 hours and a remainder of 61000 ms, so
    // "25:01", and 59999 ms gives "00:00".
    const std::int64_t t = millis > 0 ? millis : 0;
    return engine::formatString("%.2lld:%.2lld", static_cast<long long>(t / 3600000),
                                static_cast<long long>(t % 3600000 / 60000));
}

void MyCustodianScene::updateListInfo(const composemsg::ComposeListPage& page) {
    // Every row is first blanked and disabled, even for an empty page. What an empty page leaves
    // untouched is m_entries, not the labels.
    for (int i = 0; i < CUSTODIAN_INFO_NUM; ++i) {
        for (CFLabelStroke* label : {m_lblName[i].get(), m_lblPerson[i].get(), m_lblTime[i].get()})
            if (label) label->setString("");
        if (m_btnList[i]) m_btnList[i]->setEnabled(false);
    }
    if (m_lblCount)
        m_lblCount->setString(engine::formatString(
            "今日剩余次数：%d / 8", static_cast<int>(GlobalData::sharedData()->getAvatarInfo().helpingUsesLeft)));
    if (page.count == 0) return;
    // Clearing first keeps a shorter page from leaving old rows behind: after eight entries, a
    // page of three leaves rows 3 to 7 with used at 0.
    m_entries.fill(SNPCComposeToClient{});
    if (page.count > static_cast<std::size_t>(CUSTODIAN_INFO_NUM))
        engine::log("MyCustodianScene::updateListInfo Message struct num is bigger than CUSTODIAN_INFO_NUM: %d",
                    static_cast<int>(page.count));
    // The copy stops at the shorter of the two arrays, so a count above eight is logged but cannot
    // write past m_entries.
    for (std::size_t i = 0; i < page.entries.size() && i < m_entries.size(); ++i) m_entries[i] = page.entries[i];
    for (int i = 0; i < CUSTODIAN_INFO_NUM; ++i) {
        const SNPCComposeToClient& e = m_entries[static_cast<std::size_t>(i)];
        // An unused entry keeps the blank labels and disabled button set by the first loop.
        if (e.used == 0) continue;
        if (m_lblName[i])
            m_lblName[i]->setString(
                engine::formatString("%s LV %u", recordText(e.name).c_str(), static_cast<unsigned>(e.level)));
        if (m_lblPerson[i]) m_lblPerson[i]->setString(engine::formatString("护法人数：%u/8", e.guardianCount));
        if (m_lblTime[i]) m_lblTime[i]->setString(timeText(e.timeLeft));
        if (m_btnList[i]) m_btnList[i]->setEnabled(true);
    }
}

// ------------------------------------------------------------------ buttons

void MyCustodianScene::search(Search kind, const std::string& name) {
    composemsg::sendSearchCompose(name);
    // The kind and name are kept because the answer is matched by them alone: the kind picks the
    // scene or message, and the name goes to the detail screen for a row.
    m_search = kind;
    m_searchedOwner = name;
    showLoading(this);
}

void MyCustodianScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnOgre)) {
        search(Search::Own, composemsg::ownName(GlobalData::sharedData()->getAvatarInfo()));
    } else if (press.is(m_btnCompose)) {
        // The screen stops listening before the switch, ahead of the removal in its destructor.
        CFNetwork::sharedNetwork()->removeDelegate(this, true);
        SceneManager::sharedManager()->replaceScene("CustodianScene", true, nullptr);
    }
}

void MyCustodianScene::pressedCustodianList(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    // The button's tag is the row index, 0 to 7. The range is tested before m_entries is indexed,
    // and a row without an entry sends nothing.
    const int row = item->getTag();
    if (row < 0 || row >= CUSTODIAN_INFO_NUM || m_entries[static_cast<std::size_t>(row)].used == 0) return;
    m_selected = row;
    const std::string owner = recordText(m_entries[static_cast<std::size_t>(row)].name);
    engine::log("%s", owner.c_str());
    search(Search::Row, owner);
}

void MyCustodianScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

// ------------------------------------------------------------------ answers

void MyCustodianScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // Requests sent on the lost connection are given up, so a later message is not taken as their
    // answer.
    m_bListOut = false;
    m_search = Search::None;
}

void MyCustodianScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    composemsg::ComposeListPage page;
    // The pending mark is tested before the message is read, so a page nobody waits for leaves the
    // table alone. The same order below keeps an unrequested record out of m_record.
    if (m_bListOut && composemsg::readComposeList(in, kClassName, page)) {
        m_bListOut = false;
        dismissLoading();
        updateListInfo(page);
        return;
    }
    if (m_search != Search::None && composemsg::readComposeInfo(in, kClassName, m_record)) {
        // The kind moves to m_recordKind before m_search is cleared, since onNextSceneCreate still
        // needs it to choose the receiving screen.
        m_recordKind = m_search;
        m_search = Search::None;
        dismissLoading();
        // Passing this as delegate brings the call to onNextSceneCreate, where the record is
        // handed over.
        SceneManager::sharedManager()->replaceScene(
            m_recordKind == Search::Own ? "OgreDetailScene" : "CustodianDetailScene", true, this);
        return;
    }
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (readNpcResult(in, kClassName, answer)) onNpcResult(answer.operation, answer.result);
}

void MyCustodianScene::onNpcResult(std::uint32_t operation, std::uint32_t result) {
    // Whichever comes first, the page or this result, ends the list request; a result for a
    // request that is no longer out is ignored.
    if (operation == NPC_HANDLE_COMPOSE_LIST && m_bListOut) {
        m_bListOut = false;
        dismissLoading();
        if (result == NPC_HANDLE_SUCCESS)
            engine::log("MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT - NPC_HANDLE_COMPOSE_LIST:NPC_HANDLE_SUCCESS");
        else
            CFDialog::showAlert(this, result == NPC_HANDLE_LIST_END ? "已经到最后一页！" : "页数加载出错");
    } else if (operation == NPC_HANDLE_COMPOSE_INFO && m_search != Search::None) {
        // Saved before the reset because the "not found" branch depends on it: an own look-up
        // opens another scene, a row's only shows an alert.
        const Search kind = m_search;
        m_search = Search::None;
        dismissLoading();
        if (result == NPC_HANDLE_SUCCESS) {
            engine::log("MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT - NPC_HANDLE_COMPOSE_INFO");
        } else if (result == NPC_HANDLE_NOT_FOUND) {
            if (kind == Search::Own)
                SceneManager::sharedManager()->replaceScene("OgreFormulaScene", true, nullptr);
            else
                CFDialog::showAlert(this, "找不到该用户");
        } else {
            CFDialog::showAlert(this, "用户加载出错");
        }
    }
}

void MyCustodianScene::onNextSceneCreate(engine::Scene* scene) {
    // The delegate is dropped before the early return, so this screen is not called for later
    // scenes even when there is nothing to fill.
    SceneManager::sharedManager()->setDelegate(nullptr);
    if (!scene || !scene->getChildrenCount()) return;
    engine::Node* screen = scene->getChildAt(0);
    if (m_recordKind == Search::Row) {
        // The casts guard the hand-over: a first child of another type simply receives no record.
        if (auto* detail = dynamic_cast<CustodianDetailScreen*>(screen))
            detail->setCustodianInfo(m_record, m_searchedOwner);
    } else if (auto* detail = dynamic_cast<RefiningDetailScreen*>(screen)) {
        detail->setOgreInfo(m_record);
    }
}
