#pragma once

#include <cstdint>
#include <string>

#include "CoreFramework/CFMessage.h"
#include "CoreFramework/CFNetworkDelegate.h"
#include "Data/ConfigRecordsItems.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"

// Told around a change of screen; screens use it to hand data to the next one.
class AnimateEffect;

class SceneManagerDelegate {
public:
    // The running scene is about to be left (replace and pop).
    virtual void onPrevScenePop(engine::Scene* /*scene*/) {}
    // The new scene is built and about to be shown (replace and push).
    virtual void onNextSceneCreate(engine::Scene* /*scene*/) {}

protected:
    // The manager forgets a delegate that goes, also one a held change keeps.
    ~SceneManagerDelegate();
};

// A requested change, kept while a mission claim holds it back.
struct SCENEMGR_OPERATION {
    enum { NONE = 0, REPLACE = 1, PUSH = 2, POP = 3 };
    int operation = NONE;
    char name[256] = {};  // empty for a pop
    bool withMask = false;
    SceneManagerDelegate* delegate = nullptr;
};

#pragma pack(push, 1)
// (27,3): close the completed mission in this slot and grant its rewards.
struct MSG_CLIENT2GAME_MISSION_CLIENT_REQUEST_GAME_OVER_MISSION {
    coreframework::MSG_BASE_FORWARD head{27, 3};
    std::uint8_t key = 0;  // the mission's slot (SMissionInfo::key)
};
// (27,4): the answer; result 0 is success.
struct MSG_CLIENT2GAME_MISSION_GAME_ACK_GAME_OVER_MISSION {
    coreframework::MSG_BASE_FORWARD head{27, 4};
    std::uint8_t result = 0;
};
#pragma pack(pop)
static_assert(sizeof(MSG_CLIENT2GAME_MISSION_CLIENT_REQUEST_GAME_OVER_MISSION) == 11, "(27,3) is 11 bytes");
static_assert(sizeof(MSG_CLIENT2GAME_MISSION_GAME_ACK_GAME_OVER_MISSION) == 11, "(27,4) is 11 bytes");

// The one way screens change: by class name, through replace, push or pop.
//
// Every request first looks at the player's main-line mission. When it is
// completed and not yet claimed, the change is held, the mission is claimed
// from the server (27,3) under the loading dialog, and the held change runs
// once the server has answered (27,4) with success; its rewards then show on
// the new screen. A refused claim drops the held change. Each mission is
// claimed once, and while a claim is out later requests only replace the
// held change; once the connection is down no answer can come, and the next
// request ends the claim and goes through (back to the login screen).
//
// A change runs as an action on an invisible mask layer on the running
// scene: 0.1 s after a replace or push request, on the next frame for a pop.
// A newer request cancels a change that has not run yet.
class SceneManager : public engine::Ref, public coreframework::CFNetworkDelegate {
public:
    static constexpr float kChangeDelay = 0.1f;
    static constexpr float kMaskLinger = 0.75f;
    static constexpr int kTopZOrder = 2147483647;

    // The first call creates the manager, which builds the cached town and
    // world map screens.
    static SceneManager* sharedManager();
    // Destroys the manager (tests).
    static void releaseManager();

    virtual SceneManagerDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(SceneManagerDelegate* delegate) { m_pDelegate = delegate; }
    // Acts only on (27,4) while a claim is out.
    void onSocketDidReadData(engine::ByteBuffer* data) override;

    // withMask is kept with a held change and has no other effect.
    void replaceScene(const std::string& name, bool withMask, SceneManagerDelegate* delegate = nullptr);
    void pushScene(const std::string& name, bool withMask, SceneManagerDelegate* delegate = nullptr);
    void popScene(bool withMask, SceneManagerDelegate* delegate = nullptr);

    // The registry: the screen's scene, or nullptr for a name nothing registers.
    engine::Scene* getSceneByName(const std::string& name);
    // Takes the reward tips of the last claim off their parents.
    void removeRewardTips();

    // What the manager is doing, for those that wait on it.
    bool isClaiming() const { return m_bClaiming; }
    bool isChangeScheduled() const;
    engine::LayerColor* getMaskLayer() const { return m_pMaskLayer.get(); }
    AnimateEffect* getFinishEffect() const { return m_pFinishEffect.get(); }

protected:
    SceneManager();
    ~SceneManager() override;

private:
    friend class SceneManagerDelegate;
    void forgetDelegate(const SceneManagerDelegate* delegate);

    // The first step of every request; false while a claim holds the change.
    bool checkMission(int operation, const std::string& name, bool withMask, SceneManagerDelegate* delegate);
    // Dismisses the loading dialog and leaves the network's delegates.
    void endClaim();
    void doReplace(const std::string& name, SceneManagerDelegate* delegate);
    void doPush(const std::string& name, SceneManagerDelegate* delegate);
    void doPop(SceneManagerDelegate* delegate);
    void replay(const SCENEMGR_OPERATION& op);
    void scheduleChange(float delay, void (SceneManager::*callback)());
    void replaceSceneCallback();
    void pushSceneCallback();
    void popSceneCallback();
    // The built scene of the target, or nullptr after the assert box.
    engine::Scene* buildTarget(const char* callbackName, int line);
    void moveMaskTo(engine::Scene* scene);
    // The rewards of the claim just answered, on the scene now shown.
    void showRewards(engine::Scene* scene);
    void showRewardTip(engine::Scene* scene, const GLOBAL_ITEM_REWARD& reward, std::size_t index);

    SCENEMGR_OPERATION m_heldOperation;
    bool m_bShowRewards = false;
    std::uint32_t m_claimedMission = 0;
    bool m_bJustClaimed = false;
    engine::RefPtr<AnimateEffect> m_pFinishEffect;  // null when its file is missing
    engine::RefPtr<engine::Array> m_arrRewardTips;
    SceneManagerDelegate* m_pDelegate = nullptr;  // not retained
    char m_targetName[256] = {};
    engine::RefPtr<engine::LayerColor> m_pMaskLayer;
    bool m_bClaiming = false;
    // The last mission whose claim was answered: it is never claimed again.
    std::uint32_t m_answeredMission = 0;
    bool m_bHaveAnswered = false;
};
