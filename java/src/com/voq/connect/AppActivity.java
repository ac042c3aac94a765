// AppActivity.java - desktop stand-in of the app's activity: the network state and the device id.
package com.voq.connect;

public final class AppActivity {
  private AppActivity() {}

  public static boolean networkAvailable = true;

  /** The device id; "" when the device has none. */
  public static String deviceId = "";

  public static boolean isNetworkAvailable() {
    return networkAvailable;
  }

  public static String getDeviceID() {
    return deviceId;
  }
}
