// JniHelperTest.cpp - the desktop backend of the static-Java-method call: the host's stand-ins are
// reached by class, name and exact signature; anything else does nothing.
#include <gtest/gtest.h>

#include <thread>

#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace {

using engine::JavaValue;
using engine::JniHelper;

// Exercises both directions of the Java bridge on a machine without a Java VM, which SetUp
// asserts. For calls out, a test registers a function under class, method and signature, calls it
// through JniHelper or a JavaBridge wrapper, and checks the result and the recorded calls. For
// reports coming back, the JavaBridge::on... functions only queue work, and the installed handlers
// run when the scheduler empties its game-thread queue. The registered methods are shared by the
// process, so TearDown clears them.
class JniDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(JniHelper::hasJavaVM()); }
  void TearDown() override { JniHelper::clearDesktopMethods(); }
};

TEST_F(JniDesktopTest, EachStaticCallReachesItsRegisteredStandIn) {
  std::vector<std::string> calls;
  auto recorder = [&calls](const char* what, JavaValue result) {
    return [&calls, what, result](const std::vector<std::string>& args) {
      std::string line = what;
      for (const std::string& a : args) line += " " + a;
      calls.push_back(line);
      return result;
    };
  };
  JniHelper::registerDesktopMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                   JavaBridge::kPurchaseSignature, recorder("purchase", {}));
  JniHelper::registerDesktopMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook",
                                   JavaBridge::kLoginToFacebookSignature, recorder("login", {}));
  // Dots or slashes in the class path name the same class.
  JniHelper::registerDesktopMethod("com.voq.connect.FacebookBridge", "copyUID", JavaBridge::kCopyUIDSignature,
                                   recorder("copyUID", {}));
  JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "isNetworkAvailable",
                                   JavaBridge::kIsNetworkAvailableSignature, recorder("network", true));
  JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "getDeviceID",
                                   JavaBridge::kGetDeviceIDSignature,
                                   recorder("device", std::string("dev-42")));

  // The signature is spelled out here while the registration used the constant. The call succeeds
  // only if both are the same text, so this also pins down the constant's value.
  EXPECT_TRUE(JniHelper::callStaticVoidMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                              "(Ljava/lang/String;)V", {"com.money.3"}));
  EXPECT_TRUE(JniHelper::callStaticVoidMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook", "()V"));
  EXPECT_TRUE(JniHelper::callStaticVoidMethod(JavaBridge::kFacebookBridgeClass, "copyUID",
                                              "(Ljava/lang/String;)V", {"Đức01"}));
  EXPECT_TRUE(JavaBridge::isNetworkAvailable());
  EXPECT_EQ(JavaBridge::getDeviceID(), "dev-42");
  EXPECT_EQ(calls, (std::vector<std::string>{"purchase com.money.3", "login", "copyUID Đức01", "network",
                                             "device"}));
}

