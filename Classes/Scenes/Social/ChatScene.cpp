// The chat window: its layout, the view of the stored lines, the lines that
// arrive, the filters, private mode and sending.
#include "Scenes/Social/ChatScene.h"

#include <algorithm>

#include "CoreFramework/CFLabelStroke.h"
#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Scenes/Social/SocialMessages.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"

using coreframework::CFDialog;
using coreframework::CFMessageReader;
using coreframework::CFNetwork;

namespace {

// Each byte weighs 1.3; a line is cut once it weighs more than 75: every 58 bytes.
constexpr double kByteWeight = 1.3;
constexpr float kLineWeight = 75.f;
const engine::Point kViewPosition(25, 65);
const engine::Size kEmptyContent(500, 400);
constexpr const char* kScrollBar = "Scene/ScrollBar.png";
constexpr const char* kScrollMark = "Scene/ScrollMark.png";
const engine::Color3B kNameColor(255, 125, 255);
constexpr int kNameZOrder = 1;
constexpr int kPanelZOrder = 99;
// A line is hidden when more than this far above the view's top or below its bottom.
constexpr float kShownAbove = 30.f;
constexpr float kShownBelow = 320.f;

// The fraction is dropped toward zero, so 18.6 gives 18 and -12.7 gives -12. Heights and offsets
// go through this before they are summed, which keeps lines on whole units.
float whole(float value) { return static_cast<float>(static_cast<int>(value)); }

}  // namespace

ChatScene::ChatScene() {
    // The input field (priority 160) must see the touches this layer follows.
    setSwallowsTouches(false);
    // The network is handed a plain this pointer, so the destructor has to take it back; otherwise
    // messages would be delivered to a destroyed scene.
    CFNetwork::sharedNetwork()->addDelegate(this);
}

ChatScene::~ChatScene() {
    // The field is reference counted and can outlive this scene, so its pointer back to the scene
    // is cleared first.
    if (m_lblInput) m_lblInput->setDelegate(nullptr);
    CFNetwork::sharedNetwork()->removeDelegate(this);
}

// ----------------------------------------------------------------- the layout

engine::SEL_MenuHandler ChatScene::onResolveMenuSelector(engine::Ref* target, const std::string& name) {
    LAYOUT_MENU_SELECTOR(this, "pressedButton", ChatScene::pressedButton);
    return nullptr;
}

bool ChatScene::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    using engine::LabelTTF;
    using engine::Menu;
    using engine::MenuItem;
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrPrivate", engine::Layer, m_lyrPrivate);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblInput", engine::TextField, m_lblInput);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblName", LabelTTF, m_lblName);
    LAYOUT_ASSIGN_MEMBER(this, "m_menu", Menu, m_menu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClose", MenuItem, m_btnClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnWorld", MenuItem, m_btnWorld);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnSend", MenuItem, m_btnSend);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPageDown", MenuItem, m_btnPageDown);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAll", MenuItem, m_btnAll);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPM", MenuItem, m_btnPM);
    LAYOUT_ASSIGN_MEMBER(this, "m_pmMenu", Menu, m_pmMenu);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnPrvClose", MenuItem, m_btnPrvClose);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnAddFriend", MenuItem, m_btnAddFriend);
    LAYOUT_ASSIGN_MEMBER(this, "m_btnClickFriend", MenuItem, m_btnClickFriend);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblCDTimer", LabelTTF, m_lblCDTimer);
    LAYOUT_ASSIGN_MEMBER(this, "m_lyrScrollViewLoc", engine::Layer, m_lyrScrollViewLoc);
    LAYOUT_ASSIGN_MEMBER(this, "m_lblPrivateChatName", LabelTTF, m_lblPrivateChatName);
    LAYOUT_ASSIGN_MEMBER(this, "m_spMask", engine::Sprite, m_spMask);
    return false;
}

