/*
 * Lists the stored mails, shows the tapped one in detail and sends the read, delete and collect
 * requests for it. updateMailList copies the mails from GlobalData into m_shownMails and builds
 * the scroll view from that copy; a tap stores the mail's id in m_selectedMail, which the three
 * requests then carry. Delete and collect are counted as outstanding when sent, and
 * onSocketDidReadData takes an answer only against that count, then clears the detail and rebuilds
 * the list. Reading a mail waits for no answer.
 */
#include "Scenes/Social/MailScene.h"

#include <algorithm>
#include <limits>

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/SocialMessages.h"
#include "Shell/LoadingDialog.h"
#include "Shell/SceneManager.h"
#include "Widgets/IconBase.h"
#include "Widgets/TipsDialog.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/ui/SpriteFrame.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

const engine::Size kListView(155, 193);
const engine::Point kListPosition(16.5f, 35);
// The step includes the gap, so n cells need 39n - 2: five mails make 193, exactly the height of
// kListView.
constexpr float kCellStep = 39.f;
constexpr float kCellGap = 2.f;
// Where a sale mail's text names the good: a pet type in the 10 bytes after
// a "-" at byte 10, else an item type in bytes 10 to 17.
constexpr std::size_t kSaleNumberAt = 10;
constexpr std::size_t kSalePetDigits = 10;
constexpr std::size_t kSaleItemDigits = 8;

// The pointer leads into the vector passed in, so that vector has to outlive it. Callers therefore
// keep the copy from getMailList in a local instead of passing the call's result straight in.
const SMailInfoToClent* findMail(const std::vector<SMailInfoToClent>& mails, std::uint32_t id) {
    const auto it =
        std::find_if(mails.begin(), mails.end(), [id](const SMailInfoToClent& mail) { return mail.mailId == id; });
    return it == mails.end() ? nullptr : &*it;
}

// The run of digits at `from`, at most `width` of them; false for none or a
// number beyond 32 bits.
bool readNumber(const std::string& text, std::size_t from, std::size_t width, std::uint32_t& out) {
    // Checking after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit sum cannot overflow. 4294967295 is accepted, 4294967296 returns false and leaves
    // `out` untouched.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (std::size_t i = from; i < text.size() && i < from + width && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return false;
        ++digits;
    }
    // Also written when no digit was found: `out` is then 0 and the return value is what tells the
    // caller.
    out = static_cast<std::uint32_t>(value);
    return digits > 0;
}

}  // namespace

engine::Scene* MailScene::scene() {
    // The list's cells are frames of the shared sheet.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrameSheet);
    // Comes after the sheet is loaded, because onNodeLoaded builds the list as soon as the layout
    // is read.
    return LayoutScreen::scene();
}

// The network holds this screen as a delegate from here on; the destructor has to take it out
// again, or messages would go to a destroyed object.
MailScene::MailScene() { CFNetwork::sharedNetwork()->addDelegate(this); }

MailScene::~MailScene() { CFNetwork::sharedNetwork()->removeDelegate(this); }

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler MailScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", MailScene::pressedButton);
    LAYOUT_MENU_SELECTOR(this, "onIntroPressed", MailScene::pressedIntro);
    return nullptr;
}

bool MailScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using Stroke = coreframework::CFLabelStroke;
    LAYOUT_ASSIGN_MEMBER(this, "m_lblMailTips", Stroke, m_lblMailTips);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblTitle", Stroke, m_lblTitle);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDate", Stroke, m_lblDate);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblDetail", Stroke, m_lblDetail);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrReward", engine::Layer, m_lyrReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblReward", Stroke, m_lblReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_spReward", engine::Node, m_spReward);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", engine::MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnReceive", engine::MenuItem, m_btnReceive);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnDelete", engine::MenuItem, m_btnDelete);
    return false;
}

void MailScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    for (coreframework::CFLabelStroke* label :
         {m_lblMailTips.get(), m_lblTitle.get(), m_lblDate.get(), m_lblDetail.get(), m_lblReward.get()})
        if (label) label->setStroke(1, engine::colors::black);
    // No mail is selected yet, so the labels are emptied first; otherwise they would show whatever
    // text the layout gave them.
    clearDetail();
    updateMailList(true);
}

// ------------------------------------------------------------------- the list

