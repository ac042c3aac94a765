// Http.cpp - blocking requests on libcurl easy handles.
#include "services/database/Http.h"

#include <curl/curl.h>

#include <mutex>

namespace services::database::internal {

namespace {

struct Reply {
  std::string* body;
  bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
  auto* reply = static_cast<Reply*>(userData);
  const size_t bytes = size * count;
  if (reply->body->size() + bytes > kMaxReplyBytes) {
    reply->tooLarge = true;
    return 0;  // aborts the transfer
  }
  reply->body->append(data, bytes);
  return bytes;
}

}  // namespace

void ensureCurlReady() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult httpRequest(const std::string& method, const std::string& url, const std::string* body,
                       const ConnectionOptions& options) {
  ensureCurlReady();
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.transportError = "no curl handle";
    return result;
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  Reply reply{&result.body};
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (body != nullptr) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    result.connected = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else if (reply.tooLarge) {
    result.body = std::string();  // the memory goes back now, not with the result
    result.transportError = "the reply is larger than the client accepts";
  } else {
    result.couldNotConnect = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
    result.transportError = curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace services::database::internal
