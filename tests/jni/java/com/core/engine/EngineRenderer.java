package com.core.engine;

/** The app's renderer: it calls the library when its GL surface is created. */
public final class EngineRenderer {
    private EngineRenderer() {}

    /** The surface's width and height in pixels. */
    public static native void nativeInit(int width, int height);
}
