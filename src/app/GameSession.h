// What a run of the game needs around its scenes: the backend — the title service started inside the
// game, or a named one — and the content catalog as the asset resolver. A game run leaves sign-in to the
// intro and opens the catalog after it (OpenCatalog); the tools (autoplay of a catalog track,
// --download-content) sign in with the debug custom id and open the catalog at once. The save store is
// opened by the caller first.
// With the service inside the game, the built packs are published into its content storage and the
// catalog reads them from there ("playfab://"), downloading into the cache as they are needed.
//   GameSession session;
//   if (auto started = session.Start(options); !started) { … }   // started.error().message: for the user
//   auto track = session.FindTrack("through_the_mist");          // a Result too
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/Result.h"

class Track;
class EmbeddedBackend;
class PlayFabStorageProviders;

class GameSession {
public:
    struct Options {
        std::filesystem::path contentFolder;      // empty: DefaultContentFolder()
        std::filesystem::path userContentFolder;  // imported tracks; used when it exists
        std::vector<std::string> backendArgs;     // --server/--title as given on the command line
        std::filesystem::path backendConfigFile;  // optional JSON config (see BackendConfig)
        bool useBackend = true;                   // false: offline, results are not submitted
        bool signInAtStart = true;                // false: the intro signs in, then calls OpenCatalog
    };

    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // $RIFFLINE_CONTENT_DIR when set, else the catalog the build produced.
    static std::filesystem::path DefaultContentFolder();

    // Starts or configures the backend; with signInAtStart also signs in (waiting up to 15 s) and opens
    // the catalog. An error with a message a user can act on.
    engine::Result<void> Start(const Options& options);
    // Opens the content catalog (from the title service's storage when the service is the game's own and
    // the player is signed in) and makes it the asset resolver. Once open, later calls change nothing.
    engine::Result<void> OpenCatalog();
    // The build's own catalog on this device, for play without the service.
    engine::Result<void> OpenOfflineCatalog();
    // Whether anything is playable without the service.
    bool OfflineContentAvailable() const;
    // The embedded service's address, empty when the service is not the game's own.
    std::string EmbeddedServiceUrl() const;
    // Runs main-thread completions until sign-in has finished or `timeoutSeconds` of wall time passed.
    bool WaitForSignIn(double timeoutSeconds);
    // Loads a catalog track's record (chart, world, artwork); an error when there is none or it did not
    // load in time.
    engine::Result<std::shared_ptr<const Track>> FindTrack(const std::string& identifier,
                                                           double timeoutSeconds = 20);
    // Stops the backend client and the embedded service and forgets the resolver.
    void Stop();

    engine::ContentCatalog& catalog() { return *catalog_; }
    bool backendConfigured() const { return backendConfigured_; }
    bool signedIn() const { return signedIn_; }
    // The title service inside the game, or null.
    EmbeddedBackend* embeddedBackend() { return embedded_.get(); }

private:
    engine::Result<void> StartBackend(const Options& options);
    engine::Result<void> ReadCatalog(const std::string& location);

    Options options_;
    std::unique_ptr<engine::ContentCatalog> catalog_;
    std::shared_ptr<PlayFabStorageProviders> storage_;
    std::unique_ptr<EmbeddedBackend> embedded_;
    bool backendConfigured_ = false;
    bool signInFinished_ = false;
    bool signedIn_ = false;
};
