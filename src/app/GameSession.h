// What a run of the game needs before its first scene: the content catalog as the asset resolver, and
// the backend — the title service started inside the game, or a named one — signed in with the debug
// custom id until the sign-in screens exist. The save store is opened by the caller first.
// With the service inside the game, the built packs are published into its content storage and the
// catalog reads them from there ("playfab://"), downloading into the cache as they are needed.
//   GameSession session;
//   if (!session.Start(options, error)) { … }        // error: a message for the user
//   auto track = session.FindTrack("through_the_mist", error);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalog/ContentCatalog.h"

class Track;
class EmbeddedBackend;
class PlayFabStorageProviders;

class GameSession {
public:
    struct Options {
        std::filesystem::path contentFolder;     // empty: DefaultContentFolder()
        std::filesystem::path userContentFolder;  // imported tracks; used when it exists
        std::vector<std::string> backendArgs;     // --server/--title as given on the command line
        std::filesystem::path backendConfigFile;  // optional JSON config (see BackendConfig)
        bool useBackend = true;                   // false: offline, results are not submitted
    };

    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // $RIFFLINE_CONTENT_DIR when set, else the catalog the build produced.
    static std::filesystem::path DefaultContentFolder();

    // Starts or configures the backend and signs in (waiting up to 15 s), then opens the catalog and
    // makes it the asset resolver. False with a message a user can act on.
    bool Start(const Options& options, std::string& error);
    // Runs main-thread completions until sign-in has finished or `timeoutSeconds` of wall time passed.
    bool WaitForSignIn(double timeoutSeconds);
    // Loads a catalog track's record (chart, world, artwork); null with a message when there is none.
    std::shared_ptr<const Track> FindTrack(const std::string& identifier, std::string& error,
                                           double timeoutSeconds = 20);
    // Stops the backend client and the embedded service and forgets the resolver.
    void Stop();

    engine::ContentCatalog& catalog() { return *catalog_; }
    bool backendConfigured() const { return backendConfigured_; }
    bool signedIn() const { return signedIn_; }

private:
    bool StartBackend(const Options& options, std::string& error);

    std::unique_ptr<engine::ContentCatalog> catalog_;
    std::shared_ptr<PlayFabStorageProviders> storage_;
    std::unique_ptr<EmbeddedBackend> embedded_;
    bool backendConfigured_ = false;
    bool signInFinished_ = false;
    bool signedIn_ = false;
};
