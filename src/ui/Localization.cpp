#include "ui/Localization.h"

#include <vector>

#include "core/AssetPaths.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/TextFormat.h"

namespace {

bool loadAttempted = false;

}  // namespace

std::filesystem::path Localization::DefaultFolder() {
    return AssetPaths::Root() / "i18n";
}

bool Localization::Load() {
    return Load(DefaultFolder());
}

bool Localization::Load(const std::filesystem::path& folder) {
    loadAttempted = true;
    std::vector<std::string> codes;
    for (SupportedLanguages language : AllSupportedLanguages()) codes.emplace_back(LanguageCode(language));
    return Table().LoadFolder(folder, codes);
}

void Localization::EnsureLoaded() {
    // Tests may fill the table themselves: only read the files when nothing is there yet.
    if (loadAttempted || Table().HasLanguage(engine::LocalizationTable::FALLBACK_LANGUAGE)) return;
    Load();
}

const std::string& Localization::GetText(WordIDs id) {
    EnsureLoaded();
    return Table().GetText(ToName(id));
}

const std::string& Localization::GetText(std::string_view name) {
    EnsureLoaded();
    return Table().GetText(name);
}

std::string Localization::Format(WordIDs id, std::initializer_list<std::string_view> values) {
    return engine::TextFormat::Format(GetText(id), values);
}

SupportedLanguages Localization::GetCurrentLanguage() {
    return LanguageFromCode(Table().CurrentLanguage()).value_or(SupportedLanguages::English);
}

void Localization::SetCurrentLanguage(SupportedLanguages language) {
    EnsureLoaded();
    Table().SetCurrentLanguage(std::string(LanguageCode(language)));
}

std::string_view Localization::CurrentLocale() {
    return LanguageLocale(GetCurrentLanguage());
}

std::string Localization::FormatNumber(double value, int decimals) {
    return engine::NumberFormat::Decimal(value, decimals, CurrentLocale());
}

engine::LocalizationTable& Localization::Table() {
    return engine::LocalizationTable::Shared();
}
