// The test programs' native library: the framework and the engine, linked
// whole, so that the Java side can load it the way the app loads its own.
