#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// One call to the audio engine, as recorded.
struct AudioCall {
    enum class Kind {
        PreloadMusic,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        RewindMusic,
        SetMusicVolume,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        UnloadEffect,
        SetEffectsVolume,
    };
    Kind kind;
    std::string file;           // "" for calls that name no file
    bool loop = false;          // play calls
    float volume = 0.f;         // the volume a play call plays at or a volume call sets
    unsigned int effectId = 0;  // the effect a play call started or a call names
    bool found = true;          // false when the named file does not exist

    // "PlayMusic Music/a.mp3 loop", "StopEffect #3", "SetMusicVolume 0.5", "PlayEffect missing.wav missing"...
    std::string toString() const;
};

// The headless audio engine: it plays nothing, records every call in order
// and keeps the state a player would see (what music is on, paused or not,
// which looping effects still sound). A one-shot effect ends as it starts.
// Files are checked through FileUtils; a missing one is recorded, logged
// and not played.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();

    void preloadBackgroundMusic(const std::string& file);
    // Replaces the current music.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Back to the start of the current music, playing.
    void rewindBackgroundMusic();
    // True while music is on and not paused.
    bool isBackgroundMusicPlaying() const { return !m_music.empty() && !m_musicPaused; }
    bool isBackgroundMusicPaused() const { return !m_music.empty() && m_musicPaused; }
    // The music playing or paused, "" for none.
    const std::string& getBackgroundMusic() const { return m_music; }
    bool isBackgroundMusicLooping() const { return m_musicLoop; }
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    // Clamped to [0, 1].
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& file);
    // The new effect's id (from 1), or 0 when the file is missing.
    unsigned int playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned int effectId);
    void pauseEffect(unsigned int effectId);
    void resumeEffect(unsigned int effectId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Also stops the file's looping effects.
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);
    // Looping effects that sound now (not stopped, not paused).
    bool isEffectPlaying(unsigned int effectId) const;
    std::size_t playingEffectCount() const;

    const std::vector<AudioCall>& getCalls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Silence, volumes 1, ids from 1 again, an empty record.
    void reset();

private:
    SimpleAudioEngine() = default;
    AudioCall& record(AudioCall::Kind kind, const std::string& file = std::string());
    bool exists(const std::string& file) const;

    struct Effect {
        std::string file;
        bool paused = false;
    };

    std::vector<AudioCall> m_calls;
    std::string m_music;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.f;
    float m_effectsVolume = 1.f;
    unsigned int m_nextEffectId = 1;
    std::map<unsigned int, Effect> m_loopingEffects;
};

}  // namespace engine
