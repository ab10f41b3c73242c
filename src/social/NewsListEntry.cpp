/*
 * Shows one news item in a row and keeps the selected flag in step with the background colour; the
 * flag changes even without a background, so NewsPanel can still find the selected row.
 */
#include "social/NewsListEntry.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "social/TitleNewsItem.h"
#include "ui/Localization.h"

void NewsListEntry::Populate(const TitleNewsItem& item) {
    if (engine::Text* t = titleText.Get()) t->text = item.Title;
    if (engine::Text* t = dateText.Get()) t->text = item.ShortDate(Localization::CurrentLocale());
}

void NewsListEntry::MakeSelect() {
    selected_ = true;
    if (engine::Image* b = background.Get()) b->color = selectedColor;
}

void NewsListEntry::Unselect() {
    selected_ = false;
    if (engine::Image* b = background.Get()) b->color = engine::Color::White();
}
