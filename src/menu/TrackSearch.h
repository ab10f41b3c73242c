// Matches a typed search against a track's title and artist the way a player expects: case and accents
// do not matter ("motley" finds "Mötley", "ÄRGER" finds "ärger"), and every word typed must appear in
// the title or the artist. Texts are folded with ICU (decomposition, marks removed, full case folding).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Track;

class TrackSearch {
public:
    explicit TrackSearch(std::string_view query);

    // True when every word of the query is found in the track's title or artist; an empty query
    // matches every track.
    bool Matches(const Track& track) const;
    bool Matches(std::string_view title, std::string_view artist) const;
    bool empty() const { return words_.empty(); }

    // The text folded for comparison (UTF-8).
    static std::string Fold(std::string_view text);

private:
    std::vector<std::string> words_;
};
