#include "ui/LoadingPopupPanel.h"

void LoadingPopupPanel::Close() {
    CloseSilently();
}
