// DesktopJavaPart.cpp - what the phone's Java part answers, played by the desktop host.
#include "desktop/DesktopJavaPart.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/JavaBridge.h"
#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"

namespace desktop {
namespace {

using engine::JavaValue;
using engine::JniHelper;

// Answers the game's calls into Java on a desktop by handing JniHelper one lambda per method.
// Calls that ask for a value get it at once; a confirmed purchase and a login return nothing and
// send their result through JavaBridge from a detached thread. The two globals hold what the host
// can change: the network flag, atomic because any thread may set or read it, and the purchase
// question, which has no lock.
std::atomic<bool> g_networkAvailable{true};
PurchaseConfirmation g_confirmPurchase;  // game thread only

// The Java part reports on its own threads; so do we, so the game's hand-off is exercised here too.
void reportFromJavaThread(std::function<void()> report) { std::thread(std::move(report)).detach(); }

// Takes the first word of the file and keeps at most 16 characters: 0123456789abcdef0123 becomes
// desktop-0123456789abcdef. Machines without a readable id share one fixed name.
std::string machineDeviceId() {
  std::ifstream in("/etc/machine-id");
  std::string id;
  if (in >> id && !id.empty()) return "desktop-" + id.substr(0, 16);
  return "desktop-device";
}

void purchase(const std::string& productId) {
  // The empty check comes first because calling an empty std::function throws.
  if (!g_confirmPurchase || !g_confirmPurchase(productId)) {
    engine::log("desktop store: the purchase of %s was cancelled", productId.c_str());
    return;
  }
  engine::log("desktop store: %s bought", productId.c_str());
  // productId is captured by copy, since the detached thread can outlive the caller's string.
  reportFromJavaThread([productId] { JavaBridge::onCompletePurchase(productId); });
}

}  // namespace

// Passing an empty function brings back the state where each purchase is cancelled.
void setPurchaseConfirmation(PurchaseConfirmation confirm) { g_confirmPurchase = std::move(confirm); }

void setNetworkAvailable(bool available) { g_networkAvailable = available; }

bool isNetworkAvailable() { return g_networkAvailable; }

void registerJavaPart() {
  JniHelper::registerDesktopMethod(
      JavaBridge::kAppActivityClass, "isNetworkAvailable", JavaBridge::kIsNetworkAvailableSignature,
      [](const std::vector<std::string>&) -> JavaValue { return isNetworkAvailable(); });
  JniHelper::registerDesktopMethod(
      JavaBridge::kAppActivityClass, "getDeviceID", JavaBridge::kGetDeviceIDSignature,
      [](const std::vector<std::string>&) -> JavaValue { return machineDeviceId(); });
  JniHelper::registerDesktopMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                   JavaBridge::kPurchaseSignature,
                                   [](const std::vector<std::string>& args) -> JavaValue {
                                     // A call without arguments becomes an empty product id and is
                                     // still put to the confirmation.
                                     purchase(args.empty() ? std::string() : args[0]);
                                     return {};
                                   });
  JniHelper::registerDesktopMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook",
                                   JavaBridge::kLoginToFacebookSignature,
                                   [](const std::vector<std::string>&) -> JavaValue {
                                     // Both reports share one thread, so the image call is made
                                     // before the sign-in call.
                                     reportFromJavaThread([] {
                                       JavaBridge::onSetUriImage("desktopplayer");
                                       JavaBridge::onSignWithAccestoken();
                                     });
                                     return {};
                                   });
  JniHelper::registerDesktopMethod(JavaBridge::kFacebookBridgeClass, "copyUID", JavaBridge::kCopyUIDSignature,
                                   [](const std::vector<std::string>&) -> JavaValue {
                                     engine::log("desktop: the user id was copied");
                                     return {};
                                   });
}

}  // namespace desktop
