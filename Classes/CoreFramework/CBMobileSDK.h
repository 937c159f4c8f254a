#pragma once

namespace coreframework {

// The mobile carrier's game SDK, embedded in the app's Java part: music
// switch, exit flow and its page of more games.
class CBMobileSDK {
public:
    static CBMobileSDK* sharedSDK();
    static void releaseSDK();

    void initialize();
    // True when the SDK wants the music on, and when it cannot be asked.
    bool isMusicEnabled();
    void exit();
    void viewMoreGames();

private:
    CBMobileSDK() = default;
};

}  // namespace coreframework
