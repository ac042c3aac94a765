// CurlLibrary.h - libcurl, loaded by the first thread that makes a request: the program is not linked
// to it, so the game's start does not pay for it and the dozens of libraries it pulls in.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl calls the clients make, with libcurl's own signatures.
struct CurlFunctions {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* line);
  void (*slist_free_all)(curl_slist* list);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready);
  CURLMcode (*multi_wakeup)(CURLM* multi);
};

// Loads and initialises libcurl on the first call (the calling thread waits for it); then the same
// table. Null when the library cannot be loaded: the reason is logged once and kept in `whyNot`.
const CurlFunctions* curlLibrary(std::string* whyNot = nullptr);

// What every request of ours sets: no signals (requests run on worker threads), plain or secure
// web addresses only, redirects followed to web addresses only.
void setWebRequestOptions(const CurlFunctions& lib, CURL* handle);

// For tests: the library file the next first load opens (libcurl's soname by default).
void setCurlLibraryFileForTests(const std::string& file);

}  // namespace engine