TEST_F(JniDesktopTest, MissingOrMismatchedCallsDoNothing) {
  int called = 0;
  JniHelper::registerDesktopMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase", "(Ljava/lang/String;)V",
                                   [&called](const std::vector<std::string>&) {
                                     ++called;
                                     return JavaValue();
                                   });
  JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "getDeviceID", "()Ljava/lang/String;",
                                   [&called](const std::vector<std::string>&) {
                                     ++called;
                                     return JavaValue(true);  // a stand-in returning the wrong kind
                                   });
  struct Case {
    const char* name;
    const char* cls;
    const char* method;
    const char* signature;
    std::vector<std::string> args;
  };
  // Each row misses the registered purchase method in its own way. In the argument-count row
  // class, name and signature all match, but the signature asks for one String and none is given.
  // The malformed row lacks the closing bracket and the return type.
  const Case kVoid[] = {
      {"unknown method", JavaBridge::kIAPAndroidBridgeClass, "refund", "(Ljava/lang/String;)V", {"x"}},
      {"unknown class", "com/voq/connect/Other", "purchase", "(Ljava/lang/String;)V", {"x"}},
      {"other signature", JavaBridge::kIAPAndroidBridgeClass, "purchase", "()V", {}},
      {"argument count off", JavaBridge::kIAPAndroidBridgeClass, "purchase", "(Ljava/lang/String;)V", {}},
      {"non-String parameter", JavaBridge::kIAPAndroidBridgeClass, "purchase", "(I)V", {"1"}},
      {"malformed signature", JavaBridge::kIAPAndroidBridgeClass, "purchase", "(Ljava/lang/String;", {"x"}},
  };
  for (const Case& c : kVoid) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(JniHelper::callStaticVoidMethod(c.cls, c.method, c.signature, c.args));
  }
  EXPECT_EQ(called, 0);
  // Nothing is registered for this method, so the answer is false, the same as a real "no
  // network".
  EXPECT_FALSE(
      JniHelper::callStaticBooleanMethod(JavaBridge::kAppActivityClass, "isNetworkAvailable", "()Z"));
  EXPECT_FALSE(JavaBridge::isNetworkAvailable());
  EXPECT_EQ(
      JniHelper::callStaticStringMethod(JavaBridge::kAppActivityClass, "getDeviceID", "()Ljava/lang/String;"),
      "");
  EXPECT_EQ(called, 1);  // reached, but a boolean is no text

  // Registering a null function over an existing entry makes the call fail quietly. Invoking an
  // empty std::function would throw std::bad_function_call instead.
  JniHelper::registerDesktopMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase", "(Ljava/lang/String;)V",
                                   nullptr);
  EXPECT_FALSE(JniHelper::callStaticVoidMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                               "(Ljava/lang/String;)V", {"x"}));
}

TEST_F(JniDesktopTest, StandInReportsReachTheHandlersOnTheGameThreadOnly) {
  std::vector<std::string> seen;
  JavaBridge::Callbacks callbacks;
  // The handlers write to the local vector by reference, so they have to be uninstalled before the
  // test returns.
  callbacks.completePurchase = [&seen](const std::string& id) { seen.push_back("purchase " + id); };
  callbacks.setUriImage = [&seen](const std::string& id) { seen.push_back("id " + id); };
  callbacks.signWithAccestoken = [&seen] { seen.push_back("signed"); };
  callbacks.notConnected = [&seen] { seen.push_back("offline"); };
  JavaBridge::setCallbacks(callbacks);
  // A desktop stand-in whose purchase completes at once and whose login succeeds.
  JniHelper::registerDesktopMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                   JavaBridge::kPurchaseSignature, [](const std::vector<std::string>& args) {
                                     // The report is made while the purchase call is still
                                     // running, so a handler run directly would execute inside its
                                     // caller. Queuing avoids that.
                                     JavaBridge::onCompletePurchase(args.at(0));
                                     return JavaValue();
                                   });
  JniHelper::registerDesktopMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook",
                                   JavaBridge::kLoginToFacebookSignature,
                                   [](const std::vector<std::string>&) {
                                     // The login reports come from another thread to show that the
                                     // handlers still wait for the game thread. Joining at once
                                     // fixes the order: both are queued before the call returns,
                                     // ahead of the offline report.
                                     std::thread([] {
                                       JavaBridge::onSetUriImage("1234");
                                       JavaBridge::onSignWithAccestoken();
                                     }).join();
                                     return JavaValue();
                                   });

  EXPECT_TRUE(JniHelper::callStaticVoidMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                              JavaBridge::kPurchaseSignature, {"com.money.5"}));
  EXPECT_TRUE(JniHelper::callStaticVoidMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook",
                                              JavaBridge::kLoginToFacebookSignature));
  JavaBridge::onShareFail();  // no handler installed: nothing
  JavaBridge::onNotConnected();
  EXPECT_TRUE(seen.empty());  // nothing runs inside the report itself

  // Empties the queue on this thread, which acts as the game thread. The handlers run in the order
  // of the reports, and the failed share leaves no entry.
  engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
  EXPECT_EQ(seen, (std::vector<std::string>{"purchase com.money.5", "id 1234", "signed", "offline"}));
  // TearDown clears only the desktop methods, so the callbacks must be removed here; otherwise a
  // later report would write to a vector that no longer exists.
  JavaBridge::setCallbacks({});
}

}  // namespace
