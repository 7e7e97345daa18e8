// The pages' HTML builder.
#include "pages/html.h"

namespace pages {

Html Html::Trusted(std::string html) {
    Html trusted;
    trusted.html_ = std::move(html);
    return trusted;
}

}  // namespace pages
