#pragma once

// The dragon-ball screen, the dragon land and the activities against a
// scripted peer: the welfare screens' player, stand-ins for the screens they
// hand data to, and tables of a test's own.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "Scenes/Social/ActivityScene.h"
#include "Scenes/Social/DragonBallScene.h"
#include "Scenes/Social/DragonLandScene.h"
#include "Widgets/GoldTipsDialog.h"
#include "Widgets/WidgetScreens.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "scenes/Social/WelfareFixture.h"
#include "scenes/StandIns.h"

class EventsTest : public WelfareTest {
protected:
    void SetUp() override {
        WelfareTest::SetUp();
        RecordingHub::areas.clear();
        RecordingBattle::backgrounds.clear();
        RecordingRefining::records.clear();
    }
    void TearDown() override {
        WelfareTest::TearDown();
        // A test's own tables go with its folder.
        if (m_ownTables) GlobalData::releaseData();
    }

    // A table of the test's own (its header line, then its rows), read afresh
    // with the player kept.
    void useTable(const std::string& file, const std::string& header, const std::vector<std::string>& rows) {
        const std::string folder = tempDir() + "/config/Config";
        ::mkdir(folder.c_str(), 0700);
        std::ofstream out(folder + "/" + file);
        out << header << "\r\n";
        for (const std::string& row : rows) out << row << "\r\n";
        out.close();
        GlobalData* data = GlobalData::sharedData();
        const SAvatarInfoToClient avatar = data->getAvatarInfo();
        const SPlayerAccountInfoToClient account = data->getAccountInfo();
        const SBuildingInfoToClient buildings = data->getBuildingInfo();
        const std::vector<SDragonballInfo> tasks = data->getDragonBallList();
        GlobalData::releaseData();
        data = GlobalData::sharedData();
        data->setAvatarInfo(avatar);
        data->setAccountInfo(account);
        data->setBuildingInfo(buildings);
        for (const SDragonballInfo& task : tasks) data->addDragonBallInfo(task);
        m_ownTables = true;
    }

    static void setStones(std::uint32_t stones) {
        SPlayerAccountInfoToClient account = GlobalData::sharedData()->getAccountInfo();
        account.giftGold = 0;
        account.boughtGold = stones;
        GlobalData::sharedData()->setAccountInfo(account);
    }
    // Steps until the client has sent that body since the bodies last seen;
    // every body up to it counts as seen.
    bool awaitSent(const Bytes& body) {
        std::size_t at = 0;
        const bool sent = stepUntil([&] {
            const std::vector<Bytes> all = bodies(*m_game);
            for (at = m_seenBodies; at < all.size(); ++at)
                if (all[at] == body) return true;
            return false;
        });
        if (sent) m_seenBodies = at + 1;
        return sent;
    }
    // The toast's parent while it is on the stage.
    engine::Node* toastParent() const {
        for (TipsDialog* tip : findAll<TipsDialog>())
            if (tip->getParent()) return tip->getParent();
        return nullptr;
    }
    // The music calls the audio engine had.
    static std::vector<std::string> musicCalls() {
        std::vector<std::string> out;
        for (const std::string& call : audioCallTexts())
            if (call.find("Music") != std::string::npos) out.push_back(call);
        return out;
    }
    bool m_ownTables = false;
};
