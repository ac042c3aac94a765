// IAPAndroidBridge.java - desktop stand-in of the app's billing bridge: a purchase completes at once.
package com.voq.connect;

import java.util.ArrayList;
import java.util.List;

public final class IAPAndroidBridge {
  private IAPAndroidBridge() {}

  /** Product ids passed to purchase, in call order (read by the JNI test). */
  public static final List<String> purchases = new ArrayList<>();

  /** When false, a purchase never completes (a cancelled one reports nothing). */
  public static boolean completePurchases = true;

  public static void purchase(String productId) {
    purchases.add(productId);
    if (completePurchases) completePurchase(productId);
  }

  public static native boolean shareSuccessfull();

  public static native boolean shareFail();

  public static native boolean completePurchase(String productId);
}
