// JniBridgeTest.java - loads the game library into this VM and checks every static call the game makes
// into the Java part, with its exact signature, and the fixed results of the exported callbacks.
package jnitest;

import com.voq.connect.AppActivity;
import com.voq.connect.FacebookBridge;
import com.voq.connect.IAPAndroidBridge;
import java.util.List;

public final class JniBridgeTest {
  private static final String IAP = "com/voq/connect/IAPAndroidBridge";
  private static final String FACEBOOK = "com/voq/connect/FacebookBridge";
  private static final String ACTIVITY = "com/voq/connect/AppActivity";
  private static final String[] NONE = new String[0];

  private static int failures = 0;

  private static void check(boolean ok, String what) {
    System.out.println((ok ? "ok   " : "FAIL ") + what);
    if (!ok) failures++;
  }

  private static void checkEquals(Object expected, Object actual, String what) {
    boolean ok = expected == null ? actual == null : expected.equals(actual);
    check(ok, what + (ok ? "" : " (expected <" + expected + ">, got <" + actual + ">)"));
  }

  /** A Java method that throws: the native side clears the exception and reports a failed call. */
  public static boolean explode() {
    throw new IllegalStateException("thrown on purpose");
  }

  public static void main(String[] argv) {
    System.load(System.getProperty("voq.game.lib"));
    System.load(System.getProperty("voq.probe.lib"));
    JniProbe.installRecorders();

    check(JniProbe.hasJavaVM(), "JNI_OnLoad handed the VM to the helper");

    // AppActivity.isNetworkAvailable ()Z
    AppActivity.networkAvailable = true;
    check(JniProbe.callBoolean(ACTIVITY, "isNetworkAvailable", "()Z", NONE), "isNetworkAvailable true");
    check(JniProbe.isNetworkAvailable(), "JavaBridge::isNetworkAvailable true");
    AppActivity.networkAvailable = false;
    check(!JniProbe.isNetworkAvailable(), "JavaBridge::isNetworkAvailable false");

    // AppActivity.getDeviceID ()Ljava/lang/String;
    AppActivity.deviceId = "android-3f2a9c";
    checkEquals("android-3f2a9c", JniProbe.callString(ACTIVITY, "getDeviceID", "()Ljava/lang/String;", NONE),
        "getDeviceID");
    checkEquals("android-3f2a9c", JniProbe.autogenerateUserID(11), "autogenerateUserID(11) is the device id");
    checkEquals("android-3f2a9c", JniProbe.autogenerateUserID(4), "autogenerateUserID(4) is the device id");
    AppActivity.deviceId = "";
    String generated = JniProbe.autogenerateUserID(11);
    check(generated.matches("[0-9A-Za-z]{11}"), "no device id: 11 random characters, got " + generated);
    AppActivity.deviceId = null;
    checkEquals("", JniProbe.callString(ACTIVITY, "getDeviceID", "()Ljava/lang/String;", NONE),
        "a null device id reads as the empty text");

    checkEquals(List.of(), List.of(JniProbe.runGameThread()), "nothing delivered yet");

    // IAPAndroidBridge.purchase (Ljava/lang/String;)V
    IAPAndroidBridge.completePurchases = false;
    check(JniProbe.callVoid(IAP, "purchase", "(Ljava/lang/String;)V", new String[] {"com.money.4"}),
        "purchase called");
    checkEquals(List.of("com.money.4"), IAPAndroidBridge.purchases, "purchase got the product id");

    // FacebookBridge.loginToFacebook ()V and copyUID (Ljava/lang/String;)V
    check(JniProbe.callVoid(FACEBOOK, "loginToFacebook", "()V", NONE), "loginToFacebook called");
    checkEquals(1, FacebookBridge.loginCount, "loginToFacebook ran once");
    checkEquals(List.of("setUriImage:100000000000001", "signWithAccestoken"), List.of(JniProbe.runGameThread()),
        "the login's callbacks reached the game thread, the name and the token dropped");
    String uid = "Đức-😀-A1b2";
    check(JniProbe.callVoid(FACEBOOK, "copyUID", "(Ljava/lang/String;)V", new String[] {uid}), "copyUID called");
    checkEquals(List.of(uid), FacebookBridge.copiedUids, "copyUID got the text intact (non-ASCII, non-BMP)");

    // Not found: nothing happens, false or the empty text.
    check(!JniProbe.callVoid(IAP, "refund", "(Ljava/lang/String;)V", new String[] {"x"}), "missing method: false");
    check(!JniProbe.callVoid("com/voq/connect/Nowhere", "purchase", "(Ljava/lang/String;)V", new String[] {"x"}),
        "missing class: false");
    check(!JniProbe.callVoid(IAP, "purchase", "()V", NONE), "a signature the method lacks: false");
    check(!JniProbe.callBoolean(ACTIVITY, "getDeviceID", "()Z", NONE), "a wrong result type: false");
    check(!JniProbe.callVoid(IAP, "purchase", "(I)V", new String[] {"1"}), "a non-String argument is refused");
    check(!JniProbe.callVoid(IAP, "purchase", "(Ljava/lang/String;)V", NONE), "a missing argument is refused");
    checkEquals(List.of("com.money.4"), IAPAndroidBridge.purchases, "refused calls reached no method");
    checkEquals("", JniProbe.callString(ACTIVITY, "getDeviceName", "()Ljava/lang/String;", NONE),
        "missing String method: empty text");
    check(!JniProbe.callBoolean("jnitest/JniBridgeTest", "explode", "()Z", NONE), "a throwing method: false");
    check(JniProbe.callBoolean(ACTIVITY, "isNetworkAvailable", "()Z", NONE) == AppActivity.networkAvailable,
        "calls work again after a Java exception");

    checkEquals(List.of(), List.of(JniProbe.runGameThread()), "the refused and plain calls delivered nothing");

    // The exported callbacks' fixed results, and what each hands to the game thread, in arrival order.
    check(IAPAndroidBridge.shareSuccessfull(), "shareSuccessfull returns true");
    check(IAPAndroidBridge.shareFail(), "shareFail returns true");
    check(IAPAndroidBridge.completePurchase("com.money.1"), "completePurchase returns true");
    FacebookBridge.setNameUser("Người chơi");
    FacebookBridge.setUriImage("100000000000001");
    FacebookBridge.signWithAccestoken("token");
    check(FacebookBridge.loginSuccessfull(), "loginSuccessfull returns true");
    check(!FacebookBridge.loginFail(), "loginFail returns false");
    check(!FacebookBridge.connected(), "connected returns false");
    check(!FacebookBridge.notConnected(), "notConnected returns false");
    checkEquals(List.of("shareSuccessfull", "shareFail", "completePurchase:com.money.1", "setUriImage:100000000000001",
        "signWithAccestoken", "connected", "notConnected"), List.of(JniProbe.runGameThread()),
        "the callbacks' work runs on the game thread in arrival order");

    // A callback from a thread of the Java part's own.
    Thread billing = new Thread(() -> IAPAndroidBridge.completePurchase("com.money.8"));
    billing.start();
    try {
      billing.join();
    } catch (InterruptedException e) {
      throw new RuntimeException(e);
    }
    checkEquals(List.of("completePurchase:com.money.8"), List.of(JniProbe.runGameThread()),
        "a callback on another Java thread is handed over");

    // The stand-in's purchase completes through the native callback on the same thread.
    IAPAndroidBridge.completePurchases = true;
    check(JniProbe.callVoid(IAP, "purchase", "(Ljava/lang/String;)V", new String[] {"com.money.2"}),
        "completing purchase called");
    checkEquals(List.of("completePurchase:com.money.2"), List.of(JniProbe.runGameThread()),
        "the stand-in's completed purchase reached the game thread");

    if (failures > 0) {
      System.out.println(failures + " check(s) failed");
      System.exit(1);
    }
    System.out.println("all checks passed");
  }
}
