#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"

// The tutorial's state: the step list of the current tutorial mission, the
// current step and the progress the server keeps (the last saved step and
// whether the tutorial is finished, reported with (21,100) and restored at
// login from the avatar record).
class ManualManager : public engine::Ref {
public:
    static ManualManager* sharedManager();
    // Forgets the singleton (tests).
    static void releaseManager();

    virtual std::vector<std::uint32_t> getManualList() const { return m_vManualList; }
    virtual std::vector<std::uint32_t> getManualStep1List() const { return m_vStep1List; }
    // The reward-claiming guidance after a tutorial mission is completed.
    virtual std::vector<std::uint32_t> getManualStep2List() const { return m_vStep2List; }
    virtual int getCurManualStep() const { return m_nCurStep; }
    virtual std::uint32_t getSavedManualStepID() const { return m_nSavedStepID; }
    virtual void setSavedManualStepID(std::uint32_t id) { m_nSavedStepID = id; }
    virtual std::uint32_t getLastForceManualMissionID() const { return m_nLastForceMissionID; }
    virtual void setLastForceManualMissionID(std::uint32_t id) { m_nLastForceMissionID = id; }
    virtual std::uint32_t getCurManualMission() const { return m_nCurMission; }
    virtual void setCurManualMission(std::uint32_t id) { m_nCurMission = id; }

    // Installs a mission's steps and resumes at the saved step (reset).
    void setManualList(const std::vector<std::uint32_t>& steps, std::uint32_t missionId);
    // The current step becomes the saved one, or the first when it is not in the list.
    void reset();
    // To the next step (saving and reporting it when its row says so); past
    // the last one the tutorial is finished and reported.
    void nextStep();
    // 0 when there is no current step.
    std::uint32_t getCurStepManualID() const;
    // Moves to that step when it is in the list.
    void setCurStepManualID(std::uint32_t id);
    bool isManualCompleted() const { return m_bCompleted; }
    void setManualCompleted(bool completed) { m_bCompleted = completed; }
    // (21,100) with the saved step and the finished flag.
    void sendManualNetMessage();
    // A completed tutorial mission that sends the player back to the town:
    // asks for "MainScene" and returns true.
    bool checkManualMissionCompleted();

    // The tutorial missions whose completion returns the player to the town.
    static bool isReturnToTownMission(std::uint32_t missionId);

private:
    ManualManager();

    std::vector<std::uint32_t> m_vManualList;
    std::vector<std::uint32_t> m_vStep1List;
    std::vector<std::uint32_t> m_vStep2List;
    int m_nCurStep = 0;
    std::uint32_t m_nSavedStepID = 0;
    bool m_bCompleted = false;
    std::uint32_t m_nLastForceMissionID = 0;
    std::uint32_t m_nCurMission = 0;
};
