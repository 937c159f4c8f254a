/*
 * Checks that the store's timed values follow real time whatever the director's time scale is.
 * Cooldowns in seconds count down, online times in milliseconds count up, and timed pet states in
 * milliseconds count down to 0. The first group of tests calls onAvatarCDTimer directly with
 * scaled time, so the arithmetic is checked without frames. The CooldownClockFrames group steps
 * the director instead, which shows when ticks arrive, what a pause does and how long the timer
 * lives. Both read the results back through the store's getters.
 */
#include <gtest/gtest.h>

#include "CoreFramework/FrameTimer.h"
#include "StoreFixture.h"

namespace {

// Both units travel in one record: seconds goes to the five cooldowns and onlineMs to the two
// online times. Fields not named here stay zero.
SAvatarCDInfoToClient cooldowns(std::uint32_t seconds, std::uint32_t onlineMs = 0) {
    SAvatarCDInfoToClient cd{};
    cd.arenaCooldown = seconds;
    cd.collectCooldown = seconds;
    cd.chatFriendCooldown = seconds;
    cd.resourceWarCooldown = seconds;
    cd.spiritCooldown = seconds;
    cd.onlineGiftTime = onlineMs;
    cd.talismanGiftTime = onlineMs;
    return cd;
}

// The five second-based values move together; check them as one.
void expectSeconds(const SAvatarCDInfoToClient& cd, std::uint32_t seconds) {
    EXPECT_EQ(seconds, cd.arenaCooldown);
    EXPECT_EQ(seconds, cd.collectCooldown);
    EXPECT_EQ(seconds, cd.chatFriendCooldown);
    EXPECT_EQ(seconds, cd.resourceWarCooldown);
    EXPECT_EQ(seconds, cd.spiritCooldown);
}

SNPCStateInfoToClient timedPet(std::uint16_t key, std::uint32_t msLeft) {
    SNPCStateInfoToClient pet{};
    pet.key = key;
    pet.timedStateLeft = msLeft;
    return pet;
}

}  // namespace

using CooldownClock = StoreFixture;

// One tick at a time, as the timer calls it: `elapsed` is scaled time.
TEST_F(CooldownClock, SecondsCountDownInRealTime) {
    // A tick is worth 1 / scale real seconds, and the part below a whole second is carried over.
    // At scale 1.5 a tick is 0.67 s: two make 1.33, so 10 becomes 9, and the third completes 2 s,
    // so 8. Dropping the remainder would leave 10 unchanged.
    struct Case {
        const char* what;
        float scale;
        std::uint32_t start;
        int ticks;
        std::uint32_t after;
    } cases[] = {
        {"scale 1: one second a tick", 1.f, 5, 1, 4},
        {"scale 1: five ticks reach 0", 1.f, 5, 5, 0},
        {"scale 1: and 0 stays", 1.f, 5, 8, 0},
        {"scale 0.5: two seconds a tick, 1 becomes 0", 0.5f, 1, 1, 0},
        {"scale 0.5: 3 becomes 1", 0.5f, 3, 1, 1},
        {"scale 2: a second every second tick", 2.f, 5, 1, 5},
        {"scale 2: two ticks are one real second", 2.f, 5, 2, 4},
        {"scale 2: ten ticks are five real seconds", 2.f, 5, 10, 0},
        {"scale 4: four ticks a second", 4.f, 100, 8, 98},
        {"scale 1.5: two ticks are 1.33 real seconds", 1.5f, 10, 2, 9},
        {"scale 1.5: three ticks are two", 1.5f, 10, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case keeps time counted in one case, such as the half second
        // after one tick at scale 2, out of the next. The old pointer must not be used after the
        // release, so m_data is fetched again.
        GlobalData::releaseData();
        m_data = GlobalData::sharedData();
        director()->setTimeScale(c.scale);
        m_data->setAvatarCDInfo(cooldowns(c.start));
        for (int i = 0; i < c.ticks; ++i) m_data->onAvatarCDTimer(1.f);
        expectSeconds(m_data->getAvatarCDInfo(), c.after);
    }
}

TEST_F(CooldownClock, OnlineTimesCountUpInRealMilliseconds) {
    struct Case {
        float scale;
        float elapsed;
        std::uint32_t start;
        std::uint32_t after;
    } cases[] = {
        {1.f, 1.02f, 59000, 60020},
        {1.f, 1.f, 0, 1000},
        {2.f, 1.f, 0, 500},
        {0.5f, 1.f, 0, 2000},
        // Counted in single precision and wrapped modulo 2^32: near the top
        // a float is 512 apart, so 4294966796 reads as 4294966784.
        {1.f, 1.f, 4294967295u - 499, 512},
    };
    // The value grows by elapsed * 1000 / scale: 59000 with 1.02 at scale 1 gives 60020. In the
    // last case 4294966784 + 1000 is 2^32 + 488, which rounds to 2^32 + 512 as a float, and the
    // wrap leaves 512.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " start " << c.start);
        director()->setTimeScale(c.scale);
        m_data->setAvatarCDInfo(cooldowns(0, c.start));
        m_data->onAvatarCDTimer(c.elapsed);
        const auto cd = m_data->getAvatarCDInfo();
        EXPECT_EQ(c.after, cd.onlineGiftTime);
        EXPECT_EQ(c.after, cd.talismanGiftTime);
        // Cooldowns already at 0 must stay there while the online times move.
        expectSeconds(cd, 0);
    }
}