void MailScene::updateMailList(bool animate) {
    // Two passes over the store's mails keep their order within each group: with read flags 1, 0,
    // 1, 0 the list shows the second, fourth, first and third mail.
    m_shownMails.clear();
    const std::vector<SMailInfoToClent> mails = GlobalData::sharedData()->getMailList();
    // Unread first; a flag other than 0 and 1 counts as unread once.
    for (const SMailInfoToClent& mail : mails)
        if (mail.read != 1) m_shownMails.push_back(mail);
    for (const SMailInfoToClent& mail : mails)
        if (mail.read == 1) m_shownMails.push_back(mail);

    if (m_btnDelete) m_btnDelete->setEnabled(!m_shownMails.empty());
    if (m_shownMails.empty()) {
        if (m_lyrReward) m_lyrReward->setVisible(false);
        clearDetail();
    }
    // The old list's offset is taken before createMailScrollView makes the new list. On the first
    // build there is no old list, and the new one keeps the offset it was created with.
    engine::ScrollView* before = getMailScrollView();
    const bool keepOffset = before != nullptr;
    const float offset = keepOffset ? before->getContentOffset().y : 0.f;

    const auto count = static_cast<unsigned int>(m_shownMails.size());
    const engine::Size content(kListView.width, kCellStep * static_cast<float>(count) - kCellGap);
    engine::ScrollView* view = createMailScrollView(m_shownMails, kListView, content, count, animate);
    if (!view) return;
    view->setPosition(kListPosition);
    addChild(view);
    // A shorter list has a higher lowest offset, so the old one is clamped. Going from seven mails
    // (271 high, lowest offset -78) to six (232 high) turns -78 into 193 - 232 = -39. With three
    // mails (115 high) the limit is 78, more than the lowest offset of any longer list.
    if (keepOffset) view->setContentOffset(engine::Point(0, std::max(offset, kListView.height - content.height)));
}

// The byte at 10 chooses the table. Ten leading bytes followed by "-1200" look up pet type 1200;
// the same ten followed by "1200" look up item type 1200. A text of ten bytes or fewer holds no
// number and gives an empty name.
std::string MailScene::soldGoodName(const SMailInfoToClent& mail) {
    const std::string text = recordText(mail.body);
    std::uint32_t type = 0;
    GlobalData* data = GlobalData::sharedData();
    if (text.size() > kSaleNumberAt && text[kSaleNumberAt] == '-')
        return readNumber(text, kSaleNumberAt + 1, kSalePetDigits, type) ? data->getNPCInfo(type).name : "";
    return readNumber(text, kSaleNumberAt, kSaleItemDigits, type) ? data->getItemInfo(type).Name : "";
}

std::string MailScene::mailText(const SMailInfoToClent& mail) {
    // Other mails show their body as it is. A sale mail's body is data for soldGoodName; if that
    // finds no good, the sentence is shown with an empty name.
    if (mail.type != kSaleMail) return recordText(mail.body);
    return engine::formatString("您寄售在交易行的商品%s已出售　", soldGoodName(mail).c_str());
}

// The cell's tag is the mail's id. The detail comes from m_shownMails, the list the player sees,
// while the decision to send a read request comes from the store's current record.
void MailScene::onMailScrollViewSelected(SVMailCell* cell) {
    if (!cell) return;
    m_selectedMail = static_cast<std::uint32_t>(cell->getTag());
    if (m_shownMails.empty()) return;
    const SMailInfoToClent* found = findMail(m_shownMails, m_selectedMail);
    // An id that is not in the list falls back to an empty record, so the lines below need no null
    // checks.
    const SMailInfoToClent mail = found ? *found : SMailInfoToClent{};
    if (m_lblTitle) m_lblTitle->setString(GlobalData::getMailTitle(mail.type));
    if (m_lblDate) m_lblDate->setString(recordText(mail.date));
    if (m_lblDetail) m_lblDetail->setString(mailText(mail));

    if (mail.attachmentItem != 0) {
        if (m_lyrReward) m_lyrReward->setVisible(true);
        if (m_spReward) {
            // The icon of the mail selected before has to go first, or the icons would pile up on
            // m_spReward.
            m_spReward->removeAllChildrenWithCleanup(true);
            const GLOBAL_ITEM_INFO item = GlobalData::sharedData()->getItemInfo(mail.attachmentItem);
            if (ItemIcon* icon = ItemIcon::create(item.Icon_for, mail.attachmentItem, POSITION_NONE)) {
                icon->setExtraMessage(engine::formatString("数量：%d", static_cast<int>(mail.attachmentCount)));
                m_spReward->addChild(icon);
            }
        }
    } else if (m_lyrReward) {
        m_lyrReward->setVisible(false);
    }

    // The record changes only with the server's mail push: until then a tap asks again.
    const std::vector<SMailInfoToClent> mails = GlobalData::sharedData()->getMailList();
    const SMailInfoToClent* stored = findMail(mails, m_selectedMail);
    if (stored && stored->read != 1) {
        // The cell is marked at once, without waiting for the server. A rebuild before the mail
        // push arrives lists the mail as unread again, since updateMailList reads the store.
        cell->setIsReaded(true);
        socialmsg::MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_READ_MAIL request;
        request.mailId = m_selectedMail;
        socialmsg::send(request);
    }
}

