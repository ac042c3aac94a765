// CurlLibrary.cpp - libcurl opened on first use, its calls looked up once.
#include "engine/platform/CurlLibrary.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/FirstFrame.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {

// The runtime library's soname: what the development package's link would have recorded.
constexpr const char* kCurlSoname = "libcurl.so.4";

// Guards g_file, which one thread may set while another makes the first load.
std::mutex g_fileMutex;
std::string g_file = kCurlSoname;

bool load(const std::string& file, CurlFunctions& f, std::string& why) {
  void* library = openLibrary(file, why);
  if (!library) return false;
  using GlobalInit = CURLcode (*)(long flags);
  // Needed once, right here, so it stays out of the table handed to callers.
  GlobalInit globalInit = nullptr;
  // Joined with a single & so that every name is looked up even after one has failed. The operands
  // have no fixed order, so no lookup may rely on another.
  const bool all = lookUp(library, "curl_global_init", globalInit, why) &
                   lookUp(library, "curl_easy_init", f.easy_init, why) &
                   lookUp(library, "curl_easy_setopt", f.easy_setopt, why) &
                   lookUp(library, "curl_easy_perform", f.easy_perform, why) &
                   lookUp(library, "curl_easy_getinfo", f.easy_getinfo, why) &
                   lookUp(library, "curl_easy_cleanup", f.easy_cleanup, why) &
                   lookUp(library, "curl_easy_strerror", f.easy_strerror, why) &
                   lookUp(library, "curl_slist_append", f.slist_append, why) &
                   lookUp(library, "curl_slist_free_all", f.slist_free_all, why) &
                   lookUp(library, "curl_multi_init", f.multi_init, why) &
                   lookUp(library, "curl_multi_cleanup", f.multi_cleanup, why) &
                   lookUp(library, "curl_multi_add_handle", f.multi_add_handle, why) &
                   lookUp(library, "curl_multi_remove_handle", f.multi_remove_handle, why) &
                   lookUp(library, "curl_multi_perform", f.multi_perform, why) &
                   lookUp(library, "curl_multi_info_read", f.multi_info_read, why) &
                   lookUp(library, "curl_multi_poll", f.multi_poll, why) &
                   lookUp(library, "curl_multi_wakeup", f.multi_wakeup, why);
  if (!all) return false;
  // Runs only once the whole table is filled, which is why easy_strerror can already be used to
  // word the failure.
  if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    why = std::string("its initialisation failed (") + f.easy_strerror(code) + ")";
    return false;
  }
  return true;
}

}  // namespace

// The statics are written only inside the call_once block, and call_once makes those writes
// visible to each caller that returns from it, so the reads below need no lock. A failure is as
// final as a success: later calls get null and the same reason, with no second attempt.
const CurlFunctions* curlLibrary(std::string* whyNot) {
  static CurlFunctions functions;
  static std::string why;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    // Being inside the block, this wait holds up other threads that arrive during the first load
    // as well.
    waitForFirstFrame();
    std::string file;
    {
      // Only the copy is made under the lock, so a slow load does not block
      // setCurlLibraryFileForTests.
      std::lock_guard<std::mutex> lock(g_fileMutex);
      file = g_file;
    }
    loaded = load(file, functions, why);
    if (!loaded) {
      // With the default name the text starts "libcurl (libcurl.so.4) cannot be loaded: ",
      // followed by the reason from load.
      why = "libcurl (" + file + ") cannot be loaded: " + why;
      log("http: %s; every request fails", why.c_str());
    }
  });
  if (loaded) return &functions;
  if (whyNot) *whyNot = why;
  return nullptr;
}

// Has no effect once the first curlLibrary call has copied the name.
void setCurlLibraryFileForTests(const std::string& file) {
  std::lock_guard<std::mutex> lock(g_fileMutex);
  g_file = file;
}

void setWebRequestOptions(const CurlFunctions& lib, CURL* handle) {
  // The option value passes through a variadic call, where nothing converts an int to the long
  // libcurl reads; hence 1L.
  lib.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  lib.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // Redirects have a list of their own, as the one above limits only the address first asked for.
  lib.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

}  // namespace engine
