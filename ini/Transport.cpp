#include "ini/Transport.h"

#include <vector>

namespace {

// The transports of routed files.
struct Route {
  std::string path;
  std::shared_ptr<IniTransport> transport;
};
std::vector<Route>& Routes() {
  static std::vector<Route> routes;
  return routes;
}

}  // namespace

IniTransport* ini::RouteOf(const std::string& path) {
  for (const Route& r : Routes())
    if (r.path == path) return r.transport.get();
  return nullptr;
}

void RouteIniFile(const std::string& path, std::shared_ptr<IniTransport> transport) {
  std::vector<Route>& routes = Routes();
  std::erase_if(routes, [&](const Route& r) { return r.path == path; });
  if (transport) routes.push_back({path, std::move(transport)});
}
