// GameNative.java - the engine's start-up natives as the app's activity and GL view call them.
package com.voq.connect;

public final class GameNative {
  private GameNative() {}

  /** The writable folder and the packaged resources, before the surface exists. */
  public static native void nativeSetDirectories(String writableDir, String resourceDir);

  /** The drawing surface exists: the first call starts the game. */
  public static native void nativeOnSurfaceCreated(int width, int height);

  /** One frame. */
  public static native void nativeOnDrawFrame();

  public static native void nativeOnPause();

  public static native void nativeOnResume();
}
