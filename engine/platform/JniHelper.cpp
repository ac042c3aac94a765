// JniHelper.cpp - the static-Java-method call with its JNI and desktop backends.
#include "engine/platform/JniHelper.h"

#include <map>
#include <mutex>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Checks a call's JNI signature, then passes the call either to Java or to a registry of C++
// functions. The three callStatic methods run signatureFits first and then choose by whether g_vm
// is set; neither backend falls back to the other. On the VM path callThroughVm resolves class and
// method, converts the arguments and cleans up, while a small lambda makes the typed call and
// keeps its result. On the desktop path callDesktop looks up what registerDesktopMethod stored. A
// Java exception is cleared and reported as a failed call.
enum class ResultKind { Void, Boolean, String };

constexpr const char* kStringType = "Ljava/lang/String;";

// True when `signature` takes exactly `argCount` Strings and returns `kind`: a call with any other
// shape would hand the VM arguments it does not expect.
bool signatureFits(const std::string& signature, std::size_t argCount, ResultKind kind) {
  if (signature.empty() || signature[0] != '(') return false;
  const std::string stringType = kStringType;
  std::size_t pos = 1;
  std::size_t params = 0;
  // Steps over the parameters one whole String type at a time. For "(Ljava/lang/String;)V" pos
  // goes from 1 to 19, where the ')' stands, and params ends at 1.
  while (pos < signature.size() && signature[pos] != ')') {
    // A parameter of another type, or a String type cut short by the end of the signature, does
    // not match and rejects the call.
    if (signature.compare(pos, stringType.size(), stringType) != 0) return false;
    pos += stringType.size();
    ++params;
  }
  // Reaching the end here means the ')' was missing; stopping also keeps the substr below in
  // range.
  if (pos >= signature.size() || params != argCount) return false;
  const std::string result = signature.substr(pos + 1);
  switch (kind) {
    case ResultKind::Void:
      return result == "V";
    case ResultKind::Boolean:
      return result == "Z";
    case ResultKind::String:
      return result == stringType;
  }
  return false;
}

// Turns "com.foo.Bar" into "com/foo/Bar", the form FindClass takes. Registry keys go through it as
// well, so a method registered with dots is found with slashes and the other way round.
std::string slashed(std::string classPath) {
  for (char& c : classPath) {
    if (c == '.') c = '/';
  }
  return classPath;
}

struct DesktopRegistry {
  std::mutex mutex;
  std::map<std::tuple<std::string, std::string, std::string>, JniHelper::DesktopMethod> methods;
};

// Built on first use, so registration works even from another file's static initializer.
DesktopRegistry& registry() {
  static DesktopRegistry r;
  return r;
}

// Returns a copy of the function, empty when there is none. The lock is thus released before the
// function runs, and it may itself register or clear methods without a deadlock.
JniHelper::DesktopMethod findDesktopMethod(const std::string& classPath, const std::string& name,
                                           const std::string& signature) {
  DesktopRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto it = r.methods.find({slashed(classPath), name, signature});
  return it == r.methods.end() ? JniHelper::DesktopMethod() : it->second;
}

JavaValue callDesktop(const std::string& classPath, const std::string& name, const std::string& signature,
                      const std::vector<std::string>& args, bool* found) {
  const JniHelper::DesktopMethod method = findDesktopMethod(classPath, name, signature);
  *found = static_cast<bool>(method);
  // An empty function must not be invoked (std::function would throw), so a missing method gives
  // an empty JavaValue with found false.
  return method ? method(args) : JavaValue();
}

#if defined(VOQ_HAVE_JNI)

// Null selects the desktop backend, even in a build with JNI.
JavaVM* g_vm = nullptr;

// UTF-8 to UTF-16, so that every text (also outside the BMP, also with NUL) reaches Java intact;
// a malformed sequence becomes U+FFFD.
std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t cp : utf8ToUtf32(text)) {
    // Beyond 0xFFFF a code point needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Returns whether an exception was pending. It has to be cleared before further JNI calls, as most
// of them are not allowed while one is pending.
bool clearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// Runs one static call through the VM; `invoke` makes the typed call with the prepared arguments.
template <typename Invoke>
bool callThroughVm(const std::string& classPath, const std::string& name, const std::string& signature,
                   const std::vector<std::string>& args, Invoke invoke) {
  JNIEnv* env = JniHelper::getEnv();
  if (env == nullptr) return false;
  jclass cls = env->FindClass(slashed(classPath).c_str());
  // A class that is not found leaves an exception pending as well as a null result, so the
  // exception is cleared first.
  if (clearException(env) || cls == nullptr) return false;
  const jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
  if (clearException(env) || method == nullptr) {
    // On an attached native thread local references are not freed by a return to Java, so every
    // exit from here on deletes what it made.
    env->DeleteLocalRef(cls);
    return false;
  }
  std::vector<jvalue> values(args.size());
  std::vector<jstring> strings;
  strings.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    jstring s = JniHelper::string2jstring(env, args[i]);
    // Undoes the arguments already converted: if the third fails, the first two strings and the
    // class reference are deleted.
    if (s == nullptr) {
      clearException(env);
      for (jstring made : strings) env->DeleteLocalRef(made);
      env->DeleteLocalRef(cls);
      return false;
    }
    strings.push_back(s);
    values[i].l = s;
  }
  // The typed call may leave an exception pending; it is cleared right after, before anything else
  // is asked of the VM.
  invoke(env, cls, method, values.empty() ? nullptr : values.data());
  const bool threw = clearException(env);
  if (threw) log("JniHelper: %s.%s threw", classPath.c_str(), name.c_str());
  for (jstring made : strings) env->DeleteLocalRef(made);
  env->DeleteLocalRef(cls);
  return !threw;
}