// Runs once the members are assigned. The window starts with the world as its target and every
// channel shown. The members are tested for null here and in the methods below, so a layout that
// lacks one of them loses that part only.
void ChatScene::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("loading.....successed!");
    setKeypadEnabled(true);
    setTouchEnabled(true);
    if (m_lblInput) m_lblInput->setDelegate(this);
    if (m_btnWorld) m_btnWorld->setEnabled(false);
    if (m_lblPrivateChatName) m_lblPrivateChatName->setVisible(false);
    // Has to be set before createChatView: the rebuild goes through addChat, which filters by this
    // member and not by the argument.
    m_bPrivateOnly = false;
    createChatView(false);
    // The name panel is raised among its siblings, so that it lies over those with a lower order
    // when setPrivateMode shows it.
    if (m_lyrPrivate && m_lyrPrivate->getParent())
        m_lyrPrivate->getParent()->reorderChild(m_lyrPrivate.get(), kPanelZOrder);
    GlobalData::sharedData()->setUnreadChatMsg(0);
}

// ------------------------------------------------------------------- the view

void ChatScene::createChatView(bool privateOnly) {
    // Both lists describe the view about to be discarded. They are emptied together because entry
    // i of one belongs to entry i of the other.
    m_lineBlocks.clear();
    m_nameButtons.clear();
    // The old view is still a child of m_lyrScrollViewLoc; replacing the pointer alone would leave
    // it on screen under the new one.
    if (m_scrollView) m_scrollView->removeFromParentAndCleanup(true);
    m_scrollView = engine::ScrollView::create(engine::Size(kViewWidth, kViewHeight));
    m_scrollView->setDirection(engine::ScrollView::Direction::Vertical);
    m_scrollView->setPosition(kViewPosition);
    m_scrollView->setContentSize(kEmptyContent);
    m_scrollView->setScrollBarImages(kScrollBar, kScrollMark);

    // A local copy, so the filtering below leaves the store untouched.
    std::vector<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT> kept = GlobalData::sharedData()->getChatList();
    if (privateOnly)
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [](const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
                                      return chat.channel != CHAT_CHANNEL_PRIVATE;
                                  }),
                   kept.end());
    const std::size_t first = kept.size() > kShownLines ? kept.size() - kShownLines : 0;
    for (std::size_t i = first; i < kept.size(); ++i) addChat(kept[i], false);
    if (m_lyrScrollViewLoc) m_lyrScrollViewLoc->addChild(m_scrollView.get());
}

// Walks the bytes, adding up weight, and cuts when the limit is passed: 57 bytes weigh 74.1 and
// still fit, the 58th brings 75.4. So 120 ASCII bytes become lines of 58, 58 and 4. Text made of
// three-byte characters is cut at 57 bytes, after 19 whole characters, because the mark at 58
// falls inside the twentieth. Empty text gives no lines at all.
std::vector<std::string> ChatScene::getStringArrayLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    float weight = 0.f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        weight = static_cast<float>(static_cast<double>(weight) + kByteWeight);
        if (weight <= kLineWeight) continue;
        std::size_t cut = i + 1;
        // A character across the mark starts the next line.
        if (cut < text.size()) {
            const std::size_t characterStart = engine::utf8CharacterStart(text, cut);
            // Moving back is allowed only if something stays on the line. A cut at start would add
            // an empty line and begin again at the same place without end.
            if (characterStart > start) cut = characterStart;
        }
        lines.push_back(text.substr(start, cut - start));
        start = cut;
        weight = 0.f;
        // The loop's own increment then brings i to cut, the first byte of the next line.
        i = cut - 1;
    }
    // The rest that never reached the limit. When the last cut fell exactly at the end there is
    // none, and no empty line is added.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Stacks one label per display line into a node whose origin is its bottom left corner. The labels
