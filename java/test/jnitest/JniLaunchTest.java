// JniLaunchTest.java - starts the game in this VM through the engine's start-up natives, as the phone
// does, and checks that the first scene runs and the user file was written.
package jnitest;

import com.voq.connect.GameNative;
import java.io.File;

public final class JniLaunchTest {
  private static void deleteTree(File file) {
    File[] children = file.listFiles();
    if (children != null) {
      for (File child : children) deleteTree(child);
    }
    file.delete();
  }

  public static void main(String[] argv) throws Exception {
    System.load(System.getProperty("voq.game.lib"));
    System.load(System.getProperty("voq.probe.lib"));
    File writable = java.nio.file.Files.createTempDirectory("voq-jni-launch").toFile();
    GameNative.nativeSetDirectories(writable.getAbsolutePath(), System.getProperty("voq.resources"));
    GameNative.nativeOnSurfaceCreated(1920, 1080);
    for (int i = 0; i < 3; i++) GameNative.nativeOnDrawFrame();
    GameNative.nativeOnPause();
    GameNative.nativeOnResume();
    GameNative.nativeOnDrawFrame();

    int failures = 0;
    String scene = JniProbe.runningSceneName();
    System.out.println("running scene: " + scene);
    if (!"SplashScene".equals(scene)) failures++;
    File userFile = new File(writable, "config/user.voq");
    System.out.println("user file written: " + userFile.isFile());
    if (!userFile.isFile() || userFile.length() == 0) failures++;
    deleteTree(writable);
    if (failures > 0) {
      System.out.println(failures + " check(s) failed");
      System.exit(1);
    }
    System.out.println("all checks passed");
  }
}
