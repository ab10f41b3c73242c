#include "ui/FlashSafety.h"

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"

bool FlashSafety::Reduced() {
    if (!SaveData::IsOpen()) return false;
    return SaveData::Store().LoadInt(ToKey(PersistIdentifier::SETTING_REDUCE_FLASHING), 0) != 0;
}
