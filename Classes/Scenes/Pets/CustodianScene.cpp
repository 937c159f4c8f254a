/*
 * Lists other players' running refinings a page at a time and opens one of them, or the player's
 * own, by looking it up on the server. Requests go out through requestPage and search, which raise
 * a flag and the loading dialog; onSocketDidReadData takes an answer only while the matching flag
 * is up, then lowers it. A page that arrives ends in updateListInfo, which keeps its records in
 * m_rows, and a pressed row takes the name to look up from there. A found record waits in m_record
 * until the scene change calls onNextSceneCreate, which hands it to the new screen.
 */
#include "Scenes/Pets/CustodianScene.h"

#include <cctype>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/PetItemFrame.h"
#include "Scenes/Pets/CustodianDetailScene.h"
#include "Scenes/Pets/CustodianMessages.h"
#include "Shell/LoadingDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/input/Touch.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

const engine::Color3B kOutline(0, 0, 0);
constexpr float kOutlineWidth = 1.f;

// Builds the indexed name under which the layout knows a row's node: "m_lblName" and row 2 give
// "m_lblName[2]".
std::string rowMember(const char* kind, std::size_t row) { return engine::formatString("%s[%zu]", kind, row); }

}  // namespace

// ------------------------------------------------------------------- rules

std::string CustodianScene::remainingText(std::int64_t ms) {
    if (ms < 0) ms = 0;
    // Seconds are dropped and hours do not wrap at 24: 5430000 ms is 1 hour with 1830000 ms over,
    // which is 30 minutes, so "01:30"; 59999 ms already shows "00:00".
    return engine::formatString("%.2d:%.2d", static_cast<int>(ms / 3600000), static_cast<int>(ms % 3600000 / 60000));
}

// Stops at the first character that is not a digit: "12a3" gives 12 and "a3" gives 0. Pages are
// typed from 1, so pressedButton can refuse 0 as no page.
std::int64_t CustodianScene::leadingNumber(const std::string& text) {
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Tested after each digit, so n stays below 1000000000 however long the text is, and
        // cannot overflow.
        if (n > 99999999) break;  // the field holds at most 8 digits
    }
    return n;
}

// ---------------------------------------------------------------- life cycle

CustodianScene::CustodianScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

CustodianScene::~CustodianScene() {
    // The field is reference-counted and may outlive this screen, so it must not keep a pointer to
    // it.
    if (m_lblInputPage) m_lblInputPage->setDelegate(nullptr);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

engine::SEL_MenuHandler CustodianScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", CustodianScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "pressedCustodianList", CustodianScene::pressedCustodianList);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", CustodianScene::pressedIntro);
    return nullptr;
}

bool CustodianScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnOgre", engine::MenuItem, m_btnOgre);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnMyCompose", engine::MenuItem, m_btnMyCompose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPrevPage", engine::MenuItem, m_btnPrevPage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnNextPage", engine::MenuItem, m_btnNextPage);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblInputPage", engine::TextField, m_lblInputPage);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnTurn", engine::MenuItem, m_btnTurn);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPages", engine::LabelTTF, m_lblPages);
    // The row members are matched by their indexed names. One the layout does not name stays null,
    // which is why the code that uses them checks first.
    for (std::size_t i = 0; i < kRows; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, rowMember("m_btnList", i), engine::MenuItem, m_btnList[i]);
        LAYOUT_ASSIGN_MEMBER(this, rowMember("m_lblName", i), coreframework::CFLabelStroke, m_lblName[i]);
        LAYOUT_ASSIGN_MEMBER(this, rowMember("m_lblPerson", i), coreframework::CFLabelStroke, m_lblPerson[i]);
        LAYOUT_ASSIGN_MEMBER(this, rowMember("m_lblTime", i), coreframework::CFLabelStroke, m_lblTime[i]);
    }
    return false;
}

void CustodianScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    // Beside the page field's own touches, not instead of them.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    for (std::size_t i = 0; i < kRows; ++i)
        for (coreframework::CFLabelStroke* label : {m_lblName[i].get(), m_lblPerson[i].get(), m_lblTime[i].get()})
            if (label) label->setStroke(kOutlineWidth, kOutline);
    requestPage(0);
    // The page count is still 0 here, so this shows "0/0" with blank, disabled rows until the
    // first answer arrives.
    updateListInfo(nullptr, 0);
    if (m_lblInputPage) m_lblInputPage->setDelegate(this);
    for (engine::MenuItem* button : {m_btnOgre.get(), m_btnMyCompose.get()})
        if (button) checkSystemOpenWithButton(button, SYSTEM_OPEN_BUTTON_DISABLE);
}

// Claiming the touch is what brings touchEnded its end.
bool CustodianScene::touchBegan(engine::Touch*) {
    engine::log("touch!!!");
    return true;
}

