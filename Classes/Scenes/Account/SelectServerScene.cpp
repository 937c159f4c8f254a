/*
 * Shows the saved servers page by page and takes the chosen one through the gateway login into the
 * game. onNodeLoaded fills the id-to-group table and draws the first page; selectSlot then records
 * the choice that enter sends. From there network callbacks move m_step through AwaitingGateway,
 * AwaitingGatewayLogin and Entering to Done, and a callback that doesn't fit the step is ignored.
 * Leaving is a path of its own: the leave message is sent, and the login screen follows once its
 * write is reported.
 */
#include "Scenes/Account/SelectServerScene.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFNetwork.h"
#include "Scenes/Account/AccountMessages.h"
#include "Scenes/Account/FirstGameScreen.h"
#include "Scenes/ScreenScene.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SaveData.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFLabelStroke;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;
using namespace accountmsg;

namespace {

constexpr const char* kSelectionFrame = "SelectedCircle.png";
// The sheet of the frames the screens expect in the frame cache.
constexpr const char* kCommonSheet = "Scene/Common/Common.plist";

std::string decimal(int value) { return std::to_string(value); }

}  // namespace

SelectServerScene::SelectServerScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

SelectServerScene::~SelectServerScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

engine::SEL_MenuHandler SelectServerScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", SelectServerScene::pressedButton);
    return nullptr;
}

bool SelectServerScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    LAYOUT_ASSIGN_MEMBER(this, "m_pageUpBtn", engine::MenuItem, m_pageUpBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_pageDownBtn", engine::MenuItem, m_pageDownBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_backBtn", engine::MenuItem, m_backBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_enterBtn", engine::MenuItem, m_enterBtn);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblLastUsed", CFLabelStroke, m_lblLastUsed);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblRecommend", CFLabelStroke, m_lblRecommend);
    // The slot members carry their index in the layout name, such as "m_btnServer0" for slot 0, so
    // the layout's numbering must match the array's.
    for (int i = 0; i < kSlotCount; ++i) {
        LAYOUT_ASSIGN_MEMBER(this, "m_btnServer" + decimal(i), engine::MenuItem, m_btnServer[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblServerName" + decimal(i), CFLabelStroke, m_lblServerName[i]);
        LAYOUT_ASSIGN_MEMBER(this, "m_lblServerState" + decimal(i), CFLabelStroke, m_lblServerState[i]);
    }
    return false;
}

void SelectServerScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCommonSheet);
    m_sprSelected = engine::Sprite::createWithSpriteFrameName(kSelectionFrame);
    // An empty sprite stands in when the frame is missing, because selectSlot uses m_sprSelected
    // without a null check.
    if (!m_sprSelected) m_sprSelected = engine::Sprite::create();
    m_sprSelected->setPosition(engine::Point(0, 0));
    m_sprSelected->setVisible(false);
    addChild(m_sprSelected);

    const engine::Color3B black(0, 0, 0);
    const engine::Color3B white(255, 255, 255);
    if (m_lblLastUsed) m_lblLastUsed->setStroke(1, black);
    if (m_lblRecommend) m_lblRecommend->setStroke(1, black);
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_lblServerName[i]) {
            m_lblServerName[i]->setColor(black);
            m_lblServerName[i]->setStroke(1, white);
        }
        if (m_lblServerState[i]) m_lblServerState[i]->setStroke(1, black);
    }

    // Maps server id to group id, both as decimal text. It has to be filled before
    // updateSeverList, whose selectSlot call looks the group up.
    m_dicServerGroup = engine::Dictionary::create();
    for (const SServerInfo& server : SaveData::sharedData()->getServerList())
        m_dicServerGroup->setObject(engine::String::create(decimal(server.groupID)), decimal(server.serverID));

    updateSeverList(m_currentPage);
}

// Pages count from 0. The minus one keeps a full page from opening another: kSlotCount servers
// give 0, one more gives 1. An empty list gives -1, so page 0 already counts as past the end.
std::int32_t SelectServerScene::lastPage() const {
    const std::size_t count = SaveData::sharedData()->getServerList().size();
    return count ? static_cast<std::int32_t>((count - 1) / kSlotCount) : -1;
}

