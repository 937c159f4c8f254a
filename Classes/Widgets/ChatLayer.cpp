/*
 * Shows the newest chat line on two labels that trade text: label 0 holds the new line, label 1
 * the one being pushed out. Messages come from the network delegate, or from the stored chat list
 * when the layer enters, and both ways end in pushChatMsg. That method copies the old text over,
 * starts the slide and fade actions and leaves chatMsgActionCallback to blank the line when its
 * time is up. The layer is registered with the network for its whole lifetime, so incoming data is
 * checked against the running scene first.
 */
#include "Widgets/ChatLayer.h"

#include "CoreFramework/CFMessageReader.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Data/ServerRecordReader.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"

using namespace engine;
using coreframework::CFLabelStroke;

namespace {
// Index 0 is the place of the newest line, index 1 that of the line leaving. They are 17 apart,
// the same as the slide distance, so both lines move up in step.
const Point kLinePosition[2] = {Point(8, 55), Point(8, 72)};
// A new line starts this far below its place.
constexpr float kSlideDistance = 17.f;
const Color3B kLineColor(255, 255, 0);
}  // namespace

ChatLayer* ChatLayer::create() {
    auto* layer = new ChatLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The constructor has already registered the layer, so a failed init must still go through the
    // destructor, which takes it off the network's delegates.
    delete layer;
    return nullptr;
}

ChatLayer::ChatLayer() { coreframework::CFNetwork::sharedNetwork()->addDelegate(this); }

// Without this the network would go on calling a destroyed layer.
ChatLayer::~ChatLayer() { coreframework::CFNetwork::sharedNetwork()->removeDelegate(this); }

bool ChatLayer::init() {
    if (!Layer::init()) return false;
    setContentSize(Size(480, 320));
    setAnchorPoint(Point(0, 0));
    for (int line = 0; line < 2; ++line) {
        CFLabelStroke* label = CFLabelStroke::create("", kFont, 14);
        if (!label) return false;
        label->setColor(kLineColor);
        label->setAnchorPoint(Point(0, 0.5f));
        label->setStroke(1, Color3B(0, 0, 0));
        label->setPosition(kLinePosition[line]);
        addChild(label);
        m_pLineLabel[line] = label;
    }
    return true;
}

void ChatLayer::onEnter() {
    Layer::onEnter();
    m_pLineLabel[0]->setString("");
    m_pLineLabel[1]->setString("");
    // A local copy of the list, so the reference to its last entry stays valid while it is used.
    const std::vector<MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT> chats = GlobalData::sharedData()->getChatList();
    if (chats.empty()) return;
    const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& last = chats.back();
    // Passing false makes the slide last 0 s, so the repeated line stands in place at once.
    pushChatMsg(last.channel, recordText(last.senderName), recordText(last.text), false);
}

void ChatLayer::pushChatMsg(unsigned int channel, const std::string& speaker, const std::string& text, bool animated) {
    CFLabelStroke* current = m_pLineLabel[0];
    CFLabelStroke* previous = m_pLineLabel[1];
    // The old text has to be copied before label 0 is overwritten below.
    previous->setString(current->getString());
    previous->setOpacity(255);

    if (channel == kSystemChannel)
        current->setString(formatString("系统公告：%s", text.c_str()));
    else
        current->setString(formatString("%s说：%s", speaker.c_str(), text.c_str()));
    // The counter is a factor of the delay below, and at 0 the new line would fade at once. In
    // this class it moves between 0 and 1: a message that replaces a running line cancels that
    // line's callback and leaves it at 1, so the delay is 1 * 60 s.
    if (m_nShowing == 0) {
        m_nShowing = 1;
        log("%u", static_cast<unsigned int>(m_nShowing));
    }

    const float slide = animated ? kSlideSeconds : 0.f;
    // The old line's sequence still runs on this label; left alone, its fade and callback would
    // blank the new text too early.
    current->stopAllActions();
    // Starts at y 38 (55 - 17) and slides up to 55.
    current->setPosition(Point(kLinePosition[0].x, kLinePosition[0].y - kSlideDistance));
    // A fade in starts from transparent.
    current->setOpacity(animated ? 0 : 255);
    // An animated line takes 0.2 s to slide in, stays 60 s and fades for 0.2 s, so the callback
    // comes after about 60.4 s.
    current->runAction(Sequence::create(Spawn::create(MoveTo::create(slide, kLinePosition[0]), FadeIn::create(slide)),
                                        DelayTime::create(m_nShowing * kShowSeconds), FadeOut::create(kSlideSeconds),
                                        CallFuncN::create(this, callfuncN_selector(ChatLayer::chatMsgActionCallback))));

    previous->stopAllActions();
    previous->setPosition(kLinePosition[0]);
    previous->runAction(Spawn::create(MoveTo::create(slide, kLinePosition[1]), FadeOut::create(slide)));
}

void ChatLayer::chatMsgActionCallback(Node* node) {
    if (m_nShowing > 0) --m_nShowing;
    log("%u", static_cast<unsigned int>(m_nShowing));
    auto* label = dynamic_cast<CFLabelStroke*>(node);
    if (!label) return;
    // The text goes before the opacity returns to 255; otherwise the faded line would show again.
    label->setString("");
    label->setOpacity(255);
    label->setColor(kLineColor);
}

void ChatLayer::onSocketDidReadData(ByteBuffer* data) {
    // Only the ticker of the screen being shown; one under a pushed screen waits.
    Node* screen = getParent();
    // The layer must sit in a screen that is itself a direct child of the running scene; a layer
    // without a parent stops at the first test.
    if (!screen || !screen->getParent() || screen->getParent() != Director::getInstance()->getRunningScene()) return;
    coreframework::CFMessageReader in(data);
    if (!in.is(24, 1)) return;
    MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT chat;
    // A record that cannot be read is dropped, and the line on display stays as it is.
    if (!serverrecord::read(in, 0, chat)) return;
    pushChatMsg(chat.channel, recordText(chat.senderName), recordText(chat.text), true);
}
