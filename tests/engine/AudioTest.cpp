/*
 * Checks the audio engine through two views of the same calls: the state it reports, and the list
 * of calls it records. Sound files are placeholders in a temporary folder that becomes the only
 * search path, so what counts is whether a file is found. The engine is a singleton, so its state
 * and its list are reset around each test. Calls are recorded even when they change nothing or
 * fail, which lets the tests compare whole sequences.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "IoFixtures.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/io/FileUtils.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // Builds the folder first, then points the file lookup at it and resets the engine last. The
    // old search paths are read before they are replaced, so that TearDown can put them back.
    void SetUp() override {
        ASSERT_FALSE(m_folder.path().empty());
        // The two folders must exist before the files inside them can be written.
        ASSERT_EQ(::mkdir(m_folder.file("Music").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(m_folder.file("Sound").c_str(), 0700), 0);
        for (const char* name : {"Music/zhucheng_PEZN.mp3", "Music/zhandou_PEZN.mp3", "Sound/UI.wav", "Sound/loop.wav"})
            writeFile(m_folder.file(name), "RIFF");
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({m_folder.path()});
        // Tests expect effect ids to start at 1 and the call list to start empty, whatever an
        // earlier test did.
        audio()->reset();
    }
    // Puts back both singletons the tests change, the engine and the search paths, while the
    // folder still exists.
    void TearDown() override {
        audio()->reset();
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }

    static SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }
    // Turns the recorded calls into text, so that one comparison covers their number, order,
    // arguments and outcome.
    static std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const AudioCall& call : audio()->getCalls()) out.push_back(call.toString());
        return out;
    }

    TempFolder m_folder;
    std::vector<std::string> m_savedPaths;
};

}  // namespace

TEST_F(AudioTest, BackgroundMusicFollowsPlayPauseResumeAndStop) {
    audio()->preloadBackgroundMusic("Music/zhucheng_PEZN.mp3");
    audio()->playBackgroundMusic("Music/zhucheng_PEZN.mp3", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusic(), "Music/zhucheng_PEZN.mp3");
    EXPECT_TRUE(audio()->isBackgroundMusicLooping());

    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio()->isBackgroundMusicPaused());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    // Rewinding paused music sets it playing again, without a resume in between.
    audio()->pauseBackgroundMusic();
    audio()->rewindBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    // Playing another file replaces the current one with no stop needed. The loop flag comes from
    // the new call, so the looping of the first file does not carry over.
    audio()->playBackgroundMusic("Music/zhandou_PEZN.mp3");
    EXPECT_EQ(audio()->getBackgroundMusic(), "Music/zhandou_PEZN.mp3");
    EXPECT_FALSE(audio()->isBackgroundMusicLooping());
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusic(), "");
    // Nothing to resume after a stop.
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    // The last resume had nothing to act on and is listed all the same: the list shows what was
    // asked, not what it achieved. Starting the second file adds no "StopMusic" of its own.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "PreloadMusic Music/zhucheng_PEZN.mp3",
                           "PlayMusic Music/zhucheng_PEZN.mp3 loop",
                           "PauseMusic",
                           "ResumeMusic",
                           "PauseMusic",
                           "RewindMusic",
                           "PlayMusic Music/zhandou_PEZN.mp3",
                           "StopMusic",
                           "ResumeMusic",
                       }));
}

TEST_F(AudioTest, EffectsGetIdsAndLoopingOnesKeepTheirState) {
    const unsigned int click = audio()->playEffect("Sound/UI.wav");
    const unsigned int hum = audio()->playEffect("Sound/loop.wav", true);
    // The same file is played twice at once. Each play has its own id, so one can be stopped while
    // the other goes on.
    const unsigned int buzz = audio()->playEffect("Sound/loop.wav", true);
    EXPECT_EQ(click, 1u);
    EXPECT_EQ(hum, 2u);
    EXPECT_EQ(buzz, 3u);
    EXPECT_FALSE(audio()->isEffectPlaying(click));  // a one-shot effect is over at once
    EXPECT_TRUE(audio()->isEffectPlaying(hum));
    // Only the two loops count; the one-shot click does not.
    EXPECT_EQ(audio()->playingEffectCount(), 2u);

    audio()->pauseEffect(hum);
    EXPECT_FALSE(audio()->isEffectPlaying(hum));
    audio()->resumeEffect(hum);
    EXPECT_TRUE(audio()->isEffectPlaying(hum));
    audio()->stopEffect(buzz);
    EXPECT_FALSE(audio()->isEffectPlaying(buzz));

    audio()->pauseAllEffects();
    EXPECT_EQ(audio()->playingEffectCount(), 0u);
    audio()->resumeAllEffects();
    // "buzz" was stopped before the pause, so resuming brings back "hum" alone.
    EXPECT_EQ(audio()->playingEffectCount(), 1u);
    audio()->stopAllEffects();
    EXPECT_EQ(audio()->playingEffectCount(), 0u);
    // Stopping is final, unlike pausing, so a later resume finds nothing.
    audio()->resumeAllEffects();
    EXPECT_EQ(audio()->playingEffectCount(), 0u);

    const unsigned int again = audio()->playEffect("Sound/loop.wav", true);
    audio()->preloadEffect("Sound/UI.wav");
    // Unloading a file also ends a loop that is playing from it.
    audio()->unloadEffect("Sound/loop.wav");
    EXPECT_FALSE(audio()->isEffectPlaying(again));

    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "PlayEffect Sound/UI.wav",
                           "PlayEffect Sound/loop.wav loop",
                           "PlayEffect Sound/loop.wav loop",
                           "PauseEffect #2",
                           "ResumeEffect #2",
                           "StopEffect #3",
                           "PauseAllEffects",
                           "ResumeAllEffects",
                           "StopAllEffects",
                           "ResumeAllEffects",
                           "PlayEffect Sound/loop.wav loop",
                           "PreloadEffect Sound/UI.wav",
                           "UnloadEffect Sound/loop.wav",
                       }));
    // The text of a play does not show its id, so the id is checked on the record itself. Index 10
    // is the eleventh call, the play that returned "again".
    EXPECT_EQ(audio()->getCalls()[10].effectId, again);
}

TEST_F(AudioTest, VolumesAreClampedAndRecordedWithEachPlay) {
    audio()->setBackgroundMusicVolume(0.5f);
    // Volumes are held to the range 0 to 1, so 2 becomes 1 here and -1 becomes 0 further down.
    audio()->setEffectsVolume(2.f);
    audio()->playBackgroundMusic("Music/zhucheng_PEZN.mp3", true);
    audio()->playEffect("Sound/UI.wav");
    audio()->setEffectsVolume(-1.f);
    audio()->playEffect("Sound/UI.wav");

    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(audio()->getEffectsVolume(), 0.f);
    const std::vector<AudioCall>& log = audio()->getCalls();
    // Three volume changes and three plays make six; the getters above add nothing to the list.
    ASSERT_EQ(log.size(), 6u);
    // The record holds the clamped value, not the 2 that was passed.
    EXPECT_EQ(log[1].toString(), "SetEffectsVolume 1");
    // Each play keeps the volume of its moment: music at 0.5, the first effect at 1 and the second
    // at 0. Lowering the effects volume later leaves the earlier record as it was.
    EXPECT_EQ(log[2].volume, 0.5f);
    EXPECT_EQ(log[3].volume, 1.f);
    EXPECT_EQ(log[5].volume, 0.f);
}

TEST_F(AudioTest, AMissingFileIsRecordedAndLoggedAndPlaysNothing) {
    // Music is started first to show that asking for a missing file does not leave the old track
    // playing.
    audio()->playBackgroundMusic("Music/zhucheng_PEZN.mp3", true);
    LogCapture logs;
    audio()->preloadBackgroundMusic("Music/none.mp3");
    audio()->playBackgroundMusic("Music/none.mp3", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->getBackgroundMusic(), "");
    // An id of 0 means that no effect was started; real ids begin at 1.
    EXPECT_EQ(audio()->playEffect("Sound/none.wav", true), 0u);
    EXPECT_EQ(audio()->playingEffectCount(), 0u);

    // The preload and the play each log the missing file once.
    EXPECT_EQ(logs.count("SimpleAudioEngine: no audio file Music/none.mp3"), 2u);
    EXPECT_EQ(logs.count("SimpleAudioEngine: no audio file Sound/none.wav"), 1u);
    // A failed call is listed with "missing" at its end, after the loop mark if there is one.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "PlayMusic Music/zhucheng_PEZN.mp3 loop",
                           "PreloadMusic Music/none.mp3 missing",
                           "PlayMusic Music/none.mp3 loop missing",
                           "PlayEffect Sound/none.wav loop missing",
                       }));
}
