#pragma once

// The music and sound switches the settings screens share: each is saved and
// takes effect at once.
namespace soundswitches {

constexpr const char* kTownMusic = "Music/zhucheng_PEZN.mp3";

void playTownMusic();
// Saved; the town's music starts, or the music stops.
void setMusic(bool on);
// Saved; the effects resume, or stop.
void setSound(bool on);

}  // namespace soundswitches
