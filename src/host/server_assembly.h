// The assembly of the server's services: http.ini read into them (the limits, the pages' charset,
// the audit trail, the login throttle and its log, the request log files), Corvane found with its
// settings and its command pipe client, and the pages behind each listener.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/http_server.h"
#include "host/main_window.h"
#include "host/server_context.h"
#include "http/http_thrd.h"

namespace host {

// What http.ini gives beyond the services: the operator's fields before the options, and what
// the listeners and Corvane's search start from.
struct ServerConfiguration {
    // Why http.ini could not be read (a --config file that does not exist, a file that cannot be
    // opened or decoded); the defaults are then in place.
    std::optional<std::string> settings_error;
    std::string program_folder;
    std::optional<std::string> port;  // BindPort, when it is not 0
    std::string web_root;
    std::string bind_ip;
    bool autostart = false;      // always in service mode, and when the options ask for it
    std::string corvane_folder;  // CorvDir
    TlsSetting tls;
};

// Reads the http.ini the setup names into the context's services.
ServerConfiguration ConfigureServer(ServerContext& context, const HostSetup& setup);

// Finds Corvane (the registry, else the configured folder), reads its settings, says its host
// name in the session list and makes the command pipe client. The log lists are switched on or
// off first, so that they say only what they are to say.
void ConnectCorvane(ServerContext& context, const std::string& configured_folder, bool enable_log,
                    const std::function<void(std::string_view)>& show_error);

// The handler of one listener: the pages, with what the context gives them; redirect_to_tls_port:
// a plain listener's that sends every request to HTTPS.
http::RequestHandler MakeRequestHandler(const std::shared_ptr<ServerContext>& shared,
                                        const ListenSettings& listen, int redirect_to_tls_port);

}  // namespace host
