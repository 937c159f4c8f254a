#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tutorial/ManualManager.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/TipsDialog.h"
#include "scenes/ScenesFixture.h"

// The screens of a logged-in player: the game connection to the test's
// peer, what the client sent on it, and what the screens show.
class GameScreensTest : public ScenesTest {
protected:
    void TearDown() override {
        TipsDialog::releaseTipsDialog();
        ManualManager::releaseManager();
        ScenesTest::TearDown();
    }

    template <class F>
    static void changeAvatar(F change) {
        SAvatarInfoToClient avatar = GlobalData::sharedData()->getAvatarInfo();
        change(avatar);
        GlobalData::sharedData()->setAvatarInfo(avatar);
    }

    // The game connection: the client connected to the peer.
    void connectGame() {
        coreframework::CFNetwork::sharedNetwork()->connect(loopback::Peer::host(), m_peer.port());
        m_game = awaitClientConnection();
        ASSERT_TRUE(m_game);
    }
    // What the client sent since the last call: at least `expected` bodies,
    // or, with none expected, what it sent over a few frames; either way
    // every message it had written by then, however late its writer sent it.
    std::vector<Bytes> newBodies(std::size_t expected = 0) {
        if (expected) {
            stepUntil([&] { return bodies(*m_game).size() >= m_seenBodies + expected; });
        } else {
            stepUntil([] { return false; }, 30);
        }
        awaitWrittenArrived(*m_game);
        std::vector<Bytes> all = bodies(*m_game);
        std::vector<Bytes> out(all.begin() + static_cast<long>(m_seenBodies), all.end());
        m_seenBodies = all.size();
        return out;
    }
    // A game message body: category, id, the forward field, then the payload.
    static Body game(std::uint8_t category, std::uint8_t id) { return std::move(Body(category, id).zeros(8)); }

    std::string labelText(const std::string& member) const {
        engine::Node* node = findByName(member);
        const std::string* text = node ? testkit::textOf(node) : nullptr;
        return text ? *text : std::string("<no " + member + ">");
    }
    engine::MenuItem* item(const std::string& member) const { return findByName<engine::MenuItem>(member); }
    // The toast's text while it is on the stage.
    std::string toast() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getTipsLabel()->getString();
        return "";
    }

    // The vigour purchase's spend question: a gold-tips dialog titled for
    // it, 否 and 是 its buttons.
    static void expectVigourPurchaseQuestion(coreframework::CFDialog* dialog) {
        EXPECT_NE(dynamic_cast<GoldTipsDialog*>(dialog), nullptr);
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "活力购买");
        EXPECT_EQ(dialog->buttonTitle(0), "否");
        EXPECT_EQ(dialog->buttonTitle(1), "是");
    }

    // A way off a screen: its button (null: the back key) and where it leads.
    struct WayOff {
        const char* button;
        const char* screen;
    };
    // Each way off the screen that `open` puts on the stage leads to its screen.
    void expectWaysOff(const std::vector<WayOff>& ways, const std::function<void()>& open) {
        for (const WayOff& way : ways) {
            SCOPED_TRACE(way.button ? way.button : "the back key");
            open();
            if (way.button)
                tap(item(way.button));
            else
                pressBack();
            EXPECT_TRUE(awaitScreen(way.screen)) << way.screen;
        }
    }

    std::shared_ptr<loopback::Connection> m_game;
    std::size_t m_seenBodies = 0;
};
