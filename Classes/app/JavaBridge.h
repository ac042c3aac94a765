// JavaBridge.h - the app's Java part as the native side sees it: the classes, the static methods it
// calls with their signatures, and where the Java part's callbacks are delivered on the game thread.
#pragma once

#include <functional>
#include <string>

namespace JavaBridge {

inline constexpr const char* kIAPAndroidBridgeClass = "com/voq/connect/IAPAndroidBridge";
inline constexpr const char* kFacebookBridgeClass = "com/voq/connect/FacebookBridge";
inline constexpr const char* kAppActivityClass = "com/voq/connect/AppActivity";

inline constexpr const char* kPurchaseSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kLoginToFacebookSignature = "()V";
inline constexpr const char* kCopyUIDSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kIsNetworkAvailableSignature = "()Z";
inline constexpr const char* kGetDeviceIDSignature = "()Ljava/lang/String;";

// AppActivity's two queries; false or "" when the Java part lacks them.
bool isNetworkAvailable();
std::string getDeviceID();

// What the Java part's callbacks lead to. Each callback converts its Java text on the Java thread and
// then runs its handler on the game thread, in arrival order; an empty handler does nothing. The
// social login's access token is never converted, kept or handed on.
struct Callbacks {
  std::function<void()> shareSuccessfull;
  std::function<void()> shareFail;
  std::function<void(const std::string& productId)> completePurchase;
  std::function<void(const std::string& facebookId)> setUriImage;
  std::function<void()> signWithAccestoken;
  std::function<void()> connected;
  std::function<void()> notConnected;
};

// The platform bridge installs its handlers once at start-up, before the Java part can call.
void setCallbacks(Callbacks callbacks);

// The Java part's reports once their texts are native: the JNI exports call these, and so may a desktop
// stand-in of the Java part. Any thread; each hands its handler to the game thread.
void onShareSuccessfull();
void onShareFail();
void onCompletePurchase(const std::string& productId);
void onSetUriImage(const std::string& facebookId);
void onSignWithAccestoken();
void onConnected();
void onNotConnected();

}  // namespace JavaBridge
