#pragma once

// The renderer's native init entry, called on the render thread each time the
// app's GL surface is created, with its size in pixels. The first call sets
// the view's frame size, registers the screens, creates the application
// object and runs its launch; a later one (the GL context was lost) only
// restores the GL resources and posts "event_come_to_foreground".
//
// The Java side reaches it as the static native method
// com.core.engine.EngineRenderer.nativeInit(int width, int height).
void gameNativeInit(int width, int height);