// Leaves m_lblMailTips and the reward layer as they are; callers that need the reward gone hide
// m_lyrReward themselves.
void MailScene::clearDetail() {
    for (coreframework::CFLabelStroke* label :
         {m_lblTitle.get(), m_lblDate.get(), m_lblDetail.get(), m_lblReward.get()})
        if (label) label->setString("");
}

// ------------------------------------------------------------ the buttons

void MailScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        keyBackClicked();
    } else if (press.is(m_btnReceive)) {
        collect();
    } else if (press.is(m_btnDelete)) {
        // The buttons are given as no, then yes, which is why dialogClickedButtonAtIndex acts on
        // index 1. Nothing is sent until then.
        CFDialog* question = CFDialog::createPrompt("是否删除？", "否", "是", nullptr);
        if (!question) return;
        question->setTag(kDeleteDialogTag);
        question->setDelegate(this);
        question->show(this, engine::Point(0, 0));
    }
}

void MailScene::collect() {
    GlobalData* data = GlobalData::sharedData();
    const std::vector<SMailInfoToClent> mails = data->getMailList();
    const SMailInfoToClent* mail = findMail(mails, m_selectedMail);
    // A real item takes a bag place each; currencies take none.
    const std::uint64_t places =
        mail && mail->attachmentItem != 0 && mail->attachmentItem < kFirstCurrencyId ? mail->attachmentCount : 0;
    // The sum is taken in 64 bits so that a large count cannot wrap. With 48 of 50 places used, an
    // attachment of 3 gives 51 and is refused, while one of 2 still fits.
    if (places > 0 && std::uint64_t{data->getBackpackItemNum()} + places > data->getBackpackNum())
        return showAlert("背包已满，请清理背包！");
    socialmsg::MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_CHARGE_ATTACHMENT_MAIL request;
    request.mailId = m_selectedMail;
    socialmsg::send(request);
    m_bCollectOutstanding = true;
    LoadingDialog::sharedDialog()->show(this, engine::Point(0, 0), true);
}

void MailScene::dialogClickedButtonAtIndex(CFDialog* dialog, int index) {
    if (!dialog || dialog->getTag() != kDeleteDialogTag || index != 1) return;
    // Nothing is sent unless the selected id is in the shown list. m_selectedMail keeps the id of
    // a deleted mail, so once the rebuilt list lacks it, another delete needs a new selection.
    if (!findMail(m_shownMails, m_selectedMail)) return;
    socialmsg::MSG_CLIENT2GAME_MAIL_CLIENT_REQUEST_GAME_DELETE_MAIL request;
    request.mailId = m_selectedMail;
    socialmsg::send(request);
    // A counter and not a flag: no loading dialog is shown for a delete, so several can be out at
    // once.
    ++m_deletesOutstanding;
    // The mail stays listed until the store has dropped it.
    updateMailList(false);
}

void MailScene::keyBackClicked() { SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr); }

void MailScene::showAlert(const std::string& message) { CFDialog::showAlert(this, message); }

// ------------------------------------------------------------------ messages

void MailScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // With nothing counted as out, onSocketDidReadData ignores delete and collect answers until a
    // new request is sent.
    m_deletesOutstanding = 0;
    m_bCollectOutstanding = false;
}

void MailScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    using namespace socialmsg;
    const bool deleted = in.is(kMailCategory, kDeleteMailAck);
    const bool collected = in.is(kMailCategory, kChargeAttachmentAck);
    if (!(deleted && m_deletesOutstanding > 0) && !(collected && m_bCollectOutstanding)) return;
    // Has to come before the result byte is read, as a shorter message may not contain it.
    if (!in.has(kAnswerSize)) {
        engine::log("MailScene: answer (25,%u) of %zu bytes dropped", in.id(), in.length());
        return;
    }
    const std::uint8_t result = in.u8(kResultAt);
    if (deleted) {
        --m_deletesOutstanding;
        if (result != 0) return;
        clearDetail();
        if (m_lyrReward) m_lyrReward->setVisible(false);
        updateMailList(false);
        return;
    }
    m_bCollectOutstanding = false;
    // Dismissed before the result is looked at, so a refused collect also ends the loading dialog.
    LoadingDialog::sharedDialog()->dismiss(0, true);
    if (result != 0) return;
    // Taken before updateMailList replaces the list, so that the same mail can be selected again
    // in the new one.
    const std::uint32_t selected = getSelectedMailID();
    clearDetail();
    if (m_lyrReward) m_lyrReward->setVisible(false);
    updateMailList(false);
    selectMailListItem(selected);
    TipsDialog::sharedTipsDialog("收取附件成功!")->show(this);
}
