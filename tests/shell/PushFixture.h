/*
 * Launches the application for tests that feed it server messages, and records what those messages
 * cause. PushTest starts from released singletons, runs the application up to its first screen and
 * then hangs one NotificationEar per watched name on the notification center. A test builds a
 * message with game() or withRecord(), passes it to push(), and then checks m_heard, the dialogs
 * on the stage, or stateOf() taken before and after. The ears append to one shared list, so the
 * order of notifications across different names can be checked as well.
 */
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CoreFramework/CFDialog.h"
#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/GameApplication.h"
#include "Tutorial/ManualManager.h"
#include "engine/base/String.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Label.h"
#include "loopback/Framing.h"
#include "loopback/LoopbackPeer.h"
#include "shell/ShellFixture.h"

using Bytes = std::vector<std::uint8_t>;

// A notification as heard: its name and the text of its object.
struct Heard {
    std::string name;
    std::string object;
    bool operator==(const Heard& o) const { return name == o.name && object == o.object; }
};

// GoogleTest uses this to print a Heard readably when a comparison of lists fails.
inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << h.name << " \"" << h.object << "\"";
}

// Hears one notification name into a shared list.
class NotificationEar : public engine::Ref {
public:
    // The list is borrowed, so it has to outlive the ear.
    NotificationEar(std::string name, std::vector<Heard>* heard) : m_name(std::move(name)), m_heard(heard) {
        engine::NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(NotificationEar::hear), m_name,
                                                               nullptr);
    }
    // Without this the center could still call hear() on a destroyed object.
    ~NotificationEar() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    void hear(engine::Ref* object) {
        // The cast gives null both for a missing object and for one of another type, so both are
        // recorded as "<not a string>".
        const auto* text = dynamic_cast<engine::String*>(object);
        m_heard->push_back({m_name, text ? text->getString() : std::string("<not a string>")});
    }

private:
    std::string m_name;
    std::vector<Heard>* m_heard;
};

// Every byte of the player-state mirror that a push can change, so a test
// can tell "nothing changed" from any change.
inline std::string stateOf(const GlobalData* d) {
    std::string s;
    const auto add = [&s](const void* bytes, std::size_t size) {
        // Records go in as raw bytes, padding included, each closed by a bar so neighbouring
        // fields stay apart.
        s.append(static_cast<const char*>(bytes), size);
        s.push_back('|');
    };
    const auto addAll = [&add](const auto& list) {
        for (const auto& record : list) add(&record, sizeof record);
        // Marks the end of a list. An empty list still adds "#|", so a record that moves from one
        // list to the next changes the result.
        add("#", 1);
    };
    const auto avatar = d->getAvatarInfo();
    const auto account = d->getAccountInfo();
    const auto cd = d->getAvatarCDInfo();
    const auto building = d->getBuildingInfo();
    const auto battle = d->getBattleInfo();
    const auto result = d->getBattleResult();
    add(&avatar, sizeof avatar);
    add(&account, sizeof account);
    add(&cd, sizeof cd);
    add(&building, sizeof building);
    add(&battle, sizeof battle);
    add(&result, sizeof result);
    addAll(d->getItemList());
    addAll(d->getNewItemList());
    addAll(d->getNPCList());
    addAll(d->getPetList());
    addAll(d->getFriendList());
    addAll(d->getMailList());
    addAll(d->getMissionList());
    addAll(d->getActivityList());
    addAll(d->getOpenActivityList());
    addAll(d->getChatList());
    addAll(d->getTradeList());
    addAll(d->getDragonBallList());
    addAll(d->getBattleCommandList());
    int count = 0;
    // The call fills in count; three techs, for example, add 3 * 4 = 12 bytes.
    const std::uint32_t* techs = d->getTechList(count);
    add(techs, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    for (engine::Ref* line : *d->getBillboardStrings()) s += static_cast<engine::String*>(line)->getString() + "|";
    s += std::to_string(d->getUnreadChatMsg()) + "|" + std::to_string(d->getGameDataLoaded()) + "|" +
         std::to_string(d->getDiscountMallOpened()) + "|";
    if (const engine::ByteBuffer* time = d->getOpenServerTimer()) add(time->bytes(), time->length());
    // The last entered area lives in SaveData, not in the object passed in.
    const GLOBAL_AREA_INFO area = SaveData::sharedData()->getLastEnterAreaInfo();
    s += std::to_string(area.AreaID);
    return s;
}

// Messages as the server sends them.
inline coreframework::CFMessageWriter game(std::uint8_t id) { return coreframework::CFMessageWriter(21, id); }
template <class Record>
Bytes withRecord(coreframework::CFMessageWriter w, const Record& record) {
    // The writer is taken by value, so a temporary such as game(id) can be passed and extended
    // here.
    return w.record(record).data();
}

// The launched application on a fresh store on the shipped tables, the login
// screen running for its dialogs, and ears for every notification it posts.
class PushTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Both singletons go before the launch, so nothing an earlier test left in them reaches
        // the new application.
        GlobalData::releaseData();
        ManualManager::releaseManager();
        m_app = std::make_unique<GameApplication>();
        ASSERT_EQ(m_app->run(), 0);
        stepFrames(1);  // the login screen goes on the stage
        coreframework::CFNetwork::sharedNetwork()->setTimeout(0);
        // Fetched after releaseData(), since a pointer taken earlier would dangle.
        m_data = GlobalData::sharedData();
        // The ears are added after the launch, so m_heard holds nothing posted while starting up.
        for (const char* name : {"AVATAR_DATA", "ACCOUNTINFO", "AVATARCD_DATA", "BUILDINFO", "ITEMINFO", "MAILINFO",
                                 "MISSIONINFO", "NPCINFO", "TECHINFO", "DRAGONBALLINFO", "FRIENDINFO", "SPECIALDATA"})
            m_ears.push_back(std::make_unique<NotificationEar>(name, &m_heard));
        clearLog();
    }
    void TearDown() override {
        // The ears leave first, so the shutdown of the application is not recorded; the singletons
        // are released last, after their users.
        m_ears.clear();
        m_app.reset();
        ShellTest::TearDown();
        GlobalData::releaseData();
        ManualManager::releaseManager();
    }

    // A message as the network front hands it to the application.
    void push(const Bytes& message) {
        m_app->onSocketDidReadData(engine::ByteBuffer::create(message.data(), message.size()));
    }

    // The alerts on the running scene (the busy overlay is none).
    std::vector<coreframework::CFDialog*> dialogs() const {
        std::vector<coreframework::CFDialog*> out;
        // LoadingDialog is a CFDialog too, so the search finds it and it has to be filtered out.
        for (coreframework::CFDialog* d : findAll<coreframework::CFDialog>(runningScene()))
            if (!dynamic_cast<LoadingDialog*>(d)) out.push_back(d);
        return out;
    }
    static std::string messageOf(coreframework::CFDialog* dialog) { return dialog->getMessageLabel()->getString(); }

    std::unique_ptr<GameApplication> m_app;
    GlobalData* m_data = nullptr;
    std::vector<Heard> m_heard;

private:
    // Declared after m_heard, so the ears are destroyed before the list they point to.
    std::vector<std::unique_ptr<NotificationEar>> m_ears;
};
