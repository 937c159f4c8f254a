// The test programs' native library: the whole client (screens, application,
// framework and engine), linked whole, so that the Java side can load it the
// way the app loads its own.
