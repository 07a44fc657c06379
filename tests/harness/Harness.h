// Runs the real game on the headless backend for whole-game tests: step frames, put
// fingers down, move and lift them at screen points, turn the screen, read the log.
//
// Each harness gets a fresh data folder and device id, and puts the game's shared
// state back to its start, so tests do not see each other's runs.
//
// HTTP goes to a scripted responder (http()) that, unless told otherwise, answers
// like a device offline; UseScoreService() switches to the real client and the real
// score service of the glyphery_scores fixture.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if GLYPHERY_HAVE_CURL
#include "platform/curl/CurlClient.h"
#endif
#include "platform/engine.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/ScriptedHttp.h"
#include "platform/log.h"

namespace harness {

class Harness {
  public:
    explicit Harness(int width = 1024, int height = 768);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Builds the first scene (the start-up) or the named one.
    void Start();
    void StartScene(std::string_view scene);

    void Step(int frames = 1);
    // Steps whole frames until at least this many seconds of frames have run.
    void StepSeconds(double seconds);
    // Steps until the predicate holds or the frame budget is spent; true if it held.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }

    // Finger events take effect in the next stepped frame.
    void Down(int pointer, float x, float y);
    void Move(int pointer, float x, float y);
    void Up(int pointer, float x, float y);
    void Cancel(int pointer, float x, float y);
    // Down, then the next frame up, at one point (two frames).
    void Tap(float x, float y);
    void Rotate() { backend_.Rotate(); }

    // The lines written to standard output (the diagnostic log) and to the log console.
    const std::vector<std::string>& out() const { return out_; }
    const std::vector<std::string>& console() const { return console_; }
    // The messages of the diagnostic lines, without "KPLX <n> ".
    std::vector<std::string> messages() const;
    bool HasMessage(std::string_view message) const;
    int CountMessage(std::string_view message) const;
    void ClearLogs() {
        out_.clear();
        console_.clear();
    }

    // The scripted HTTP responder, installed unless a real client replaced it.
    eng::headless::ScriptedHttp& http() { return http_; }
#if GLYPHERY_HAVE_CURL
    // Requests go to libcurl from now on (until UseScriptedHttp).
    eng::curl::CurlClient& UseRealHttp();
#endif
    void UseScriptedHttp();
    // The real client, with the game's score service address set to the fixture's
    // service. False (nothing changed) when the fixture's service is not running.
    bool UseScoreService();
#if GLYPHERY_HAVE_CURL
    // The same with another service, such as a harness::ScoreServer's url().
    void UseScoreService(const std::string& baseUrl);
#endif

    const std::string& dataDir() const {
        return dataDir_;
    }
    eng::headless::HeadlessBackend& backend() {
        return backend_;
    }
    eng::Engine& engine() {
        return *engine_;
    }

    // Ends this run's engine (as the process end would: the stores are flushed) and
    // starts a fresh one over the same data folder: the next "process start".
    void Restart();

  private:
    void ResetSharedState();
    void Shutdown();

    std::string dataDir_;
    eng::headless::ScriptedHttp http_;
#if GLYPHERY_HAVE_CURL
    std::unique_ptr<eng::curl::CurlClient> realHttp_;
#endif
    eng::headless::HeadlessBackend backend_;
    std::unique_ptr<eng::Engine> engine_;
    std::vector<std::string> out_;
    std::vector<std::string> console_;
};

}  // namespace harness
