// JniHelper.h - calls a static method of the app's Java part by class path, name and JNI signature.
//
// Two backends. When the library was loaded by a Java VM (JNI_OnLoad ran), the call goes through real
// JNI on the calling thread's environment. Otherwise it goes to the C++ function the host registered
// under the same class, name and signature (the desktop stand-in of the Java part). A method that is
// not there, or a signature that does not fit the call, makes the call do nothing: false, or "".
// Only the shapes the game uses are supported: java.lang.String arguments, and a void, boolean or
// String result.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#if defined(VOQ_HAVE_JNI)
#include <jni.h>
#endif

namespace engine {

// What a desktop method returns: nothing, a boolean or a text.
using JavaValue = std::variant<std::monostate, bool, std::string>;

class JniHelper {
 public:
  using DesktopMethod = std::function<JavaValue(const std::vector<std::string>& args)>;

  // True when the method was found and called. Signature like "(Ljava/lang/String;)V".
  static bool callStaticVoidMethod(const std::string& classPath, const std::string& name,
                                   const std::string& signature, const std::vector<std::string>& args = {});
  // The method's result; false when it was not found. Signature like "()Z".
  static bool callStaticBooleanMethod(const std::string& classPath, const std::string& name,
                                      const std::string& signature,
                                      const std::vector<std::string>& args = {});
  // The method's result; "" when it was not found or returned null. Signature like "()Ljava/lang/String;".
  static std::string callStaticStringMethod(const std::string& classPath, const std::string& name,
                                            const std::string& signature,
                                            const std::vector<std::string>& args = {});

  // Desktop backend: the host's stand-ins, keyed by class path ('/' or '.' separated), name, signature.
  static void registerDesktopMethod(const std::string& classPath, const std::string& name,
                                    const std::string& signature, DesktopMethod method);
  static void clearDesktopMethods();

  // True when calls go through a Java VM.
  static bool hasJavaVM();
  // The calling thread's environment as the services' SDK calls take it; null without a VM (and in a
  // build without JNI, where the services need none).
  static void* getEnvOrNull();

#if defined(VOQ_HAVE_JNI)
  static void setJavaVM(JavaVM* vm);  // null goes back to the desktop backend
  static JavaVM* getJavaVM();
  // The calling thread's environment, attaching the thread when it is not yet; null without a VM.
  static JNIEnv* getEnv();
  // The String's text as UTF-8 (standard UTF-8, not the VM's modified form); "" for null.
  static std::string jstring2string(JNIEnv* env, jstring text);
  // A new local String of the UTF-8 text (malformed bytes become U+FFFD); null when the VM has no memory.
  static jstring string2jstring(JNIEnv* env, const std::string& text);
#endif
};

}  // namespace engine
