// The files of one folder served at /, for the browser build of the game: GET and
// HEAD only, never anything outside the folder (whatever the path says, and through
// no symbolic link), compressed twins (NAME.br, NAME.gz) when the client takes them,
// and revalidation by ETag.
#pragma once

#include <string>
#include <string_view>

#include "server/http_server.h"

namespace glyphery::scores {

class WebRoot {
  public:
    // dir must be an existing folder; throws std::runtime_error when it cannot be
    // opened.
    explicit WebRoot(const std::string& dir);
    ~WebRoot();
    WebRoot(const WebRoot&) = delete;
    WebRoot& operator=(const WebRoot&) = delete;

    // path: the request target's path, as sent.
    Reply serve(const HttpRequest& request, std::string_view path) const;

  private:
    // Opens rel (relative, already checked segment by segment) inside the folder;
    // -1 when it is missing or would lead outside.
    int open_beneath(const std::string& rel) const;

    std::string dir_;
    int dir_fd_ = -1;
};

// The Content-Type for a file name.
std::string_view content_type_for(std::string_view name);

}  // namespace glyphery::scores