// get no colour here; addChat sets it on the children. If the store has no string for the record,
// the block has no labels and a size of zero.
engine::Node* ChatScene::getStringLabel(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
    const engine::String* shown = GlobalData::getChatString(chat);
    const std::vector<std::string> lines = getStringArrayLines(shown ? shown->getString() : std::string());
    engine::Node* block = engine::Node::create();
    block->setAnchorPoint(engine::Point(0, 0));
    float height = 0;
    float width = 0;
    // Goes from the last display line to the first because y grows upward. Three labels 18.6 high
    // are placed at 0, 18 and 36, and the block becomes 54 high with the first line on top.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        engine::LabelTTF* label =
            engine::LabelTTF::create(*line, kFont, kFontSize, engine::Size(), engine::TextAlignment::Left);
        label->setAnchorPoint(engine::Point(0, 0));
        label->setPosition(0, height);
        block->addChild(label);
        height += whole(label->getContentSize().height);
        width = std::max(width, whole(label->getContentSize().width));
    }
    block->setContentSize(engine::Size(width, height));
    return block;
}

// Makes the tappable sender name that lies over a line block and adds it to the scroll view
// itself, so m_scrollView must exist. Channels other than world and private get an empty menu
// instead of none, which keeps m_nameButtons in step with m_lineBlocks.
engine::Menu* ChatScene::createNameButton(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat, float blockHeight) {
    engine::Menu* menu = nullptr;
    if (chat.channel == CHAT_CHANNEL_WORLD || chat.channel == CHAT_CHANNEL_PRIVATE) {
        const std::string sender = recordText(chat.senderName);
        // The normal and the pressed state look alike, but each needs a node of its own.
        coreframework::CFLabelStroke* images[2];
        for (coreframework::CFLabelStroke*& image : images) {
            image = coreframework::CFLabelStroke::create(sender, kFont, kFontSize);
            image->setColor(kNameColor);
            image->setStroke(0, engine::colors::black);
        }
        engine::MenuItemSprite* item =
            engine::MenuItemSprite::create(images[0], images[1], this, menu_selector(ChatScene::onPrivateMode));
        item->setAnchorPoint(engine::Point(0, 0));
        item->setPosition(0, 0);
        menu = engine::Menu::createWithItem(item);
        const engine::Size size = images[0]->getContentSize();
        // Puts the name level with the first display line, which is the top one: in a block 54
        // high, a name 18 high goes to y 36. The value is relative to the block's bottom, and
        // addChat later raises both by the same amount.
        menu->setPosition(kNameX, blockHeight - whole(size.height));
        menu->setContentSize(size);
    } else {
        menu =
            engine::Menu::createWithItem(engine::MenuItemLabel::create(engine::LabelTTF::create("", kFont, kFontSize)));
        menu->setPosition(kNameX, 0);
        menu->setContentSize(engine::Size());
    }
    // Added as a touchable child, so it has to leave through removeTouchableChild, as addChat does
    // with the oldest line.
    m_scrollView->addTouchableChild(menu, kNameZOrder, engine::Node::kInvalidTag);
    return menu;
}

