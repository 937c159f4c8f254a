// The one-second cooldown clock: between the server's cooldown pushes the
// store counts the cooldowns, the online times and the pets' timed states
// itself, so screens only read them.

#include <cmath>
#include <cstdint>

#include "CoreFramework/FrameTimer.h"
#include "Data/GlobalData.h"
#include "engine/core/Director.h"

namespace {

// A counted value back into its 32-bit field: truncated, never below 0, and
// wrapping modulo 2^32 as the server's counters do.
std::uint32_t toCounter(float value) {
    if (!(value > 0.f)) return 0;
    if (value >= 18446744073709551616.f) return UINT32_MAX;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

std::uint32_t countDown(std::uint32_t seconds, std::uint32_t passed) { return seconds > passed ? seconds - passed : 0; }

}  // namespace

void GlobalData::startAvatarCDTimer() {
    m_avatarCDTimer =
        coreframework::FrameTimer::timerWithTarget(this, schedule_selector(GlobalData::onAvatarCDTimer), 1.f);
    m_avatarCDTimer->retain();
    m_avatarCDTimer->validate();
}

void GlobalData::stopAvatarCDTimer() {
    if (!m_avatarCDTimer) return;
    m_avatarCDTimer->invalidate();
    m_avatarCDTimer->release();
    m_avatarCDTimer = nullptr;
}

void GlobalData::onAvatarCDTimer(float elapsed) {
    const float scale = engine::Director::getInstance()->getTimeScale();
    // No real time can be told from game time that does not run.
    if (!(scale > 0.f)) return;

    // The tick stands for 1 / scale real seconds. The cooldowns hold whole
    // seconds, so the fraction is carried to the next tick: under the battle
    // speed-up they still run in real time, as the server counts them.
    m_cdCarrySeconds += 1.f / scale;
    const float whole = std::floor(m_cdCarrySeconds);
    m_cdCarrySeconds -= whole;
    const std::uint32_t passed = toCounter(whole);
    SAvatarCDInfoToClient& cd = m_avatarCDInfo;
    cd.arenaCooldown = countDown(cd.arenaCooldown, passed);
    cd.resourceWarCooldown = countDown(cd.resourceWarCooldown, passed);
    cd.spiritCooldown = countDown(cd.spiritCooldown, passed);
    cd.collectCooldown = countDown(cd.collectCooldown, passed);
    cd.chatFriendCooldown = countDown(cd.chatFriendCooldown, passed);

    // Real milliseconds of this tick.
    const float realMs = elapsed * 1000.f / scale;
    for (SNPCStateInfoToClient& pet : m_npcList) {
        const std::uint32_t left = pet.timedStateLeft;
        if (left != 0) pet.timedStateLeft = toCounter(static_cast<float>(left) - realMs);
    }
    cd.onlineGiftTime = toCounter(static_cast<float>(cd.onlineGiftTime) + realMs);
    cd.talismanGiftTime = toCounter(static_cast<float>(cd.talismanGiftTime) + realMs);
}