void SelectServerScene::updateSeverList(std::int32_t page) {
    // A copy, so sorting leaves the saved order alone.
    std::vector<SServerInfo> servers = SaveData::sharedData()->getServerList();
    if (servers.empty() || page < 0 || page > lastPage()) return;
    // Highest id first; servers of one id keep their saved order.
    std::stable_sort(servers.begin(), servers.end(),
                     [](const SServerInfo& a, const SServerInfo& b) { return a.serverID > b.serverID; });

    // Slots are cleared first because the last page may fill only some of them, and the rest would
    // keep showing the page before.
    for (int i = 0; i < kSlotCount; ++i) {
        if (m_btnServer[i]) m_btnServer[i]->setVisible(false);
        if (m_lblServerName[i]) {
            m_lblServerName[i]->setString("");
            m_lblServerName[i]->setVisible(false);
        }
        if (m_lblServerState[i]) m_lblServerState[i]->setVisible(false);
    }
    // Page 1 starts at index kSlotCount, which the remainder below maps back to slot 0; end is cut
    // to the list size for a part-filled page.
    const std::size_t first = static_cast<std::size_t>(page) * kSlotCount;
    const std::size_t end = std::min(first + kSlotCount, servers.size());
    for (std::size_t k = first; k < end; ++k) {
        const int slot = static_cast<int>(k % kSlotCount);
        if (m_btnServer[slot]) {
            m_btnServer[slot]->setVisible(true);
            // The tag is how selectSlot learns the server id, so it must be set before the
            // selection below.
            m_btnServer[slot]->setTag(servers[k].serverID);
        }
        if (m_lblServerName[slot]) {
            m_lblServerName[slot]->setString(SaveData::nameOf(servers[k]));
            m_lblServerName[slot]->setVisible(true);
        }
        // k counts through the whole sorted list, so the state label shows only for the highest id
        // on page 0, not for the first slot of later pages.
        if (k == 0 && m_lblServerState[0]) m_lblServerState[0]->setVisible(true);
        // Turning a page selects its first server and replaces any choice made before.
        if (slot == 0) selectSlot(0, "Default ServerID: %d, Default GroupID: %d");
    }

    const std::uint32_t lastUsed = SaveData::sharedData()->getLastUsedServer();
    if (m_lblLastUsed) {
        // Zero stands for no server used yet. Otherwise the whole list is searched, not just this
        // page, and an id that isn't listed leaves the label's text as it was.
        if (lastUsed == 0) {
            m_lblLastUsed->setString("");
        } else {
            for (const SServerInfo& server : servers)
                if (server.serverID == lastUsed) m_lblLastUsed->setString(SaveData::nameOf(server));
        }
    }
    // The front of the sorted list, so the recommended server is the one with the highest id,
    // whichever page is shown.
    if (m_lblRecommend) m_lblRecommend->setString(SaveData::nameOf(servers.front()));
}

void SelectServerScene::selectSlot(int slot, const char* logFormat) {
    engine::MenuItem* button = m_btnServer[slot].get();
    if (!button) return;
    engine::Node* parent = button->getParent();
    // The button's position is relative to its own parent, while the marker is a child of this
    // layer, so the point goes through world space.
    const engine::Point world = parent ? parent->convertToWorldSpace(button->getPosition()) : button->getPosition();
    m_sprSelected->setPosition(convertToNodeSpace(world));
    m_sprSelected->setVisible(true);
    m_selectedServerID = button->getTag();
    m_selectedGroupID = std::atoi(m_dicServerGroup->valueForKey(decimal(m_selectedServerID)).c_str());
    engine::log(logFormat, m_selectedServerID, m_selectedGroupID);
}

void SelectServerScene::pressedButton(engine::Ref* sender) {
    // Items are told apart by identity: a slot's tag is a server id, which
    // may equal any other item's tag.
    if (!sender) return;
    if (sender == m_pageUpBtn.get()) {
        if (m_currentPage == 0) {
            showPageDialog("已经是第一页");
        } else {
            // The page changes before the redraw. The check above keeps it from going below 0, as
            // the lastPage check does at the other end.
            updateSeverList(--m_currentPage);
        }
    } else if (sender == m_pageDownBtn.get()) {
        if (m_currentPage >= lastPage()) {
            showPageDialog("已经是最后一页");
        } else {
            updateSeverList(++m_currentPage);
        }
    } else if (sender == m_backBtn.get()) {
        leave();
    } else if (sender == m_enterBtn.get()) {
        enter();
    }
    for (int i = 0; i < kSlotCount; ++i) {
        // The sender isn't null, so a match proves that the slot has a button. A hidden button
        // belongs to an unfilled slot and is ignored.
        if (sender == m_btnServer[i].get() && m_btnServer[i]->isVisible()) {
            selectSlot(i, "Select ServerID: %d, Select GroupID: %d");
            break;
        }
    }
}

