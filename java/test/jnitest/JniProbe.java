// JniProbe.java - the test-only natives of libvoq_jni_probe: the game's side of the static calls.
package jnitest;

final class JniProbe {
  private JniProbe() {}

  static native boolean hasJavaVM();

  static native boolean callVoid(String cls, String name, String signature, String[] args);

  static native boolean callBoolean(String cls, String name, String signature, String[] args);

  static native String callString(String cls, String name, String signature, String[] args);

  static native boolean isNetworkAvailable();

  static native String autogenerateUserID(int n);

  static native void installRecorders();

  static native String[] runGameThread();

  static native String runningSceneName();
}
