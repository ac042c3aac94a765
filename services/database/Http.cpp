// Http.cpp - blocking requests on libcurl easy handles.
#include "services/database/Http.h"

#include "engine/platform/CurlLibrary.h"

namespace services::database::internal {

namespace {

// Lets appendBody tell httpRequest why it stopped the transfer: libcurl reports only a write
// error, so the flag is what separates an oversized reply from a network failure.
struct Reply {
  std::string* body;
  bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
  auto* reply = static_cast<Reply*>(userData);
  const size_t bytes = size * count;
  // Tested before the append, so the body never grows past the limit; a reply of exactly
  // kMaxReplyBytes still passes.
  if (reply->body->size() + bytes > kMaxReplyBytes) {
    reply->tooLarge = true;
    return 0;  // aborts the transfer
  }
  reply->body->append(data, bytes);
  return bytes;
}

}  // namespace

HttpResult httpRequest(const std::string& method, const std::string& url, const std::string* body,
                       const ConnectionOptions& options) {
  HttpResult result;
  const engine::CurlFunctions* lib = engine::curlLibrary(&result.transportError);
  if (lib == nullptr) {
    return result;  // no library: trying again would not help
  }
  CURL* curl = lib->easy_init();
  if (curl == nullptr) {
    result.transportError = "no curl handle";
    return result;
  }
  // libcurl keeps this pointer without copying the list, so it is freed only after easy_perform.
  curl_slist* headers = lib->slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  engine::setWebRequestOptions(*lib, curl);
  lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
  lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.requestTimeout.count()));
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  Reply reply{&result.body};
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  if (method == "GET") {
    lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (body != nullptr) {
      lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
      // The explicit size lets the body contain zero bytes. POSTFIELDS does not copy, so *body
      // must stay unchanged until easy_perform returns.
      lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
  }
  const CURLcode code = lib->easy_perform(curl);
  if (code == CURLE_OK) {
    // The only path that fills in status; after any failure it stays 0.
    result.connected = true;
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  } else if (reply.tooLarge) {
    result.body = std::string();  // the memory goes back now, not with the result
    result.transportError = "the reply is larger than the client accepts";
  } else {
    // A timeout leaves couldNotConnect false, since the server may already have acted on the
    // request. A transfer cut midway can leave part of the reply in body, which therefore counts
    // only when connected is true.
    result.couldNotConnect = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
    result.transportError = lib->easy_strerror(code);
  }
  lib->slist_free_all(headers);
  lib->easy_cleanup(curl);
  return result;
}

}  // namespace services::database::internal
