// DatabaseCore.h - what one database client owns: its URL, the request thread and the event
// streams of the listened paths.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/app/SdkThread.h"
#include "services/database/Database.h"

namespace services::database {

namespace internal {
class EventStream;
}

class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
 public:
  DatabaseCore(std::string url, const ConnectionOptions& options);
  ~DatabaseCore();

  // Stops every thread of this client; later calls fail with kErrorDisconnected.
  void shutdown();

  const std::string& url() const { return url_; }
  std::string urlFor(const Path& path) const;

  // `method` is PUT, PATCH, POST or DELETE.
  Future<void> write(const char* method, const Path& path, const Variant* body);
  Future<DataSnapshot> read(const Path& path);

  void addValueListener(const Path& path, ValueListener* listener);
  void removeValueListener(const Path& path, ValueListener* listener);  // null: all
  void addChildListener(const Path& path, ChildListener* listener);
  void removeChildListener(const Path& path, ChildListener* listener);  // null: all

 private:
  std::shared_ptr<internal::EventStream> streamFor(const Path& path);
  // Stops a stream left without listeners; true when the caller is to join its thread.
  bool afterRemoval(const std::string& key, const std::shared_ptr<internal::EventStream>& stream, bool empty);
  template <typename Listener>
  void removeListener(const Path& path, Listener* listener);
  // Joins the retired streams whose threads have ended.
  void reapLocked();

  std::string url_;
  const ConnectionOptions options_;
  detail::SdkThread requests_;
  std::mutex mutex_;
  bool shutDown_ = false;
  std::map<std::string, std::shared_ptr<internal::EventStream>> streams_;
  std::vector<std::shared_ptr<internal::EventStream>> retired_;
};

}  // namespace services::database
