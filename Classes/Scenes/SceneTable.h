#pragma once

// Fills the scene registry with the 60 screens reached by name, in their
// fixed order, and the shell's hooks into the town and its overlays. Called
// once before the application starts (the native init entry).
void registerGameScreens();