void SelectServerScene::showPageDialog(const char* message) { coreframework::CFDialog::showAlert(this, message); }

void SelectServerScene::enter() {
    // A second press while a gateway is awaited must not send another choice; only a refusal
    // brings the step back to Choosing.
    if (m_step != Step::Choosing) return;
    if (m_selectedServerID < 0) {
        // An empty saved list leaves nothing to choose.
        engine::log("SelectServerScene: no server selected");
        return;
    }
    m_step = Step::AwaitingGateway;
    selectServer(static_cast<std::uint8_t>(m_selectedGroupID), static_cast<std::uint16_t>(m_selectedServerID));
    // Saved before the gateway answers, so the choice is remembered even if it is refused.
    // ReconnectBase looks for this id when it logs in again.
    SaveData::sharedData()->setLastUsedServer(static_cast<std::uint32_t>(m_selectedServerID));
    SaveData::sharedData()->save();
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void SelectServerScene::leave() {
    // Leaving is possible at any other step, even in the middle of a gateway login; a repeated
    // press sends nothing more.
    if (m_step == Step::Leaving || m_step == Step::Done) return;
    // Before the send: its write may be reported from within it.
    m_step = Step::Leaving;
    sendLeave();
}

void SelectServerScene::keyBackClicked() { leave(); }

void SelectServerScene::onSocketDidWriteData(long tag) {
    // The tag singles out the leave message, so the write of an earlier message doesn't change the
    // screen too soon.
    if (tag == kLeaveWriteTag && m_step == Step::Leaving) leaveForLogin();
}

void SelectServerScene::onSocketConnected(const std::string& host, unsigned int port) {
    if (m_step == Step::AwaitingGatewayLogin) loginOnGateway(host, port);
}

void SelectServerScene::onSocketDidReadData(engine::ByteBuffer* data) {
    // The scene stays a network delegate until it is destroyed, so messages that arrive while
    // another scene runs must not act here.
    if (!isOnRunningScene(this)) return;
    const CFMessageReader in(data);
    if (in.is(kAccountCategory, kGatewayAddress)) return onGatewayAddress(in);
    if (in.is(kAccountCategory, kRefuse)) {
        // The application shows the refusal; the choice can be made again.
        if (m_step != Step::AwaitingGateway || !takeRefusal(in, "SelectServerScene")) return;
        m_step = Step::Choosing;
        LoadingDialog::sharedDialog()->dismiss(0, true);
        return;
    }
    if (in.is(kGatewayCategory, kGatewayLoginResult)) return onGatewayLoginResult(in);
    if (in.is(kGameDataCategory, kDataLoaded)) return onDataLoaded();
}

void SelectServerScene::onGatewayAddress(const CFMessageReader& in) {
    if (m_step != Step::AwaitingGateway) return;
    const std::optional<GatewayAddress> gateway = takeGatewayAddress(in, "SelectServerScene");
    if (!gateway) return;
    // Set before connect, since onSocketConnected logs in only at this step. When no address could
    // be taken, the step stays AwaitingGateway.
    m_step = Step::AwaitingGatewayLogin;
    CFNetwork::sharedNetwork()->connect(gateway->address, gateway->port);
}

void SelectServerScene::onGatewayLoginResult(const CFMessageReader& in) {
    if (m_step != Step::AwaitingGatewayLogin) return;
    const std::optional<std::uint8_t> createNew = takeGatewayLogin(in, "SelectServerScene");
    if (!createNew) return;
    m_createFlag = *createNew;
    // Zero enters the game and keeps the loading dialog up until onDataLoaded; any other value
    // goes to character creation at once.
    if (m_createFlag == 0) {
        m_step = Step::Entering;
        send(MSG_CLIENT2GATEWAY_LOGIN_CLIENT_NOTIFY_GATEWAY_ENTERGAME{}, 0);
        return;
    }
    m_step = Step::Done;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    SceneManager::sharedManager()->replaceScene("CreateScene", true, nullptr);
}

void SelectServerScene::onDataLoaded() {
    // Loaded data counts only after the enter-game message has been sent; Done then stops a
    // repeated report from replacing the scene twice.
    if (m_step != Step::Entering) return;
    m_step = Step::Done;
    LoadingDialog::sharedDialog()->dismiss(0, true);
    SceneManager::sharedManager()->replaceScene(firstGameScreen(true), true, nullptr);
}
