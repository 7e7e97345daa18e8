// The loader choice of the server control fragment.
#include "pages/control_fragment.h"

#include "pages/html.h"

namespace pages {

std::string FillControlFragment(const PageRequest& request, std::string fragment) {
    const std::size_t at = fragment.find(kLoaderMarker);
    if (at == std::string::npos) return fragment;
    Html choice;
    // Only "start" and "restart" start Corvane, and only they take the loader.
    if (request.corvane.machine.files.FileExists(request.settings.CorvaneDir + "loader.exe"))
        choice << "<label class=\"choice\"><input type=\"checkbox\" name=\"loader\" value=\"1\">"
                  "Start through loader.exe</label>";
    fragment.replace(at, kLoaderMarker.size(), std::move(choice).str());
    return fragment;
}

}  // namespace pages
