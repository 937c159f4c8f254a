#pragma once

// The first game screen once the initial game data is in: pet catching while
// eggs wait, else the world map when the tutorial sends a new player there,
// else the town. Character creation does not look at the eggs.
const char* firstGameScreen(bool consultEggs);
