#include "core/GameEventListener.h"

namespace Quillon::SO {

void GameEventListener::OnEnable() {
    if (gameEvent) gameEvent->RegisterListerner(this);
}

void GameEventListener::OnDisable() {
    if (gameEvent) gameEvent->UnregisterListener(this);
}

}  // namespace Quillon::SO
