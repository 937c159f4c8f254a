/*
 * Each setter writes its choice to SaveData before it touches the audio engine, so the stored
 * switch and what is heard change in one call.
 */
#include "Shell/SoundSwitches.h"

#include "Shell/SaveData.h"
#include "engine/audio/SimpleAudioEngine.h"

namespace soundswitches {

// Starts the looped track without reading the saved switch, so a caller other than setMusic must
// check it first.
void playTownMusic() {
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    audio->preloadBackgroundMusic(kTownMusic);
    audio->playBackgroundMusic(kTownMusic, true);
}

void setMusic(bool on) {
    SaveData* saved = SaveData::sharedData();
    saved->setMusicEnabled(on);
    saved->save();
    if (on) {
        playTownMusic();
    } else {
        engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
    }
}

void setSound(bool on) {
    SaveData* saved = SaveData::sharedData();
    saved->setSoundEnabled(on);
    saved->save();
    engine::SimpleAudioEngine* audio = engine::SimpleAudioEngine::getInstance();
    if (on) {
        audio->resumeAllEffects();
    } else {
        audio->stopAllEffects();
    }
}

}  // namespace soundswitches