// Appends one line at the bottom of the content, lifts the older ones above it and then picks the
// scroll offset. Lines with empty text, lines the private filter excludes and lines that come
// without a view are dropped before anything changes.
void ChatScene::addChat(MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat, bool stickToBottom) {
    if (recordText(chat.text).empty()) {
        engine::log("Recived empty message!!!!!");
        return;
    }
    if (m_bPrivateOnly && chat.channel != CHAT_CHANNEL_PRIVATE) return;
    if (!m_scrollView) return;
    // Tested before the new line is added, so a view of 100 grows to 101 and from then on each new
    // line pushes one out. The oldest line lies at the top of the content, so removing it moves no
    // other line; its height simply no longer counts in the sum below.
    if (m_lineBlocks.size() > kShownLines) {
        m_lineBlocks.front()->removeFromParentAndCleanup(true);
        m_scrollView->removeTouchableChild(m_nameButtons.front().get());
        m_lineBlocks.erase(m_lineBlocks.begin());
        m_nameButtons.erase(m_nameButtons.begin());
    }
    // Read before the content changes, as the offset for a reader who has scrolled up is derived
    // from it.
    const float remembered = whole(m_scrollView->getContentOffset().y);

    engine::Node* block = getStringLabel(chat);
    const engine::Color3B colour = GlobalData::getChatColor(chat);
    for (std::size_t i = 0; i < block->getChildrenCount(); ++i) block->getChildAt(i)->setColor(colour);
    // The list takes a reference to the block in addition to the scroll view's, which lets later
    // calls move and measure it.
    m_lineBlocks.emplace_back(block);
    m_scrollView->addChild(block);
    block->setPosition(0, 0);
    const float height = block->getContentSize().height;
    m_nameButtons.emplace_back(createNameButton(chat, height));

    float contentHeight = height;
    // Stops before the new line, which stays at y 0. Each older block and its name button rise by
    // the new height, so the name stays over its own line, and the older heights are added up on
    // the way.
    for (std::size_t i = 0; i + 1 < m_lineBlocks.size(); ++i) {
        for (engine::Node* node : {m_lineBlocks[i].get(), static_cast<engine::Node*>(m_nameButtons[i].get())})
            node->setPositionY(node->getPositionY() + height);
        contentHeight += whole(m_lineBlocks[i]->getContentSize().height);
    }
    m_scrollView->setContentSize(engine::Size(kViewWidth, contentHeight));
    // The offset at which the top of the content meets the top of the view. It is negative once
    // the content is higher than the view: content of 420 gives -220, content of 60 gives 140.
    const float top = whole(kViewHeight - contentHeight);
    const float offset = stickToBottom ? std::max(0.f, top) : std::max(remembered - height, top);
    m_scrollView->setContentOffset(engine::Point(m_scrollView->getContentOffset().x, offset), false);
}

void ChatScene::visit() {
    // Drawn first, so the visibility set below counts from the next frame.
    Layer::visit();
    if (m_scrollView) {
        const float offset = m_scrollView->getContentOffset().y;
        const float viewHeight = m_scrollView->getViewSize().height;
        engine::Array* lines = m_scrollView->getContainer()->getChildren();
        for (std::size_t i = 0; i < lines->count(); ++i) {
            engine::Node* line = lines->at<engine::Node>(i);
            const float y = line->getPositionY();
            // y + offset is the line's bottom edge within the view. With a view 200 high and an
            // offset of -60, a line at y 300 is at 240 and is hidden, while one at 280 is at 220
            // and is still drawn.
            const bool farAbove = y + offset - kShownAbove > viewHeight;
            const bool farBelow = y + line->getContentSize().height + offset + kShownBelow < 0;
            line->setVisible(!farAbove && !farBelow);
        }
    }
    // The mask follows the private chat label, so the code that enters or leaves private mode has
    // only the label to switch.
    if (m_spMask && m_lblPrivateChatName) m_spMask->setVisible(m_lblPrivateChatName->isVisible());
}

// ------------------------------------------------------------- the buttons

void ChatScene::pressedButton(engine::Ref* sender) {
    const ButtonPress press(sender);
    if (!press) return;
    if (press.is(m_btnClose)) {
        close();
    } else if (press.is(m_btnWorld)) {
        leavePrivateMode();
    } else if (press.is(m_btnSend)) {
        send();
    } else if (press.is(m_btnPageDown)) {
        if (m_scrollView) {
            // The same resting place addChat uses when it sticks to the bottom, so lines that
            // arrive afterwards keep the view there.
            const float top = whole(kViewHeight - m_scrollView->getContentSize().height);
            m_scrollView->setContentOffset(engine::Point(m_scrollView->getContentOffset().x, std::max(0.f, top)), true);
        }
    } else if (press.is(m_btnAll)) {
        // The member changes before the rebuild, because addChat reads it for each line. The
        // button of the active filter is disabled, which leaves only the other one to press.
        m_bPrivateOnly = false;
        if (m_btnAll) m_btnAll->setEnabled(false);
        if (m_btnPM) m_btnPM->setEnabled(true);
        createChatView(false);
    } else if (press.is(m_btnPM)) {
        m_bPrivateOnly = true;
        if (m_btnAll) m_btnAll->setEnabled(true);
        if (m_btnPM) m_btnPM->setEnabled(false);
        createChatView(true);
    } else if (press.is(m_btnPrvClose)) {
        closeNamePanel();
    } else if (press.is(m_btnClickFriend)) {
        askHitNameMoney();
    } else if (press.is(m_btnAddFriend)) {
        askFriend();
    }
}

