#include "core/Response.h"

namespace Quillon::SO {

void Response::Invoke() const {
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (c.hasTarget && !c.target) continue;
        c.call();
    }
}

}  // namespace Quillon::SO
