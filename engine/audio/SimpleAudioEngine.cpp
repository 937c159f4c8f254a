/*
 * Keeps an audio player's books without any sound: a call is appended to m_calls, and the music
 * fields or the map of looping effects are changed to match. record() makes the entry and returns
 * a reference through which the caller fills in loop, volume, id or found. File names to preload
 * or play go through exists(); for a play call its answer decides whether the file becomes part of
 * the state. Volumes are clamped before they are stored or recorded.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {
const char* kindName(AudioCall::Kind kind) {
    switch (kind) {
        case AudioCall::Kind::PreloadMusic:
            return "PreloadMusic";
        case AudioCall::Kind::PlayMusic:
            return "PlayMusic";
        case AudioCall::Kind::StopMusic:
            return "StopMusic";
        case AudioCall::Kind::PauseMusic:
            return "PauseMusic";
        case AudioCall::Kind::ResumeMusic:
            return "ResumeMusic";
        case AudioCall::Kind::RewindMusic:
            return "RewindMusic";
        case AudioCall::Kind::SetMusicVolume:
            return "SetMusicVolume";
        case AudioCall::Kind::PreloadEffect:
            return "PreloadEffect";
        case AudioCall::Kind::PlayEffect:
            return "PlayEffect";
        case AudioCall::Kind::StopEffect:
            return "StopEffect";
        case AudioCall::Kind::PauseEffect:
            return "PauseEffect";
        case AudioCall::Kind::ResumeEffect:
            return "ResumeEffect";
        case AudioCall::Kind::PauseAllEffects:
            return "PauseAllEffects";
        case AudioCall::Kind::ResumeAllEffects:
            return "ResumeAllEffects";
        case AudioCall::Kind::StopAllEffects:
            return "StopAllEffects";
        case AudioCall::Kind::UnloadEffect:
            return "UnloadEffect";
        case AudioCall::Kind::SetEffectsVolume:
            return "SetEffectsVolume";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can warn when a new kind has no name here.
    return "?";
}

// The inner max runs first, so -0.5 gives 0 and 1.7 gives 1. NaN compares false with 0, which
// makes max return its first argument, so it gives 0 too.
float clampVolume(float volume) { return std::min(1.f, std::max(0.f, volume)); }
}  // namespace

std::string AudioCall::toString() const {
    std::string text = kindName(kind);
    if (!file.empty()) text += " " + file;
    if (loop) text += " loop";
    if (kind == Kind::SetMusicVolume || kind == Kind::SetEffectsVolume) text += formatString(" %g", volume);
    // The id a play call handed out is left out of its text; calls that act on an effect show
    // theirs, unless it is 0.
    if (effectId != 0 && kind != Kind::PlayEffect) text += formatString(" #%u", effectId);
    if (!found) text += " missing";
    return text;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine engine;
    return &engine;
}

// The reference points into m_calls, so it holds only until the next record(), clearCalls() or
// reset(); callers finish the entry before any of these.
AudioCall& SimpleAudioEngine::record(AudioCall::Kind kind, const std::string& file) {
    AudioCall call;
    call.kind = kind;
    call.file = file;
    m_calls.push_back(call);
    return m_calls.back();
}

bool SimpleAudioEngine::exists(const std::string& file) const {
    if (FileUtils::getInstance()->isFileExist(file)) return true;
    log("SimpleAudioEngine: no audio file %s", file.c_str());
    return false;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record(AudioCall::Kind::PreloadMusic, file).found = exists(file);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    AudioCall& call = record(AudioCall::Kind::PlayMusic, file);
    call.loop = loop;
    call.volume = m_musicVolume;
    call.found = exists(file);
    // A player stops what it plays before it opens the next file.
    m_music = call.found ? file : std::string();
    // A missing file still ends the music that was on: the name becomes empty and the loop flag
    // false, whatever was asked.
    m_musicLoop = call.found && loop;
    m_musicPaused = false;
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    record(AudioCall::Kind::StopMusic);
    m_music.clear();
    m_musicLoop = false;
    m_musicPaused = false;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    record(AudioCall::Kind::PauseMusic);
    // Set only while there is a track, so m_musicPaused is never true beside an empty m_music.
    if (!m_music.empty()) m_musicPaused = true;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    record(AudioCall::Kind::ResumeMusic);
    m_musicPaused = false;
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    record(AudioCall::Kind::RewindMusic);
    // No position is kept, so a rewind shows in the state only as the end of a pause.
    m_musicPaused = false;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    record(AudioCall::Kind::SetMusicVolume).volume = m_musicVolume;
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    record(AudioCall::Kind::PreloadEffect, file).found = exists(file);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& file, bool loop) {
    AudioCall& call = record(AudioCall::Kind::PlayEffect, file);
    call.loop = loop;
    call.volume = m_effectsVolume;
    call.found = exists(file);
    if (!call.found) return 0;
    // Only files that exist use up ids. After reset(), a missing file returns 0, a one-shot then
    // gets 1 and a loop 2, and only 2 enters the map.
    call.effectId = m_nextEffectId++;
    if (loop) m_loopingEffects[call.effectId] = Effect{file, false};
    return call.effectId;
}

void SimpleAudioEngine::stopEffect(unsigned int effectId) {
    record(AudioCall::Kind::StopEffect).effectId = effectId;
    // Erasing by key does nothing for an id that is not in the map, such as a one-shot's; the call
    // stays on record all the same.
    m_loopingEffects.erase(effectId);
}

void SimpleAudioEngine::pauseEffect(unsigned int effectId) {
    record(AudioCall::Kind::PauseEffect).effectId = effectId;
    auto it = m_loopingEffects.find(effectId);
    if (it != m_loopingEffects.end()) it->second.paused = true;
}

void SimpleAudioEngine::resumeEffect(unsigned int effectId) {
    record(AudioCall::Kind::ResumeEffect).effectId = effectId;
    auto it = m_loopingEffects.find(effectId);
    if (it != m_loopingEffects.end()) it->second.paused = false;
}

void SimpleAudioEngine::pauseAllEffects() {
    record(AudioCall::Kind::PauseAllEffects);
    // Reaches only loops already in the map; one started afterwards begins unpaused.
    for (auto& kv : m_loopingEffects) kv.second.paused = true;
}

void SimpleAudioEngine::resumeAllEffects() {
    record(AudioCall::Kind::ResumeAllEffects);
    // Also wakes effects paused one by one through pauseEffect(), as both use the same flag.
    for (auto& kv : m_loopingEffects) kv.second.paused = false;
}

void SimpleAudioEngine::stopAllEffects() {
    record(AudioCall::Kind::StopAllEffects);
    m_loopingEffects.clear();
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    record(AudioCall::Kind::UnloadEffect, file);
    for (auto it = m_loopingEffects.begin(); it != m_loopingEffects.end();) {
        // An erased iterator cannot be advanced, so the walk continues from the one erase()
        // returns. It goes on to the end because a file can loop under several ids.
        it = it->second.file == file ? m_loopingEffects.erase(it) : std::next(it);
    }
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    record(AudioCall::Kind::SetEffectsVolume).volume = m_effectsVolume;
}

bool SimpleAudioEngine::isEffectPlaying(unsigned int effectId) const {
    auto it = m_loopingEffects.find(effectId);
    return it != m_loopingEffects.end() && !it->second.paused;
}

std::size_t SimpleAudioEngine::playingEffectCount() const {
    return static_cast<std::size_t>(std::count_if(m_loopingEffects.begin(), m_loopingEffects.end(),
                                                  [](const auto& kv) { return !kv.second.paused; }));
}

void SimpleAudioEngine::reset() {
    m_calls.clear();
    m_music.clear();
    m_musicLoop = false;
    m_musicPaused = false;
    m_musicVolume = 1.f;
    m_effectsVolume = 1.f;
    // Ids start over, so an id kept from before the reset may come to name a different effect.
    m_nextEffectId = 1;
    m_loopingEffects.clear();
}

}  // namespace engine