void CustodianScene::touchEnded(engine::Touch* touch) {
    if (!touch || !m_lblInputPage) return;
    // A touch lifted outside the page field closes the keyboard; one lifted on the field leaves it
    // open.
    if (!m_lblInputPage->containsWorldPoint(touch->getLocation())) m_lblInputPage->detachWithIME();
}

// ------------------------------------------------------------------ the list

void CustodianScene::updateListInfo(const SNPCComposeToClient* entries, std::size_t count) {
    // Pages are counted from 0 inside and from 1 on screen: page 2 of 5 reads "3/5". The counts
    // must therefore be up to date before this method is called.
    if (m_lblPages)
        m_lblPages->setString(m_nPageCount != 0
                                  ? engine::formatString("%u/%u", m_nCurrentPage + 1u, unsigned{m_nPageCount})
                                  : std::string("0/0"));
    // The next-page button is not switched here; on the last page pressedButton answers it with an
    // alert.
    if (m_btnPrevPage) m_btnPrevPage->setEnabled(m_nCurrentPage != 0);
    // Every row is blanked and disabled first, so a short page, an unused record or a call without
    // entries leaves nothing of the previous page to read or press.
    for (std::size_t i = 0; i < kRows; ++i) {
        for (coreframework::CFLabelStroke* label : {m_lblName[i].get(), m_lblPerson[i].get(), m_lblTime[i].get()})
            if (label) label->setString("");
        if (m_btnList[i]) m_btnList[i]->setEnabled(false);
    }
    if (!entries || count == 0) return;
    // Cleared only when new entries come; a call without entries leaves the old records in m_rows,
    // behind disabled buttons.
    for (SNPCComposeToClient& row : m_rows) row = SNPCComposeToClient{};
    for (std::size_t i = 0; i < count && i < kRows; ++i) {
        m_rows[i] = entries[i];
        const SNPCComposeToClient& e = m_rows[i];
        // An unused record keeps its row blank and its button disabled.
        if (e.used == 0) continue;
        if (m_lblName[i])
            m_lblName[i]->setString(engine::formatString("%s LV %u", recordText(e.name).c_str(), unsigned{e.level}));
        if (m_lblPerson[i])
            m_lblPerson[i]->setString(engine::formatString("护法人数：%u/8", unsigned{e.guardianCount}));
        if (m_lblTime[i]) m_lblTime[i]->setString(remainingText(e.timeLeft));
        if (m_btnList[i]) m_btnList[i]->setEnabled(true);
    }
}

// ------------------------------------------------------------------- buttons

void CustodianScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnOgre)) {
        search(composemsg::ownName(GlobalData::sharedData()->getAvatarInfo()));
        m_bOwnSearch = true;
    } else if (press.is(m_btnMyCompose)) {
        // Out of the delegates now, so nothing reaches this screen on its way out.
        CFNetwork::sharedNetwork()->removeDelegate(this, true);
        SceneManager::sharedManager()->replaceScene(kOwnGuardiansScene, false, nullptr);
    } else if (press.is(m_btnTurn)) {
        const std::int64_t n = leadingNumber(m_lblInputPage ? m_lblInputPage->getString() : std::string());
        // The typed page counts from 1: with 5 pages, 5 asks for page 4, while 6 and an empty
        // field (0, thus -1) are refused. Passing this check also makes the cast to 16 bits
        // lossless.
        if (n - 1 < 0 || n - 1 >= std::int64_t{m_nPageCount}) return showAlert("你输入的页码不对哦！");
        requestPage(static_cast<std::uint16_t>(n - 1));
    } else if (press.is(m_btnPrevPage)) {
        if (m_nCurrentPage == 0) return showAlert("已经是第一页！");
        requestPage(static_cast<std::uint16_t>(m_nCurrentPage - 1));
    } else if (press.is(m_btnNextPage)) {
        // The sum is made as int, so it cannot wrap at 65535. Without any pages, 1 >= 0 also ends
        // in the alert.
        if (m_nCurrentPage + 1 >= m_nPageCount) return showAlert("已经是最后一页！");
        requestPage(static_cast<std::uint16_t>(m_nCurrentPage + 1));
    }
}

void CustodianScene::pressedCustodianList(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // The button's tag is the row index into m_rows, so a tag outside the rows must not get
    // further.
    if (!item || item->getTag() < 0 || item->getTag() >= static_cast<int>(kRows)) return;
    // Kept beyond the look-up, because onNextSceneCreate takes the owner's name from this row.
    m_nSelectedRow = item->getTag();
    const std::string name = recordText(m_rows[m_nSelectedRow].name);
    engine::log("%s", name.c_str());
    search(name);
    m_bOwnSearch = false;
}

