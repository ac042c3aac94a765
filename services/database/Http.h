// Http.h - one blocking HTTP request on libcurl, for the database client's SDK threads.
#pragma once

#include <cstddef>
#include <string>

#include "services/database/Database.h"

namespace services::database::internal {

struct HttpResult {
  bool connected = false;        // a reply (of any status) arrived
  bool couldNotConnect = false;  // nothing was sent: safe to try again
  std::string transportError;
  long status = 0;
  std::string body;
};

// The largest reply body taken, as much as one event of a stream may carry: a longer reply is a
// failed request (not connected), whatever its status.
constexpr size_t kMaxReplyBytes = 64u << 20;

// `body` is sent as JSON when not null.
HttpResult httpRequest(const std::string& method, const std::string& url, const std::string* body,
                       const ConnectionOptions& options);

}  // namespace services::database::internal
