/*
 * Holds the one shared tutorial state and moves it through a mission's list of step ids.
 * setManualList installs a list and resumes it through reset, nextStep walks it, and progress goes
 * to the server when a step marked Save is reached or the list ends. The saved step id links these
 * parts: nextStep writes it, the message carries it and reset looks it up. A separate check sends
 * the player back to the town after certain completed missions.
 */
#include "Tutorial/ManualManager.h"

#include <algorithm>

#include "CoreFramework/CFMessageWriter.h"
#include "CoreFramework/CFNetwork.h"
#include "Data/GlobalData.h"
#include "Shell/SceneManager.h"
#include "engine/base/Log.h"

namespace {
ManualManager* g_manualManager = nullptr;

const std::uint32_t kReturnToTownMissions[] = {100003, 100004, 100011, 100017, 100019, 100025, 100026};
}  // namespace

ManualManager* ManualManager::sharedManager() {
    if (!g_manualManager) g_manualManager = new ManualManager();
    return g_manualManager;
}

void ManualManager::releaseManager() {
    // The global is cleared before the release, so it does not point to a released object, and the
    // next sharedManager call builds a fresh state.
    ManualManager* manager = g_manualManager;
    g_manualManager = nullptr;
    if (manager) manager->release();
}

ManualManager::ManualManager() : m_vStep1List{11001, 11002, 11003, 11004}, m_vStep2List{12001, 12003} {}

void ManualManager::setManualList(const std::vector<std::uint32_t>& steps, std::uint32_t missionId) {
    m_vManualList = steps;
    m_nCurMission = missionId;
    reset();
}

void ManualManager::reset() {
    m_nCurStep = 0;
    // With the list 12001, 12003 and saved step 12003, the index becomes 1. A saved id from
    // another mission's list is not found, and the index stays 0.
    if (m_nSavedStepID != 0) {
        const auto at = std::find(m_vManualList.begin(), m_vManualList.end(), m_nSavedStepID);
        if (at != m_vManualList.end()) m_nCurStep = static_cast<int>(at - m_vManualList.begin());
    }
    m_bCompleted = false;
}

void ManualManager::nextStep() {
    if (m_bCompleted) return;
    const std::size_t count = m_vManualList.size();
    // No list installed: there is no step to leave, so nothing is finished either.
    if (static_cast<std::size_t>(m_nCurStep) >= count) return;
    // For two steps, index 0 passes the test (1 < 2) and moves to 1; the next call fails it (2 <
    // 2) and finishes the tutorial.
    if (static_cast<std::size_t>(m_nCurStep) + 1 < count) {
        ++m_nCurStep;
        const std::uint32_t id = m_vManualList[static_cast<std::size_t>(m_nCurStep)];
        // Steps without Save leave the saved id alone, so a later reset falls back to the last
        // marked step, not to the one reached.
        if (GlobalData::sharedData()->getManualInfo(id).Save) {
            m_nSavedStepID = id;
            sendManualNetMessage();
        }
        return;
    }
    // Clearing the saved id makes the next list start at its first step. The index stays on the
    // last step, so getCurStepManualID still returns that id and callers have to ask
    // isManualCompleted.
    m_nSavedStepID = 0;
    m_bCompleted = true;
    sendManualNetMessage();
}

std::uint32_t ManualManager::getCurStepManualID() const {
    const std::size_t at = static_cast<std::size_t>(m_nCurStep);
    // The bounds test also covers an empty list, where index 0 is already out of range and the
    // result is 0.
    return at < m_vManualList.size() ? m_vManualList[at] : 0;
}

void ManualManager::setCurStepManualID(std::uint32_t id) {
    const auto at = std::find(m_vManualList.begin(), m_vManualList.end(), id);
    if (at != m_vManualList.end()) m_nCurStep = static_cast<int>(at - m_vManualList.begin());
}

void ManualManager::sendManualNetMessage() {
    coreframework::CFMessageWriter message(21, 100);
    // The field order and widths, a 32-bit step id and then one byte for the flag, are part of the
    // message format.
    message.u32(m_nSavedStepID).u8(m_bCompleted ? 1 : 0);
    coreframework::CFNetwork::sharedNetwork()->sendMessage(message.buffer(), 0);
    engine::log("Send manual data to server: ManualID %u, Finish %d", m_nSavedStepID, m_bCompleted ? 1 : 0);
}

bool ManualManager::isReturnToTownMission(std::uint32_t missionId) {
    return std::find(std::begin(kReturnToTownMissions), std::end(kReturnToTownMissions), missionId) !=
           std::end(kReturnToTownMissions);
}

bool ManualManager::checkManualMissionCompleted() {
    for (const SMissionInfo& mission : GlobalData::sharedData()->getMissionList()) {
        if (mission.kind != 1 || mission.state != 1) continue;
        // The first completed kind 1 mission settles the answer: if it is not in the table, later
        // ones are not looked at.
        if (!isReturnToTownMission(mission.missionId)) return false;
        SceneManager::sharedManager()->replaceScene("MainScene", false, nullptr);
        return true;
    }
    return false;
}