void ChatScene::keyBackClicked() { close(); }

void ChatScene::close() {
    // Cleared on leaving as well as on opening, so a count that grew while the window was open
    // does not remain.
    GlobalData::sharedData()->setUnreadChatMsg(0);
    SceneManager::sharedManager()->replaceScene("MainScene", true, nullptr);
}

// Works in two steps that use separate names. Opening the panel only records the picked name and
// stops the scrolling beneath it; the partner that send() addresses stays as it was. Choosing
// private chat makes the name the partner, forgets the picked one, closes the panel and lets the
// view scroll again.
void ChatScene::setPrivateMode(const std::string& name, bool showPanel) {
    if (showPanel) {
        m_pickedName = name;
        if (m_lblName) m_lblName->setString(name);
        if (m_lyrPrivate) m_lyrPrivate->setVisible(true);
        if (m_scrollView) m_scrollView->setScrollEnabled(false);
        return;
    }
    if (m_lblPrivateChatName) {
        m_lblPrivateChatName->setString(engine::formatString("与%s进行私聊中", name.c_str()));
        m_lblPrivateChatName->setVisible(true);
    }
    m_pickedName.clear();
    m_privatePartner = name;
    if (m_btnWorld) m_btnWorld->setEnabled(true);
    if (m_lyrPrivate) m_lyrPrivate->setVisible(false);
    if (m_scrollView) m_scrollView->setScrollEnabled(true);
}

void ChatScene::leavePrivateMode() {
    if (m_lblPrivateChatName) {
        m_lblPrivateChatName->setString("");
        m_lblPrivateChatName->setVisible(false);
    }
    // An empty partner is what makes send() address the world, so the button for returning there
    // has nothing left to do and is disabled.
    m_privatePartner.clear();
    if (m_btnWorld) m_btnWorld->setEnabled(false);
}

// ------------------------------------------------------------------ sending

int ChatScene::inputUnits(const std::string& text) {
    int units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t bytes = engine::utf8CharacterBytes(text, i);
        units += bytes == 1 && static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
        i += bytes;
    }
    return units;
}

// Each refusal returns before the field is touched, so the player keeps the text and can correct
// it. The order decides which alert appears when several apply: below the required city level, the
// level alert comes before the one for empty text. The sent line is not added to the view here.
void ChatScene::send() {
    if (!m_lblInput) return;
    const std::string text = m_lblInput->getString();
    GlobalData* data = GlobalData::sharedData();
    if (data->checkSensitive(text)) return showAlert("您的输入包含敏感词，请重新输入！");
    if (GlobalData::getBuildingLevel(data->getBuildingInfo().mainCity) < kChatCityLevel)
        return showAlert("主城15级后才发表内容！");
    if (text.empty()) return showAlert("请输入内容！");
    // 17 Chinese characters count 34 and one ASCII letter more makes 35, which still passes; 18
    // Chinese characters count 36 and are refused.
    if (inputUnits(text) > kMaxUnits) return showAlert("聊天内容不能超过17个汉字或35个英文！");

    socialmsg::send(socialmsg::MSG_CLIENT2GAME_CHAT_CLIENT_NOTIFY_GAME_CHAT(text, m_privatePartner));
    m_lblInput->detachWithIME();
    m_lblInput->setString("");
}

