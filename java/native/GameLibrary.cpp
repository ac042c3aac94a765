// GameLibrary.cpp - the game as a shared library for a Java VM. Everything it exports (JNI_OnLoad and
// the Java part's native methods) comes from the engine and game archives linked whole around this file.
