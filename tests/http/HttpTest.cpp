// The game's HTTP handle and form, and the scripted responder, through routines on the
// headless backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/http_client.h"
#include "platform/object.h"
#include "platform/time.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"

namespace {

using eng::headless::RecordedRequest;
using eng::headless::ScriptedReply;

TEST(HttpForm, EncodesFieldsInOrder) {
    struct Case {
        std::string name, value, expected;
    };
    // A space becomes "+", and letters, digits and * - . _ stay as they are. Anything else is
    // written byte by byte as upper-case hex, so the two bytes of ë give %C3%AB. Field names are
    // encoded by the same rule as values.
    const Case cases[] = {
        {"limit", "100", "limit=100"},
        {"name", "Ann Lee", "name=Ann+Lee"},
        {"name", "Zo\xC3\xAB", "name=Zo%C3%AB"},
        {"name", "\xE5\xBC\xA0\xE4\xBC\x9F", "name=%E5%BC%A0%E4%BC%9F"},
        {"name", "a&b=c+d%e?f/g#h", "name=a%26b%3Dc%2Bd%25e%3Ff%2Fg%23h"},
        {"name", "*-._~!'()", "name=*-._%7E%21%27%28%29"},
        {"name", "", "name="},
        {"na me", "x\ny\r", "na+me=x%0Ay%0D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::Http::Form({{c.name, c.value}}), c.expected) << c.value;

    EXPECT_EQ(eng::Http::Form({{"name", "B"}, {"score", "400"}, {"hash", "0f"}}),
              "name=B&score=400&hash=0f");
    // An empty field still writes its "=", and "&" stands only between fields: two empty ones give
    // "=&=".
    EXPECT_EQ(eng::Http::Form({{"", ""}, {"", ""}}), "=&=");
    EXPECT_EQ(eng::Http::Form({}), "");
}

TEST(HttpStatusLine, ReasonFromServerOrStandard) {
    EXPECT_EQ(eng::Http::StatusLine(404, "Not Found"), "404 Not Found");
    EXPECT_EQ(eng::Http::StatusLine(500, "Oops"), "500 Oops");
    // The server's own reason wins, even an odd one. The standard text is used only when the
    // server sent none, and a code without one is shown as the bare number with no trailing space.
    EXPECT_EQ(eng::Http::StatusLine(500, ""), "500 Internal Server Error");
    EXPECT_EQ(eng::Http::StatusLine(599, ""), "599");
}

// What a request's routine saw, read after its owner may be gone.
struct Seen {
    bool resumed = false;
    // -1 here and in status means not yet written, which sets an unfinished routine apart from a
    // failed request with status 0.
    std::int64_t frame = -1;
    bool done = false;
    int status = -1;
    std::string text, error;
    bool unwound = false;
};

// Its destructor runs when the routine's frame goes, whether the routine finished or was cut off
// while waiting. That makes unwound the sign of an ending that resumed cannot show.
struct Unwind {
    Seen* s;
    ~Unwind() { s->unwound = true; }
};

eng::Routine Fetch(Seen* s, std::string url, std::string body) {
    // Declared before the request and so destroyed after it: once unwound is set, the handle has
    // already been released.
    Unwind u{s};
    eng::HttpRequest req = eng::Http::PostForm(std::move(url), std::move(body));
    co_await eng::WaitFor(req.completion());
    s->resumed = true;
    s->frame = eng::Time::frameCount();
    s->done = req.done();
    s->status = req.status();
    s->text = req.text();
    s->error = req.error();
}

class ScriptedRequests : public ::testing::Test {
  protected:
    enginetest::Hook* Owner() {
        // Made on first use. A test that destroys this object must also clear owner_, or the next
        // Send would start a routine on a dead component.
        if (!owner_) owner_ = eng::CreateGameObject("owner")->AddComponent<enginetest::Hook>();
        return owner_;
    }
    void Send(Seen* s, std::string url, std::string body = "limit=100") {
        Owner()->StartRoutine(Fetch(s, std::move(url), std::move(body)));
    }

    Seen a, b, c;  // before the harness: routines still running at its end write to them
    harness::Harness h;
    // Refers into the harness, so it has to be declared after h.
    eng::headless::ScriptedHttp& http = h.http();
    enginetest::Hook* owner_ = nullptr;
};

constexpr char kFetchUrl[] = "http://scores.test/game_images/Glyphery/PHP/getHighscore.php";
constexpr char kPostUrl[] = "http://scores.test/game_images/Glyphery/PHP/postScore.php?";

TEST_F(ScriptedRequests, RepliesCompleteAfterTheirFrames) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        int status;
        const char* text;
        const char* error;
    };
    // An HTTP error keeps its page as text and gets the status line as its error. A plain 302 is
    // not counted as an error, and a transport failure has status 0.
    const Case cases[] = {
        {"a list", ScriptedReply::Body("A\t500\nB\t400\n").After(3), 200, "A\t500\nB\t400\n", ""},
        {"an empty list", ScriptedReply::Body(""), 200, "", ""},
        {"an error page", ScriptedReply::Status(500, "<html>Internal Server Error</html>").After(2),
         500, "<html>Internal Server Error</html>", "500 Internal Server Error"},
        {"a reason of its own", ScriptedReply::Status(404, "", "Gone Fishing"), 404, "",
         "404 Gone Fishing"},
        {"no server", ScriptedReply::Failure("Couldn't connect to server").After(5), 0, "",
         "Couldn't connect to server"},
        {"a redirect not followed", ScriptedReply::Status(302), 302, "", ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // The newest standing rule wins, so each pass's answer takes over from the previous one.
        http.Answer("getHighscore.php", cs.reply);
        Seen s;
        Send(&s, kFetchUrl);
        // One frame short of the delay: with After(3) two steps must leave the routine waiting,
        // and the third resumes it.
        h.Step(cs.reply.frames - 1);
        EXPECT_FALSE(s.resumed);
        // Read before the step, so the check pins the exact frame of the resumption and not merely
        // that it happened.
        const std::int64_t expectedFrame = h.engine().frameCount() + 1;
        h.Step();
        ASSERT_TRUE(s.resumed);
        EXPECT_EQ(s.frame, expectedFrame);
        EXPECT_TRUE(s.done);
        EXPECT_EQ(s.status, cs.status);
        EXPECT_EQ(s.text, cs.text);
        EXPECT_EQ(s.error, cs.error);
    }
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(ScriptedRequests, RecordsEachRequestsWireForm) {
    http.Answer("postScore.php?", ScriptedReply::Body("done"));
    Send(&a, kPostUrl, eng::Http::Form({{"name", "Ann Lee"}, {"score", "1200"}, {"hash", "ab"}}));
    Send(&b, kFetchUrl);
    h.Step();
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.requests()[0].url, kPostUrl);
    EXPECT_EQ(http.requests()[0].body, "name=Ann+Lee&score=1200&hash=ab");
    EXPECT_EQ(http.requests()[0].fate, RecordedRequest::Fate::Answered);
    EXPECT_EQ(http.requests()[1].url, kFetchUrl);
    EXPECT_EQ(http.requests()[1].body, "limit=100");
    EXPECT_EQ(http.RequestsTo("getHighscore.php").size(), 1u);
    EXPECT_EQ(a.text, "done");
    // Nothing answers the fetch: the harness's device is offline.
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.error, "Couldn't connect to server");
}

TEST_F(ScriptedRequests, OnceOnlyRepliesComeFirstAndInOrder) {
    http.Answer("getHighscore.php", ScriptedReply::Body("standing"));
    // Once-only answers go before the standing one although it was added earlier. They are used up
    // in the order they were added, and the third request falls through to "standing".
    http.AnswerOnce("getHighscore.php", ScriptedReply::Body("first"));
    http.AnswerOnce("getHighscore.php", ScriptedReply::Body("second"));
    Send(&a, kFetchUrl);
    Send(&b, kFetchUrl);
    Send(&c, kFetchUrl);
    h.Step();
    EXPECT_EQ(a.text, "first");
    EXPECT_EQ(b.text, "second");
    EXPECT_EQ(c.text, "standing");
    http.Answer("", ScriptedReply::Body("any"));  // newest rule wins where both match
    // A local is destroyed before the harness, so its routine must have finished by the end of the
    // test; the step below sees to that.
    Seen d;
    Send(&d, kFetchUrl);
    h.Step();
    EXPECT_EQ(d.text, "any");
}

TEST_F(ScriptedRequests, ARequestDroppedInFlightIsNeverAnswered) {
    http.Answer("", ScriptedReply::Body("late").After(30));
    Send(&a, kFetchUrl);
    // Five of the thirty frames have passed, so the request is still waiting when its owner is
    // destroyed.
    h.Step(5);
    EXPECT_EQ(http.inFlight(), 1u);
    eng::Destroy(&owner_->gameObject());  // the routine's owner ends, as with its scene
    owner_ = nullptr;
    h.Step();
    EXPECT_TRUE(a.unwound);
    EXPECT_EQ(http.inFlight(), 0u);
    EXPECT_EQ(http.requests()[0].fate, RecordedRequest::Fate::Dropped);
    // Goes well beyond the frame in which the reply was due.
    h.Step(40);
    EXPECT_FALSE(a.resumed);
}

TEST_F(ScriptedRequests, ARequestNeverAnsweredStaysInFlight) {
    http.Answer("", ScriptedReply::Never());
    Send(&a, kFetchUrl);
    // The routine is still waiting when the test ends, which is harmless because its Seen is a
    // member that outlives the harness.
    h.Step(600);
    EXPECT_FALSE(a.resumed);
    EXPECT_EQ(http.requests()[0].fate, RecordedRequest::Fate::InFlight);
}

TEST_F(ScriptedRequests, AReplyAtOnceResumesInTheNextFrame) {
    http.Answer("", ScriptedReply::Body("now").After(0));
    Send(&a, kFetchUrl);
    // Even a reply with no delay does not resume the routine inside Send; that waits for the next
    // step.
    EXPECT_FALSE(a.resumed);
    h.Step();
    EXPECT_TRUE(a.resumed);
    EXPECT_EQ(a.text, "now");
}

TEST(HttpWithoutClient, FailsAtOnceWithAWarning) {
    harness::Harness h;
    eng::Http::SetClient(nullptr);
    eng::HttpRequest req = eng::Http::PostForm(kFetchUrl, "limit=100");
    // With no client there is nobody to complete the request later, so it has to come back already
    // done, with an error; a routine waiting on it would otherwise never resume.
    EXPECT_TRUE(req.done());
    EXPECT_EQ(req.status(), 0);
    EXPECT_TRUE(req.text().empty());
    EXPECT_FALSE(req.error().empty());
    // Gives the harness its scripted client back before it is torn down.
    h.UseScriptedHttp();
}

TEST(HttpHandle, AnEmptyHandleIsNeverDone) {
    eng::HttpRequest req;
    EXPECT_FALSE(req.valid());
    // An empty handle reports status 0 just like a failed request, but it is never done. Waiting
    // for its completion would not end, so valid() is what tells the two apart.
    EXPECT_FALSE(req.done());
    EXPECT_EQ(req.status(), 0);
    EXPECT_TRUE(req.text().empty());
    EXPECT_FALSE(req.completion().done());
}

}  // namespace
