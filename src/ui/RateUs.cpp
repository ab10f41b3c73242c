#include "ui/RateUs.h"

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "ui/PopupSpawner.h"

bool RateUs::SpawnRateUsPopup() {
    engine::SaveStore& save = SaveData::Store();
    const bool disabled = save.LoadBool(ToKey(PersistIdentifier::RATE_US_POPUP_DISABLE), false);
    const int32_t count = save.LoadInt(ToKey(PersistIdentifier::RATE_US_COUNT), 0);
    if (count == 0 || count % 3 != 0 || disabled) return false;
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return false;
    spawner->SpawnRateUsPopup();
    return true;
}