// Measures the text already in the field with a throwaway label of the same font, and returns true
// once it is as wide as the field. A field without a fixed width never gives true.
bool ChatScene::onTextFieldInsertText(engine::TextField* field, const char* text, int length) {
    if (!field) return false;
    engine::log("Chat lenth: %d", static_cast<int>(field->getCharCount()));
    // A lone line break gets false even when the field is full. A negative length is raised to 0
    // before it becomes unsigned, where it would turn into a huge count.
    if (std::string(text, static_cast<std::size_t>(std::max(length, 0))) == "\n") return false;
    const float fieldWidth = field->getDimensions().width;
    engine::LabelTTF* typed = engine::LabelTTF::create(field->getString(), field->getFontName(), field->getFontSize());
    return fieldWidth > 0 && typed->getContentSize().width >= fieldWidth;
}

bool ChatScene::touchBegan(engine::Touch*) { return true; }

void ChatScene::touchEnded(engine::Touch* touch) {
    if (!m_lblInput) return;
    const engine::Point p = touch->getLocation();
    const bool inInput = m_lblInput->worldBoundingBox().containsPoint(p);
    const bool inName = m_lblName && m_lblName->worldBoundingBox().containsPoint(p);
    if (!inInput && !inName) m_lblInput->detachWithIME();
}

void ChatScene::showAlert(const std::string& message, coreframework::CFDialogDelegate* delegate, int tag) {
    CFDialog::showAlert(this, message, delegate, tag);
}

// ------------------------------------------------------------------ messages

void ChatScene::onSocketWillDisconnectWithError(coreframework::NetSocketError) {
    // No answer can come over the lost connection, and with the flags down onSocketDidReadData
    // ignores one that does not belong to a new request.
    m_bApplyOutstanding = false;
    m_bHitNameOutstanding = false;
}

void ChatScene::onSocketDidReadData(engine::ByteBuffer* data) {
    const CFMessageReader in(data);
    using namespace socialmsg;
    if (in.is(kChatCategory, kChatLine)) {
        if (!m_scrollView) return;
        MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat;
        if (!in.record(0, chat)) {
            engine::log("ChatScene: chat line of %zu bytes dropped", in.length());
            return;
        }
        // An offset of 0 or more means the view rests at the bottom or the lines do not fill it,
        // so it follows the new line. A negative offset means the player has scrolled up and must
        // not be pulled away.
        addChat(chat, m_scrollView->getContentOffset().y >= 0);
    } else if (in.is(kChatCategory, kAnnouncement)) {
        if (!m_scrollView) return;
        // Checked before the flag is read and before the head size is subtracted from the length,
        // which would wrap for a shorter message.
        if (!in.has(kAnnouncementHeadSize)) {
            engine::log("ChatScene: announcement of %zu bytes dropped", in.length());
            return;
        }
        if (in.u8(kAnnouncementFlagAt) != 1) return;
        MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat;
        // Only the channel and the text are filled in. This channel gets the empty name button,
        // and addChat drops the line while the private filter is on.
        chat.channel = CHAT_CHANNEL_ANNOUNCEMENT;
        setRecordText(chat.text, in.text(kAnnouncementHeadSize, in.length() - kAnnouncementHeadSize));
        addChat(chat, m_scrollView->getContentOffset().y >= 0);
    } else if (in.is(kFriendCategory, kApplyFriendAck) || in.is(kDataCategory, kHitNameMoneyAck)) {
        // Both answers carry their result at the same place, so they share the checks. The
        // category tells them apart and selects the flag; an answer this window is not waiting for
        // is ignored.
        const bool apply = in.category() == kFriendCategory;
        if (!(apply ? m_bApplyOutstanding : m_bHitNameOutstanding)) return;
        if (!in.has(kAnswerSize)) {
            engine::log("ChatScene: answer (%u,%u) of %zu bytes dropped", in.category(), in.id(), in.length());
            return;
        }
        if (apply)
            onApplyFriendAck(in.u8(kResultAt));
        else
            onHitNameMoneyAck(in.u8(kResultAt));
    }
}
