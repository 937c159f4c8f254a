package testkit;

/** Loads the native library as the app does; the VM then calls its JNI_OnLoad. */
public final class NativeLibrary {
    private NativeLibrary() {}

    public static void load() {
        System.load(System.getProperty("fc.native.library"));
    }
}
