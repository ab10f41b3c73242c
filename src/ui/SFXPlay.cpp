#include "ui/SFXPlay.h"

void SFXPlay::Play() {
    sfxToPlay.PlaySFX();
}