void CustodianScene::requestPage(std::uint16_t page) {
    // The asked page counts as current at once, before the answer; onPageAnswer pulls it back if
    // the list has become shorter.
    m_nCurrentPage = page;
    custodianmsg::MSG_CLIENT2GAME_DATA_CLIENT_REQUEST_LOOK_COMPOSE_LIST request;
    request.page = page;
    CFNetwork::sharedNetwork()->sendMessage(engine::ByteBuffer::create(&request, sizeof request), 0);
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    m_bPageOut = true;
}

void CustodianScene::search(const std::string& name) {
    composemsg::sendSearchCompose(name);
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
    m_bSearchOut = true;
}

void CustodianScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

void CustodianScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene(kTownScene, false, nullptr); }

// Returning true refuses the typed text, returning false lets the field take it.
bool CustodianScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    if (!field || !text || length <= 0) return true;
    if (text[0] < '0' || text[0] > '9') return true;
    // With 7 bytes in the field one more digit is accepted, making 8; with 8 in it the next is
    // refused.
    return field->getString().size() > kMostTypedBytes;
}

// ------------------------------------------------------------------- answers

void CustodianScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    m_bPageOut = false;
    m_bSearchOut = false;
}

// The list can shrink between request and answer, so the current page is fitted to the new count
// before anything is drawn: page 4 with only 3 pages left becomes page 2, shown as "3/3".
void CustodianScene::onPageAnswer(const composemsg::ComposeListPage& page) {
    m_nPageCount = page.pages;
    if (m_nPageCount == 0) {
        m_nCurrentPage = 0;
    } else if (m_nCurrentPage >= m_nPageCount) {
        m_nCurrentPage = static_cast<std::uint16_t>(m_nPageCount - 1);
    }
    updateListInfo(page.entries.data(), page.entries.size());
}

void CustodianScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    composemsg::ComposeListPage page;
    // The readers are tried in turn, and each message that is not theirs falls through to the
    // next. A page nobody is waiting for is dropped without touching the loading dialog.
    if (composemsg::readComposeList(in, kClassName, page)) {
        if (!m_bPageOut) return;
        m_bPageOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        onPageAnswer(page);
        return;
    }
    if (composemsg::readComposeInfo(in, kClassName, m_record)) {
        if (!m_bSearchOut) return;
        m_bSearchOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        // This screen goes along as the delegate so that onNextSceneCreate can pass m_record on;
        // the other scene changes here pass none, as they have nothing to hand over.
        SceneManager::sharedManager()->replaceScene(m_bOwnSearch ? kOwnRefiningScene : kDetailScene, false, this);
        return;
    }
    MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT answer;
    if (!readNpcResult(in, kClassName, answer)) return;
    if (answer.operation == NPC_HANDLE_COMPOSE_LIST && m_bPageOut) {
        m_bPageOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        if (answer.result == NPC_HANDLE_SUCCESS) {
            engine::log("MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT - NPC_HANDLE_COMPOSE_LIST:NPC_HANDLE_SUCCESS");
        } else if (answer.result == NPC_HANDLE_LIST_END) {
            // Both counts are zeroed before the redraw, since updateListInfo builds the page label
            // and the previous-page button from them.
            m_nCurrentPage = 0;
            m_nPageCount = 0;
            updateListInfo(nullptr, 0);
        } else {
            showAlert("页数加载出错");
        }
    } else if (answer.operation == NPC_HANDLE_COMPOSE_INFO && m_bSearchOut) {
        m_bSearchOut = false;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        if (answer.result == NPC_HANDLE_SUCCESS) {
            engine::log("MSG_CLIENT2GAME_DATA_GAME_REPLY_NPC_RESULT - NPC_HANDLE_COMPOSE_INFO");
        } else if (answer.result == NPC_HANDLE_NOT_FOUND) {
            // The player's own look-up: none runs, so one may be started.
            if (m_bOwnSearch) {
                SceneManager::sharedManager()->replaceScene(kFormulaScene, false, nullptr);
            } else {
                showAlert("找不到该用户");
            }
        } else {
            showAlert("用户加载出错");
        }
    }
}

// The new screen is the scene's first child, and its type decides what it gets: the detail takes
// the record and the owner's name, the player's own refining takes the record alone.
void CustodianScene::onNextSceneCreate(engine::Scene* scene) {
    engine::Node* first = scene && scene->getChildrenCount() ? scene->getChildAt(0) : nullptr;
    if (auto* detail = dynamic_cast<CustodianDetailScene*>(first)) {
        // The selection is -1 until a row has been pressed, so it is checked before it indexes
        // m_rows.
        const bool row = m_nSelectedRow >= 0 && m_nSelectedRow < static_cast<int>(kRows);
        detail->setCustodianInfo(m_record, row ? recordText(m_rows[m_nSelectedRow].name) : std::string());
    } else if (auto* own = dynamic_cast<RefiningDetailScreen*>(first)) {
        own->setOgreInfo(m_record);
    }
}