TEST_F(CooldownClock, PetTimedStatesCountDownInRealMilliseconds) {
    struct Case {
        float scale;
        std::uint32_t start;
        std::uint32_t after;
    } cases[] = {
        {2.f, 800, 300}, {1.f, 800, 0},      {1.f, 1000, 0},
        {1.f, 1001, 1},  {0.5f, 5000, 3000}, {1.f, 0, 0},  // no timed state: stays none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " start " << c.start);
        // Empties the pet list, so that indexes 0 and 1 below are this case's two pets.
        m_data->clear();
        director()->setTimeScale(c.scale);
        m_data->addNPCStateInfo(timedPet(0, c.start));
        // A second, very long state shows that each pet is counted separately, even when the first
        // one is at 0 or has no timed state.
        m_data->addNPCStateInfo(timedPet(1, 4000000000u));
        m_data->onAvatarCDTimer(1.f);
        const auto pets = m_data->getNPCList();
        EXPECT_EQ(c.after, pets[0].timedStateLeft);
        // The expected value is computed in float as well, since the result is rounded: at scale 1
        // it is 3999998976, not 3999999000.
        EXPECT_EQ(static_cast<std::uint32_t>(4000000000.f - 1000.f / c.scale), pets[1].timedStateLeft);
    }
}

TEST_F(CooldownClock, ATickWithoutRunningTimeChangesNothing) {
    m_data->setAvatarCDInfo(cooldowns(5, 100));
    m_data->addNPCStateInfo(timedPet(0, 800));
    // Neither scale gives a usable real time for a tick: 0 would divide by zero and -1 would run
    // the values backwards.
    for (float scale : {0.f, -1.f}) {
        director()->setTimeScale(scale);
        m_data->onAvatarCDTimer(1.f);
    }
    expectSeconds(m_data->getAvatarCDInfo(), 5);
    EXPECT_EQ(100u, m_data->getAvatarCDInfo().onlineGiftTime);
    EXPECT_EQ(800u, m_data->getNPCList()[0].timedStateLeft);
}

// A push replaces a value; counting goes on from it at the next tick.
TEST_F(CooldownClock, APushedValueIsCountedFromTheNextTick) {
    m_data->setAvatarCDInfo(cooldowns(3));
    m_data->onAvatarCDTimer(1.f);
    m_data->updateAvatarCDInfo(UPDATE_AVATAR_CD_ARENA, 60);
    m_data->onAvatarCDTimer(1.f);
    EXPECT_EQ(59u, m_data->getAvatarCDInfo().arenaCooldown);
    // The push touched the arena value alone; this one went from 3 to 1 over the two ticks.
    EXPECT_EQ(1u, m_data->getAvatarCDInfo().collectCooldown);
}

// The clock as the frame loop drives it: frames of a quarter second.
class CooldownClockFrames : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        director()->mainLoop();  // the clock's first update only starts it
        m_data->setAvatarCDInfo(cooldowns(100, 0));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step(0.25);
    }
    // These two stand for the two kinds of value: one moves with every tick, the other by whole
    // real seconds.
    std::uint32_t onlineMs() const { return m_data->getAvatarCDInfo().onlineGiftTime; }
    std::uint32_t arena() const { return m_data->getAvatarCDInfo().arenaCooldown; }
};

TEST_F(CooldownClockFrames, TicksOnceASecondOfGameTime) {
    // Three frames make 0.75 s, short of a tick, so nothing has moved yet.
    frames(3);
    EXPECT_EQ(0u, onlineMs());
    frames(1);  // one second counted
    EXPECT_EQ(1000u, onlineMs());
    EXPECT_EQ(99u, arena());
    frames(36);  // ten seconds in all
    EXPECT_EQ(10000u, onlineMs());
    EXPECT_EQ(90u, arena());
}

// The battle speed-up: twice the ticks, each standing for half a second.
TEST_F(CooldownClockFrames, SpeedUpKeepsEveryValueInRealTime) {
    director()->setTimeScale(2.f);
    // At scale 2 two quarter-second frames make one scaled second, hence one tick worth 500 ms.
    // That is half a cooldown second, so arena still reads 100.
    frames(2);
    EXPECT_EQ(500u, onlineMs());
    EXPECT_EQ(100u, arena());
    frames(38);  // ten real seconds, twenty ticks
    EXPECT_EQ(10000u, onlineMs());
    EXPECT_EQ(90u, arena());
    expectSeconds(m_data->getAvatarCDInfo(), 90);
}

TEST_F(CooldownClockFrames, StandsStillWhileThePlayIsPaused) {
    frames(4);
    director()->pause();
    frames(40);
    EXPECT_EQ(1000u, onlineMs());
    EXPECT_EQ(99u, arena());
    director()->resume();
    // Only three of these four frames count, giving 0.75 s; the next frame completes the second.
    frames(4);  // the first frame after the pause counts no time
    EXPECT_EQ(1000u, onlineMs());
    frames(1);
    EXPECT_EQ(2000u, onlineMs());
}

TEST_F(CooldownClockFrames, RunsOnAcrossALogoutAndStopsWithTheStore) {
    m_data->addNPCStateInfo(timedPet(0, 5000));
    frames(4);
    EXPECT_EQ(4000u, m_data->getNPCList()[0].timedStateLeft);
    // Resets the record and drops the pets but leaves the timer running, so the online time reads
    // 1000 afterwards and not 2000.
    m_data->clear();
    frames(4);
    EXPECT_EQ(1000u, onlineMs());  // counting again from the reset record

    engine::Array* timers = coreframework::FrameTimer::getAllTimer();
    ASSERT_NE(nullptr, timers);
    const std::size_t listed = timers->count();
    GlobalData::releaseData();
    // The store's timer leaves the list with the store, and creating the store again below adds
    // one back. Between the two, m_data points to a released store, so neither it nor onlineMs()
    // and arena() may be used.
    EXPECT_EQ(listed - 1, timers->count());
    frames(8);  // nothing left to tick
    m_data = GlobalData::sharedData();
    EXPECT_EQ(listed, timers->count());
}
