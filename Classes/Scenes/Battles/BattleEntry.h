#pragma once

// The way every battle mode enters its battle, once the mode has checked what
// it can see, sent its request and shown the loading dialog: the server
// accepts with (22,1) (the modes whose request it answers), the client asks
// for the record with (22,2), the record is stored by the push dispatcher,
// and at its end (22,6) the mode's return place is set and the running scene
// is replaced by "BattleScene", which is then handed the mode's background.
//
// Answers count only while their request is out: a refusal, the record's
// end or a lost connection ends the wait.

#include <cstdint>
#include <string>

#include "CoreFramework/CFMessageReader.h"
#include "Data/ConfigRecordsWorld.h"
#include "Shell/SceneManager.h"

namespace engine {
class Scene;
}

class BattleEntry {
public:
    enum class Stage { Idle, AwaitingAccept, AwaitingRecord };

    // The mode sent a request answered by (22,1).
    void requestSent() { m_stage = Stage::AwaitingAccept; }
    // The mode's own acceptance came (the arena, the world boss): ask for the record now.
    void requestRecord();
    // The wait ends without a battle (a lost connection, the screen left).
    void cancel() { m_stage = Stage::Idle; }
    Stage stage() const { return m_stage; }
    bool isWaiting() const { return m_stage != Stage::Idle; }

    // The battle-enter area id the mode fixes when the record is complete (the
    // arena -1, the world boss -2, the dragon land -3); the other modes keep
    // what they set before their request.
    void setReturnPlace(std::int32_t enterAreaId) {
        m_returnPlace = enterAreaId;
        m_hasReturnPlace = true;
    }

    // Takes (22,1) and (22,6) while their request is out; true when the
    // message was one of them (whether or not it was for this wait). On the
    // record's end the running scene is replaced by "BattleScene" with
    // `delegate`, which then calls handOver.
    bool onMessage(const coreframework::CFMessageReader& in, SceneManagerDelegate* delegate);

    // In the delegate's onNextSceneCreate: when the new scene is the battle,
    // hands it the background and clears the manager's delegate; true then.
    static bool handOver(engine::Scene* scene, const std::string& background);

    // What the modes check of a battle map before their request: vigour,
    // then souls, then silver, each compared unsigned with the map's cost.
    // The alert of the first the player lacks, or "" when all three suffice.
    static std::string costShortfall(const GLOBAL_MAP_INFO& map);

private:
    void onAccepted(const coreframework::CFMessageReader& in);
    void onRecordEnd(SceneManagerDelegate* delegate);

    Stage m_stage = Stage::Idle;
    std::int32_t m_returnPlace = 0;
    bool m_hasReturnPlace = false;
};
