// FacebookBridge.java - desktop stand-in of the social-login bridge: a login succeeds at once.
package com.voq.connect;

import java.util.ArrayList;
import java.util.List;

public final class FacebookBridge {
  private FacebookBridge() {}

  /** The social-network id a login reports. */
  public static String userId = "100000000000001";

  /** How often loginToFacebook ran, and the texts passed to copyUID (read by the JNI test). */
  public static int loginCount = 0;
  public static final List<String> copiedUids = new ArrayList<>();

  public static void loginToFacebook() {
    loginCount++;
    setNameUser("Desktop Player");
    setUriImage(userId);
    signWithAccestoken("desktop-token");
    loginSuccessfull();
  }

  public static void copyUID(String uid) {
    copiedUids.add(uid);
  }

  public static native void setNameUser(String name);

  public static native void setUriImage(String id);

  public static native void signWithAccestoken(String token);

  public static native boolean loginSuccessfull();

  public static native boolean loginFail();

  public static native boolean connected();

  public static native boolean notConnected();
}
