// The game's localization table: the texts of every WordIDs in the seven SupportedLanguages, read from
// assets/i18n/<code>.json on first use. Reached statically from anywhere in the game:
//
//   title->text = Localization::GetText(WordIDs::QUIT);
//   std::string world = Localization::GetText("WORLD_" + upperWorldId);
//   Localization::SetCurrentLanguage(SupportedLanguages::German);  // every LocalizedText re-localizes
//
// A text missing in the current language shows the English one (logged once per language and text); a
// name that is no identifier shows the name itself. Main thread only.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/text/LocalizationTable.h"
#include "ui/SupportedLanguages.h"
#include "ui/WordIDs.h"

class Localization {
public:
    // Reads every language's file from `folder` (default: the i18n folder of the assets) into the shared
    // table, replacing what it held. False when a file is missing or unreadable (logged); the rest loads.
    static bool Load();
    static bool Load(const std::filesystem::path& folder);
    // The folder the texts are read from by default.
    static std::filesystem::path DefaultFolder();

    static const std::string& GetText(WordIDs id);
    // The text of the identifier named `name` ("WORLD_" + the world id in upper case, for example).
    static const std::string& GetText(std::string_view name);
    // GetText(id) with its placeholders {0}, {1}, … filled by `values`, in order.
    static std::string Format(WordIDs id, std::initializer_list<std::string_view> values);

    static SupportedLanguages GetCurrentLanguage();
    // Every text fetched afterwards is in `language`; live localized components refresh at once.
    static void SetCurrentLanguage(SupportedLanguages language);
    // The ICU locale of the current language, for numbers, dates and title order ("de_DE").
    static std::string_view CurrentLocale();
    // A number in the current language's notation ("12.345,68" in German).
    static std::string FormatNumber(double value, int decimals);

    // The shared table underneath (language listeners, direct texts for tests).
    static engine::LocalizationTable& Table();

private:
    static void EnsureLoaded();
};