#endif  // VOQ_HAVE_JNI

}  // namespace

bool JniHelper::callStaticVoidMethod(const std::string& classPath, const std::string& name,
                                     const std::string& signature, const std::vector<std::string>& args) {
  if (!signatureFits(signature, args.size(), ResultKind::Void)) return false;
#if defined(VOQ_HAVE_JNI)
  if (g_vm != nullptr) {
    return callThroughVm(
        classPath, name, signature, args,
        [](JNIEnv* env, jclass cls, jmethodID m, jvalue* v) { env->CallStaticVoidMethodA(cls, m, v); });
  }
#endif
  bool found = false;
  // The returned value is ignored; only whether a function was registered counts.
  callDesktop(classPath, name, signature, args, &found);
  return found;
}

bool JniHelper::callStaticBooleanMethod(const std::string& classPath, const std::string& name,
                                        const std::string& signature, const std::vector<std::string>& args) {
  if (!signatureFits(signature, args.size(), ResultKind::Boolean)) return false;
#if defined(VOQ_HAVE_JNI)
  if (g_vm != nullptr) {
    jboolean result = JNI_FALSE;
    const bool called = callThroughVm(classPath, name, signature, args,
                                      [&result](JNIEnv* env, jclass cls, jmethodID m, jvalue* v) {
                                        result = env->CallStaticBooleanMethodA(cls, m, v);
                                      });
    // A call that failed or threw gives false, whatever was stored in result.
    return called && result == JNI_TRUE;
  }
#endif
  bool found = false;
  const JavaValue value = callDesktop(classPath, name, signature, args, &found);
  // get_if gives null when the desktop function returned a text or nothing, so a value of the
  // wrong kind reads as false.
  const bool* b = std::get_if<bool>(&value);
  return found && b != nullptr && *b;
}

std::string JniHelper::callStaticStringMethod(const std::string& classPath, const std::string& name,
                                              const std::string& signature,
                                              const std::vector<std::string>& args) {
  if (!signatureFits(signature, args.size(), ResultKind::String)) return "";
#if defined(VOQ_HAVE_JNI)
  if (g_vm != nullptr) {
    std::string text;
    callThroughVm(classPath, name, signature, args, [&text](JNIEnv* env, jclass cls, jmethodID m, jvalue* v) {
      jobject result = env->CallStaticObjectMethodA(cls, m, v);
      // The exception stays pending here on purpose: callThroughVm clears and logs it after the
      // lambda returns, and text remains empty.
      if (result == nullptr || env->ExceptionCheck()) return;
      // The cast holds because signatureFits accepted only a String result.
      text = jstring2string(env, static_cast<jstring>(result));
      env->DeleteLocalRef(result);
    });
    return text;
  }
#endif
  bool found = false;
  const JavaValue value = callDesktop(classPath, name, signature, args, &found);
  const std::string* s = std::get_if<std::string>(&value);
  return found && s != nullptr ? *s : std::string();
}

void JniHelper::registerDesktopMethod(const std::string& classPath, const std::string& name,
                                      const std::string& signature, DesktopMethod method) {
  DesktopRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto key = std::make_tuple(slashed(classPath), name, signature);
  // Registering under an existing key replaces the function; an empty one removes the entry.
  if (method) {
    r.methods[key] = std::move(method);
  } else {
    r.methods.erase(key);
  }
}

void JniHelper::clearDesktopMethods() {
  DesktopRegistry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.methods.clear();
}

bool JniHelper::hasJavaVM() {
#if defined(VOQ_HAVE_JNI)
  return g_vm != nullptr;
#else
  return false;
#endif
}

void* JniHelper::getEnvOrNull() {
#if defined(VOQ_HAVE_JNI)
  return getEnv();
#else
  return nullptr;
#endif
}

#if defined(VOQ_HAVE_JNI)

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_vm; }

JNIEnv* JniHelper::getEnv() {
  if (g_vm == nullptr) return nullptr;
  void* env = nullptr;
  const jint status = g_vm->GetEnv(&env, JNI_VERSION_1_6);
  if (status == JNI_OK) return static_cast<JNIEnv*>(env);
  // Only a detached thread can be helped by attaching it. Another status, such as an unsupported
  // JNI version, gives null.
  if (status != JNI_EDETACHED) return nullptr;
  JNIEnv* attached = nullptr;
  if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
  return attached;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return "";
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (chars == nullptr) {
    clearException(env);
    return "";
  }
  std::u32string codePoints;
  // The UTF-16 length is an upper bound, since a surrogate pair becomes one code point.
  codePoints.reserve(static_cast<std::size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    char32_t cp = chars[i];
    // Joins a valid pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The bound on
    // i + 1 keeps a high surrogate at the very end from reading past the text.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    codePoints.push_back(cp);
  }
  env->ReleaseStringChars(text, chars);
  return utf32ToUtf8(codePoints);
}

jstring JniHelper::string2jstring(JNIEnv* env, const std::string& text) {
  if (env == nullptr) return nullptr;
  const std::u16string utf16 = toUtf16(text);
  // The length is passed explicitly, so a NUL inside the text does not end it.
  return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

#endif  // VOQ_HAVE_JNI

}  // namespace engine

#if defined(VOQ_HAVE_JNI)
// The VM calls this when it loads the library: from then on static calls go through JNI.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::JniHelper::setJavaVM(vm);
  // Tells the VM which JNI version the library needs; getEnv asks for the same one.
  return JNI_VERSION_1_6;
}
#endif
